/*
 * Wraps an accepted descriptor in the system's own calls on Windows and POSIX. The anonymous
 * helpers hide each platform's descriptor type and error codes, so read and writeAll share one
 * loop. Both retry when a signal interrupts them and report an outcome instead of waiting. close
 * marks the descriptor -1, so it can be called again.
 */
#include "core/net/acceptedsocket.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
using Length = int;
SOCKET native(qintptr descriptor)
{
    return static_cast<SOCKET>(descriptor);
}
bool wouldBlock()
{
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
bool interrupted()
{
    return WSAGetLastError() == WSAEINTR;
}
#else
using Length = socklen_t;
int native(qintptr descriptor)
{
    return static_cast<int>(descriptor);
}
bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}
bool interrupted()
{
    return errno == EINTR;
}
#endif

} // namespace

AcceptedSocket::AcceptedSocket(qintptr descriptor) : mDescriptor(descriptor)
{
#ifdef Q_OS_WIN
    // Windows sets the descriptor non-blocking for good here; the POSIX calls below ask for that
    // on each call with MSG_DONTWAIT and leave the descriptor's own mode alone.
    u_long nonBlocking = 1;
    ::ioctlsocket(native(mDescriptor), FIONBIO, &nonBlocking);
#endif
}

quint32 AcceptedSocket::peerIPv4() const
{
    sockaddr_in peer{};
    Length length = sizeof peer;
    // A failed query and a peer that is not IPv4 (an IPv6 one, say) both give 0, so the caller
    // cannot tell them apart.
    if (::getpeername(native(mDescriptor), reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sin_family != AF_INET)
        return 0;
    return ntohl(peer.sin_addr.s_addr);
}

AcceptedSocket::Read AcceptedSocket::read(char* into, qsizetype size, qsizetype* got)
{
    for (;;) {
#ifdef Q_OS_WIN
        const int n = ::recv(native(mDescriptor), into, static_cast<int>(size), 0);
#else
        const ssize_t n = ::recv(native(mDescriptor), into, static_cast<size_t>(size), MSG_DONTWAIT);
#endif
        if (n > 0) {
            *got = n;
            return Read::Data;
        }
        // recv gives 0 only when the peer has closed its side in order, which is reported apart
        // from an error.
        if (n == 0) return Read::Closed;
        // An interrupted call read nothing, so it is tried again at once.
        if (interrupted()) continue;
        return wouldBlock() ? Read::WouldBlock : Read::Failed;
    }
}

bool AcceptedSocket::writeAll(QByteArrayView bytes)
{
    for (;;) {
#ifdef Q_OS_WIN
        const int n = ::send(native(mDescriptor), bytes.data(), static_cast<int>(bytes.size()), 0);
#else
        // A peer gone already gives an error here, not a signal that ends the program.
        const ssize_t n = ::send(native(mDescriptor), bytes.data(), static_cast<size_t>(bytes.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
#endif
        if (n < 0 && interrupted()) continue;
        // A send that took only part of the bytes gives false, and so does any other error, since
        // -1 never equals the size; an empty view gives true.
        return n == bytes.size();
    }
}

void AcceptedSocket::close()
{
    // Returns at once after an earlier close or after release, so the destructor's call does
    // nothing then.
    if (mDescriptor < 0) return;
#ifdef Q_OS_WIN
    ::closesocket(native(mDescriptor));
#else
    ::close(native(mDescriptor));
#endif
    mDescriptor = -1;
}
