#include "core/net/messagesend.h"

#include "core/error.h"
#include "core/net/framing.h"
#include "core/net/sendsteps.h"
#include "core/net/socketerrors.h"

#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimerEvent>
#include <algorithm>

namespace {

enum class Phase { Idle, Lookup, Connect, Write, Acknowledge, Done };

} // namespace

struct MessageSend::Private
{
    QString host;
    quint16 port = 0;
    QByteArray from;
    QByteArray message;
    QHostAddress local;
    Limits limits;

    Phase phase = Phase::Idle;
    // The running phase's time limit. The timer may be due before it (see
    // arm()): it then runs on to the limit.
    QDeadlineTimer limit{QDeadlineTimer::Forever};
    QBasicTimer timer;
    QDeadlineTimer timerDue{QDeadlineTimer::Forever};
    int lookupId = -1;
    QTcpSocket* socket = nullptr;
    bool connectCalling = false; // inside connectToHost(): an error now is the call's own
    bool literal = false;        // host is a dotted IPv4 address
    QByteArray wire;
};

QString MessageSend::Outcome::reason() const
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Refused:
        return detail.isEmpty() ? QStringLiteral("Connection refused") : detail;
    case Failure::ConnectTimedOut:
        return QStringLiteral("no answer to the connection");
    case Failure::TimedOut:
        return QStringLiteral("no acknowledgement in time");
    case Failure::NoAcknowledgement:
        return QStringLiteral("it closed the connection without an acknowledgement");
    case Failure::NoAddress:
        return QStringLiteral("its address could not be resolved");
    case Failure::LookupTimedOut:
        return QStringLiteral("its address could not be resolved in time");
    case Failure::NotSent:
        return text.isEmpty() ? QStringLiteral("it could not be reached") : text;
    case Failure::TooLong:
    case Failure::SocketError:
    case Failure::Reset:
        break;
    }
    return text;
}

MessageSend::MessageSend(QString host, quint16 port, QByteArray from, QByteArray message, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->host = std::move(host);
    d->port = port;
    d->from = std::move(from);
    d->message = std::move(message);
}

void MessageSend::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != d->timer.timerId()) return QObject::timerEvent(event);
    d->timer.stop();
    d->timerDue = QDeadlineTimer(QDeadlineTimer::Forever);
    if (!d->limit.hasExpired()) {
        runTimerUntil(d->limit);
        return;
    }
    switch (d->phase) {
    case Phase::Lookup:
        QHostInfo::abortHostLookup(d->lookupId);
        fail(Failure::LookupTimedOut, QStringLiteral("Host Lookup Timed Out"));
        break;
    case Phase::Connect:
        fail(Failure::ConnectTimedOut, QStringLiteral("Connection Timed out"));
        break;
    case Phase::Write:
    case Phase::Acknowledge:
        fail(Failure::TimedOut, QStringLiteral("Socket send aborted"));
        break;
    case Phase::Idle:
    case Phase::Done:
        break;
    }
}

MessageSend::~MessageSend()
{
    if (d->phase == Phase::Lookup) QHostInfo::abortHostLookup(d->lookupId);
    if (d->socket) {
        d->socket->disconnect(this);
        d->socket->abort();
    }
}

void MessageSend::setLocalAddress(const QHostAddress& address)
{
    d->local = address;
}

void MessageSend::setLimits(const Limits& limits)
{
    d->limits = limits;
}

void MessageSend::arm(int ms)
{
    if (ms <= 0) {
        d->limit = QDeadlineTimer(QDeadlineTimer::Forever);
        d->timer.stop();
        d->timerDue = QDeadlineTimer(QDeadlineTimer::Forever);
        return;
    }
    d->limit = QDeadlineTimer(ms);
    // A timer already due no later than the limit is kept: starting a timer
    // costs more than the rest of a short exchange. So the first one is set
    // for the shortest limit of the phases to come, and a near peer's
    // exchange is over before it is due, without a second start.
    if (d->timer.isActive() && d->timerDue <= d->limit) return;
    int first = ms;
    if (d->phase == Phase::Connect) {
        for (const int later : {d->limits.write, d->limits.acknowledgement})
            if (later > 0) first = std::min(first, later);
    }
    runTimerUntil(QDeadlineTimer(first));
}

void MessageSend::runTimerUntil(const QDeadlineTimer& due)
{
    d->timerDue = due;
    d->timer.start(static_cast<int>(std::max<qint64>(1, due.remainingTime())), this);
}

void MessageSend::start()
{
    if (d->phase != Phase::Idle) return;
    try {
        const SendSteps::Fields fields = SendSteps::outgoing(d->from, d->message);
        d->wire = MessageFraming::encode(fields.from, fields.message);
    } catch (const QuillError& error) {
        failLater(Failure::TooLong, error.text());
        return;
    }
    if (QHostAddress literal;
        literal.setAddress(d->host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        d->literal = true;
        connectTo(literal);
        return;
    }
    if (d->host.isEmpty()) {
        failLater(Failure::NoAddress, QStringLiteral("Null Remote Address"));
        return;
    }
    d->phase = Phase::Lookup;
    arm(d->limits.lookup);
    d->lookupId = QHostInfo::lookupHost(d->host, this, [this](const QHostInfo& info) {
        if (d->phase != Phase::Lookup) return;
        for (const QHostAddress& candidate : info.addresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                connectTo(candidate);
                return;
            }
        }
        fail(Failure::NoAddress, QStringLiteral("Null Remote Address"));
    });
}

void MessageSend::connectTo(const QHostAddress& address)
{
    d->phase = Phase::Connect;
    d->socket = new QTcpSocket(this);
    QTcpSocket* socket = d->socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    // A peer's close comes as RemoteHostClosedError, before disconnected().
    connect(socket, &QAbstractSocket::errorOccurred, this, &MessageSend::socketError);
    connect(socket, &QAbstractSocket::connected, this, &MessageSend::connected);
    connect(socket, &QIODevice::readyRead, this, &MessageSend::readAcknowledgement);

    if (!d->local.isNull()) {
        bool ipv4 = false;
        const quint32 ip = d->local.toIPv4Address(&ipv4);
        // An IPv4 socket takes no other address.
        if (!ipv4) return failLater(Failure::SocketError, SocketErrors::socketErrorText(10047));
        if (!socket->bind(QHostAddress(ip)))
            return failLater(Failure::SocketError, SocketErrors::errorText(*socket));
    }
    arm(d->limits.connect);
    d->connectCalling = true;
    // The host's own text when it is the address: the address's one would be made from it again.
    socket->connectToHost(d->literal ? d->host : address.toString(), d->port);
    d->connectCalling = false;
}

void MessageSend::connected()
{
    if (d->phase != Phase::Connect) return;
    d->phase = Phase::Write;
    // Both fields at once: the same bytes as two writes, without a small-segment delay between them.
    d->socket->write(d->wire);
    d->socket->flush();
    if (d->phase != Phase::Write) return; // the write failed already
    if (d->socket->bytesToWrite() == 0) {
        // All with the system at once, as a short message to a near peer mostly is.
        awaitAcknowledgement();
        return;
    }
    arm(d->limits.write);
    connect(d->socket, &QIODevice::bytesWritten, this, [this] {
        if (d->phase == Phase::Write && d->socket->bytesToWrite() == 0) awaitAcknowledgement();
    });
}

void MessageSend::awaitAcknowledgement()
{
    d->phase = Phase::Acknowledge;
    arm(d->limits.acknowledgement);
    readAcknowledgement();
}

void MessageSend::readAcknowledgement()
{
    if (d->phase != Phase::Write && d->phase != Phase::Acknowledge) return;
    if (d->socket->bytesAvailable() < MessageFraming::AcknowledgementSize) return;
    Outcome outcome;
    outcome.acknowledgement = d->socket->read(MessageFraming::AcknowledgementSize);
    finish(outcome);
}

void MessageSend::socketError(QAbstractSocket::SocketError error)
{
    const QString text = SocketErrors::errorText(*d->socket);
    switch (d->phase) {
    case Phase::Connect:
        if (error == QAbstractSocket::RemoteHostClosedError) {
            // Made and at once reset (a server that refuses us): the connect
            // itself succeeded; the reset is the write's failure.
            fail(Failure::Reset, SocketErrors::socketErrorText(10054));
        } else if (d->connectCalling && error != QAbstractSocket::ConnectionRefusedError) {
            // The connect call itself failed (an unreachable network, say): the
            // socket's error, as any other socket call's.
            failLater(Failure::SocketError, text);
        } else {
            Outcome outcome = Outcome::of(Failure::Refused, QStringLiteral("Connection Failed"));
            outcome.detail =
                error == QAbstractSocket::ConnectionRefusedError ? QString() : d->socket->errorString();
            if (d->connectCalling)
                finishLater(outcome);
            else
                finish(outcome);
        }
        break;
    case Phase::Write:
        // A peer that is gone before the message is out has reset the connection.
        if (error == QAbstractSocket::RemoteHostClosedError)
            fail(Failure::Reset, SocketErrors::socketErrorText(10054));
        else
            fail(Failure::SocketError, text);
        break;
    case Phase::Acknowledge:
        readAcknowledgement();
        if (d->phase == Phase::Done) break;
        if (error == QAbstractSocket::RemoteHostClosedError)
            fail(Failure::NoAcknowledgement, QString());
        else
            fail(Failure::SocketError, text);
        break;
    case Phase::Idle:
    case Phase::Lookup:
    case Phase::Done:
        break;
    }
}

void MessageSend::fail(Failure failure, const QString& text)
{
    finish(Outcome::of(failure, text));
}

void MessageSend::failLater(Failure failure, const QString& text)
{
    finishLater(Outcome::of(failure, text));
}

void MessageSend::finishLater(const Outcome& outcome)
{
    // Never inside start(): the caller gets its answer from the event loop.
    d->phase = Phase::Done;
    d->timer.stop();
    d->timerDue = QDeadlineTimer(QDeadlineTimer::Forever);
    QMetaObject::invokeMethod(
        this, [this, outcome] { emitFinished(outcome); }, Qt::QueuedConnection);
}

void MessageSend::finish(const Outcome& outcome)
{
    if (d->phase == Phase::Done) return;
    d->phase = Phase::Done;
    d->timer.stop();
    d->timerDue = QDeadlineTimer(QDeadlineTimer::Forever);
    emitFinished(outcome);
}

void MessageSend::emitFinished(const Outcome& outcome)
{
    if (d->socket) {
        d->socket->disconnect(this);
        // The client ends every exchange; a failed one is cut off, so a late
        // peer never takes its message.
        if (outcome.ok())
            d->socket->disconnectFromHost();
        else
            d->socket->abort();
    }
    emit finished(outcome);
}
