#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

// One message to one peer, without waiting: connect, write both fields, read
// the 16-byte acknowledgement, close. Driven by the socket's signals and one
// timer, so the thread that starts it never waits; the outcome comes as one
// finished() signal, always after start() has returned.
class MessageSend : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        None,
        TooLong,           // a field over 9999 bytes: "10040:Message too long", nothing sent
        NoAddress,         // "Null Remote Address"
        LookupTimedOut,    // "Host Lookup Timed Out"
        Refused,           // "Connection Failed": nothing listens there
        ConnectTimedOut,   // "Connection Timed out": nothing answered the connect
        SocketError,       // a socket call failed: its error text
        Reset,             // "10054:Connection reset by peer" before the message was out
        TimedOut,          // "Socket send aborted": the write or the acknowledgement took too long
        NoAcknowledgement, // the peer closed without the acknowledgement (empty text)
        NotSent            // never tried: an earlier message to the same peer failed
    };

    struct Outcome
    {
        Failure failure = Failure::None;
        QString text; // the transport's text for the failure
        QByteArray acknowledgement;
        QString detail; // the system's words for a failed connect, when there are some
        static Outcome of(Failure failure, QString text)
        {
            Outcome outcome;
            outcome.failure = failure;
            outcome.text = std::move(text);
            return outcome;
        }
        bool ok() const { return failure == Failure::None; }
        /** Words for people: why the peer could not be reached. */
        QString reason() const;
    };

    /** Time limits in ms; 0 means none. */
    struct Limits
    {
        int lookup = 8000;
        int connect = 8000;
        int write = 8000;
        int acknowledgement = 5000;
    };

    /** host: a dotted IPv4 address or a host name. */
    MessageSend(QString host, quint16 port, QByteArray from, QByteArray message, QObject* parent = nullptr);
    ~MessageSend() override;

    /** The connection leaves from this address (null: any). */
    void setLocalAddress(const QHostAddress& address);
    void setLimits(const Limits& limits);

    /** Starts the send; finished() follows once, from the event loop. */
    void start();

signals:
    void finished(const MessageSend::Outcome& outcome);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void arm(int ms);
    void runTimerUntil(const QDeadlineTimer& due);
    void connectTo(const QHostAddress& address);
    void connected();
    void awaitAcknowledgement();
    void readAcknowledgement();
    void socketError(QAbstractSocket::SocketError error);
    void fail(Failure failure, const QString& text);
    void failLater(Failure failure, const QString& text);
    void finish(const Outcome& outcome);
    void finishLater(const Outcome& outcome);
    void emitFinished(const Outcome& outcome);

    struct Private;
    std::unique_ptr<Private> d;
};
