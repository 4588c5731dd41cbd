#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace TestSupport {

/**
 * A player's copy as the host sees it from outside: it listens on the message
 * ports of one address, records every message it reads whole, in arrival
 * order across the ports, and answers as told. Lives on the creating thread.
 */
class FakePlayer : public QObject
{
public:
    enum class Behaviour {
        Answers,            // acknowledges at once
        Silent,             // reads the message, never acknowledges, keeps the connection
        Slow,               // acknowledges after delayMs
        ClosesWithoutAnswer // reads the message and closes
    };

    struct Message
    {
        int port;
        QByteArray from;
        QByteArray msg;
        bool operator==(const Message&) const = default;
    };

    /** The seven ports of this program's copies. */
    static QList<int> allPorts();
    /** The six ports every peer speaks (no 6713). */
    static QList<int> ordinaryPorts();

    explicit FakePlayer(const QString& address, const QList<int>& ports = allPorts());

    void setBehaviour(Behaviour behaviour, int delayMs = 0);
    /** On port, behave so whatever the rest does (another program holding that port, say). */
    void setBehaviourOn(int port, Behaviour behaviour);
    /** The next count messages are read and closed without an acknowledgement, then as before. */
    void closeNext(int count) { mCloseNext = count; }
    /** Gone: nothing listens, connections are refused. */
    void stopListening();
    /** Back on the same ports; false when a port could not be bound. */
    bool startListening();
    bool isListening() const;

    /** Everything read whole, in arrival order. */
    QList<Message> messages;
    /** The messages of one port, in order. */
    QList<Message> on(int port) const;

private:
    void serve(QTcpSocket* socket, int port);

    QString mAddress;
    QList<int> mPorts;
    QList<QTcpServer*> mServers;
    Behaviour mBehaviour = Behaviour::Answers;
    QHash<int, Behaviour> mOnPort;
    int mDelayMs = 0;
    int mCloseNext = 0;
};

} // namespace TestSupport
