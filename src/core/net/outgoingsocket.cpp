/*
 * Wraps a non-blocking IPv4 stream socket in the system's own calls. open() makes the descriptor,
 * bind() and connect() start the connection, and connectProgress() polls a pending connect without
 * waiting. write() and read() then move bytes. Each failing step stores a Winsock-numbered code in
 * mError, either through failed() or directly, and returns its own failure value. close() does
 * nothing on a closed socket and runs both before a new open and on destruction.
 */
#include "core/net/outgoingsocket.h"

#include "core/net/nativesocket.h"
#include "core/net/socketerrors.h"

#ifndef Q_OS_WIN
#include <poll.h>
#endif

using namespace NativeSocket;

// Turns the system's last error into its Winsock number and returns false, so that a failing call
// can end with return failed().
bool OutgoingSocket::failed()
{
    mError = SocketErrors::systemNumber(lastError());
    return false;
}

bool OutgoingSocket::open()
{
    // Reopening first releases any descriptor still held, so a second open() never leaks the first
    // one.
    close();
    const Handle s = openStream();
    if (s == Invalid) return failed();
    mDescriptor = static_cast<qintptr>(s);
    return true;
}

bool OutgoingSocket::bind(quint32 address)
{
    const sockaddr_in in = NativeSocket::address(address, 0);
    if (::bind(handle(mDescriptor), reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) return failed();
    return true;
}

OutgoingSocket::Progress OutgoingSocket::connect(quint32 address, quint16 port)
{
    const sockaddr_in in = NativeSocket::address(address, port);
    // A non-blocking connect may complete at once; more often it reports one of the pending codes
    // below.
    if (::connect(handle(mDescriptor), reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0)
        return Progress::Done;
    const int code = lastError();
    // Interrupted, the connect goes on in the background: as any pending one.
    if (code == InProgress || code == WouldBlock || code == Interrupted) return Progress::Pending;
    mError = SocketErrors::systemNumber(code);
    return Progress::Failed;
}

OutgoingSocket::Progress OutgoingSocket::connectProgress()
{
#ifdef Q_OS_WIN
    // A finished connect is writable; a failed one is in the exceptions.
    fd_set writable, failedSet;
    FD_ZERO(&writable);
    FD_ZERO(&failedSet);
    FD_SET(handle(mDescriptor), &writable);
    FD_SET(handle(mDescriptor), &failedSet);
    timeval now{0, 0};
    // The zero timeval makes select() only look, never wait; a select failure is recorded like any
    // other call's.
    if (::select(0, nullptr, &writable, &failedSet, &now) < 0) {
        failed();
        return Progress::Failed;
    }
    const bool done = FD_ISSET(handle(mDescriptor), &writable);
    const bool broken = FD_ISSET(handle(mDescriptor), &failedSet);
    // Neither writable nor in the exceptions yet: the handshake is still running.
    if (!done && !broken) return Progress::Pending;
#else
    pollfd looked{handle(mDescriptor), POLLOUT, 0};
    int ready;
    // A zero timeout only polls; a signal that interrupts poll() is not a failure, so it is simply
    // asked again.
    do {
        ready = ::poll(&looked, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        failed();
        return Progress::Failed;
    }
    if (ready == 0) return Progress::Pending;
    // Any of these flags alone does not decide the outcome; SO_ERROR below does.
    const bool broken = looked.revents & (POLLERR | POLLHUP | POLLNVAL);
#endif
    if (!broken) return Progress::Done;
    int code = 0;
    // SO_ERROR gives the connect's own error number, which is 0 when it succeeded.
    Length length = sizeof code;
    if (::getsockopt(handle(mDescriptor), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &length) !=
        0) {
        failed();
        return Progress::Failed;
    }
    if (code == 0) return Progress::Done; // a peer that closed at once: connected all the same
    mError = SocketErrors::systemNumber(code);
    return Progress::Failed;
}

qsizetype OutgoingSocket::write(QByteArrayView bytes)
{
    for (;;) {
#ifdef Q_OS_WIN
        const int n = ::send(handle(mDescriptor), bytes.data(), static_cast<int>(bytes.size()), 0);
#else
        // A peer gone already gives an error here, not a signal that ends the program.
        const ssize_t n =
            ::send(handle(mDescriptor), bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
#endif
        // n may be less than bytes.size(); the caller offers the rest again later.
        if (n >= 0) return n;
        const int code = lastError();
        if (code == Interrupted) continue;
        // A full send buffer is not an error: 0 tells the caller to wait until the socket is
        // writable.
        if (code == WouldBlock) return 0;
        mError = SocketErrors::systemNumber(code);
        return -1;
    }
}

OutgoingSocket::Read OutgoingSocket::read(char* into, qsizetype size, qsizetype* got)
{
    for (;;) {
#ifdef Q_OS_WIN
        const int n = ::recv(handle(mDescriptor), into, static_cast<int>(size), 0);
#else
        const ssize_t n = ::recv(handle(mDescriptor), into, static_cast<size_t>(size), 0);
#endif
        if (n > 0) {
            *got = n;
            return Read::Data;
        }
        // recv() returning 0 is the peer's orderly close, distinct from an error.
        if (n == 0) return Read::Closed;
        const int code = lastError();
        if (code == Interrupted) continue;
        if (code == WouldBlock) return Read::WouldBlock;
        mError = SocketErrors::systemNumber(code);
        return Read::Failed;
    }
}

void OutgoingSocket::close()
{
    // Already closed: nothing to release, so calling close() again and then destroying the object
    // is harmless.
    if (mDescriptor < 0) return;
    NativeSocket::close(mDescriptor);
    mDescriptor = -1;
}
