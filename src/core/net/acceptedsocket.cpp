#include "core/net/acceptedsocket.h"

#include "core/net/nativesocket.h"

using namespace NativeSocket;

AcceptedSocket::Read AcceptedSocket::read(char* into, qsizetype size, qsizetype* got)
{
    for (;;) {
#ifdef Q_OS_WIN
        const int n = ::recv(handle(mDescriptor), into, static_cast<int>(size), 0);
#else
        const ssize_t n = ::recv(handle(mDescriptor), into, static_cast<size_t>(size), MSG_DONTWAIT);
#endif
        if (n > 0) {
            *got = n;
            return Read::Data;
        }
        if (n == 0) return Read::Closed;
        const int code = lastError();
        if (code == Interrupted) continue;
        return code == WouldBlock ? Read::WouldBlock : Read::Failed;
    }
}

bool AcceptedSocket::writeAll(QByteArrayView bytes)
{
    for (;;) {
#ifdef Q_OS_WIN
        const int n = ::send(handle(mDescriptor), bytes.data(), static_cast<int>(bytes.size()), 0);
#else
        // A peer gone already gives an error here, not a signal that ends the program.
        const ssize_t n = ::send(handle(mDescriptor), bytes.data(), static_cast<size_t>(bytes.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
#endif
        if (n < 0 && lastError() == Interrupted) continue;
        return n == bytes.size();
    }
}

void AcceptedSocket::close()
{
    if (mDescriptor < 0) return;
    NativeSocket::close(mDescriptor);
    mDescriptor = -1;
}
