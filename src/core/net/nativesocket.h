#pragma once

// The few words the transport's own socket calls need on each system, for
// the source files that make those calls (never for a header).
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace NativeSocket {

#ifdef Q_OS_WIN
using Handle = SOCKET;
using Length = int;
constexpr int WouldBlock = WSAEWOULDBLOCK;
constexpr int InProgress = WSAEWOULDBLOCK; // a non-blocking connect under way
constexpr int Interrupted = WSAEINTR;
constexpr Handle Invalid = INVALID_SOCKET;
inline int lastError()
{
    return WSAGetLastError();
}
inline void close(qintptr descriptor)
{
    ::closesocket(static_cast<SOCKET>(descriptor));
}
#else
using Handle = int;
using Length = socklen_t;
constexpr int WouldBlock = EWOULDBLOCK;
constexpr int InProgress = EINPROGRESS;
constexpr int Interrupted = EINTR;
constexpr Handle Invalid = -1;
inline int lastError()
{
    return errno;
}
inline void close(qintptr descriptor)
{
    ::close(static_cast<int>(descriptor));
}
#endif

inline Handle handle(qintptr descriptor)
{
    return static_cast<Handle>(descriptor);
}

/**
 * A new IPv4 stream socket whose calls never wait (and, on Windows, with
 * Winsock started: a send may come before any socket of Qt's); Invalid when
 * the system gives none (lastError() says why).
 */
Handle openStream();

inline sockaddr_in address(quint32 ip, quint16 port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(ip);
    return in;
}

} // namespace NativeSocket
