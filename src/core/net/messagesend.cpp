#include "core/net/messagesend.h"

#include "core/error.h"
#include "core/net/framing.h"
#include "core/net/outgoingsocket.h"
#include "core/net/sendsteps.h"
#include "core/net/socketerrors.h"
#include "core/net/socketwatcher.h"

#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QHostInfo>
#include <QTimerEvent>
#include <algorithm>
#include <optional>

namespace {

enum class Phase { Idle, Lookup, Connect, Write, Acknowledge, Done };

constexpr int Refused = 10061;
constexpr int Reset = 10054;

// The system's words for a connect that failed other than by a refusal.
QString connectFailureWords(int error)
{
    switch (error) {
    case Refused:
        return {};
    case 10051:
        return QStringLiteral("Network unreachable");
    case 10060:
        return QStringLiteral("Connection timed out");
    case 10065:
        return QStringLiteral("Host unreachable");
    default:
        break;
    }
    const QString text = SocketErrors::socketErrorText(error);
    return text.mid(text.indexOf(u':') + 1);
}

// The address as the player table mostly holds it: four decimal parts of 0
// to 255 without leading zeros. Cheaper than QHostAddress's reading, which
// takes every other form.
std::optional<quint32> plainIPv4(const QString& text)
{
    quint32 address = 0;
    int parts = 0;
    int value = -1; // no digit of the part yet
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            if (value == 0) return std::nullopt; // a leading zero
            value = (value < 0 ? 0 : value * 10) + (c.unicode() - u'0');
            if (value > 255) return std::nullopt;
        } else if (c == u'.' && value >= 0 && parts < 3) {
            address = address << 8 | static_cast<quint32>(value);
            ++parts;
            value = -1;
        } else {
            return std::nullopt;
        }
    }
    if (parts != 3 || value < 0) return std::nullopt;
    return address << 8 | static_cast<quint32>(value);
}

std::optional<quint32> literalIPv4(const QString& host)
{
    if (const std::optional<quint32> plain = plainIPv4(host)) return plain;
    QHostAddress literal;
    if (literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol)
        return literal.toIPv4Address();
    return std::nullopt;
}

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
    bool starting = false; // inside start(): the outcome goes out from the event loop
    OutgoingSocket socket;
    std::optional<SocketWatcher> watcher; // the socket's, while it is open (declared after it: goes first)
    QByteArray wire;
    qsizetype written = 0;
    char acknowledgement[MessageFraming::AcknowledgementSize];
    qsizetype acknowledged = 0;

    void release()
    {
        // Off before the descriptor goes: the event loop must not look at a closed one.
        if (watcher) watcher->watch(SocketWatcher::Wanted::Nothing);
        socket.close();
    }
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
    d->release();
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
    d->starting = true;
    try {
        const SendSteps::Fields fields = SendSteps::outgoing(d->from, d->message);
        d->wire = MessageFraming::encode(fields.from, fields.message);
    } catch (const QuillError& error) {
        fail(Failure::TooLong, error.text());
        d->starting = false;
        return;
    }
    if (const std::optional<quint32> literal = literalIPv4(d->host)) {
        connectTo(*literal);
    } else if (d->host.isEmpty()) {
        fail(Failure::NoAddress, QStringLiteral("Null Remote Address"));
    } else {
        d->phase = Phase::Lookup;
        arm(d->limits.lookup);
        d->lookupId = QHostInfo::lookupHost(d->host, this, [this](const QHostInfo& info) {
            if (d->phase != Phase::Lookup) return;
            for (const QHostAddress& candidate : info.addresses()) {
                if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                    connectTo(candidate.toIPv4Address());
                    return;
                }
            }
            fail(Failure::NoAddress, QStringLiteral("Null Remote Address"));
        });
    }
    d->starting = false;
}

void MessageSend::connectTo(quint32 address)
{
    d->phase = Phase::Connect;
    OutgoingSocket& socket = d->socket;
    if (!socket.open()) return fail(Failure::SocketError, SocketErrors::socketErrorText(socket.error()));
    d->watcher.emplace(socket.descriptor(), [this] {
        if (d->watcher->wanted() == SocketWatcher::Wanted::Writable)
            writable();
        else
            readable();
    });
    if (!d->local.isNull()) {
        bool ipv4 = false;
        const quint32 local = d->local.toIPv4Address(&ipv4);
        // An IPv4 socket takes no other address.
        if (!ipv4) return fail(Failure::SocketError, SocketErrors::socketErrorText(10047));
        if (!socket.bind(local))
            return fail(Failure::SocketError, SocketErrors::socketErrorText(socket.error()));
    }
    arm(d->limits.connect);
    OutgoingSocket::Progress progress = socket.connect(address, d->port);
    if (progress == OutgoingSocket::Progress::Failed) {
        // The connect call itself failed (an unreachable network, say): the
        // socket's error, as any other socket call's; nothing listening is a refusal.
        if (socket.error() == Refused) return connectFailed(Refused);
        return fail(Failure::SocketError, SocketErrors::socketErrorText(socket.error()));
    }
    // A near peer has mostly answered the handshake by now: no notifier for it then.
    if (progress == OutgoingSocket::Progress::Pending) progress = socket.connectProgress();
    switch (progress) {
    case OutgoingSocket::Progress::Done:
        connected();
        break;
    case OutgoingSocket::Progress::Pending:
        d->watcher->watch(SocketWatcher::Wanted::Writable);
        break;
    case OutgoingSocket::Progress::Failed:
        connectFailed(socket.error());
        break;
    }
}

void MessageSend::connectFailed(int error)
{
    // Made and at once reset (a server that refuses us): the connect itself
    // succeeded; the reset is the write's failure.
    if (error == Reset) return fail(Failure::Reset, SocketErrors::socketErrorText(Reset));
    Outcome outcome = Outcome::of(Failure::Refused, QStringLiteral("Connection Failed"));
    outcome.detail = connectFailureWords(error);
    finish(outcome);
}

void MessageSend::connected()
{
    d->phase = Phase::Write;
    // Both fields at once: the same bytes as two writes, without a small-segment delay between them.
    writeRest();
    // Not all with the system at once, as a short message to a near peer mostly is.
    if (d->phase == Phase::Write) arm(d->limits.write);
}

void MessageSend::writeRest()
{
    const qsizetype put = d->socket.write(QByteArrayView(d->wire).sliced(d->written));
    if (put < 0) {
        // A peer that is gone before the message is out has reset the connection.
        const int error = d->socket.error();
        return fail(error == Reset ? Failure::Reset : Failure::SocketError,
                    SocketErrors::socketErrorText(error));
    }
    d->written += put;
    if (d->written == d->wire.size()) {
        awaitAcknowledgement();
        return;
    }
    d->watcher->watch(SocketWatcher::Wanted::Writable);
}

void MessageSend::awaitAcknowledgement()
{
    d->phase = Phase::Acknowledge;
    arm(d->limits.acknowledgement);
    d->watcher->watch(SocketWatcher::Wanted::Readable);
}

void MessageSend::writable()
{
    switch (d->phase) {
    case Phase::Connect:
        switch (d->socket.connectProgress()) {
        case OutgoingSocket::Progress::Done:
            connected();
            break;
        case OutgoingSocket::Progress::Pending:
            break;
        case OutgoingSocket::Progress::Failed:
            connectFailed(d->socket.error());
            break;
        }
        break;
    case Phase::Write:
        writeRest();
        break;
    case Phase::Idle:
    case Phase::Lookup:
    case Phase::Acknowledge:
    case Phase::Done:
        break;
    }
}

void MessageSend::readable()
{
    if (d->phase != Phase::Acknowledge) return;
    char buffer[64];
    for (;;) {
        qsizetype got = 0;
        switch (d->socket.read(buffer, sizeof buffer, &got)) {
        case OutgoingSocket::Read::WouldBlock:
            return;
        case OutgoingSocket::Read::Closed:
            return fail(Failure::NoAcknowledgement, QString());
        case OutgoingSocket::Read::Failed:
            // A reset after the message is the peer's close without an acknowledgement.
            if (d->socket.error() == Reset) return fail(Failure::NoAcknowledgement, QString());
            return fail(Failure::SocketError, SocketErrors::socketErrorText(d->socket.error()));
        case OutgoingSocket::Read::Data:
            break;
        }
        const qsizetype wanted = MessageFraming::AcknowledgementSize - d->acknowledged;
        const qsizetype taken = std::min(wanted, got);
        std::copy_n(buffer, taken, d->acknowledgement + d->acknowledged);
        d->acknowledged += taken;
        if (d->acknowledged == MessageFraming::AcknowledgementSize) {
            Outcome outcome;
            outcome.acknowledgement = QByteArray(d->acknowledgement, MessageFraming::AcknowledgementSize);
            return finish(outcome);
        }
    }
}

void MessageSend::fail(Failure failure, const QString& text)
{
    finish(Outcome::of(failure, text));
}

void MessageSend::finish(const Outcome& outcome)
{
    if (d->phase == Phase::Done) return;
    d->phase = Phase::Done;
    d->timer.stop();
    d->timerDue = QDeadlineTimer(QDeadlineTimer::Forever);
    // The client ends every exchange; a failed one is cut off at once, so a
    // late peer never takes its message.
    d->release();
    if (d->starting) {
        // Never inside start(): the caller gets its answer from the event loop.
        QMetaObject::invokeMethod(
            this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
        return;
    }
    emit finished(outcome);
}
