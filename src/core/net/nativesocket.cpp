/*
 * Opens a non-blocking IPv4 TCP socket, starting Winsock once on Windows; on failure returns
 * Invalid with the error kept for lastError().
 */
#include "core/net/nativesocket.h"

namespace NativeSocket {

Handle openStream()
{
#ifdef Q_OS_WIN
    // A failed start is remembered, so every later call fails too.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) {
        WSASetLastError(WSANOTINITIALISED);
        return Invalid;
    }
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return Invalid;
    u_long nonBlocking = 1;
    if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        // Saved because closesocket may overwrite it.
        const int error = WSAGetLastError();
        ::closesocket(s);
        WSASetLastError(error);
        return Invalid;
    }
    return s;
#else
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
#endif
}

} // namespace NativeSocket
