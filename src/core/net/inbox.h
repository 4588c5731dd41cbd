#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <deque>
#include <functional>

// Received messages are applied on the GUI thread one at a time, in arrival
// order, and never while a handler is running: they wait here
// until the last BusyScope ends. Errors raised while applying are dropped.
//
// The waiting messages are bounded: while MaxPendingMessages messages or
// MaxPendingBytes bytes wait, the servers acknowledge no new message (the
// senders see their send fail) until the window has applied some. Within
// that bound each sender holds at most a quarter, and the senders other than
// the host together at most three quarters, so one sender filling its share
// never delays another's messages, and the host's always find room. Notes
// about refused senders have a small room of their own, apart from all that.
class Inbox : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void()>;

    static constexpr int MaxPendingMessages = 1000;
    static constexpr qsizetype MaxPendingBytes = 4 * 1024 * 1024;
    /** What one sender may hold of the bound. */
    static constexpr int SenderShare = 4; // a quarter
    /** The part of the bound only the host may use. */
    static constexpr int HostReserve = 4; // a quarter
    /** Notes about refused senders waiting at most; more are counted, not queued. */
    static constexpr int MaxNotes = 16;

    static Inbox& instance();

    /**
     * Queues work (thread-safe); it runs on the GUI thread once nothing is
     * busy. bytes is what it holds (a message's two fields), counted against
     * the bound and the share of sender (an IPv4 address; host: the host's);
     * the work is queued whether or not there is room.
     */
    void post(Work work, qsizetype bytes = 0, quint32 sender = 0, bool host = true);

    /**
     * Queues a note about a refused sender (thread-safe), in a room of its
     * own: it takes nothing of the bound or of any sender's share. While
     * MaxNotes wait, a further note is only counted; the last note of the
     * room gets that count (note(0) otherwise), for one line that sums them up.
     */
    void postNote(std::function<void(int unnoted)> note);

    /** True while the bound, sender's share and (but for the host) the others' part have room (thread-safe).
     */
    bool hasRoom(quint32 sender = 0, bool host = true) const;

    /** Messages waiting, including those on their way to the GUI thread, notes not included (thread-safe). */
    int pending() const;
    /** The bytes of the waiting messages (thread-safe). */
    qsizetype pendingBytes() const;

    bool busy() const { return mBusyDepth > 0; }

    // Marks a handler or send in progress for its lifetime.
    class BusyScope
    {
    public:
        BusyScope();
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };

signals:
    /** Emitted after each applied message (tests wait on it). */
    void applied();

private:
    struct Entry
    {
        Work work;
        qsizetype bytes;
        quint32 sender;
        bool host;
        std::function<void(int unnoted)> note; // set for a note about a refused sender
    };
    struct Held
    {
        int messages = 0;
        qsizetype bytes = 0;
    };

    Inbox() = default;
    bool roomLocked(quint32 sender, bool host) const;
    void count(const Entry& entry, int sign);
    void queueLocked(Entry entry, QMutexLocker<QMutex>& lock);
    void scheduleDrain();
    void drain();

    mutable QMutex mMutex;
    std::deque<Entry> mQueue;       // under mMutex
    qsizetype mBytes = 0;           // under mMutex
    QHash<quint32, Held> mBySender; // under mMutex
    Held mNotHost;                  // under mMutex: what the senders other than the host hold
    int mNotes = 0;                 // under mMutex: notes waiting
    int mUnnoted = 0;               // under mMutex: notes not queued since the room was last emptied
    bool mDrainPosted = false;      // under mMutex: a drain is on its way to the GUI thread
    bool mDrainOwed = false;        // under mMutex: a drain found the GUI busy; the last BusyScope posts it

    // GUI thread only.
    int mBusyDepth = 0;
    bool mDraining = false;
};
