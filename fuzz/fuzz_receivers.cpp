// Fuzzes the receivers of the host's changes on a player's copy: any sender
// field and message field, applied to a game session without any window.
// Input: byte 0 picks the receiver, the rest is "from" NUL "msg".
//
// The oracle: a message changes nothing outside the game's teams and options
// (never the player table or the local index); a weapon, worm count or energy
// message changes nothing outside the host's team's record; and the team
// indices stay inside the six slots.
#include "core/game/gamelayout.h"
#include "core/rules/optionrules.h"
#include "core/session/gamesession.h"
#include "core/session/receivers.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

using namespace GameLayout;

namespace {

GameImage playerGame()
{
    GameImage image;
    const char* host = "127.0.0.1";
    for (int i = 0; host[i]; ++i)
        image.setByte(playerAddress(0) + i, host[i]);
    image.setByte(PlayerCount, 2);
    image.setByte(LocalPlayerIndex, 1);
    image.setByte(TeamCount, 3);
    for (int k = 0; k < 3; ++k)
        image.setByte(wormCount(k), 4 + k * 3);
    return image;
}

GameSession& session()
{
    static int argc = 1;
    static char name[] = "fuzz_receivers";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static GameSession* s = [] {
        auto* created = new GameSession;
        created->loadImage(playerGame());
        created->decideRole();
        return created;
    }();
    return *s;
}

bool isOption(int offset)
{
    for (const OptionRules::Option& option : OptionRules::all()) {
        if (offset == option.offset || (option.twoBytes && offset == option.offset + 1)) return true;
    }
    return false;
}

bool inTeam(int offset, int k)
{
    return offset >= team(k) && offset < team(k) + TeamRecordSize;
}

void check(bool holds)
{
    if (!holds) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameSession& s = session();
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QByteArray from = split < 0 ? rest : rest.left(split);
    const QByteArray msg = split < 0 ? QByteArray() : rest.mid(split + 1);
    const GameImage before = s.gameData();
    const int hostTeam = s.hostTeam();
    const int kind = data[0] % 5;
    switch (kind) {
    case 0:
        Receivers::applyChange(s, from, msg);
        break;
    case 1:
        Receivers::applyStartOrTeam(s, from == "Go" ? QByteArray("T") : from,
                                    msg); // no file writes per input
        break;
    case 2:
        Receivers::applyWeaponStock(s, from, msg);
        break;
    case 3:
        Receivers::applyWormCount(s, from, msg);
        break;
    case 4:
        Receivers::applyEnergy(s, from, msg);
        break;
    }
    check(GameImage::validTeam(s.hostTeam()) && GameImage::validTeam(s.selectedTeam()));
    for (int offset = 0; offset < FileSize; ++offset) {
        if (s.gameData().byte(offset) == before.byte(offset)) continue;
        // Only the team count, the team records and the options ever change.
        check(offset == TeamCount || isOption(offset) || (offset >= team(0) && offset < team(MaxTeams)));
        // A team-bound message stays inside the host's team.
        if (kind >= 2) check(inTeam(offset, hostTeam));
        if (kind == 1) check(false); // "T" changes no byte
    }
    // Keep the game small enough that every path stays reachable.
    if (s.gameData().teamCount() >= MaxTeams) s.loadImage(playerGame());
    return 0;
}
