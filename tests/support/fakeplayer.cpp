/*
 * Runs test TCP servers, one per port on a single address, that read one length-prefixed message
 * per connection, record it in messages with its port, then acknowledge, stay silent, acknowledge
 * after a delay or close. The behaviour is chosen per message: a pending closeNext count wins,
 * then a per-port setting, then the general one. stopListening and startListening drop and
 * recreate every server, while connections already accepted stay open because serve takes them
 * over.
 */
#include "support/fakeplayer.h"

#include "support/testsupport.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace TestSupport {

QList<int> FakePlayer::allPorts()
{
    return {6711, 6712, 6744, 3077, 8696, 9884, 6713};
}

QList<int> FakePlayer::ordinaryPorts()
{
    return {6711, 6712, 6744, 3077, 8696, 9884};
}

FakePlayer::FakePlayer(const QString& address, const QList<int>& ports) : mAddress(address), mPorts(ports)
{
    startListening();
}

void FakePlayer::setBehaviour(Behaviour behaviour, int delayMs)
{
    mBehaviour = behaviour;
    mDelayMs = delayMs;
}

void FakePlayer::setBehaviourOn(int port, Behaviour behaviour)
{
    mOnPort.insert(port, behaviour);
}

void FakePlayer::stopListening()
{
    qDeleteAll(mServers);
    mServers.clear();
}

bool FakePlayer::startListening()
{
    stopListening();
    bool all = true;
    for (int port : mPorts) {
        auto* server = new QTcpServer(this);
        // listen comes before && so every port is still tried after one has failed.
        all = server->listen(QHostAddress(mAddress), static_cast<quint16>(port)) && all;
        connect(server, &QTcpServer::newConnection, this, [this, server, port] {
            // Drains every pending connection, since one signal can stand for several.
            while (QTcpSocket* socket = server->nextPendingConnection())
                serve(socket, port);
        });
        mServers.append(server);
    }
    return all;
}

bool FakePlayer::isListening() const
{
    // Having no servers at all counts as not listening.
    return !mServers.isEmpty() && std::all_of(mServers.begin(), mServers.end(),
                                              [](const QTcpServer* s) { return s->isListening(); });
}

QList<FakePlayer::Message> FakePlayer::on(int port) const
{
    QList<Message> found;
    for (const Message& m : messages) {
        if (m.port == port) found.append(m);
    }
    return found;
}

void FakePlayer::serve(QTcpSocket* socket, int port)
{
    // The connection outlives a server that stops listening, as a real one would.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, port] {
        const auto message = takeWholeMessage(socket);
        if (!message) return;
        messages.append({port, message->first, message->second});
        Behaviour behaviour = mOnPort.value(port, mBehaviour);
        if (mCloseNext > 0) {
            --mCloseNext;
            behaviour = Behaviour::ClosesWithoutAnswer;
        }
        switch (behaviour) {
        case Behaviour::Answers:
            socket->write("OK              ");
            break;
        case Behaviour::Silent:
            break;
        case Behaviour::Slow:
            // The socket is the timer's context, so a socket deleted first cancels the late
            // acknowledgement.
            QTimer::singleShot(mDelayMs, socket, [socket] { socket->write("OK              "); });
            break;
        case Behaviour::ClosesWithoutAnswer:
            socket->close();
            break;
        }
    });
    // Each socket frees itself once the peer disconnects.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace TestSupport
