/*
 * Keeps one outgoing PeerQueue per player and tracks each player's delivery state. On the host,
 * with a catch-up callback set, a player that fails or overflows its queue is retried after a
 * pause that doubles up to MaxRetryMs, and each retry runs the callback to resend the whole setup.
 * Messages that must arrive wait in owed and are queued only after that catch-up drains. For
 * players it does not manage, a failure only marks the player NotReachable until a later delivery
 * reaches it. Links are made on first use, and the queue's signals drive delivered, failed and
 * drained.
 */
#include "core/session/delivery.h"

#include "core/net/peerqueue.h"
#include "core/session/gamesession.h"

#include <QTimer>
#include <algorithm>

// Per-player state; queue and retry are parented to this Delivery.
struct Delivery::Link
{
    PeerQueue* queue = nullptr;
    QTimer* retry = nullptr;
    Status status;
    // Reset when a catch-up drains, doubled on each catch-up that fails.
    int pauseMs = FirstRetryMs;
    std::vector<Owed> owed; // must arrive; sent after the catch-up
};

Delivery::Delivery(GameSession& session, const QHostAddress& local, QObject* parent)
    : QObject(parent), mSession(session), mLocal(local)
{
}

Delivery::~Delivery() = default;

Delivery::Link& Delivery::link(int player)
{
    // No range check here; the public entry points check the index first.
    auto& slot = mLinks[static_cast<size_t>(player)];
    if (slot) return *slot;
    slot = std::make_unique<Link>();
    slot->queue = new PeerQueue(mSession.playerAddress(player), mLocal, this);
    connect(slot->queue, &PeerQueue::delivered, this, [this, player] { delivered(player); });
    connect(slot->queue, &PeerQueue::failed, this,
            [this, player](const MessageSend::Outcome& outcome) { failed(player, outcome); });
    connect(slot->queue, &PeerQueue::drained, this, [this, player] { drained(player); });
    slot->retry = new QTimer(this);
    slot->retry->setSingleShot(true);
    // When the pause ends, the whole setup is sent again.
    connect(slot->retry, &QTimer::timeout, this, [this, player] { startCatchUp(player); });
    return *slot;
}

bool Delivery::managed(int player) const
{
    // Only the host keeps its players in step; nobody brings back itself.
    return mCatchUp && mSession.isHost() && player != mSession.localPlayerIndex();
}

QString Delivery::who(int player) const
{
    QString name = mSession.playerName(player);
    if (name.isEmpty()) name = QStringLiteral("Player ") + QString::number(player);
    return name + QStringLiteral(" (") + mSession.playerAddress(player) + u')';
}

void Delivery::setState(int player, State state)
{
    Link& l = link(player);
    l.status.state = state;
    emit statusChanged(player);
}

void Delivery::send(int player, const Catalogue::Message& message, Options options)
{
    // An out-of-range player gets a NotSent outcome at once, if a callback was given.
    if (player < 0 || player >= static_cast<int>(mLinks.size())) {
        if (options.done)
            options.done(
                MessageSend::Outcome::of(MessageSend::Failure::NotSent, QStringLiteral("no such player")));
        return;
    }
    Link& l = link(player);
    // Example: player 2 is Behind and a start that must arrive comes in: it is owed and a catch-up
    // starts at once instead of waiting for the timer.
    if (managed(player) && options.mustArrive && (isBehind(player) || l.status.state == State::CatchingUp)) {
        // Goes right after the catch-up has been sent in full, whatever channels that takes.
        const bool behind = isBehind(player);
        owe(player, {message, std::move(options.done)});
        if (behind) startCatchUp(player);
        return;
    }
    // Ordinary changes to a player that is behind are dropped with the stored reason; the catch-up
    // carries their effect.
    if (managed(player) && isBehind(player)) {
        // What it missed comes with the whole setup.
        if (options.done)
            options.done(MessageSend::Outcome::of(MessageSend::Failure::NotSent, l.status.reason));
        return;
    }
    queue(player, message, std::move(options));
}

void Delivery::queue(int player, const Catalogue::Message& message, Options options)
{
    Link& l = link(player);
    const bool mustArrive = options.mustArrive && managed(player);
    // The message is captured so a failed send that must arrive can be owed again.
    auto done = [this, player, message, mustArrive,
                 done = std::move(options.done)](const MessageSend::Outcome& outcome) {
        if (outcome.ok() || !mustArrive) {
            if (done) done(outcome);
            return;
        }
        // A start that missed stays owed: it goes again after the catch-up.
        Link& l = link(player);
        l.owed.push_back({message, done});
        MessageSend::Outcome missed = outcome;
        if (outcome.failure == MessageSend::Failure::NotSent && !l.status.reason.isEmpty())
            missed.text = l.status.reason; // dropped behind another failure: say what that was
        if (done) done(missed);
    };
    const bool queued = l.queue->push(
        {Catalogue::port(message.channel), message.from, message.message, options.optional, std::move(done)});
    if (!queued) {
        // Too far behind: it gets the whole setup instead (and then what must arrive).
        if (managed(player)) {
            fallBehind(player);
            // With something owed, the catch-up starts now instead of after the pause.
            if (!link(player).owed.empty()) startCatchUp(player);
        }
        return;
    }
    // Only InStep moves to Sending; a CatchingUp player keeps its state while its setup is queued.
    if (l.status.state == State::InStep) setState(player, State::Sending);
}

void Delivery::owe(int player, Owed owed)
{
    Link& l = link(player);
    const bool behind = isBehind(player);
    const QString reason = l.status.reason;
    l.owed.push_back(owed);
    emit statusChanged(player);
    // The caller hears at once that the message has not arrived yet, though it stays owed.
    if (behind && owed.done) owed.done(MessageSend::Outcome::of(MessageSend::Failure::NotSent, reason));
}

void Delivery::sendToPlayers(const Catalogue::Message& message)
{
    // Players count from index 1; index 0 is the host.
    for (int p = 1; p < mSession.playerCount(); ++p)
        send(p, message);
}

Delivery::Status Delivery::status(int player) const
{
    // A player with no link yet reads as a default Status.
    if (player < 0 || player >= static_cast<int>(mLinks.size()) || !mLinks[static_cast<size_t>(player)])
        return {};
    const Link& l = *mLinks[static_cast<size_t>(player)];
    Status status = l.status;
    // pending and owed are read live from the queue and the owed list instead of being stored in
    // the status.
    status.pending = l.queue->pending();
    status.owed = static_cast<int>(l.owed.size());
    return status;
}

bool Delivery::isBehind(int player) const
{
    const State state = status(player).state;
    return state == State::NotReachable || state == State::Behind;
}

void Delivery::bringBackNow(int player)
{
    if (managed(player) && isBehind(player)) startCatchUp(player);
}

void Delivery::noteHeardFrom(int player)
{
    if (player < 0 || player >= static_cast<int>(mLinks.size())) return;
    Link& l = link(player);
    if (l.status.heardFrom) return;
    l.status.heardFrom = true;
    emit statusChanged(player);
}

void Delivery::setAnswersSetupChannel(int player, bool answers)
{
    if (player < 0 || player >= static_cast<int>(mLinks.size())) return;
    Link& l = link(player);
    // Emits only when the value changes.
    if (l.status.noSetupChannel == !answers) return;
    l.status.noSetupChannel = !answers;
    emit statusChanged(player);
}

void Delivery::delivered(int player)
{
    Link& l = link(player);
    l.status.heardFrom = true;
    // A managed player stays NotReachable here; only a drained catch-up brings it back.
    if (l.status.state == State::NotReachable && !managed(player)) {
        // Nobody brings it back: it is simply there again.
        mSession.log(who(player) + QStringLiteral(" can be reached again."));
        setState(player, l.queue->pending() > 0 ? State::Sending : State::InStep);
        return;
    }
    emit statusChanged(player);
}

void Delivery::drained(int player)
{
    Link& l = link(player);
    switch (l.status.state) {
    case State::CatchingUp: {
        l.pauseMs = FirstRetryMs;
        l.status.reason.clear();
        mSession.log(who(player) + QStringLiteral(" is in step again."));
        setState(player, State::InStep);
        // What must arrive goes now, behind the whole setup.
        std::vector<Owed> owed;
        // Swapped out first, since a failed send queued here may push onto owed again.
        owed.swap(l.owed);
        for (Owed& o : owed)
            queue(player, o.message, {false, true, std::move(o.done)});
        break;
    }
    case State::Sending:
        setState(player, State::InStep);
        break;
    case State::InStep:
    case State::NotReachable:
    case State::Behind:
        break;
    }
}

void Delivery::failed(int player, const MessageSend::Outcome& outcome)
{
    Link& l = link(player);
    const State was = l.status.state;
    // Later failures of the same outage are ignored, so the log gets one line per outage.
    if (was == State::NotReachable || was == State::Behind) return; // the same outage
    l.status.reason = outcome.reason();
    if (was == State::CatchingUp) {
        // Still not there: try again after a longer pause, without a new line.
        l.pauseMs = std::min(l.pauseMs * 2, MaxRetryMs);
        setState(player, State::NotReachable);
        scheduleRetry(player);
        // What waited for this catch-up missed it once more.
        const std::vector<Owed> owed = l.owed;
        for (const Owed& o : owed)
            if (o.done) o.done(outcome);
        return;
    }
    // Marks when the outage began; a failed catch-up does not reset it.
    l.status.since = QDateTime::currentDateTime();
    const QString name =
        mSession.playerName(player).isEmpty() ? QStringLiteral("it") : mSession.playerName(player);
    mSession.log(who(player) + QStringLiteral(" cannot be reached: ") + l.status.reason +
                 (managed(player) ? QStringLiteral(". The others go on; ") + name +
                                        QStringLiteral(" gets the whole setup when it answers.")
                                  : QStringLiteral(".")));
    setState(player, State::NotReachable);
    emit unreachable(player, l.status.reason);
    // Unmanaged players get no retry; the next delivery to them clears the state.
    if (managed(player)) scheduleRetry(player);
}

void Delivery::fallBehind(int player)
{
    Link& l = link(player);
    // What was waiting is dropped, since the whole setup replaces it.
    l.queue->dropWaiting();
    l.status.since = QDateTime::currentDateTime();
    l.status.reason = QStringLiteral("too many messages waiting");
    mSession.log(who(player) + QStringLiteral(" is too far behind; it gets the whole setup instead."));
    setState(player, State::Behind);
    scheduleRetry(player);
}

void Delivery::scheduleRetry(int player)
{
    Link& l = link(player);
    l.retry->start(l.pauseMs);
}

void Delivery::startCatchUp(int player)
{
    Link& l = link(player);
    // A catch-up started early from send or bringBackNow cancels the pending retry.
    l.retry->stop();
    setState(player, State::CatchingUp);
    if (mCatchUp) mCatchUp(player);
    // Nothing to send (or all of it refused at once): back in step as it is.
    if (l.queue->pending() == 0 && l.status.state == State::CatchingUp) drained(player);
}
