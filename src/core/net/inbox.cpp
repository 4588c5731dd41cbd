#include "core/net/inbox.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

Inbox& Inbox::instance()
{
    static Inbox* inbox = [] {
        auto* created = new Inbox;
        if (QCoreApplication::instance()) created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return *inbox;
}

void Inbox::post(Work work)
{
    if (QThread::currentThread() == thread()) {
        enqueue(std::move(work));
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, work = std::move(work)]() mutable { enqueue(std::move(work)); }, Qt::QueuedConnection);
}

void Inbox::enqueue(Work work)
{
    mQueue.push_back(std::move(work));
    scheduleDrain();
}

void Inbox::scheduleDrain()
{
    if (mDrainScheduled || mBusyDepth > 0) return;
    mDrainScheduled = true;
    // Always from the event loop, so a message never runs inside the code that posted it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            mDrainScheduled = false;
            drain();
        },
        Qt::QueuedConnection);
}

void Inbox::drain()
{
    if (mDraining) return;
    mDraining = true;
    while (mBusyDepth == 0 && !mQueue.empty()) {
        Work work = std::move(mQueue.front());
        mQueue.pop_front();
        {
            BusyScope scope;
            try {
                work();
            } catch (...) {
                // A message that cannot be applied is dropped without a word.
            }
        }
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
    if (--inbox.mBusyDepth == 0 && !inbox.mQueue.empty()) inbox.scheduleDrain();
}
