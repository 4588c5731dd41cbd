#pragma once

// Byte layout of the game's setup file game.dat. Every offset the program
// reads or writes is named here; all numbers are little-endian.
namespace GameLayout {

constexpr int FileSize = 3284;

constexpr int PlayerCount = 268;
constexpr int PlayerTable = 269;
constexpr int PlayerEntrySize = 66;
constexpr int MaxPlayers = 12;
constexpr int PlayerNameOffset = 0;
constexpr int PlayerNameSize = 17;
constexpr int PlayerAddressOffset = 17;
constexpr int PlayerAddressSize = 46;
constexpr int HostAddress = PlayerTable + PlayerAddressOffset; // 286: non-zero in a network game

constexpr int TeamCount = 1127;
constexpr int TeamTable = 1128;
constexpr int TeamRecordSize = 264;
constexpr int MaxTeams = 6;
constexpr int TeamControllerOffset = 0;
constexpr int TeamNameOffset = 2;
constexpr int TeamNameSize = 16;
constexpr int TeamNameShown = 15;
constexpr int WeaponStockOffset = 20;
constexpr int WeaponCount = 48;
constexpr int WormTableOffset = 102;
constexpr int WormRecordSize = 20;
constexpr int WormRecords = 8;
constexpr int WormCountOffset = 262;
constexpr int WormEnergyOffset = 0;
constexpr int WormNameOffset = 2;
constexpr int WormNameSize = 16;

// Controllers 0..155 name a player; 156..255 are computer teams of strength value - 155.
constexpr int LastHumanController = 155;
constexpr int ComputerStrengthBase = 155;
/** The highest computer strength a controller byte holds: 155 + 100 = 255. */
constexpr int MaxComputerStrength = 100;

// Extra worms 9 and 10 keep their health in these weapon stocks.
constexpr int NinthWormWeapon = 1;
constexpr int TenthWormWeapon = 29;

constexpr int Gravity = 2715;
constexpr int Friction = 2716;
constexpr int MineDelay = 2933;
constexpr int RopeSwings = 3126;
constexpr int BoobyCrates = 3144;
constexpr int GirderRestriction = 3156; // low byte; high byte follows
constexpr int LocalPlayerIndex = 3164;

constexpr int playerEntry(int j)
{
    return PlayerTable + PlayerEntrySize * j;
}
constexpr int playerName(int j)
{
    return playerEntry(j) + PlayerNameOffset;
}
constexpr int playerAddress(int j)
{
    return playerEntry(j) + PlayerAddressOffset;
}
constexpr int team(int k)
{
    return TeamTable + TeamRecordSize * k;
}
constexpr int teamController(int k)
{
    return team(k) + TeamControllerOffset;
}
constexpr int teamName(int k)
{
    return team(k) + TeamNameOffset;
}
constexpr int weaponStock(int k, int i)
{
    return team(k) + WeaponStockOffset + i;
}
constexpr int worm(int k, int w)
{
    return team(k) + WormTableOffset + WormRecordSize * w;
}
constexpr int wormEnergy(int k, int w)
{
    return worm(k, w) + WormEnergyOffset;
}
constexpr int wormName(int k, int w)
{
    return worm(k, w) + WormNameOffset;
}
constexpr int wormCount(int k)
{
    return team(k) + WormCountOffset;
}

static_assert(PlayerEntrySize == PlayerNameSize + PlayerAddressSize + 3);
static_assert(WormRecordSize == 2 + WormNameSize + 2);
static_assert(TeamRecordSize == WormTableOffset + WormRecords * WormRecordSize + 2);
static_assert(WeaponStockOffset + WeaponCount + 34 == WormTableOffset);
static_assert(HostAddress == 286);
static_assert(playerEntry(MaxPlayers) <= TeamCount);
static_assert(team(MaxTeams) == 2712);
static_assert(wormEnergy(1, 2) == 1534);
static_assert(wormCount(0) == 1390);
static_assert(LocalPlayerIndex < FileSize);

} // namespace GameLayout
