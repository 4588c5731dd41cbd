#pragma once

#include "core/net/messagesend.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

// The messages for one peer, in the order they were made: one at a time, each
// after the previous one was acknowledged, whatever their ports. The first
// failure stops the queue: what waits behind it is dropped, because a peer
// that missed one message must not apply the ones after it. (An optional
// message, on a channel the peer may not have, fails alone.) Bounded: a push
// beyond the bound is refused and the owner decides what the peer gets instead.
class PeerQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxMessages = 1000;
    static constexpr qsizetype MaxBytes = 2 * 1024 * 1024;

    struct Message
    {
        quint16 port = 0;
        QByteArray from;
        QByteArray message;
        /** A channel the peer may not have: any failure fails only this message, never the queue. */
        bool optional = false;
        /** Called once with the message's outcome (NotSent when it was dropped). */
        std::function<void(const MessageSend::Outcome&)> done;
    };

    /** address: the peer's address text; local: where the connections leave from (null: any). */
    PeerQueue(QString address, QHostAddress local, QObject* parent = nullptr);
    ~PeerQueue() override;

    /**
     * Queues a message. When the queue is full nothing is queued: the
     * message's done() gets NotSent at once and push() returns false.
     */
    bool push(Message message);
    /** Drops every message not yet on its way (their done() gets NotSent). */
    void dropWaiting();
    /** Messages waiting or on their way. */
    int pending() const { return static_cast<int>(mWaiting.size()) + (mInFlight ? 1 : 0); }

signals:
    /** A message was acknowledged. */
    void delivered();
    /** A message failed: the queue is empty now. */
    void failed(const MessageSend::Outcome& outcome);
    /** Nothing is waiting any more. */
    void drained();

private:
    void sendNext();
    void finished(const MessageSend::Outcome& outcome);

    QString mAddress;
    QHostAddress mLocal;
    std::deque<Message> mWaiting;
    qsizetype mWaitingBytes = 0;
    MessageSend* mInFlight = nullptr;
    Message mCurrent;
};
