// The user's edits as each is completed: stored, logged in this copy's chat
// view, and reported so that the host's players can be told of them.
#include "core/game/weaponnames.h"
#include "core/rules/optionrules.h"
#include "core/rules/valuerules.h"
#include "core/session/gamesession.h"

using namespace GameLayout;
using ValueRules::number;

namespace {

// The direction comes from comparing the counts: before 3, after 5 gives "added 2"; before 5,
// after 3 gives "took 2"; equal counts fall to the "took" branch with 0.
QString wormCountLine(int before, int after, const QString& team)
{
    if (after > before) {
        const int n = after - before;
        return QStringLiteral(">>>>You added ") + number(n) + u' ' + ValueRules::wormWord(n) +
               QStringLiteral(" to team : ") + team;
    }
    const int n = before - after;
    return QStringLiteral(">>>>You took ") + number(n) + u' ' + ValueRules::wormWord(n) +
           QStringLiteral(" from the team : ") + team;
}

} // namespace

// Only the selected team's name is read from mPristine; every other team goes through teamLogName.
QString GameSession::teamText(int team) const
{
    // The team the edits work on is named even when it is not in use.
    return team == mSelectedTeam ? mPristine.teamName(team) : teamLogName(team);
}

// Reports and logs only for a known tag, a value changed since the last finish, and a network
// game; the flag is cleared in every case, so a finish without a change says nothing.
void GameSession::finishOptionEdit(int tag, int shownValue)
{
    const OptionRules::Option* option = OptionRules::byTag(tag);
    if (option && mValueChanged && isNetworkGame()) {
        emit optionEdited(tag, shownValue);
        log(QStringLiteral(">>>>You Changed ") + QString::fromLatin1(option->logName) +
            QStringLiteral(" to ") + number(shownValue));
    }
    mValueChanged = false;
}

void GameSession::changeOption(int tag, int value)
{
    setOption(tag, value);
    mValueChanged = true;
    // The value reported is read back through option(tag) after storing, not the value passed in.
    finishOptionEdit(tag, option(tag));
}

// Unlike changeWeaponStock, this does not set mValueChanged, so the signal goes out only if an
// earlier edit left the flag set.
void GameSession::finishWeaponEdit(int weapon, int shownValue)
{
    reportWeapon(mSelectedTeam, weapon, shownValue);
}

void GameSession::changeWeaponStock(int team, int weapon, int value)
{
    setWeaponStock(team, weapon, value);
    mValueChanged = true;
    reportWeapon(team, weapon, value);
}

void GameSession::reportWeapon(int team, int weapon, int value)
{
    if (isNetworkGame()) {
        // The signal needs both a changed value and a valid weapon; the log line is still written
        // in a network game, with an empty weapon name for an invalid index. The flag is cleared
        // afterwards either way.
        if (mValueChanged && GameImage::validWeapon(weapon)) emit weaponEdited(team, weapon, value);
        log(QStringLiteral(">>>>You Changed ") +
            (GameImage::validWeapon(weapon) ? WeaponNames().at(weapon) : QString()) + QStringLiteral(" to ") +
            number(value) + QStringLiteral(" for team : ") + teamText(team));
    }
    mValueChanged = false;
}

void GameSession::finishWormCountEdit(int before, int after)
{
    reportWormCount(mSelectedTeam, before, after);
}

void GameSession::reportWormCount(int team, int before, int after)
{
    if (isNetworkGame()) emit wormCountEdited(team, before, after);
    // Unlike option and weapon edits, a worm count change is logged in every game, and only the
    // signal depends on the network game.
    log(wormCountLine(before, after, teamText(team)));
}

void GameSession::changeWormCount(int team, int count)
{
    if (!GameImage::validTeam(team)) return;
    const int before = mGameData.wormCount(team);
    setWormCount(team, count);
    // The after count is read back from the game data rather than taken from count.
    reportWormCount(team, before, mGameData.wormCount(team));
}

void GameSession::changeEnergy(int team, int row, int value, const QString& typed)
{
    // Rows 0 to WormRecords + 1 are accepted; any other row, or an invalid team, returns before
    // anything is sent, logged or stored.
    if (!GameImage::validTeam(team) || row < 0 || row > WormRecords + 1) return;
    // The players hear of it first, as typed.
    if (isNetworkGame()) emit energyEdited(team, row, typed);
    log(QStringLiteral(">>>>You changed worm ") + wormRowName(team, row) + QStringLiteral(" to ") + typed);
    setWormEnergy(team, row, value, typed);
}

void GameSession::chooseTeam(int team)
{
    // Only the host's copy in a network game announces the team, and only a valid one; the local
    // selection changes in every case.
    if (isNetworkGame() && isHost() && GameImage::validTeam(team)) emit teamChosen(team);
    setSelectedTeam(team);
}

bool GameSession::addHumanTeamFor(int player)
{
    // The log and the signal come before the append, in any game type, and the append's result is
    // returned.
    log(QStringLiteral(">>>>You added human team controlled by ") + playerName(player));
    emit humanTeamAdded(player);
    return appendHumanTeam(player);
}

bool GameSession::addComputerTeam(int strength, const QString& typed)
{
    log(QStringLiteral(">>>You added computer team, strength ") + typed);
    const bool added = appendComputerTeam(strength);
    // The signal depends only on the game being networked, not on whether the append succeeded.
    if (isNetworkGame()) emit computerTeamAdded(strength);
    return added;
}

void GameSession::editComputerStrength(int team, int strength, const QString& typed)
{
    log(QStringLiteral(">>>You edited computer teams strength to ") + typed);
    // The strength is stored only for a valid team, but the signal goes out in a network game for
    // any team.
    if (GameImage::validTeam(team)) setComputerStrength(team, strength);
    if (isNetworkGame()) emit computerStrengthEdited(team, strength);
}
