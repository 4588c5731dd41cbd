/*
 * Gives bounds-checked access to the game.dat bytes. Every read or write goes through byte() and
 * setByte(), which ignore offsets outside 0..3283. The named getters reject an out-of-range team,
 * worm, weapon or player index before they compute an offset.
 */
#include "core/game/gameimage.h"

#include <algorithm>

using namespace GameLayout;

int GameImage::byte(int offset) const
{
    if (offset < 0 || offset >= FileSize) return 0;
    return mBytes[static_cast<std::size_t>(offset)];
}

void GameImage::setByte(int offset, int value)
{
    if (offset < 0 || offset >= FileSize) return;
    mBytes[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
}

int GameImage::word(int offset) const
{
    return byte(offset) + 256 * byte(offset + 1);
}

void GameImage::setWord(int offset, int value)
{
    // The high byte is written first. setByte keeps the low 8 bits, so 300 stores 44 at offset and
    // 1 at offset + 1.
    setByte(offset + 1, value / 256);
    setByte(offset, value);
}

QString GameImage::fieldText(int offset, int width) const
{
    // A field that would run past the image yields empty text rather than a partial one.
    if (offset < 0 || width <= 0 || offset + width > FileSize) return {};
    const auto* start = reinterpret_cast<const char*>(mBytes.data() + offset);
    const auto* end = std::find(start, start + width, '\0');
    // Each byte maps to one Latin-1 character, so no value fails to convert.
    return QString::fromLatin1(start, end - start);
}

int GameImage::usedPlayerCount() const
{
    // A damaged count of 200 reads as 12 here.
    return std::min(playerCount(), MaxPlayers);
}
int GameImage::usedTeamCount() const
{
    return std::min(teamCount(), MaxTeams);
}

QString GameImage::playerName(int j) const
{
    return validPlayer(j) ? fieldText(GameLayout::playerName(j), PlayerNameSize) : QString();
}

QString GameImage::playerAddress(int j) const
{
    return validPlayer(j) ? fieldText(GameLayout::playerAddress(j), PlayerAddressSize) : QString();
}

QString GameImage::teamName(int k) const
{
    // Only 15 of the 16 name bytes are read, so the 16th is never shown.
    return validTeam(k) ? fieldText(GameLayout::teamName(k), TeamNameShown) : QString();
}

QString GameImage::wormName(int k, int w) const
{
    return validTeam(k) && validWormRecord(w) ? fieldText(GameLayout::wormName(k, w), WormNameSize)
                                              : QString();
}

int GameImage::teamController(int k) const
{
    return validTeam(k) ? byte(GameLayout::teamController(k)) : 0;
}

int GameImage::weaponStock(int k, int i) const
{
    return validTeam(k) && validWeapon(i) ? byte(GameLayout::weaponStock(k, i)) : 0;
}

int GameImage::wormEnergy(int k, int w) const
{
    return validTeam(k) && validWormRecord(w) ? word(GameLayout::wormEnergy(k, w)) : 0;
}

int GameImage::wormCount(int k) const
{
    return validTeam(k) ? byte(GameLayout::wormCount(k)) : 0;
}
