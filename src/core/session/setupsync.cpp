#include "core/session/setupsync.h"

#include "core/error.h"
#include "core/game/setup.h"
#include "core/rules/optionrules.h"
#include "core/rules/setupdiff.h"
#include "core/session/channels.h"
#include "core/session/gamesession.h"

using namespace GameLayout;

namespace {

// The channel's messages (sender field; the message field is described beside each).
const QByteArray AskForSetup = "Ask";    // player -> host: the asking player's index
const QByteArray SetupFollows = "Setup"; // host -> player: the setup's text form
const QByteArray AskForCheck = "Check";  // host -> player: empty
const QByteArray PlayersSetup = "Mine";  // player -> host: the player's index, a blank, its setup's text form

QByteArray number(int value)
{
    return QByteArray::number(value);
}

} // namespace

SetupSync::SetupSync(GameSession& session, ChannelSet& channels, QObject* parent)
    : QObject(parent), mSession(session), mChannels(channels)
{
    mRetry.setSingleShot(true);
    connect(&mRetry, &QTimer::timeout, this, &SetupSync::askHost);
    mCheckDeadline.setSingleShot(true);
    connect(&mCheckDeadline, &QTimer::timeout, this, &SetupSync::finishCheck);
}

QString SetupSync::playerText(int player) const
{
    return mSession.playerName(player) + QStringLiteral(" (") + mSession.playerAddress(player) + u')';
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
    try {
        mChannels.sendTo(ChannelSet::Setup, 0, {AskForSetup, number(mSession.localPlayerIndex())});
    } catch (const QuillError&) {
        // The host's copy is not there yet (or does not speak this channel).
    }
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

void SetupSync::receive(const QByteArray& from, const QByteArray& msg)
{
    if (mSession.isPlayer()) {
        if (from == SetupFollows) takeSetup(msg);
        if (from == AskForCheck) answerCheck();
    } else if (mSession.isHost()) {
        if (from == PlayersSetup) takePlayerSetup(msg);
        if (from == AskForSetup) {
            bool ok = false;
            const int player = msg.toInt(&ok);
            if (ok && player >= 1 && player < mSession.playerCount())
                mChannels.sendTo(ChannelSet::Setup, player,
                                 {SetupFollows, Setup::encode(mSession.gameData())});
        }
    }
}

void SetupSync::takeSetup(const QByteArray& text)
{
    const std::optional<GameImage> setup = Setup::decode(text, mSession.gameData());
    if (!setup) return; // not a setup: dropped whole
    mCaughtUp = true;
    mRetry.stop();
    mSession.applySetup(*setup);
    mSession.log(QStringLiteral(">>>>Host sent the whole setup"));
}

void SetupSync::answerCheck()
{
    const QByteArray answer = number(mSession.localPlayerIndex()) + ' ' + Setup::encode(mSession.gameData());
    mChannels.sendTo(ChannelSet::Setup, 0, {PlayersSetup, answer});
}

void SetupSync::checkPlayers()
{
    if (!mSession.isHost()) return;
    mCheck.clear();
    mSession.log(QStringLiteral(">>>>You asked the players for their setups"));
    for (int p = 1; p < mSession.playerCount(); ++p) {
        Answer answer{p};
        try {
            mChannels.sendTo(ChannelSet::Setup, p, {AskForCheck, QByteArray()});
            answer.reached = true;
        } catch (const QuillError&) {
            // Reported with the others when the wait ends.
        }
        mCheck.push_back(answer);
    }
    if (mCheck.empty()) {
        finishCheck();
        return;
    }
    mCheckDeadline.start(CheckAnswerMs);
}

void SetupSync::takePlayerSetup(const QByteArray& msg)
{
    const qsizetype blank = msg.indexOf(' ');
    if (blank < 0) return;
    bool ok = false;
    const int player = msg.left(blank).toInt(&ok);
    if (!ok) return;
    auto it = std::find_if(mCheck.begin(), mCheck.end(), [&](const Answer& a) { return a.player == player; });
    if (it == mCheck.end() || it->answered) return;
    const std::optional<GameImage> setup = Setup::decode(msg.mid(blank + 1), mSession.gameData());
    if (!setup) return;
    it->answered = true;
    const QList<SetupDiff::Difference> differences = SetupDiff::compare(mSession.gameData(), *setup);
    if (differences.isEmpty()) {
        mSession.log(QStringLiteral("Check: ") + playerText(player) + QStringLiteral(" is in step."));
    } else {
        mSession.log(QStringLiteral("Check: ") + playerText(player) +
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
        mSession.log(QStringLiteral("Check: ") + playerText(answer.player) +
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
        try {
            mChannels.sendTo(ChannelSet::Setup, p, {SetupFollows, Setup::encode(mSession.gameData())});
            continue;
        } catch (const QuillError&) {
            // Not this program's channel there: the ordinary messages below.
        }
        try {
            replay(p);
            mSession.log(QStringLiteral("Sent ") + playerText(p) +
                         QStringLiteral(" the setup through the ordinary messages; the number of teams (") +
                         QString::number(mSession.gameData().usedTeamCount()) +
                         QStringLiteral(") and who controls each human team could not be sent that way."));
        } catch (const QuillError& error) {
            mSession.log(QStringLiteral("Could not send the setup to ") + playerText(p) +
                         QStringLiteral(": ") + error.text());
        }
    }
}

void SetupSync::replay(int player)
{
    const auto send = [&](ChannelSet::Channel channel, const QByteArray& from, const QByteArray& msg) {
        mChannels.sendTo(channel, player, {from, msg});
    };
    const GameImage& game = mSession.gameData();
    for (int k = 0; k < game.usedTeamCount(); ++k) {
        send(ChannelSet::Start, "T", number(k));
        for (int i = 0; i < WeaponCount; ++i)
            send(ChannelSet::Weapons, number(i), number(game.weaponStock(k, i)));
        const int worms = game.wormCount(k);
        send(ChannelSet::Worms, number(worms), number(worms));
        // The receiver takes a row only below the worm count: the count goes first.
        for (int row = 0; row < std::min(worms, WormRecords + 2); ++row) {
            const int energy = row < WormRecords ? game.wormEnergy(k, row)
                                                 : game.weaponStock(k, row == WormRecords ? NinthWormWeapon
                                                                                          : TenthWormWeapon);
            send(ChannelSet::Energy, number(row), number(energy));
        }
        if (GameImage::isComputerController(game.teamController(k)))
            send(ChannelSet::Changes, "Ca0",
                 QByteArray(1, static_cast<char>(game.teamController(k) - ComputerStrengthBase)));
    }
    for (const OptionRules::Option& option : OptionRules::all())
        send(ChannelSet::Changes, QByteArray(1, static_cast<char>(option.tag)),
             number(OptionRules::read(game, option)));
    send(ChannelSet::Start, "T", number(mSession.selectedTeam()));
}
