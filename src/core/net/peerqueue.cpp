/*
 * Keeps one peer's messages in a FIFO and sends them one MessageSend at a time. push() queues a
 * message and starts it when nothing is in flight. finished() reports each outcome and then either
 * starts the next message or, after a non-optional failure, fails every waiting one with NotSent.
 * mWaitingBytes counts only the fields of waiting messages, not the one in flight.
 */
#include "core/net/peerqueue.h"

#include <utility>

PeerQueue::PeerQueue(QString address, QHostAddress local, QObject* parent)
    : QObject(parent), mAddress(std::move(address)), mLocal(std::move(local))
{
}

PeerQueue::~PeerQueue()
{
    // Cuts the in-flight send's finished signal off from this object; the send is a child, made
    // with this as parent, and goes with it.
    if (mInFlight) mInFlight->disconnect(this);
}

bool PeerQueue::push(Message message)
{
    const qsizetype bytes = message.from.size() + message.message.size();
    // The count includes the message in flight but the byte total does not. Example: 999 waiting
    // plus one in flight gives pending() == 1000, so the push is refused.
    if (pending() >= MaxMessages || mWaitingBytes + bytes > MaxBytes) {
        if (message.done)
            message.done(MessageSend::Outcome::of(MessageSend::Failure::NotSent,
                                                  QStringLiteral("too many messages waiting")));
        return false;
    }
    mWaitingBytes += bytes;
    mWaiting.push_back(std::move(message));
    // While a send is in flight, finished() starts the next one instead.
    if (!mInFlight) sendNext();
    return true;
}

void PeerQueue::dropWaiting()
{
    std::deque<Message> dropped;
    // Swapping first means a done() callback that pushes again fills a fresh queue that this loop
    // does not touch.
    dropped.swap(mWaiting);
    mWaitingBytes = 0;
    const auto notSent = MessageSend::Outcome::of(MessageSend::Failure::NotSent,
                                                  QStringLiteral("an earlier message to it failed"));
    for (Message& message : dropped) {
        if (message.done) message.done(notSent);
    }
}

void PeerQueue::sendNext()
{
    if (mWaiting.empty()) return;
    mCurrent = std::move(mWaiting.front());
    mWaiting.pop_front();
    // Once a message leaves the queue, its bytes no longer count toward MaxBytes.
    mWaitingBytes -= mCurrent.from.size() + mCurrent.message.size();
    mInFlight = new MessageSend(mAddress, mCurrent.port, mCurrent.from, mCurrent.message, this);
    mInFlight->setLocalAddress(mLocal);
    connect(mInFlight, &MessageSend::finished, this, &PeerQueue::finished);
    mInFlight->start();
}

void PeerQueue::finished(const MessageSend::Outcome& outcome)
{
    // deleteLater, because this runs inside the send's own finished signal.
    mInFlight->deleteLater();
    mInFlight = nullptr;
    // mCurrent is cleared before done() runs, because done() may push and start a new send that
    // reuses it.
    Message message = std::exchange(mCurrent, Message{});
    const bool onlyThisOne = outcome.ok() || message.optional;
    // After a failure nothing behind it may go: the peer would apply later messages without this one.
    std::deque<Message> dropped;
    if (!onlyThisOne) {
        dropped.swap(mWaiting);
        mWaitingBytes = 0;
    }
    // The caller's answer may queue more (a reply, the next step): it goes behind what waits.
    if (message.done) message.done(outcome);
    if (outcome.ok())
        emit delivered();
    else if (!onlyThisOne)
        emit failed(outcome);
    const auto notSent = MessageSend::Outcome::of(MessageSend::Failure::NotSent,
                                                  QStringLiteral("an earlier message to it failed"));
    for (Message& m : dropped) {
        if (m.done) m.done(notSent);
    }
    // done() may already have started the next send through push(); in that case the queue is left
    // as it is.
    if (!mInFlight) {
        if (mWaiting.empty())
            emit drained();
        else
            sendNext();
    }
}
