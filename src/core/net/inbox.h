#pragma once

#include <QObject>
#include <deque>
#include <functional>

// Received messages are applied on the GUI thread one at a time, in arrival
// order, and never while a handler or a send is running: they wait here
// until the last BusyScope ends. Errors raised while applying are dropped.
class Inbox : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void()>;

    static Inbox& instance();

    /** Queues work (thread-safe); it runs on the GUI thread once nothing is busy. */
    void post(Work work);

    int pending() const { return static_cast<int>(mQueue.size()); }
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
    Inbox() = default;
    void enqueue(Work work);
    void drain();
    void scheduleDrain();

    std::deque<Work> mQueue;
    int mBusyDepth = 0;
    bool mDraining = false;
    bool mDrainScheduled = false;
};
