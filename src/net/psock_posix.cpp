// The operating system's sockets (POSIX), for the epoll transport: the
// system error numbers in the Winsock numbering and the plain non-blocking
// TCP socket.
#include "psock.h"

#include <QHash>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Psock {

// Translates a POSIX errno value into the Winsock-style number that socketErrorText takes; several
// errno values share one number (EMFILE and ENFILE, ECONNRESET and EPIPE, ENOBUFS and ENOMEM).
int errorNumberFromErrno(int error)
{
    static const QHash<int, int> numbers = {
        {EINTR, 10004},           {EBADF, 10009},         {EACCES, 10013},       {EFAULT, 10014},
        {EINVAL, 10022},          {EMFILE, 10024},        {ENFILE, 10024},       {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036},     {EALREADY, 10037},      {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},
        {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
        {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},
        {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},     {ENETUNREACH, 10051},
        {ENETRESET, 10052},       {ECONNABORTED, 10053},  {ECONNRESET, 10054},   {EPIPE, 10054},
        {ENOBUFS, 10055},         {ENOMEM, 10055},        {EISCONN, 10056},      {ENOTCONN, 10057},
        {ESHUTDOWN, 10058},       {ETOOMANYREFS, 10059},  {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},
        {ELOOP, 10062},           {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
        {ENOTEMPTY, 10066},       {EUSERS, 10068},        {EDQUOT, 10069},       {ESTALE, 10070},
        {EREMOTE, 10071},
    };
    // An errno missing from the table is returned unchanged, so it reaches socketErrorText as it
    // is.
    return numbers.value(error, error);
}

QString errnoText(int error)
{
    return socketErrorText(errorNumberFromErrno(error));
}

namespace {

sockaddr_in ipv4(const QHostAddress& address, quint16 port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address.toIPv4Address());
    return in;
}

bool isIPv4(const QHostAddress& address)
{
    bool ok = false;
    address.toIPv4Address(&ok);
    return ok;
}

} // namespace

// Closes this object's own descriptor first, then takes over other's and leaves other at -1, so
// only one object closes it; assigning to itself does nothing.
Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        close();
        mFd = other.mFd;
        other.mFd = -1;
    }
    return *this;
}

Socket Socket::tcp(int* error)
{
    // Non-blocking and close-on-exec are set in the same call that creates the socket; error gets
    // 0 on success or errno, and it must not be null.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    *error = fd < 0 ? errno : 0;
    return Socket(fd);
}

Socket Socket::listen(const QHostAddress& address, quint16 port, int backlog, int* error)
{
    if (!isIPv4(address)) {
        *error = EAFNOSUPPORT;
        return {};
    }
    Socket socket = tcp(error);
    if (!socket.isValid()) return {};
    const int one = 1;
    ::setsockopt(socket.mFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in in = ipv4(address, port);
    if (::bind(socket.mFd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 ||
        ::listen(socket.mFd, backlog) != 0) {
        *error = errno;
        return {};
    }
    return socket;
}

int Socket::bind(const QHostAddress& address)
{
    if (!isIPv4(address)) return EAFNOSUPPORT;
    const sockaddr_in in = ipv4(address, 0);
    return ::bind(mFd, reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0 ? 0 : errno;
}

int Socket::connect(const QHostAddress& address, quint16 port)
{
    if (!isIPv4(address)) return EAFNOSUPPORT;
    const sockaddr_in in = ipv4(address, port);
    // On this non-blocking socket connect usually returns EINPROGRESS, and the outcome is read
    // later through pendingError.
    return ::connect(mFd, reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0 ? 0 : errno;
}

int Socket::pendingError() const
{
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR gives the pending error, 0 when there is none, and reading it clears it; if
    // getsockopt itself fails, its own errno is returned.
    if (::getsockopt(mFd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

qint64 Socket::send(const char* data, qint64 size)
{
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE; a
    // full send buffer returns 0 and other failures a negative errno.
    const ssize_t sent = ::send(mFd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (sent >= 0) return sent;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -errno;
}

qint64 Socket::receive(char* into, qint64 size)
{
    const ssize_t got = ::recv(mFd, into, static_cast<size_t>(size), 0);
    if (got >= 0) return got;
    // A return of 0 means the peer closed, so a would-block result is reported as -EAGAIN instead.
    return errno == EWOULDBLOCK ? -EAGAIN : -errno;
}

Socket Socket::accept(QHostAddress* peer, int* error)
{
    sockaddr_in in{};
    socklen_t size = sizeof in;
    const int fd = ::accept4(mFd, reinterpret_cast<sockaddr*>(&in), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    *error = fd < 0 ? (errno == EWOULDBLOCK ? EAGAIN : errno) : 0;
    if (fd < 0) return {};
    *peer = QHostAddress(ntohl(in.sin_addr.s_addr));
    return Socket(fd);
}

void Socket::close()
{
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

void Socket::abort()
{
    if (mFd >= 0) {
        // Linger on with a time of 0 makes the close that follows drop unsent data and reset the
        // connection.
        const linger reset{1, 0};
        ::setsockopt(mFd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    close();
}

} // namespace Psock
