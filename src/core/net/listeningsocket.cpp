#include "core/net/listeningsocket.h"

#include "core/net/nativesocket.h"
#include "core/net/socketerrors.h"

using namespace NativeSocket;

namespace {

// The words Qt's servers use, which the note about a port that cannot be listened on shows.
QString listenErrorText(int number)
{
    switch (number) {
    case 10048:
        return QStringLiteral("The bound address is already in use");
    case 10013:
        return QStringLiteral("The address is protected");
    case 10049:
        return QStringLiteral("The address is not available");
    default:
        return SocketErrors::socketErrorText(number);
    }
}

} // namespace

bool ListeningSocket::listen(quint32 address, quint16 port, int backlog)
{
    close();
    const Handle s = openStream();
    if (s == Invalid) {
        mErrorText = listenErrorText(SocketErrors::systemNumber(lastError()));
        return false;
    }
    mDescriptor = static_cast<qintptr>(s);
#ifndef Q_OS_WIN
    // A port whose last connections are still winding down can be listened on again at once.
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    const sockaddr_in in = NativeSocket::address(address, port);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 || ::listen(s, backlog) != 0) {
        mErrorText = listenErrorText(SocketErrors::systemNumber(lastError()));
        close();
        return false;
    }
    sockaddr_in bound{};
    Length length = sizeof bound;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) == 0) mPort = ntohs(bound.sin_port);
    mErrorText.clear();
    return true;
}

ListeningSocket::Accept ListeningSocket::accept(qintptr* descriptor, quint32* peer)
{
    for (;;) {
        sockaddr_in from{};
        Length length = sizeof from;
#ifdef Q_OS_WIN
        const SOCKET s = ::accept(handle(mDescriptor), reinterpret_cast<sockaddr*>(&from), &length);
        if (s != INVALID_SOCKET) {
            u_long nonBlocking = 1;
            ::ioctlsocket(s, FIONBIO, &nonBlocking);
#else
        const int s = ::accept4(handle(mDescriptor), reinterpret_cast<sockaddr*>(&from), &length,
                                SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (s >= 0) {
#endif
            *descriptor = static_cast<qintptr>(s);
            *peer = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
            return Accept::Taken;
        }
        const int code = SocketErrors::systemNumber(lastError());
        switch (code) {
        case 10004: // interrupted
            continue;
        case 10035: // none waits
        case 10053: // the peer gave up before it was taken
        case 10054:
            return Accept::None;
        default:
            return Accept::Failed;
        }
    }
}

void ListeningSocket::close()
{
    if (mDescriptor < 0) return;
    NativeSocket::close(mDescriptor);
    mDescriptor = -1;
    mPort = 0;
}
