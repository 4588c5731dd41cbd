#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

// The blocking message client of the tests, the benchmark and the test
// helpers: one connection per message. send() writes the two length-prefixed
// fields, reads the 16-byte acknowledgement and closes, waiting in an event
// loop of its own (no CPU is spent waiting). The program itself never waits:
// it sends through Delivery.
class MessageClient : public QObject
{
    Q_OBJECT

public:
    explicit MessageClient(QObject* parent = nullptr);
    ~MessageClient() override;

    /** The peer: a dotted IPv4 address or a host name. */
    void setHost(const QString& host) { mHost = host; }
    QString host() const { return mHost; }
    void setPort(int port) { mPort = port; }
    int port() const { return mPort; }
    /** ms for the lookup, the connect, the write and the acknowledgement; 0 = no limit, but 8000 for the
     * acknowledgement. */
    void setTimeOut(int ms) { mTimeOut = ms; }
    int timeOut() const { return mTimeOut; }
    /** The sender field of the messages. */
    void setSenderField(const QByteArray& from) { mSenderField = from; }
    QByteArray senderField() const { return mSenderField; }
    /** Outgoing connections of this client are made from this address; null: defaultLocalAddress(). */
    void setLocalAddress(const QHostAddress& address) { mLocalAddress = address; }

    /**
     * Sends one message and returns the acknowledgement (empty when the peer
     * closed without one); raises QuillError with the transport's text. Each
     * field is sent up to its first zero byte; a field longer than 9999 bytes
     * is refused before connecting.
     */
    QByteArray send(const QByteArray& text);

    /** Outgoing connections of every client are made from this address (--listen); null for any. */
    static void setDefaultLocalAddress(const QHostAddress& address);
    static QHostAddress defaultLocalAddress();

signals:
    /** The connect was refused or timed out; host() names the peer. Raised before send() raises its error. */
    void connectionFailed();

private:
    QString mHost;
    int mPort = 6711;
    int mTimeOut = 0;
    QByteArray mSenderField;
    QHostAddress mLocalAddress;
    bool mBusy = false; // a send is under way (nested sends through this client fail)
};
