#include "nmmsg.h"

#include "app/error.h"
#include "framing.h"
#include "inbox.h"
#include "msgserver.h"
#include "psock.h"
#include "senderpolicy.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

// ---------------------------------------------------------------------------
// Client

namespace {

QHostAddress gLocalAddress;

// The acknowledgement is waited for this long when the client has no time-out of its own.
constexpr int DefaultAckTimeOut = 8000;

// A field travels up to its first zero byte (the old peers wrote it so and
// framed the whole text, which broke the framing; we frame what we send).
QByteArray untilZero(const QByteArray& text)
{
    const qsizetype zero = text.indexOf('\0');
    return zero < 0 ? text : text.left(zero);
}

// Runs the calling thread's events (the window keeps painting and handling
// input) until a condition holds or the phase's time runs out. Nothing polls:
// the socket's signals and the timer wake the loop.
class Waiter
{
public:
    Waiter()
    {
        mTimer.setSingleShot(true);
        QObject::connect(&mTimer, &QTimer::timeout, &mLoop, [this] {
            mTimedOut = true;
            mLoop.quit();
        });
    }

    /** Something happened: ends the wait if the condition now holds. */
    void wake()
    {
        // Waking the loop costs a system call: only when there is something to return for.
        if (mWaiting && mDone()) mLoop.quit();
    }

    /** Starts a phase limited to timeOut ms (0 or less: no limit). */
    void arm(int timeOut)
    {
        mTimedOut = false;
        if (timeOut > 0)
            mTimer.start(timeOut);
        else
            mTimer.stop();
    }

    /** True when done() came true, false when the phase's time ran out first. */
    bool until(const std::function<bool()>& done)
    {
        mDone = done;
        const auto reset = qScopeGuard([this] {
            mWaiting = false;
            mDone = nullptr;
        });
        while (!done()) {
            if (mTimedOut) return false;
            mWaiting = true;
            mLoop.exec();
            mWaiting = false;
        }
        mTimer.stop();
        return true;
    }

private:
    QEventLoop mLoop;
    QTimer mTimer;
    std::function<bool()> mDone;
    bool mWaiting = false;
    bool mTimedOut = false;
};

} // namespace

struct TNMMsg::Private
{
    bool busy = false; // a send is under way (nested sends through this client fail)
};

TNMMsg::TNMMsg(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
TNMMsg::~TNMMsg() = default;

void TNMMsg::setLocalAddress(const QHostAddress& address)
{
    gLocalAddress = address;
}
QHostAddress TNMMsg::localAddress()
{
    return gLocalAddress;
}

QByteArray TNMMsg::SendMsg(const QByteArray& text)
{
    if (d->busy) throw QuillError(QStringLiteral("Already connected"));
    const QByteArray from = untilZero(FromName);
    const QByteArray message = untilZero(text);
    if (from.size() > MessageFraming::MaxField || message.size() > MessageFraming::MaxField)
        throw QuillError(Psock::socketErrorText(10040)); // "10040:Message too long"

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
    const QHostAddress local = !LocalAddress.isNull() ? LocalAddress : gLocalAddress;
    const QString aborted = QStringLiteral("Socket send aborted");

    Waiter waiter;
    const QMetaObject::Connection onDestroyed =
        connect(this, &QObject::destroyed, [&waiter] { waiter.wake(); });
    const auto disconnectDestroyed = qScopeGuard([&] { QObject::disconnect(onDestroyed); });

    // Resolve: a dotted IPv4 address directly, a name through an asynchronous lookup.
    QHostAddress address;
    if (QHostAddress literal;
        literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        address = literal;
    } else if (!host.isEmpty()) {
        QObject context;
        bool found = false;
        const int id = QHostInfo::lookupHost(host, &context, [&](const QHostInfo& info) {
            found = true;
            for (const QHostAddress& candidate : info.addresses()) {
                if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                    address = candidate;
                    break;
                }
            }
            waiter.wake();
        });
        waiter.arm(timeOut);
        const bool inTime = waiter.until([&] { return found || !self; });
        if (!found) QHostInfo::abortHostLookup(id);
        if (!self) throw QuillError(aborted);
        if (!inTime) throw QuillError(QStringLiteral("Host Lookup Timed Out"));
    }
    if (address.isNull()) throw QuillError(QStringLiteral("Null Remote Address"));

    // Connect. The socket is this send's own: a failed or timed-out attempt is
    // abandoned with it, and the next send starts on a fresh one.
    int error = 0;
    Psock::Socket socket = Psock::Socket::tcp(&error);
    if (!socket.isValid()) throw QuillError(Psock::errnoText(error));
    if (!local.isNull() && (error = socket.bind(local)) != 0) throw QuillError(Psock::errnoText(error));
    // Declared after the socket, so they are gone before it closes.
    bool writeReady = false;
    bool readReady = false;
    QSocketNotifier writeNotice(QSocketNotifier::Write);
    QSocketNotifier readNotice(QSocketNotifier::Read);
    writeNotice.setSocket(socket.fd());
    readNotice.setSocket(socket.fd());
    QObject::connect(&writeNotice, &QSocketNotifier::activated, [&] {
        writeReady = true;
        writeNotice.setEnabled(false);
        waiter.wake();
    });
    QObject::connect(&readNotice, &QSocketNotifier::activated, [&] {
        readReady = true;
        readNotice.setEnabled(false);
        waiter.wake();
    });
    const auto waitWritable = [&] {
        writeReady = false;
        writeNotice.setEnabled(true);
        const bool inTime = waiter.until([&] { return !self || writeReady; });
        writeNotice.setEnabled(false);
        return inTime;
    };

    waiter.arm(timeOut);
    error = socket.connect(address, port);
    bool timedOut = false;
    if (error == EINPROGRESS) {
        // On this machine or a near one the connect has often finished already.
        if (socket.writable() || waitWritable())
            error = socket.pendingError();
        else
            timedOut = true;
    }
    if (!self) throw QuillError(aborted);
    if (timedOut || error != 0) {
        socket.abort();
        Host = host; // the notice names the address that failed
        if (OnConnectionFailed) OnConnectionFailed();
        throw QuillError(timedOut ? QStringLiteral("Connection Timed out")
                                  : QStringLiteral("Connection Failed"));
    }

    // Write both fields at once (the same bytes as two writes, without a
    // small-segment delay between them).
    const QByteArray wire = MessageFraming::encode(from, message);
    waiter.arm(timeOut);
    for (qint64 sent = 0; sent < wire.size();) {
        const qint64 n = socket.send(wire.constData() + sent, wire.size() - sent);
        if (n < 0) throw QuillError(Psock::errnoText(static_cast<int>(-n)));
        sent += n;
        if (sent < wire.size() && !waitWritable()) throw QuillError(aborted);
        if (!self) throw QuillError(aborted);
    }

    // Read the 16-byte acknowledgement; a peer that closes before it is all
    // there gives the empty text.
    waiter.arm(timeOut > 0 ? timeOut : DefaultAckTimeOut);
    char answer[MessageFraming::AcknowledgementSize];
    qint64 have = 0;
    while (have < MessageFraming::AcknowledgementSize) {
        readNotice.setEnabled(true);
        const bool inTime = waiter.until([&] { return !self || readReady; });
        readNotice.setEnabled(false);
        readReady = false;
        if (!self || !inTime) throw QuillError(aborted);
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

// ---------------------------------------------------------------------------
// Server

struct TNMMSGServ::Private
{
    std::shared_ptr<MsgServer::PolicyHolder> policy = std::make_shared<MsgServer::PolicyHolder>();
    MsgServer::Worker* worker = nullptr;

    void stop()
    {
        MsgServer::Worker::destroy(worker);
        worker = nullptr;
    }
};

TNMMSGServ::TNMMSGServ(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    Inbox::instance(); // made here, on the GUI thread
}

TNMMSGServ::~TNMMSGServ()
{
    d->stop();
}

bool TNMMSGServ::listen(const QHostAddress& address)
{
    d->stop();
    MsgServer::Settings settings;
    settings.owner = this;
    settings.timeOut = TimeOut > 0 ? TimeOut : DefaultAckTimeOut;
    settings.maxConnections = MaxConnections;
    settings.policy = d->policy;
    d->worker = MsgServer::Worker::start(settings, address, static_cast<quint16>(Port));
    return d->worker != nullptr;
}

bool TNMMSGServ::isListening() const
{
    return d->worker != nullptr;
}

void TNMMSGServ::setSenderPolicy(std::shared_ptr<const SenderPolicy> policy)
{
    d->policy->set(std::move(policy));
}
