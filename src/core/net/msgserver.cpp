// The serving side on Qt Network, for every system: one QThread with an event
// loop of its own serves the connections of every server, through a
// QTcpServer per listener and a QTcpSocket per connection.
#include "core/net/msgserver.h"

#include "core/net/framing.h"
#include "core/net/inbox.h"
#include "core/net/nmmsg.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <mutex>
#include <set>

namespace MsgServer {

namespace {

// Pending connections the system keeps for us (it may allow fewer), so that
// a burst of connections is queued (and served or closed by us) rather than
// left to the peers' slow SYN retries. What we serve at once is capped apart.
constexpr int Backlog = 1024;
// After a failed accept (no descriptors left, say), the pause before the next try.
constexpr int AcceptPauseMs = 100;

} // namespace

// Lives on the network thread: the listening socket and its live connections
// (its children, which go with it).
struct Listener : QObject
{
    explicit Listener(const Settings& s) : settings(s) {}

    bool listen(const QHostAddress& address, quint16 port);
    void acceptPending();
    void handOver(const QByteArray& from, const QByteArray& msg);

    Settings settings;
    QTcpServer* server = nullptr;
    int live = 0;
};

namespace {

// One accepted connection: reads the two fields, acknowledges, hands the
// message over and waits (bounded) for the peer to close. Anything else ends
// it silently: no acknowledgement, no message.
class Connection : public QObject
{
public:
    Connection(Listener* listener, QTcpSocket* socket)
        : QObject(listener), mListener(listener), mSocket(socket)
    {
        socket->setParent(this);
        mTimer.setSingleShot(true);
        connect(&mTimer, &QTimer::timeout, this, [this] { finish(false); });
        connect(socket, &QIODevice::readyRead, this, [this] { read(); });
        connect(socket, &QAbstractSocket::disconnected, this, [this] { finish(mAcknowledged); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // The peer's close after the acknowledgement is the orderly end.
            finish(mAcknowledged && error == QAbstractSocket::RemoteHostClosedError);
        });
        mTimer.start(listener->settings.timeOut);
        read(); // a near peer's message is mostly here with the connection already
    }
    ~Connection() override { mSocket->disconnect(this); }

private:
    void read()
    {
        if (mFinished) return;
        const QByteArray bytes = mSocket->readAll();
        if (mAcknowledged || bytes.isEmpty()) return; // after the acknowledgement only the close matters
        switch (mFraming.feed(bytes)) {
        case MessageFraming::State::NeedMore:
            return;
        case MessageFraming::State::Bad:
            finish(false);
            return;
        case MessageFraming::State::Done:
            break;
        }
        mAcknowledged = true;
        const QByteArray ack = MessageFraming::acknowledgement();
        // Written through to the system at once; a failure ends the connection (no message).
        if (mSocket->write(ack) != ack.size() || !mSocket->flush() || mFinished ||
            mSocket->bytesToWrite() > 0) {
            finish(false);
            return;
        }
        mListener->handOver(mFraming.from(), mFraming.message());
        mTimer.start(mListener->settings.timeOut); // now for the peer's close
    }

    void finish(bool orderly)
    {
        if (mFinished) return;
        mFinished = true;
        mTimer.stop();
        if (orderly)
            mSocket->close();
        else
            mSocket->abort();
        --mListener->live;
        deleteLater();
    }

    Listener* mListener;
    QTcpSocket* mSocket;
    QTimer mTimer;
    MessageFraming mFraming;
    bool mAcknowledged = false;
    bool mFinished = false;
};

// The network thread and the listeners it serves. Started by the first
// server (servers are made on the GUI thread); ends with the application
// object, after the windows (and their servers) are gone.
class Network
{
public:
    static Network& instance()
    {
        static Network* network = [] {
            auto* created = new Network;
            qAddPostRoutine([] { instance().shutdown(); });
            return created;
        }();
        return *network;
    }

    QThread* thread() { return &mThread; }

    void add(Listener* listener)
    {
        std::lock_guard lock(mMutex);
        mListeners.insert(listener);
    }

    /** Deletes the listener on the network thread; returns when it is gone. */
    void remove(Listener* listener)
    {
        {
            std::lock_guard lock(mMutex);
            // Gone already when the application ended before its server.
            if (mListeners.erase(listener) == 0) return;
        }
        destroy(listener);
    }

private:
    Network()
    {
        mThread.setObjectName(QStringLiteral("quillmark-network"));
        mThread.start();
    }

    void destroy(Listener* listener)
    {
        if (mThread.isRunning() && QThread::currentThread() != &mThread)
            QMetaObject::invokeMethod(
                listener, [listener] { delete listener; }, Qt::BlockingQueuedConnection);
        else
            delete listener;
    }

    void shutdown()
    {
        std::set<Listener*> left;
        {
            std::lock_guard lock(mMutex);
            left.swap(mListeners);
        }
        for (Listener* listener : left)
            destroy(listener);
        mThread.quit();
        mThread.wait();
    }

    QThread mThread;
    std::mutex mMutex;
    std::set<Listener*> mListeners;
};

} // namespace

bool Listener::listen(const QHostAddress& address, quint16 port)
{
    // IPv4 only, as the peers and the sender policy know them.
    bool ipv4 = false;
    const quint32 ip = address.toIPv4Address(&ipv4);
    if (!ipv4) return false;
    server = new QTcpServer(this);
    server->setProxy(QNetworkProxy::NoProxy);
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    server->setListenBacklogSize(Backlog);
#endif
    connect(server, &QTcpServer::newConnection, this, [this] { acceptPending(); });
    connect(server, &QTcpServer::acceptError, this, [this] {
        // The pending connection stays; look again a little later rather than spin on it.
        server->pauseAccepting();
        QTimer::singleShot(AcceptPauseMs, this, [this] { server->resumeAccepting(); });
    });
    return server->listen(QHostAddress(ip), port);
}

void Listener::acceptPending()
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        if (live >= settings.maxConnections || !settings.policy->allows(socket->peerAddress())) {
            // Too many at once, or a sender this copy does not take messages from.
            socket->abort();
            delete socket;
            continue;
        }
        ++live;
        new Connection(this, socket);
    }
}

void Listener::handOver(const QByteArray& from, const QByteArray& msg)
{
    Inbox::instance().post([owner = settings.owner, from, msg] {
        if (owner && owner->OnMSG) owner->OnMSG(from, msg);
    });
}

Listener* start(const Settings& settings, const QHostAddress& address, quint16 port)
{
    Network& network = Network::instance();
    if (!network.thread()->isRunning()) return nullptr; // the application is gone: nothing is served any more
    auto* listener = new Listener(settings);
    listener->moveToThread(network.thread());
    bool listening = false;
    QMetaObject::invokeMethod(
        listener, [&] { listening = listener->listen(address, port); }, Qt::BlockingQueuedConnection);
    network.add(listener);
    if (!listening) {
        network.remove(listener);
        return nullptr;
    }
    return listener;
}

void stop(Listener* listener)
{
    if (listener) Network::instance().remove(listener);
}

} // namespace MsgServer
