#include "core/net/socketwatcher.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <QObject>
#include <QThreadStorage>
#include <cerrno>
#include <iterator>
#include <sys/epoll.h>
#include <unistd.h>

// A thread's epoll set of watched sockets, with the one notifier of the event
// loop that tells when any of them is ready. Goes with the thread's event
// loop (for the main thread: with the application object).
class SocketWatchSet : public QObject
{
public:
    static SocketWatchSet* forThisThread()
    {
        static QThreadStorage<SocketWatchSet*> sets;
        if (!sets.hasLocalData()) sets.setLocalData(new SocketWatchSet);
        return sets.localData();
    }

    ~SocketWatchSet() override
    {
        delete mNotifier;
        if (mEpoll >= 0) ::close(mEpoll);
    }

    /** Starts, changes or ends the watch of watcher's socket (Nothing ends it). */
    void change(SocketWatcher* watcher, SocketWatcher::Wanted before, SocketWatcher::Wanted now)
    {
        if (mEpoll < 0) return;
        if (now == SocketWatcher::Wanted::Nothing) {
            ::epoll_ctl(mEpoll, EPOLL_CTL_DEL, static_cast<int>(watcher->mDescriptor), nullptr);
            forget(watcher);
            return;
        }
        epoll_event event{};
        event.events = now == SocketWatcher::Wanted::Readable ? EPOLLIN : EPOLLOUT;
        event.data.ptr = watcher;
        const int operation = before == SocketWatcher::Wanted::Nothing ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
        ::epoll_ctl(mEpoll, operation, static_cast<int>(watcher->mDescriptor), &event);
    }

private:
    SocketWatchSet()
    {
        mEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (mEpoll < 0) {
            qWarning("cannot watch sockets: no epoll set (%d)", errno);
            return;
        }
        mNotifier = new QSocketNotifier(mEpoll, QSocketNotifier::Read);
        connect(mNotifier, &QSocketNotifier::activated, this, [this] { dispatch(); });
    }

    // The ready sockets taken from the set, being told one by one. A watcher
    // may run an event loop of its own, which takes a batch of its own.
    struct Batch
    {
        epoll_event events[32];
        int size = 0;
        int at = 0;
        Batch* outer = nullptr;
    };

    void dispatch()
    {
        Batch batch;
        batch.size = ::epoll_wait(mEpoll, batch.events, std::size(batch.events), 0);
        batch.outer = mBatch;
        mBatch = &batch;
        for (; batch.at < batch.size; ++batch.at) {
            // Null when its watcher stopped since the batch was taken.
            if (auto* watcher = static_cast<SocketWatcher*>(batch.events[batch.at].data.ptr))
                watcher->mReady();
        }
        mBatch = batch.outer;
    }

    /** A watcher that stopped is not called for the rest of any batch under way. */
    void forget(const SocketWatcher* watcher)
    {
        for (Batch* batch = mBatch; batch; batch = batch->outer) {
            for (int i = batch->at + 1; i < batch->size; ++i)
                if (batch->events[i].data.ptr == watcher) batch->events[i].data.ptr = nullptr;
        }
    }

    int mEpoll = -1;
    QSocketNotifier* mNotifier = nullptr;
    Batch* mBatch = nullptr; // the innermost under way
};

SocketWatcher::SocketWatcher(qintptr descriptor, std::function<void()> ready)
    : mDescriptor(descriptor), mReady(std::move(ready))
{
}

SocketWatcher::~SocketWatcher()
{
    watch(Wanted::Nothing);
}

void SocketWatcher::watch(Wanted wanted)
{
    if (wanted == mWanted) return;
    if (mWanted == Wanted::Nothing) mSet = SocketWatchSet::forThisThread();
    if (mSet) mSet->change(this, mWanted, wanted);
    mWanted = wanted;
}

#else

SocketWatcher::SocketWatcher(qintptr descriptor, std::function<void()> ready)
    : mDescriptor(descriptor), mReady(std::move(ready))
{
}

SocketWatcher::~SocketWatcher() = default;

void SocketWatcher::watch(Wanted wanted)
{
    if (wanted == mWanted) return;
    mWanted = wanted;
    const auto use = [this](std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type, bool on) {
        if (!on) {
            if (notifier) notifier->setEnabled(false);
            return;
        }
        if (notifier) {
            notifier->setEnabled(true);
            return;
        }
        notifier = std::make_unique<QSocketNotifier>(mDescriptor, type);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { mReady(); });
    };
    // Off first: one notifier at a time.
    if (wanted != Wanted::Readable) use(mReadNotifier, QSocketNotifier::Read, false);
    if (wanted != Wanted::Writable) use(mWriteNotifier, QSocketNotifier::Write, false);
    if (wanted == Wanted::Readable) use(mReadNotifier, QSocketNotifier::Read, true);
    if (wanted == Wanted::Writable) use(mWriteNotifier, QSocketNotifier::Write, true);
}

#endif
