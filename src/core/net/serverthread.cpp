// The serving side, for every system: one QThread with an event loop of its
// own serves the connections of every server, through a QTcpServer per
// listener and, per connection, the accepted descriptor and a socket notifier.
#include "core/net/serverthread.h"

#include "core/error.h"
#include "core/net/acceptedsocket.h"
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
#include <QSocketNotifier>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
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

class Connection;

// Lives on the network thread: the listening socket and its live connections
// (its children, which go with it).
struct Listener : QObject
{
    explicit Listener(const Settings& s) : settings(s) {}

    /** false when address:port cannot be listened on; error says why. */
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    void take(qintptr descriptor);
    void handOver(const QByteArray& from, const QByteArray& msg, quint32 peer, bool host);
    void refused(quint32 peer);
    void ended(Connection* connection, quint32 peer, bool stranger);
    /** Ends, at the next tick, the connections whose peer has had its time. */
    void watch();

    Settings settings;
    QTcpServer* server = nullptr;
    int live = 0;
    int liveStrangers = 0;
    QHash<quint32, int> livePerSender;
    std::vector<Connection*> liveConnections;
    // Ended connections, deleted when the next one comes (at most the live
    // ones of before): cheaper than a deferred delete, which wakes the thread.
    std::vector<Connection*> endedConnections;
    // One timer for all the connections' times rather than one each: a
    // timer's start and stop cost more than the rest of a connection's work.
    QBasicTimer tick;

protected:
    void timerEvent(QTimerEvent* event) override;
};

namespace {

// The listening socket: it hands each accepted connection's descriptor to its
// listener, which serves it without a QTcpSocket.
class AcceptingServer : public QTcpServer
{
public:
    AcceptingServer(Listener* listener) : QTcpServer(listener), mListener(listener) {}

protected:
    void incomingConnection(qintptr descriptor) override { mListener->take(descriptor); }

private:
    Listener* mListener;
};

} // namespace

// One accepted connection: reads the two fields, acknowledges (when the Inbox
// has room), hands the message over, or drops it when the sender is refused,
// and waits (bounded) for the peer to close. Anything else ends it silently:
// no acknowledgement, no message.
class Connection : public QObject
{
public:
    Connection(Listener* listener, qintptr descriptor, quint32 peer, PolicyHolder::Rank rank)
        : QObject(listener), mListener(listener), mSocket(descriptor),
          mNotifier(descriptor, QSocketNotifier::Read, this), mPeer(peer),
          mAllowed(rank != PolicyHolder::Rank::Stranger), mHost(rank == PolicyHolder::Rank::Host)
    {
        connect(&mNotifier, &QSocketNotifier::activated, this, [this] { read(); });
    }

    /** Serves from here on; it may end at once (its listener hears of it). */
    void start()
    {
        restartClock();
        read(); // a near peer's message is mostly here with the connection already
    }

    /** Ends the connection when its peer's time is up; true while it lives on. */
    bool checkTime(qint64 now)
    {
        if (!mFinished && now >= mDeadline) finish();
        return !mFinished;
    }
    qint64 deadline() const { return mDeadline; }

private:
    void restartClock()
    {
        mDeadline = QDeadlineTimer::current().deadline() + mListener->settings.timeOut;
        mListener->watch();
    }

    void read()
    {
        char buffer[4096];
        while (!mFinished) {
            qsizetype got = 0;
            switch (mSocket.read(buffer, sizeof buffer, &got)) {
            case AcceptedSocket::Read::WouldBlock:
                return;
            case AcceptedSocket::Read::Closed: // after the acknowledgement: the orderly end
            case AcceptedSocket::Read::Failed:
                finish();
                return;
            case AcceptedSocket::Read::Data:
                break;
            }
            if (mWhole) continue; // after the message only the close matters
            switch (mFraming.feed(QByteArrayView(buffer, got))) {
            case MessageFraming::State::NeedMore:
                continue;
            case MessageFraming::State::Bad:
                finish();
                return;
            case MessageFraming::State::Done:
                break;
            }
            mWhole = true;
            deliver();
        }
    }

    void deliver()
    {
        // The window is far behind: no acknowledgement, the sender sees the
        // connection end without one. (A refused sender's message is dropped,
        // so it takes no room.)
        if (mAllowed && !Inbox::instance().hasRoom(mPeer, mHost)) {
            finish();
            return;
        }
        // Written through to the system at once; a failure ends the connection (no message).
        static const QByteArray ack = MessageFraming::acknowledgement();
        if (!mSocket.writeAll(ack)) {
            finish();
            return;
        }
        if (mAllowed)
            mListener->handOver(mFraming.from(), mFraming.message(), mPeer, mHost);
        else
            mListener->refused(mPeer);
        restartClock(); // now for the peer's close
    }

    void finish()
    {
        if (mFinished) return;
        mFinished = true;
        mNotifier.setEnabled(false);
        mSocket.close();
        mListener->ended(this, mPeer, !mAllowed);
    }

    Listener* mListener;
    AcceptedSocket mSocket;
    QSocketNotifier mNotifier;
    qint64 mDeadline = 0; // the peer's time: for its message, then for its close
    MessageFraming mFraming;
    quint32 mPeer;
    bool mAllowed;
    bool mHost;
    bool mWhole = false;
    bool mFinished = false;
};

namespace {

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
    server = new AcceptingServer(this);
    server->setProxy(QNetworkProxy::NoProxy);
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    server->setListenBacklogSize(Backlog);
#endif
    connect(server, &QTcpServer::acceptError, this, [this] {
        // The pending connection stays; look again a little later rather than spin on it.
        server->pauseAccepting();
        QTimer::singleShot(AcceptPauseMs, this, [this] { server->resumeAccepting(); });
    });
    if (server->listen(QHostAddress(ip), port)) return true;
    *error = server->errorString();
    return false;
}

void Listener::take(qintptr descriptor)
{
    for (Connection* connection : endedConnections)
        delete connection;
    endedConnections.clear();
    AcceptedSocket socket(descriptor);
    const quint32 peer = socket.peerIPv4();
    const PolicyHolder::Rank rank = settings.policy->rank(QHostAddress(peer));
    if (rank == PolicyHolder::Rank::Stranger) {
        // Senders outside the game share a small pool of their own: they never take a player's slot.
        if (liveStrangers >= settings.maxStrangers) return; // closed straight away
        ++liveStrangers;
    } else {
        const int fromPeer = livePerSender.value(peer);
        // Too many at once, or more than this sender's share: closed straight away.
        if (live >= settings.maxConnections || fromPeer >= settings.maxPerSender) return;
        ++live;
        livePerSender.insert(peer, fromPeer + 1);
    }
    auto* connection = new Connection(this, socket.release(), peer, rank);
    liveConnections.push_back(connection);
    connection->start();
}

void Listener::ended(Connection* connection, quint32 peer, bool stranger)
{
    liveConnections.erase(std::find(liveConnections.begin(), liveConnections.end(), connection));
    endedConnections.push_back(connection);
    if (stranger) {
        --liveStrangers;
        return;
    }
    --live;
    const auto found = livePerSender.find(peer);
    if (found != livePerSender.end() && --*found <= 0) livePerSender.erase(found);
}

void Listener::watch()
{
    // Every connection's time is the same length from its last step, so the
    // earliest one ends no sooner than the tick already set.
    if (!tick.isActive()) tick.start(settings.timeOut, Qt::PreciseTimer, this);
}

void Listener::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != tick.timerId()) return QObject::timerEvent(event);
    tick.stop();
    const qint64 now = QDeadlineTimer::current().deadline();
    const std::vector<Connection*> connections = liveConnections; // finishing ones leave the list
    qint64 next = -1;
    for (Connection* connection : connections) {
        if (connection->checkTime(now) && (next < 0 || connection->deadline() < next))
            next = connection->deadline();
    }
    if (next >= 0) tick.start(static_cast<int>(std::max<qint64>(1, next - now)), Qt::PreciseTimer, this);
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
