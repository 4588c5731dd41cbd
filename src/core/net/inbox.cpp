/*
 * Queues work from any thread and runs it on the GUI thread. post and postNote add entries under
 * mMutex, and count keeps the byte, per-sender and non-host totals in step with the queue.
 * queueLocked sends at most one drain through the event loop. drain takes entries one at a time
 * while no BusyScope is open. A drain that finds the GUI busy sets mDrainOwed, and the end of the
 * outermost BusyScope sends the drain again.
 */
#include "core/net/inbox.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>

Inbox& Inbox::instance()
{
    static Inbox* inbox = [] {
        auto* created = new Inbox;
        // Moved to the application's thread, so the queued drain runs on the GUI thread even when
        // the first call comes from a worker thread.
        if (QCoreApplication::instance()) created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return *inbox;
}

// Called with +1 when an entry is queued and -1 when it is taken, so every total returns to zero
// once the queue is empty; a note changes only mNotes.
void Inbox::count(const Entry& entry, int sign)
{
    if (entry.note) {
        mNotes += sign;
        return;
    }
    mBytes += sign * entry.bytes;
    Held& held = mBySender[entry.sender];
    held.messages += sign;
    held.bytes += sign * entry.bytes;
    // A sender's entry is removed once it holds nothing, so mBySender keeps only senders that
    // still have messages waiting.
    if (held.messages <= 0) mBySender.remove(entry.sender);
    if (!entry.host) {
        mNotHost.messages += sign;
        mNotHost.bytes += sign * entry.bytes;
    }
}

void Inbox::post(Work work, qsizetype bytes, quint32 sender, bool host)
{
    QMutexLocker lock(&mMutex);
    queueLocked({std::move(work), bytes, sender, host, {}}, lock);
}

void Inbox::postNote(std::function<void(int unnoted)> note)
{
    QMutexLocker lock(&mMutex);
    // The notes' room is full: this note is only counted, and the last queued note reports that
    // count.
    if (mNotes >= MaxNotes) {
        ++mUnnoted;
        return;
    }
    queueLocked({{}, 0, 0, false, std::move(note)}, lock);
}

void Inbox::queueLocked(Entry entry, QMutexLocker<QMutex>& lock)
{
    mQueue.push_back(std::move(entry));
    count(mQueue.back(), +1);
    // One wake-up of the GUI thread serves every message that comes before it
    // runs; while the GUI is busy, the end of its last BusyScope wakes it.
    if (mDrainPosted || mDrainOwed) return;
    mDrainPosted = true;
    lock.unlock();
    scheduleDrain();
}

bool Inbox::roomLocked(quint32 sender, bool host) const
{
    // Notes are left out. With the defaults, one sender is refused at 250 messages or 1 MiB, and
    // the senders other than the host together at 750 messages or 3 MiB. The host meets only the
    // total of 1000 messages or 4 MiB and its own share.
    const int messages = static_cast<int>(mQueue.size()) - mNotes;
    if (messages >= MaxPendingMessages || mBytes >= MaxPendingBytes) return false;
    const Held held = mBySender.value(sender);
    if (held.messages >= MaxPendingMessages / SenderShare || held.bytes >= MaxPendingBytes / SenderShare)
        return false;
    const int othersMessages = MaxPendingMessages - MaxPendingMessages / HostReserve;
    const qsizetype othersBytes = MaxPendingBytes - MaxPendingBytes / HostReserve;
    return host || (mNotHost.messages < othersMessages && mNotHost.bytes < othersBytes);
}

bool Inbox::hasRoom(quint32 sender, bool host) const
{
    QMutexLocker lock(&mMutex);
    return roomLocked(sender, host);
}

int Inbox::pending() const
{
    QMutexLocker lock(&mMutex);
    return static_cast<int>(mQueue.size()) - mNotes;
}

qsizetype Inbox::pendingBytes() const
{
    QMutexLocker lock(&mMutex);
    return mBytes;
}

void Inbox::scheduleDrain()
{
    // Always through the event loop, so a message never runs inside the code that posted it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                QMutexLocker lock(&mMutex);
                mDrainPosted = false;
                // The GUI is busy: the drain is left owed instead of running, and the end of the
                // outermost BusyScope sends it again.
                if (mBusyDepth > 0) {
                    mDrainOwed = true;
                    return;
                }
            }
            drain();
        },
        Qt::QueuedConnection);
}

void Inbox::drain()
{
    // Does nothing when a drain is already running further up this thread's stack.
    if (mDraining) return;
    mDraining = true;
    // Checked on every turn, so taking entries stops as soon as something outside the loop is
    // busy.
    while (mBusyDepth == 0) {
        Entry entry;
        int unnoted = 0;
        {
            QMutexLocker lock(&mMutex);
            if (mQueue.empty()) {
                mDrainOwed = false; // all applied: the next message posts a drain again
                break;
            }
            entry = std::move(mQueue.front());
            mQueue.pop_front();
            count(entry, -1);
            // The room's last note sums up the notes that found it full.
            if (entry.note && mNotes == 0) unnoted = std::exchange(mUnnoted, 0);
        }
        {
            // While this work runs, no other drain can start; the scope's destructor sees
            // mDraining and sends nothing, because this loop goes on to the next entry.
            BusyScope scope;
            try {
                if (entry.note)
                    entry.note(unnoted);
                else
                    entry.work();
            } catch (...) {
                // A message that cannot be applied is dropped without a word.
            }
        }
        // Emitted for notes and for work that threw, too.
        emit applied();
    }
    mDraining = false;
}

Inbox::BusyScope::BusyScope()
{
    ++instance().mBusyDepth;
}

Inbox::BusyScope::~BusyScope()
{
    Inbox& inbox = instance();
    // Only the outermost scope that is not inside a drain acts here; inside a drain the loop
    // itself takes the entries that are left.
    if (--inbox.mBusyDepth > 0 || inbox.mDraining) return;
    QMutexLocker lock(&inbox.mMutex);
    // A drain is sent again when one is owed or entries are waiting; mDrainPosted keeps a second
    // drain from being queued.
    const bool wanted = inbox.mDrainOwed || !inbox.mQueue.empty();
    inbox.mDrainOwed = false;
    if (!wanted || inbox.mDrainPosted) return;
    inbox.mDrainPosted = true;
    lock.unlock();
    inbox.scheduleDrain();
}
