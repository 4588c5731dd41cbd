#pragma once

#include "core/game/gameimage.h"

#include <QByteArray>
#include <QString>
#include <array>

// Scheme files (*.QMS): the weapon stocks of all six team slots and the game
// options, without header. Six blocks of 55 bytes; block b holds the 48 stocks
// of team slot b followed by the seven option bytes, which a saved file
// repeats in every block. On loading, the last block's options win.
namespace SchemeFile {

constexpr int Blocks = GameLayout::MaxTeams;
constexpr int OptionBytes = 7;
constexpr int BlockSize = GameLayout::WeaponCount + OptionBytes; // 55
constexpr int Size = Blocks * BlockSize;                         // 330

/** game.dat offsets of a block's option bytes, in file order (rope swings before the mine delay). */
constexpr std::array<int, OptionBytes> OptionFields{
    GameLayout::Gravity,
    GameLayout::Friction,
    GameLayout::RopeSwings,
    GameLayout::MineDelay,
    GameLayout::BoobyCrates,
    GameLayout::GirderRestriction,
    GameLayout::GirderRestriction + 1,
};

/** File offset of block b's first stock. */
constexpr int blockStart(int b)
{
    return BlockSize * b;
}
/** File offset of block b's first option byte. */
constexpr int optionStart(int b)
{
    return blockStart(b) + GameLayout::WeaponCount;
}

static_assert(Size == 330);

/** The failure text for a scheme file that cannot be opened or replaced. */
inline const QString AccessDenied = QStringLiteral("File access denied");

/** The 330 bytes of image's scheme. */
QByteArray make(const GameImage& image);

/**
 * The first 330 bytes of the scheme file at path. A shorter file is refused
 * whole ("Read beyond end of file"), so nothing of it is ever half applied;
 * so is anything but a regular file.
 */
QByteArray read(const QString& path);

/** Writes image's scheme to path whole: a failed or interrupted save leaves no truncated file. */
void save(const QString& path, const GameImage& image);

/** Applies a 330-byte scheme: the stocks of all six slots and, block by block, the option bytes. */
void apply(GameImage& image, const QByteArray& scheme);

} // namespace SchemeFile
