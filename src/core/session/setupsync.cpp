#include "core/session/setupsync.h"

#include "core/error.h"
#include "core/game/setup.h"
#include "core/rules/optionrules.h"
#include "core/rules/setupdiff.h"
#include "core/session/broadcaster.h"
#include "core/session/catalogue.h"
#include "core/session/delivery.h"
#include "core/session/gamesession.h"

#include <QDateTime>

using namespace GameLayout;

namespace {

using namespace Catalogue;

// Port 6713 may be missing on a peer: a refusal there fails that message only.
Delivery::Options onSetupChannel(std::function<void(const MessageSend::Outcome&)> done = {})
{
    return {true, false, std::move(done)};
}

QByteArray number(int value)
{
    return QByteArray::number(value);
}

} // namespace

SetupSync::SetupSync(GameSession& session, Delivery& delivery, Broadcaster& broadcaster, QObject* parent)
    : QObject(parent), mSession(session), mDelivery(delivery), mBroadcaster(broadcaster)
{
    mRetry.setSingleShot(true);
    connect(&mRetry, &QTimer::timeout, this, &SetupSync::askHost);
    mCheckDeadline.setSingleShot(true);
    connect(&mCheckDeadline, &QTimer::timeout, this, &SetupSync::finishCheck);
}

void SetupSync::start()
{
    QStringList addresses;
    for (int p = 0; p < mSession.playerCount(); ++p)
        addresses.append(mSession.playerAddress(p));
    mHosts.setPlayers(addresses);
    catchUp();
}

void SetupSync::catchUp()
{
    if (!mSession.isPlayer()) return;
    mTries = 0;
    mCaughtUp = false;
    askHost();
}

void SetupSync::askHost()
{
    if (mCaughtUp || mTries >= CatchUpTries) return;
    ++mTries;
    // The host's copy may not be there yet (or not speak this channel): asked again below.
    mDelivery.send(0, {Catalogue::Setup, AskForSetup, number(mSession.localPlayerIndex())}, onSetupChannel());
    // Asked again later unless the setup arrives first.
    if (mTries < CatchUpTries) {
        mRetry.start(FirstRetryMs << (mTries - 1));
    } else {
        mRetry.stop();
        QTimer::singleShot(FirstRetryMs << (mTries - 1), this, [this] {
            if (!mCaughtUp)
                mSession.log(QStringLiteral("The host has not sent its setup; the host can send it with "
                                            "\"Send the whole setup\"."));
        });
    }
}

void SetupSync::receive(const QByteArray& from, const QByteArray& msg, const QHostAddress& peer)
{
    if (mSession.isPlayer()) {
        if (from == SetupFollows) takeSetup(msg);
        if (from == AskForCheck) answerCheck();
    } else if (mSession.isHost()) {
        if (from == PlayersSetup) takePlayerSetup(msg, peer);
        if (from == AskForSetup) answerAsk(msg, peer);
    }
}

int SetupSync::senderIndex(const QByteArray& index, const QHostAddress& peer, const QString& what)
{
    bool ok = false;
    const int player = index.toInt(&ok);
    if (!ok || player < 1 || player >= mSession.playerCount()) return -1;
    // Only from the player's own address, names resolved: nobody speaks for another.
    if (mHosts.isAt(player, peer)) return player;
    bool v4 = false;
    const QHostAddress sender(peer.toIPv4Address(&v4));
    QString whose = QStringLiteral("not at that address.");
    for (int p = 0; p < mSession.playerCount(); ++p) {
        if (p != player && mHosts.isAt(p, peer)) whose = QStringLiteral("another player.");
    }
    if (!mHosts.isKnown(player)) whose = QStringLiteral("whose address is not resolved yet.");
    mSession.log(QStringLiteral("Ignored ") + what + QStringLiteral(" from ") +
                 (v4 ? sender : peer).toString() + QStringLiteral(" on port 6713: it named ") +
                 mSession.playerText(player) + QStringLiteral(", ") + whose);
    return -1;
}

void SetupSync::answerAsk(const QByteArray& msg, const QHostAddress& peer)
{
    const int player = senderIndex(msg, peer, QStringLiteral("a request for the setup"));
    if (player < 0) return;
    // It speaks this channel, and it is there.
    mDelivery.noteHeardFrom(player);
    mDelivery.setAnswersSetupChannel(player, true);
    // A player the host had given up on asks itself: it is back.
    if (mDelivery.isBehind(player)) {
        mDelivery.bringBackNow(player);
        return;
    }
    // One whole setup at a time: asks while one is on its way, or just went out, are answered by it.
    const auto p = static_cast<size_t>(player);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (mSetupPending[p] || (mSetupSentAt[p] != 0 && now - mSetupSentAt[p] < MergeAsksMs)) return;
    sendSetupTo(player, false);
}

void SetupSync::takeSetup(const QByteArray& text)
{
    const std::optional<GameImage> setup = Setup::decode(text, mSession.gameData());
    if (!setup) return; // not a setup: dropped whole
    // Held to what the option boxes and the other messages allow, or refused whole.
    for (const OptionRules::Option& option : OptionRules::all()) {
        const int value = OptionRules::read(*setup, option);
        if (!OptionRules::inRange(option, value)) {
            mSession.log(QStringLiteral("Ignored the host's setup: ") + QString::fromLatin1(option.logName) +
                         u' ' + QString::number(value) + QStringLiteral(" is outside ") +
                         QString::number(option.minimum) + QStringLiteral(" to ") +
                         QString::number(option.maximum) + u'.');
            return;
        }
    }
    mCaughtUp = true;
    mRetry.stop();
    mSession.applySetup(*setup);
    mSession.log(QStringLiteral(">>>>Host sent the whole setup"));
}

void SetupSync::answerCheck()
{
    const QByteArray answer = number(mSession.localPlayerIndex()) + ' ' + Setup::encode(mSession.gameData());
    mDelivery.send(0, {Catalogue::Setup, PlayersSetup, answer}, onSetupChannel());
}

void SetupSync::checkPlayers()
{
    if (!mSession.isHost()) return;
    mCheck.clear();
    mSession.log(QStringLiteral(">>>>You asked the players for their setups"));
    for (int p = 1; p < mSession.playerCount(); ++p)
        mCheck.push_back(Answer{p});
    // Each answer is reported as it comes, the silent ones when the wait ends.
    for (int p = 1; p < mSession.playerCount(); ++p) {
        // Known not to answer on 6713: its queue is not held up by asking there.
        if (mDelivery.status(p).noSetupChannel) continue;
        mDelivery.send(p, {Catalogue::Setup, AskForCheck, QByteArray()},
                       onSetupChannel([this, p](const MessageSend::Outcome& outcome) {
                           auto it = std::find_if(mCheck.begin(), mCheck.end(),
                                                  [&](const Answer& a) { return a.player == p; });
                           if (it != mCheck.end() && outcome.ok()) it->reached = true;
                       }));
    }
    if (mCheck.empty()) {
        finishCheck();
        return;
    }
    mCheckDeadline.start(CheckAnswerMs);
}

void SetupSync::takePlayerSetup(const QByteArray& msg, const QHostAddress& peer)
{
    const qsizetype blank = msg.indexOf(' ');
    if (blank < 0) return;
    const int player = senderIndex(msg.left(blank), peer, QStringLiteral("an answer to the check"));
    if (player < 0) return;
    mDelivery.noteHeardFrom(player);
    mDelivery.setAnswersSetupChannel(player, true);
    // Only from a player that was asked, and only once.
    auto it = std::find_if(mCheck.begin(), mCheck.end(), [&](const Answer& a) { return a.player == player; });
    if (it == mCheck.end() || it->answered) return;
    const std::optional<GameImage> setup = Setup::decode(msg.mid(blank + 1), mSession.gameData());
    if (!setup) return;
    it->answered = true;
    const QList<SetupDiff::Difference> differences = SetupDiff::compare(mSession.gameData(), *setup);
    if (differences.isEmpty()) {
        mSession.log(QStringLiteral("Check: ") + mSession.playerText(player) +
                     QStringLiteral(" is in step."));
    } else {
        mSession.log(QStringLiteral("Check: ") + mSession.playerText(player) +
                     QStringLiteral(" differs (yours -> theirs):"));
        for (const QString& line : SetupDiff::lines(differences))
            mSession.log(QStringLiteral("    ") + line);
    }
    if (std::all_of(mCheck.begin(), mCheck.end(), [](const Answer& a) { return a.answered; })) finishCheck();
}

void SetupSync::finishCheck()
{
    mCheckDeadline.stop();
    for (const Answer& answer : mCheck) {
        if (answer.answered) continue;
        mSession.log(QStringLiteral("Check: ") + mSession.playerText(answer.player) +
                     (answer.reached
                          ? QStringLiteral(" did not answer (not running this program?).")
                          : QStringLiteral(" did not answer (not reachable, or not running this program).")));
    }
    mCheck.clear();
    emit checkFinished();
}

void SetupSync::sendWholeSetup()
{
    if (!mSession.isHost()) return;
    mSession.log(QStringLiteral(">>>>You sent the whole setup"));
    for (int p = 1; p < mSession.playerCount(); ++p) {
        if (mDelivery.isBehind(p))
            mDelivery.bringBackNow(p);
        else
            sendSetupTo(p, true);
    }
}

void SetupSync::sendSetupTo(int player, bool noteReplay)
{
    if (mDelivery.status(player).noSetupChannel) {
        replay(player, noteReplay);
        return;
    }
    mSetupPending[static_cast<size_t>(player)] = true;
    mDelivery.send(player, {Catalogue::Setup, SetupFollows, Setup::encode(mSession.gameData())},
                   onSetupChannel([this, player, noteReplay](const MessageSend::Outcome& outcome) {
                       mSetupPending[static_cast<size_t>(player)] = false;
                       mSetupSentAt[static_cast<size_t>(player)] = QDateTime::currentMSecsSinceEpoch();
                       if (outcome.ok()) {
                           mDelivery.setAnswersSetupChannel(player, true);
                           return;
                       }
                       // Dropped behind another failure: the player is behind and gets the catch-up.
                       if (outcome.failure == MessageSend::Failure::NotSent) return;
                       // Refused, silent or dropped on 6713: the ordinary messages, at once.
                       replay(player, noteReplay);
                   }));
    // The setup leaves the player's team as it was: the team the host's changes are for comes right after
    // it, before any change made meanwhile.
    mDelivery.send(player, teamChosen(mBroadcaster.announcedTeam()));
}

void SetupSync::replay(int player, bool noteReplay)
{
    bool first = true;
    for (const Message& message : Catalogue::replay(mSession.gameData(), mBroadcaster.announcedTeam())) {
        Delivery::Options options;
        if (first) {
            // It answers on the ordinary ports: a failed 6713 was that channel alone.
            options.done = [this, player](const MessageSend::Outcome& outcome) {
                if (outcome.ok()) mDelivery.setAnswersSetupChannel(player, false);
            };
            first = false;
        }
        mDelivery.send(player, message, std::move(options));
    }
    if (noteReplay)
        mSession.log(QStringLiteral("Sent ") + mSession.playerText(player) +
                     QStringLiteral(" the setup through the ordinary messages; the number of teams (") +
                     QString::number(mSession.gameData().usedTeamCount()) +
                     QStringLiteral(") and who controls each human team could not be sent that way."));
}
