#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The message client: one connection per message. SendMsg writes the two
// length-prefixed fields, reads the 16-byte acknowledgement and closes.
// While it waits the GUI keeps handling events (no CPU is spent waiting).
class MessageClient : public QObject
{
    Q_OBJECT

public:
    explicit MessageClient(QObject* parent = nullptr);
    ~MessageClient() override;

    QString Host; // dotted IPv4 address or host name
    int Port = 6711;
    int TimeOut = 0;     // ms for the lookup, the connect, the write and the acknowledgement;
                         // 0 = no limit, but 8000 for the acknowledgement
    QByteArray FromName; // sender field
    std::function<void()> OnConnectionFailed;
    /** Outgoing connections of this client are made from this address; null: localAddress(). */
    QHostAddress LocalAddress;

    /**
     * Sends one message and returns the acknowledgement (empty when the peer
     * closed without one); raises QuillError with the transport's text. Each
     * field is sent up to its first zero byte; a field longer than 9999 bytes
     * is refused before connecting.
     */
    QByteArray SendMsg(const QByteArray& text);

    /** Outgoing connections are made from this address (--listen); null for any. */
    static void setLocalAddress(const QHostAddress& address);
    static QHostAddress localAddress();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
