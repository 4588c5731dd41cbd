/*
 * Applies each host message, as received on its port, to the GameSession and writes a chat-view
 * line for it. Every receiver runs its body through receive, which catches the NotANumber thrown
 * by integerOf, so a non-numeric field ends that receiver at the point where it was parsed.
 * Weapon, worm-count and energy changes all go to session.hostTeam(), which applyStartOrTeam sets
 * from the host's team message, so that message must arrive first for later changes to land on the
 * right team.
 */
#include "core/session/receivers.h"

#include "core/error.h"
#include "core/game/weaponnames.h"
#include "core/rules/optionrules.h"
#include "core/rules/valuerules.h"
#include "core/session/catalogue.h"
#include "core/session/gamesession.h"

#include <QString>
#include <algorithm>

using namespace GameLayout;
using ValueRules::number;

namespace {

// The usual text-to-integer conversion; a text that is not a number (or does
// not fit an int) stops the receiver.
struct NotANumber
{
};

// Throws instead of returning a default, so a caller never stores a 0 that the sender did not
// write.
int integerOf(const QByteArray& field)
{
    int value = 0;
    if (!ValueRules::toInt(QString::fromLatin1(field), &value)) throw NotANumber{};
    return value;
}

// Only NotANumber is caught; any other exception leaves the receiver and passes to the caller.
template <typename Receiver> void receive(Receiver&& receiver)
{
    try {
        receiver();
    } catch (const NotANumber&) {
        // Stops here: nothing after it happens.
    }
}

// The difference is clamped to 2 only for wormWord, so any count of two or more takes the same
// word, while the printed number stays full width. Example: old 1, new 4 gives "added 3" with
// wormWord(2); old 4, new 4 falls to "took 0".
QString wormsLine(const QString& who, qint64 oldCount, qint64 newCount, const QString& team)
{
    // Wide arithmetic: the counts are any ints a sender writes.
    if (newCount > oldCount) {
        const qint64 n = newCount - oldCount;
        return who + QStringLiteral(" added ") + QString::number(n) + u' ' +
               ValueRules::wormWord(static_cast<int>(std::min<qint64>(n, 2))) +
               QStringLiteral(" to team : ") + team;
    }
    const qint64 n = oldCount - newCount;
    return who + QStringLiteral(" took ") + QString::number(n) + u' ' +
           ValueRules::wormWord(static_cast<int>(std::min<qint64>(n, 2))) +
           QStringLiteral(" from the team : ") + team;
}

} // namespace

namespace Receivers {

void showChatLine(GameSession& session, const QByteArray& from, const QByteArray& msg)
{
    session.log(u'[' + QString::fromLatin1(from) + QStringLiteral("] ") + QString::fromLatin1(msg));
}

void applyChange(GameSession& session, const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        // A strength the controller byte cannot hold as a computer team's changes nothing.
        const auto strengthIn = [](const QByteArray& field) {
            // The strength is the first byte read unsigned; an empty field gives 0, which the
            // range check then refuses.
            const int strength = field.isEmpty() ? 0 : static_cast<unsigned char>(field.at(0));
            return strength >= 1 && strength <= MaxComputerStrength ? strength : 0;
        };
        // These checks are separate ifs, not a chain, and the option lookup below runs after them
        // as well; it changes nothing unless the first byte of from is a known option tag.
        if (from == Catalogue::ComputerTeamAdded && strengthIn(msg) > 0) {
            const int strength = strengthIn(msg);
            session.appendComputerTeam(strength);
            session.log(QStringLiteral(">>>>Host Added Computer Team, Strength ") + number(strength));
        }
        if (from == Catalogue::ComputerStrengthEdited && strengthIn(msg) > 0) {
            const int strength = strengthIn(msg);
            session.setComputerStrength(session.hostTeam(), strength);
            session.log(QStringLiteral(">>>>Host Edited Computer Team to Strength ") + number(strength));
        }
        if (from == Catalogue::HumanTeamAdded) {
            // If msg is not a number, no team is added and nothing below runs.
            const int player = integerOf(msg);
            session.appendHumanTeam(player);
            session.log(QStringLiteral(">>>Host Added Human Team Controlled by ") +
                        session.playerName(player));
        }
        if (from.isEmpty()) return;
        const OptionRules::Option* option = OptionRules::byTag(static_cast<unsigned char>(from.at(0)));
        if (!option) return;
        // The value as the option's box holds it: brought into the box's range.
        const int value = OptionRules::clamp(*option, integerOf(msg));
        session.setOption(option->tag, value);
        session.setValueChanged(true);
        session.log(QStringLiteral(">>>>Host Changed ") + QString::fromLatin1(option->logName) +
                    QStringLiteral(" to ") + number(value));
    });
}

void applyStartOrTeam(GameSession& session, const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        // The running-game check comes first so that a repeated start only logs; the plain start
        // branch is reached only when no game is running here.
        if (from == Catalogue::StartGame && session.gameRunning()) {
            // A second start for a game that is running here already is not obeyed.
            session.log(QStringLiteral("The host started the game again; the game started here before is "
                                       "still running, so it is not started twice."));
        } else if (from == Catalogue::StartGame) {
            // Only QuillError is caught here; a NotANumber cannot arise in this branch.
            try {
                session.startGame();
            } catch (const QuillError& error) {
                // Nobody at this copy asked for the start: say why nothing happened.
                session.log(QStringLiteral("The host started the game, but it could not start here: ") +
                            error.text());
            }
        }
        if (from == Catalogue::TeamChosen) {
            const int team = integerOf(msg);
            // An invalid team is ignored; a valid one becomes both the host team, which later
            // weapon, worm and energy messages use, and the team shown here.
            if (GameImage::validTeam(team)) {
                session.setHostTeam(team);
                session.setSelectedTeam(team);
            }
        }
    });
}

void applyWeaponStock(GameSession& session, const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        // The weapon is parsed and checked before msg is read, so an invalid weapon returns
        // without parsing the value.
        const int weapon = integerOf(from);
        if (!GameImage::validWeapon(weapon)) return;
        const int value = integerOf(msg);
        const int team = session.hostTeam();
        session.setWeaponStock(team, weapon, value);
        session.log(QStringLiteral(">>>>Host Changed ") + WeaponNames().at(weapon) + QStringLiteral(" to ") +
                    number(value) + QStringLiteral(" for team : ") + session.teamLogName(team));
    });
}

void applyWormCount(GameSession& session, const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        // Both counts must parse before anything is stored; oldCount is used only for the log line
        // and is not compared with the stored count.
        const int newCount = integerOf(msg);
        const int oldCount = integerOf(from);
        const int team = session.hostTeam();
        session.setWormCount(team, newCount);
        session.log(wormsLine(QStringLiteral(">>>>Host"), oldCount, newCount, session.teamLogName(team)));
    });
}

void applyEnergy(GameSession& session, const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        const int row = integerOf(from);
        const int value = integerOf(msg);
        const int team = session.hostTeam();
        // Besides the fixed range, the row must be below the host team's current worm count, so a
        // row for a worm the team does not have is dropped.
        if (row < 0 || row > WormRecords + 1 || row >= session.gameData().wormCount(team)) return;
        // The 10th worm's row shows the text as it came; the others the number.
        const QString shown = row == WormRecords + 1 ? QString::fromLatin1(msg) : number(value);
        session.setWormEnergy(team, row, value, shown);
        // The last row, WormRecords + 1, is stored but not logged.
        if (row <= WormRecords)
            session.log(QStringLiteral(">>>>Host changed worm ") + session.wormRowName(team, row) +
                        QStringLiteral(" to ") + number(value));
    });
}

} // namespace Receivers
