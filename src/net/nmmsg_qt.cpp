// The message client on Qt Network, for every system; nmmsg.cpp is the same
// client on the operating system's sockets through epoll (Linux).
#include "nmmsg.h"

#include "app/error.h"
#include "framing.h"
#include "inbox.h"
#include "psock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>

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
// each turn blocks until some event (a socket notice, the timer, input) comes.
class Waiter
{
public:
    Waiter()
    {
        mTimer.setSingleShot(true);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { mTimedOut = true; });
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
    template <typename Condition> bool until(Condition done)
    {
        while (!done()) {
            if (mTimedOut) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        mTimer.stop();
        return true;
    }

private:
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
    qint64 written = 0;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
        if (!hadError) error = e;
        hadError = true;
    });
    QObject::connect(&socket, &QIODevice::bytesWritten, [&](qint64 n) { written += n; });
    const auto closeAtEnd = qScopeGuard([&] { socket.abort(); });

    if (!local.isNull()) {
        bool ipv4 = false;
        const quint32 ip = local.toIPv4Address(&ipv4);
        if (!ipv4) throw QuillError(Psock::socketErrorText(10047)); // an IPv4 socket takes no other address
        if (!socket.bind(QHostAddress(ip))) throw socketError(socket.error());
    }
    waiter.arm(timeOut);
    socket.connectToHost(address, port);
    const bool connectedInTime =
        waiter.until([&] { return !self || hadError || socket.state() == QAbstractSocket::ConnectedState; });
    if (!self) throw QuillError(aborted);
    // Made and at once reset (a server that refuses us): the connect itself
    // succeeded; the reset is the write's failure.
    const bool resetOnArrival = hadError && error == QAbstractSocket::RemoteHostClosedError;
    if (!connectedInTime || (hadError && !resetOnArrival)) {
        socket.abort();
        Host = host; // the notice names the address that failed
        if (OnConnectionFailed) OnConnectionFailed();
        throw QuillError(connectedInTime ? QStringLiteral("Connection Failed")
                                         : QStringLiteral("Connection Timed out"));
    }
    if (resetOnArrival) throw QuillError(Psock::socketErrorText(10054));

    // Write both fields at once (the same bytes as two writes, without a
    // small-segment delay between them), straight through to the system.
    const QByteArray wire = MessageFraming::encode(from, message);
    socket.write(wire);
    socket.flush();
    waiter.arm(timeOut);
    const bool writtenInTime = waiter.until([&] {
        return !self || hadError || written >= wire.size() ||
               socket.state() != QAbstractSocket::ConnectedState;
    });
    if (!self || !writtenInTime) throw QuillError(aborted);
    if (written < wire.size()) {
        // A peer that is gone before the message is out has reset the connection.
        if (!hadError || error == QAbstractSocket::RemoteHostClosedError)
            throw QuillError(Psock::socketErrorText(10054));
        throw socketError(error);
    }

    // Read the 16-byte acknowledgement; a peer that closes before it is all
    // there gives the empty text.
    waiter.arm(timeOut > 0 ? timeOut : DefaultAckTimeOut);
    const bool answeredInTime = waiter.until([&] {
        return !self || socket.bytesAvailable() >= MessageFraming::AcknowledgementSize || hadError ||
               socket.state() != QAbstractSocket::ConnectedState;
    });
    if (!self) throw QuillError(aborted);
    if (socket.bytesAvailable() < MessageFraming::AcknowledgementSize) {
        if (!answeredInTime) throw QuillError(aborted);
        if (hadError && error != QAbstractSocket::RemoteHostClosedError) throw socketError(error);
        return {};
    }
    const QByteArray answer = socket.read(MessageFraming::AcknowledgementSize);

    // Close: the client ends every exchange.
    socket.disconnectFromHost();
    return answer;
}
