// The serving side on Qt Network, for every system: one QThread with an event
// loop of its own serves the connections of every server, through a
// QTcpServer per listener and a QTcpSocket per connection.
#include "core/net/serverthread.h"

#include "core/error.h"
#include "core/net/framing.h"
#include "core/net/inbox.h"
#include "core/net/refusalnotices.h"
#include "core/net/senderpolicy.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <mutex>
#include <set>
#include <vector>

namespace ServerThread {

void PolicyHolder::set(std::shared_ptr<const SenderPolicy> policy)
{
    QMutexLocker lock(&mMutex);
    mPolicy = std::move(policy);
}

PolicyHolder::Rank PolicyHolder::rank(const QHostAddress& peer) const
{
    std::shared_ptr<const SenderPolicy> policy;
    {
        QMutexLocker lock(&mMutex);
        policy = mPolicy;
    }
    if (!policy || !policy->allows(peer)) return Rank::Stranger;
    return policy->isHost(peer) ? Rank::Host : Rank::Player;
}

namespace {

// Pending connections the system keeps for us (it may allow fewer), so that
// a burst of connections is queued (and served or closed by us) rather than
// left to the peers' slow SYN retries. What we serve at once is capped apart.
constexpr int Backlog = 1024;
// After a failed accept (no descriptors left, say), the pause before the next try.
constexpr int AcceptPauseMs = 100;

// Network thread only: which refused senders the window has heard about.
RefusalNotices& refusalNotices()
{
    static RefusalNotices notices;
    return notices;
}

} // namespace

// Lives on the network thread: the listening socket and its live connections
// (its children, which go with it).
struct Listener : QObject
{
    explicit Listener(const Settings& s) : settings(s) {}

    /** false when address:port cannot be listened on; error says why. */
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    void acceptPending();
    void handOver(const QByteArray& from, const QByteArray& msg, quint32 peer, bool host);
    void refused(quint32 peer);
    void ended(QObject* connection, quint32 peer, bool stranger);

    Settings settings;
    QTcpServer* server = nullptr;
    int live = 0;
    int liveStrangers = 0;
    QHash<quint32, int> livePerSender;
    // Ended connections, deleted when the next one comes (at most the live
    // ones of before): cheaper than a deferred delete, which wakes the thread.
    std::vector<QObject*> endedConnections;
};

namespace {

// One accepted connection: reads the two fields, acknowledges (when the Inbox
// has room), hands the message over, or drops it when the sender is refused,
// and waits (bounded) for the peer to close. Anything else ends it silently:
// no acknowledgement, no message.
class Connection : public QObject
{
public:
    Connection(Listener* listener, QTcpSocket* socket, quint32 peer, PolicyHolder::Rank rank)
        : QObject(listener), mListener(listener), mSocket(socket), mPeer(peer),
          mAllowed(rank != PolicyHolder::Rank::Stranger), mHost(rank == PolicyHolder::Rank::Host)
    {
        socket->setParent(this);
        connect(socket, &QIODevice::readyRead, this, [this] { read(); });
        connect(socket, &QAbstractSocket::disconnected, this, [this] { finish(mAcknowledged); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // The peer's close after the acknowledgement is the orderly end.
            finish(mAcknowledged && error == QAbstractSocket::RemoteHostClosedError);
        });
        mTimer.start(listener->settings.timeOut, this);
        read(); // a near peer's message is mostly here with the connection already
    }
    ~Connection() override { mSocket->disconnect(this); }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == mTimer.timerId()) finish(false);
    }

private:
    void read()
    {
        if (mFinished) return;
        const QByteArray bytes = mSocket->readAll();
        if (mWhole || bytes.isEmpty()) return; // after the message only the close matters
        switch (mFraming.feed(bytes)) {
        case MessageFraming::State::NeedMore:
            return;
        case MessageFraming::State::Bad:
            finish(false);
            return;
        case MessageFraming::State::Done:
            break;
        }
        mWhole = true;
        deliver();
    }

    void deliver()
    {
        if (mFinished) return;
        // The window is far behind: no acknowledgement, the sender sees the
        // connection end without one. (A refused sender's message is dropped,
        // so it takes no room.)
        if (mAllowed && !Inbox::instance().hasRoom(mPeer, mHost)) {
            finish(false);
            return;
        }
        mAcknowledged = true;
        const QByteArray ack = MessageFraming::acknowledgement();
        // Written through to the system at once; a failure ends the connection (no message).
        if (mSocket->write(ack) != ack.size() || !mSocket->flush() || mFinished ||
            mSocket->bytesToWrite() > 0) {
            finish(false);
            return;
        }
        if (mAllowed)
            mListener->handOver(mFraming.from(), mFraming.message(), mPeer, mHost);
        else
            mListener->refused(mPeer);
        mTimer.start(mListener->settings.timeOut, this); // now for the peer's close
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
        mListener->ended(this, mPeer, !mAllowed);
    }

    Listener* mListener;
    QTcpSocket* mSocket;
    QBasicTimer mTimer; // the peer's time: for its message, then for its close
    MessageFraming mFraming;
    quint32 mPeer;
    bool mAllowed;
    bool mHost;
    bool mWhole = false;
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

    /**
     * Starts the thread unless it runs; false once the application has
     * ended. Raises when the system gives no thread, so that a server never
     * waits on a thread that is not there.
     */
    bool ensureRunning()
    {
        std::lock_guard lock(mMutex);
        if (mShutDown) return false;
        if (!mThread.isRunning()) mThread.start();
        if (!mThread.isRunning()) throw QuillError(QStringLiteral("Initializaton of windows sockets failed"));
        return true;
    }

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
    Network() { mThread.setObjectName(QStringLiteral("quillmark-network")); }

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
            mShutDown = true;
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
    bool mShutDown = false;
};

} // namespace

bool Listener::listen(const QHostAddress& address, quint16 port, QString* error)
{
    // IPv4 only, as the peers and the sender policy know them.
    bool ipv4 = false;
    const quint32 ip = address.toIPv4Address(&ipv4);
    if (!ipv4) {
        *error = address.toString() + QStringLiteral(" is not an IPv4 address");
        return false;
    }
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
    if (server->listen(QHostAddress(ip), port)) return true;
    *error = server->errorString();
    return false;
}

void Listener::acceptPending()
{
    for (QObject* connection : endedConnections)
        delete connection;
    endedConnections.clear();
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        const QHostAddress address = socket->peerAddress();
        const quint32 peer = address.toIPv4Address();
        const PolicyHolder::Rank rank = settings.policy->rank(address);
        if (rank == PolicyHolder::Rank::Stranger) {
            // Senders outside the game share a small pool of their own: they never take a player's slot.
            if (liveStrangers >= settings.maxStrangers) {
                socket->abort();
                delete socket;
                continue;
            }
            ++liveStrangers;
            new Connection(this, socket, peer, rank);
            continue;
        }
        const int fromPeer = livePerSender.value(peer);
        if (live >= settings.maxConnections || fromPeer >= settings.maxPerSender) {
            // Too many at once, or more than this sender's share: closed straight away.
            socket->abort();
            delete socket;
            continue;
        }
        ++live;
        livePerSender.insert(peer, fromPeer + 1);
        new Connection(this, socket, peer, rank);
    }
}

void Listener::ended(QObject* connection, quint32 peer, bool stranger)
{
    endedConnections.push_back(connection);
    if (stranger) {
        --liveStrangers;
        return;
    }
    --live;
    const auto found = livePerSender.find(peer);
    if (found != livePerSender.end() && --*found <= 0) livePerSender.erase(found);
}

void Listener::handOver(const QByteArray& from, const QByteArray& msg, quint32 peer, bool host)
{
    Inbox::instance().post(
        [owner = settings.owner, received = settings.received, from, msg, peer] {
            if (owner) received(from, msg, QHostAddress(peer));
        },
        from.size() + msg.size(), peer, host);
}

void Listener::refused(quint32 peer)
{
    const qint64 now = QDeadlineTimer::current().deadline();
    if (!refusalNotices().due(peer, now)) return;
    // In the notes' own room: refused senders never take the room of the game's players.
    Inbox::instance().postNote([owner = settings.owner, refused = settings.refused, peer,
                                port = static_cast<int>(server->serverPort())](int unnoted) {
        if (owner) refused(QHostAddress(peer), port, unnoted);
    });
}

Listener* start(const Settings& settings, const QHostAddress& address, quint16 port, QString* error)
{
    Network& network = Network::instance();
    if (!network.ensureRunning()) { // the application is gone: nothing is served any more
        *error = QStringLiteral("the program is ending");
        return nullptr;
    }
    auto* listener = new Listener(settings);
    listener->moveToThread(network.thread());
    bool listening = false;
    QMetaObject::invokeMethod(
        listener, [&] { listening = listener->listen(address, port, error); }, Qt::BlockingQueuedConnection);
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

} // namespace ServerThread
