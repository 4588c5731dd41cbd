#pragma once

#include "core/game/gamelayout.h"

#include <QString>
#include <array>
#include <cstdint>

// An in-memory image of game.dat. Offsets are those of GameLayout; every
// accessor that takes a team, worm, weapon or player index checks it, so a
// count read from a damaged file can never address outside the image.
class GameImage
{
public:
    using Bytes = std::array<std::uint8_t, GameLayout::FileSize>;

    GameImage() { mBytes.fill(0); }

    const Bytes& bytes() const { return mBytes; }
    Bytes& bytes() { return mBytes; }

    /** One byte; offsets outside the image read as 0. */
    int byte(int offset) const;
    /** Stores the low 8 bits of value; offsets outside the image are ignored. */
    void setByte(int offset, int value);
    /** Two little-endian bytes starting at offset. */
    int word(int offset) const;
    /** Stores value as low byte, then high byte (value div 256, truncated toward zero). */
    void setWord(int offset, int value);

    /** Text of a zero-padded field: its bytes up to the first zero byte. */
    QString fieldText(int offset, int width) const;

    bool isNetworkGame() const { return byte(GameLayout::HostAddress) != 0; }
    int playerCount() const { return byte(GameLayout::PlayerCount); }
    /** PlayerCount limited to the 12 entries of the player table. */
    int usedPlayerCount() const;
    int localPlayerIndex() const { return byte(GameLayout::LocalPlayerIndex); }
    int teamCount() const { return byte(GameLayout::TeamCount); }
    /** TeamCount limited to the 6 team slots. */
    int usedTeamCount() const;

    QString playerName(int j) const;
    QString playerAddress(int j) const;
    /** The first 15 characters of a team's name; empty for a slot outside 0..5. */
    QString teamName(int k) const;
    QString wormName(int k, int w) const;

    int teamController(int k) const;
    int weaponStock(int k, int i) const;
    int wormEnergy(int k, int w) const;
    int wormCount(int k) const;

    static bool validTeam(int k) { return k >= 0 && k < GameLayout::MaxTeams; }
    static bool validPlayer(int j) { return j >= 0 && j < GameLayout::MaxPlayers; }
    static bool validWeapon(int i) { return i >= 0 && i < GameLayout::WeaponCount; }
    static bool validWormRecord(int w) { return w >= 0 && w < GameLayout::WormRecords; }
    static bool isComputerController(int controller) { return controller > GameLayout::LastHumanController; }

    bool operator==(const GameImage&) const = default;

private:
    Bytes mBytes;
};
