#include "msgserver.h"

#include "framing.h"
#include "inbox.h"
#include "nmmsg.h"
#include "psock.h"
#include "senderpolicy.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace MsgServer {

namespace {

using Clock = std::chrono::steady_clock;

// Pending connections the kernel keeps for us: as many as it allows, so that
// a burst of connections is queued (and served or closed by us) rather than
// left to the peers' slow SYN retries. What we serve at once is capped apart.
constexpr int Backlog = SOMAXCONN;
// After a failed accept (no descriptors left, say), the pause before the next try.
constexpr auto AcceptPause = std::chrono::milliseconds(100);

// What an epoll event points at.
struct Entry
{
    enum class Kind { Wake, Listener, Connection };
    explicit Entry(Kind k) : kind(k) {}
    Kind kind;
};

} // namespace

struct Connection;

struct Listener : Entry
{
    Listener() : Entry(Kind::Listener) {}
    Settings settings;
    Psock::Socket socket;
    std::vector<Connection*> connections;
    bool paused = false; // accepting paused after a failed accept
    Clock::time_point resume;
};

// One accepted connection: reads the two fields, acknowledges, hands the
// message over and waits (bounded) for the peer to close. Anything else ends
// it silently: no acknowledgement, no message.
struct Connection : Entry
{
    Connection() : Entry(Kind::Connection) {}
    Listener* listener = nullptr;
    Psock::Socket socket;
    MessageFraming framing;
    bool acknowledged = false;
    Clock::time_point deadline;
};

namespace {

bool watch(int epoll, int fd, Entry* entry)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = entry;
    return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

void handOver(const Settings& settings, const QByteArray& from, const QByteArray& msg)
{
    Inbox::instance().post([owner = settings.owner, from, msg] {
        if (owner && owner->OnMSG) owner->OnMSG(from, msg);
    });
}

// Closes a listener and its live connections (orderly) and frees them.
void destroyListener(Listener* listener)
{
    for (Connection* connection : listener->connections)
        delete connection; // its socket closes with it
    delete listener;
}

// The network thread: one epoll set with every listening socket and every
// live connection of every server, and an eventfd for the GUI thread's
// requests (start serving a listener, stop one, stop altogether).
class Network
{
public:
    static Network& instance()
    {
        static Network* network = [] {
            auto* created = new Network;
            // Ends with the application object, after the windows (and their servers) are gone.
            qAddPostRoutine([] { instance().shutdown(); });
            return created;
        }();
        return *network;
    }

    void add(Listener* listener)
    {
        std::lock_guard lock(mMutex);
        if (!mRunning) return; // the application is gone: nothing is served any more
        mToAdd.push_back(listener);
        wake();
    }

    void remove(Listener* listener)
    {
        std::unique_lock lock(mMutex);
        if (!mRunning) {
            const auto pending = std::find(mToAdd.begin(), mToAdd.end(), listener);
            if (pending != mToAdd.end()) mToAdd.erase(pending);
            destroyListener(listener);
            return;
        }
        mToRemove.push_back(listener);
        const quint64 ticket = ++mRemoveRequests;
        wake();
        mChanged.wait(lock, [&] { return mRemoved >= ticket; });
    }

private:
    Network() : mWakeEntry(Entry::Kind::Wake)
    {
        mEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        mWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        watch(mEpoll, mWake, &mWakeEntry);
        mRunning = true;
        mThread = std::thread([this] { run(); });
    }

    void wake()
    {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWake, &one, sizeof one);
    }

    void shutdown()
    {
        {
            std::lock_guard lock(mMutex);
            if (!mRunning) return;
            mStopping = true;
            wake();
        }
        mThread.join();
        std::lock_guard lock(mMutex);
        mRunning = false;
        for (Listener* listener : mListeners)
            destroyListener(listener);
        for (Listener* listener : mToAdd)
            destroyListener(listener);
        mListeners.clear();
        mToAdd.clear();
    }

    void run()
    {
        epoll_event events[64];
        for (;;) {
            const int n = ::epoll_wait(mEpoll, events, 64, timeout());
            bool requests = false;
            for (int i = 0; i < n; ++i) {
                auto* entry = static_cast<Entry*>(events[i].data.ptr);
                switch (entry->kind) {
                case Entry::Kind::Wake: {
                    quint64 count = 0;
                    [[maybe_unused]] const ssize_t got = ::read(mWake, &count, sizeof count);
                    requests = true; // applied after this round, when no event points at a listener any more
                    break;
                }
                case Entry::Kind::Listener:
                    accept(static_cast<Listener*>(entry));
                    break;
                case Entry::Kind::Connection:
                    serve(static_cast<Connection*>(entry));
                    break;
                }
            }
            expire();
            if (requests && !applyRequests()) return;
        }
    }

    // The wait until the next deadline; -1 when nothing has one.
    int timeout() const
    {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (const Listener* listener : mListeners) {
            if (listener->paused) next = std::min(next, listener->resume);
            for (const Connection* connection : listener->connections)
                next = std::min(next, connection->deadline);
        }
        if (next == Clock::time_point::max()) return -1;
        if (next <= now) return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
    }

    void expire()
    {
        const Clock::time_point now = Clock::now();
        for (Listener* listener : mListeners) {
            if (listener->paused && listener->resume <= now) {
                listener->paused = false;
                watch(mEpoll, listener->socket.fd(), listener);
            }
            const std::vector<Connection*> connections = listener->connections;
            for (Connection* connection : connections) {
                if (connection->deadline <= now) finish(connection, false);
            }
        }
    }

    bool applyRequests()
    {
        std::vector<Listener*> toAdd;
        std::vector<Listener*> toRemove;
        bool stopping = false;
        {
            std::lock_guard lock(mMutex);
            toAdd.swap(mToAdd);
            toRemove.swap(mToRemove);
            stopping = mStopping;
        }
        for (Listener* listener : toAdd) {
            mListeners.push_back(listener);
            watch(mEpoll, listener->socket.fd(), listener);
        }
        for (Listener* listener : toRemove) {
            mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
            destroyListener(listener); // closing its sockets takes them out of the epoll set
        }
        if (!toRemove.empty()) {
            std::lock_guard lock(mMutex);
            mRemoved += toRemove.size();
            mChanged.notify_all();
        }
        return !stopping;
    }

    void accept(Listener* listener)
    {
        // One per notice: a further pending connection brings another.
        QHostAddress peer;
        int error = 0;
        Psock::Socket socket = listener->socket.accept(&peer, &error);
        if (!socket.isValid()) {
            if (error == EAGAIN || error == ECONNABORTED || error == EINTR) return;
            // The pending connection stays; look again a little later rather than spin on it.
            ::epoll_ctl(mEpoll, EPOLL_CTL_DEL, listener->socket.fd(), nullptr);
            listener->paused = true;
            listener->resume = Clock::now() + AcceptPause;
            return;
        }
        if (static_cast<int>(listener->connections.size()) >= listener->settings.maxConnections ||
            !listener->settings.policy->allows(peer)) {
            // Too many at once, or a sender this copy does not take messages from.
            socket.abort();
            return;
        }
        auto* connection = new Connection;
        connection->listener = listener;
        connection->socket = std::move(socket);
        connection->deadline = Clock::now() + std::chrono::milliseconds(listener->settings.timeOut);
        if (!watch(mEpoll, connection->socket.fd(), connection)) {
            delete connection;
            return;
        }
        listener->connections.push_back(connection);
        // A near peer's message is mostly here with the connection already.
        serve(connection);
    }

    void serve(Connection* connection)
    {
        // One read per notice: more waiting bytes bring another.
        const qint64 n = connection->socket.receive(mBuffer, sizeof mBuffer);
        if (n == -EAGAIN) return;
        if (n <= 0) {
            finish(connection, n == 0 && connection->acknowledged); // the peer's close, or a reset
            return;
        }
        if (connection->acknowledged) return; // the peer's business after the acknowledgement is its close
        switch (connection->framing.feed(QByteArrayView(mBuffer, n))) {
        case MessageFraming::State::NeedMore:
            return;
        case MessageFraming::State::Bad:
            finish(connection, false);
            return;
        case MessageFraming::State::Done:
            break;
        }
        connection->acknowledged = true;
        const QByteArray ack = MessageFraming::acknowledgement();
        if (connection->socket.send(ack.constData(), ack.size()) != ack.size()) {
            finish(connection, false); // the acknowledgement did not go out: no message
            return;
        }
        const Listener* listener = connection->listener;
        handOver(listener->settings, connection->framing.from(), connection->framing.message());
        connection->deadline = Clock::now() + std::chrono::milliseconds(listener->settings.timeOut);
    }

    void finish(Connection* connection, bool orderly)
    {
        std::vector<Connection*>& list = connection->listener->connections;
        list.erase(std::remove(list.begin(), list.end(), connection), list.end());
        if (!orderly) connection->socket.abort();
        delete connection; // closes the socket, which leaves the epoll set
    }

    int mEpoll = -1;
    int mWake = -1;
    Entry mWakeEntry;
    std::thread mThread;

    std::mutex mMutex; // guards what follows, down to mRemoved
    std::condition_variable mChanged;
    std::vector<Listener*> mToAdd;
    std::vector<Listener*> mToRemove;
    quint64 mRemoveRequests = 0;
    quint64 mRemoved = 0;
    bool mStopping = false;
    bool mRunning = false;

    std::vector<Listener*> mListeners; // the network thread's own
    char mBuffer[65536];
};

} // namespace

Listener* start(const Settings& settings, const QHostAddress& address, quint16 port)
{
    int error = 0;
    Psock::Socket socket = Psock::Socket::listen(address, port, Backlog, &error);
    if (!socket.isValid()) return nullptr;
    auto* listener = new Listener;
    listener->settings = settings;
    listener->socket = std::move(socket);
    Network::instance().add(listener);
    return listener;
}

void stop(Listener* listener)
{
    if (listener) Network::instance().remove(listener);
}

} // namespace MsgServer
