#include "core/net/outgoingsocket.h"

#include "core/net/socketerrors.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
using Length = int;
constexpr int WouldBlock = WSAEWOULDBLOCK;
constexpr int InProgress = WSAEWOULDBLOCK; // a non-blocking connect under way
constexpr int Interrupted = WSAEINTR;
SOCKET native(qintptr descriptor)
{
    return static_cast<SOCKET>(descriptor);
}
int lastError()
{
    return WSAGetLastError();
}
// Qt's sockets start Winsock when they are first made; a send may come first.
bool winsockStarted()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
#else
using Length = socklen_t;
constexpr int WouldBlock = EWOULDBLOCK;
constexpr int InProgress = EINPROGRESS;
constexpr int Interrupted = EINTR;
int native(qintptr descriptor)
{
    return static_cast<int>(descriptor);
}
int lastError()
{
    return errno;
}
#endif

sockaddr_in socketAddress(quint32 address, quint16 port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    return in;
}

} // namespace

bool OutgoingSocket::failed()
{
    mError = SocketErrors::systemNumber(lastError());
    return false;
}

bool OutgoingSocket::open()
{
    close();
#ifdef Q_OS_WIN
    if (!winsockStarted()) {
        mError = 10093; // "Successful WSAStartup not yet performed"
        return false;
    }
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return failed();
    mDescriptor = static_cast<qintptr>(s);
    u_long nonBlocking = 1;
    if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        failed();
        close();
        return false;
    }
#else
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return failed();
    mDescriptor = s;
#endif
    return true;
}

bool OutgoingSocket::bind(quint32 address)
{
    const sockaddr_in in = socketAddress(address, 0);
    if (::bind(native(mDescriptor), reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) return failed();
    return true;
}

OutgoingSocket::Progress OutgoingSocket::connect(quint32 address, quint16 port)
{
    const sockaddr_in in = socketAddress(address, port);
    if (::connect(native(mDescriptor), reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0)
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
    FD_SET(native(mDescriptor), &writable);
    FD_SET(native(mDescriptor), &failedSet);
    timeval now{0, 0};
    if (::select(0, nullptr, &writable, &failedSet, &now) < 0) {
        failed();
        return Progress::Failed;
    }
    const bool done = FD_ISSET(native(mDescriptor), &writable);
    const bool broken = FD_ISSET(native(mDescriptor), &failedSet);
    if (!done && !broken) return Progress::Pending;
#else
    pollfd looked{native(mDescriptor), POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&looked, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        failed();
        return Progress::Failed;
    }
    if (ready == 0) return Progress::Pending;
    const bool broken = looked.revents & (POLLERR | POLLHUP | POLLNVAL);
#endif
    if (!broken) return Progress::Done;
    int code = 0;
    Length length = sizeof code;
    if (::getsockopt(native(mDescriptor), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &length) !=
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
        const int n = ::send(native(mDescriptor), bytes.data(), static_cast<int>(bytes.size()), 0);
#else
        // A peer gone already gives an error here, not a signal that ends the program.
        const ssize_t n =
            ::send(native(mDescriptor), bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
#endif
        if (n >= 0) return n;
        const int code = lastError();
        if (code == Interrupted) continue;
        if (code == WouldBlock) return 0;
        mError = SocketErrors::systemNumber(code);
        return -1;
    }
}

OutgoingSocket::Read OutgoingSocket::read(char* into, qsizetype size, qsizetype* got)
{
    for (;;) {
#ifdef Q_OS_WIN
        const int n = ::recv(native(mDescriptor), into, static_cast<int>(size), 0);
#else
        const ssize_t n = ::recv(native(mDescriptor), into, static_cast<size_t>(size), 0);
#endif
        if (n > 0) {
            *got = n;
            return Read::Data;
        }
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
    if (mDescriptor < 0) return;
#ifdef Q_OS_WIN
    ::closesocket(native(mDescriptor));
#else
    ::close(native(mDescriptor));
#endif
    mDescriptor = -1;
}
