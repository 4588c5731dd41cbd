#include "nmmsg.h"

#include "app/error.h"
#include "framing.h"
#include "inbox.h"
#include "msgserver.h"
#include "psock.h"
#include "senderpolicy.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>

// ---------------------------------------------------------------------------
// Client

namespace {

QHostAddress gLocalAddress;

// The acknowledgement is waited for this long when the client has no time-out of its own.
constexpr int DefaultAckTimeOut = 8000;

QuillError socketError(QAbstractSocket::SocketError error)
{
    return QuillError(Psock::socketErrorText(Psock::errorNumber(error)));
}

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

    void wake() { mLoop.quit(); }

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
    template <typename Condition> bool until(Condition done)
    {
        while (!done()) {
            if (mTimedOut) return false;
            mLoop.exec();
        }
        mTimer.stop();
        return true;
    }

private:
    QEventLoop mLoop;
    QTimer mTimer;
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
    bool hadError = false;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
        if (!hadError) {
            hadError = true;
            error = e;
        }
        waiter.wake();
    });
    for (const auto signal : {&QAbstractSocket::connected, &QAbstractSocket::disconnected})
        QObject::connect(&socket, signal, [&waiter] { waiter.wake(); });
    QObject::connect(&socket, &QIODevice::readyRead, [&waiter] { waiter.wake(); });
    QObject::connect(&socket, &QIODevice::bytesWritten, [&waiter] { waiter.wake(); });

    if (!local.isNull() && !socket.bind(local)) throw socketError(socket.error());
    waiter.arm(timeOut);
    socket.connectToHost(address, port);
    const bool connectedInTime =
        waiter.until([&] { return !self || hadError || socket.state() == QAbstractSocket::ConnectedState; });
    if (!self) throw QuillError(aborted);
    if (!connectedInTime || hadError) {
        socket.abort();
        Host = host; // the notice names the address that failed
        if (OnConnectionFailed) OnConnectionFailed();
        throw QuillError(connectedInTime ? QStringLiteral("Connection Failed")
                                         : QStringLiteral("Connection Timed out"));
    }
    const auto closeAtEnd = qScopeGuard([&] { socket.abort(); });

    // Write both fields at once (the same bytes as two writes, without a
    // small-segment delay between them).
    const QByteArray wire = MessageFraming::encode(from, message);
    socket.write(wire);
    waiter.arm(timeOut);
    const bool writtenInTime = waiter.until([&] {
        return !self || hadError || socket.bytesToWrite() == 0 ||
               socket.state() != QAbstractSocket::ConnectedState;
    });
    if (!self || !writtenInTime) throw QuillError(aborted);
    if (hadError && socket.bytesToWrite() > 0) {
        // A peer that is gone before the message is out has reset the connection.
        throw error == QAbstractSocket::RemoteHostClosedError ? QuillError(Psock::socketErrorText(10054))
                                                              : socketError(error);
    }

    // Read the acknowledgement; a peer that closes before it has come gives the empty text.
    waiter.arm(timeOut > 0 ? timeOut : DefaultAckTimeOut);
    const bool answeredInTime = waiter.until([&] {
        return !self || socket.bytesAvailable() >= MessageFraming::AcknowledgementSize || hadError ||
               socket.state() != QAbstractSocket::ConnectedState;
    });
    if (!self) throw QuillError(aborted);
    QByteArray answer;
    if (socket.bytesAvailable() >= MessageFraming::AcknowledgementSize)
        answer = socket.read(MessageFraming::AcknowledgementSize);
    else if (!answeredInTime)
        throw QuillError(aborted);
    else if (hadError && error != QAbstractSocket::RemoteHostClosedError)
        throw socketError(error);

    // Close: the client ends every exchange.
    socket.disconnectFromHost();
    return answer;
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
