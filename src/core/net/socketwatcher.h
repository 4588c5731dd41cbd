#pragma once

#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <memory>

class QSocketNotifier;
class SocketWatchSet;

// Tells, from the event loop of the thread that made it, when a socket can be
// read or written: a QSocketNotifier for the many short-lived sockets of the
// transport. On Linux the sockets of a thread share one epoll set, which is
// the only descriptor the event loop watches for them: adding a socket to an
// event loop's own set and taking it out again each wakes the loop up once
// more, which costs more than a short exchange with a near peer. Elsewhere
// each watcher is a QSocketNotifier.
class SocketWatcher
{
public:
    enum class Wanted { Nothing, Readable, Writable };

    /** Watches nothing yet; ready runs (from the event loop) while what is wanted is there. */
    SocketWatcher(qintptr descriptor, std::function<void()> ready);
    ~SocketWatcher();
    SocketWatcher(const SocketWatcher&) = delete;
    SocketWatcher& operator=(const SocketWatcher&) = delete;

    /** What to wait for from now on; Nothing before the descriptor is closed. */
    void watch(Wanted wanted);
    Wanted wanted() const { return mWanted; }

private:
    friend class SocketWatchSet;

    qintptr mDescriptor;
    std::function<void()> mReady;
    Wanted mWanted = Wanted::Nothing;
#ifdef Q_OS_LINUX
    QPointer<SocketWatchSet> mSet; // gone with the thread's event loop
#else
    std::unique_ptr<QSocketNotifier> mReadNotifier;
    std::unique_ptr<QSocketNotifier> mWriteNotifier;
#endif
};
