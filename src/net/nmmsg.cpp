// The message client on the operating system's sockets, waiting through epoll
// (Linux); nmmsg_qt.cpp is the same client on Qt Network.
#include "nmmsg.h"

#include "app/error.h"
#include "framing.h"
#include "inbox.h"
#include "psock.h"
#include "sendsteps.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Client

namespace {

} // namespace

// The client's socket is watched through an epoll set of the client's own,
// whose single notice stays registered with the event loop for the client's
// lifetime: arming the socket for one event is one system call, with none of
// the loop's own wake-ups that registering a notice for each wait would cost.
struct TNMMsg::Private
{
    Private()
    {
        epoll = ::epoll_create1(EPOLL_CLOEXEC);
        epollError = epoll < 0 ? errno : 0;
        notice.setSocket(epoll);
        notice.setEnabled(epoll >= 0);
    }
    ~Private()
    {
        notice.setEnabled(false);
        if (epoll >= 0) ::close(epoll);
    }

    /** Waits (through the event loop) for one event on fd: EPOLLIN or EPOLLOUT. */
    bool arm(int fd, quint32 events, bool first)
    {
        ready = 0;
        if (epoll < 0) {
            errno = epollError;
            return false;
        }
        epoll_event event{};
        event.events = events | EPOLLONESHOT;
        return ::epoll_ctl(epoll, first ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event) == 0;
    }

    /** The notice: takes what is ready (the waiting send sees it when the event is handled). */
    void collect()
    {
        epoll_event event{};
        if (::epoll_wait(epoll, &event, 1, 0) == 1) ready |= event.events;
    }

    bool busy = false; // a send is under way (nested sends through this client fail)
    int epoll = -1;
    int epollError = 0;
    QSocketNotifier notice{QSocketNotifier::Read};
    quint32 ready = 0;
};

TNMMsg::TNMMsg(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    connect(&d->notice, &QSocketNotifier::activated, this, [this] { d->collect(); });
}

TNMMsg::~TNMMsg() = default;

QByteArray TNMMsg::SendMsg(const QByteArray& text)
{
    if (d->busy) throw QuillError(QStringLiteral("Already connected"));
    const SendSteps::Fields fields = SendSteps::outgoing(FromName, text);
    const QByteArray& from = fields.from;
    const QByteArray& message = fields.message;

    // Received messages wait until the send is over.
    Inbox::BusyScope busyScope;
    const QPointer<TNMMsg> self(this);
    d->busy = true;
    const auto notBusy = qScopeGuard([&] {
        if (self) d->busy = false;
    });
    // Handlers that run while we wait may change the properties; this send keeps its own.
    const QString host = Host;
    const quint16 port = static_cast<quint16>(Port);
    const int timeOut = TimeOut;
    const QHostAddress local = !LocalAddress.isNull() ? LocalAddress : localAddress();
    const QString aborted = QStringLiteral("Socket send aborted");

    SendSteps::SendWaiter waiter;

    // A dotted IPv4 address directly, a name through an asynchronous lookup.
    const QHostAddress address = SendSteps::resolve(host, timeOut, waiter, [&] { return !self; });

    // Connect. The socket is this send's own: a failed or timed-out attempt is
    // abandoned with it, and the next send starts on a fresh one.
    int error = 0;
    Psock::Socket socket = Psock::Socket::tcp(&error);
    if (!socket.isValid()) throw QuillError(Psock::errnoText(error));
    if (!local.isNull() && (error = socket.bind(local)) != 0) throw QuillError(Psock::errnoText(error));
    bool armed = false;
    // Waits for the socket to become ready for events; false when the time ran out.
    const auto waitFor = [&](quint32 events) {
        // Without a way to wait (no descriptors left for the epoll set) the send fails.
        if (!d->arm(socket.fd(), events, !armed)) throw QuillError(Psock::errnoText(errno));
        armed = true;
        return waiter.until([&] { return !self || d->ready != 0; });
    };

    const QByteArray wire = MessageFraming::encode(from, message);
    qint64 sent = 0;
    int resetOnArrival = 0;
    waiter.arm(timeOut);
    error = socket.connect(address, port);
    bool timedOut = false;
    if (error == EINPROGRESS) {
        // On this machine or a near one the connect has often finished by now:
        // try the write at once. While still connecting it would block.
        const qint64 n = socket.send(wire.constData(), wire.size());
        if (n > 0) {
            sent = n;
            error = 0;
        } else if (n < 0) {
            error = static_cast<int>(-n);
        } else if (waitFor(EPOLLOUT)) {
            error = self ? socket.pendingError() : 0;
        } else {
            timedOut = true;
        }
        // Made and at once reset (a server that refuses us): the connect itself
        // succeeded; the reset is the write's failure.
        if (error == ECONNRESET || error == EPIPE) {
            resetOnArrival = error;
            error = 0;
        }
    }
    if (!self) throw QuillError(aborted);
    if (timedOut || error != 0) {
        socket.abort();
        Host = host; // the notice names the address that failed
        if (OnConnectionFailed) OnConnectionFailed();
        throw QuillError(timedOut ? QStringLiteral("Connection Timed out")
                                  : QStringLiteral("Connection Failed"));
    }
    if (resetOnArrival != 0) throw QuillError(Psock::errnoText(resetOnArrival));

    // Write both fields at once (the same bytes as two writes, without a
    // small-segment delay between them).
    waiter.arm(timeOut);
    while (sent < wire.size()) {
        const qint64 n = socket.send(wire.constData() + sent, wire.size() - sent);
        if (n < 0) throw QuillError(Psock::errnoText(static_cast<int>(-n)));
        sent += n;
        if (sent < wire.size() && !waitFor(EPOLLOUT)) throw QuillError(aborted);
        if (!self) throw QuillError(aborted);
    }

    // Read the 16-byte acknowledgement; a peer that closes before it is all
    // there gives the empty text.
    waiter.arm(timeOut > 0 ? timeOut : SendSteps::DefaultAckTimeOut);
    char answer[MessageFraming::AcknowledgementSize];
    qint64 have = 0;
    while (have < MessageFraming::AcknowledgementSize) {
        if (!waitFor(EPOLLIN) || !self) throw QuillError(aborted);
        const qint64 n = socket.receive(answer + have, MessageFraming::AcknowledgementSize - have);
        if (n == 0) return {};
        if (n == -EAGAIN) continue;
        if (n < 0) throw QuillError(Psock::errnoText(static_cast<int>(-n)));
        have += n;
    }

    // Close: the client ends every exchange.
    socket.close();
    return QByteArray(answer, MessageFraming::AcknowledgementSize);
}
