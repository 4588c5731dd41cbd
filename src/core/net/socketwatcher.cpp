#include "core/net/socketwatcher.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <QObject>
#include <QThreadStorage>
#include <cerrno>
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
    static constexpr int Batch = 32;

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

    void dispatch()
    {
        epoll_event events[Batch];
        const int ready = ::epoll_wait(mEpoll, events, Batch, 0);
        mBatch = events;
        mBatchSize = ready;
        for (mBatchAt = 0; mBatchAt < ready; ++mBatchAt) {
            // Null when its watcher stopped since the batch was taken.
            if (auto* watcher = static_cast<SocketWatcher*>(events[mBatchAt].data.ptr)) watcher->mReady();
        }
        mBatch = nullptr;
        mBatchSize = 0;
    }

    /** A watcher that stopped is not called for the rest of the batch under way. */
    void forget(const SocketWatcher* watcher)
    {
        for (int i = mBatchAt + 1; i < mBatchSize; ++i)
            if (mBatch[i].data.ptr == watcher) mBatch[i].data.ptr = nullptr;
    }

    int mEpoll = -1;
    QSocketNotifier* mNotifier = nullptr;
    epoll_event* mBatch = nullptr;
    int mBatchSize = 0;
    int mBatchAt = 0;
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
