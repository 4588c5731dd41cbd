#pragma once

#include "core/game/gameimage.h"

#include <QByteArray>
#include <optional>

// The setup of a game: everything the host edits and every copy of a network
// game must agree on. That is TeamCount, the six team records whole (264
// bytes each, unused bytes included) and the six options (seven bytes); never
// the player table or LocalPlayerIndex, which stay each copy's own.
//
// Its text form travels between copies of this program: the tag "QMSETUP1:"
// followed by the base64 of the 1,592 setup bytes in the order above (options
// by offset: 2715, 2716, 2933, 3126, 3144, 3156, 3157). It is 2,133 bytes of
// printable ASCII, well within one message.
namespace Setup {

/** Number of setup bytes: TeamCount, six team records, seven option bytes. */
constexpr int Size = 1 + GameLayout::MaxTeams * GameLayout::TeamRecordSize + 7;
static_assert(Size == 1592);

/** The tag that starts the text form; a new layout of the text gets a new tag. */
inline constexpr char TextTag[] = "QMSETUP1:";

/** The setup bytes of image, in the order described above. */
QByteArray bytes(const GameImage& image);

/** The text form of image's setup. */
QByteArray encode(const GameImage& image);

/**
 * base with the setup of text put over it (base's player table, local index
 * and other bytes kept). nullopt, with no effect, for a text that lacks the
 * tag, is not canonical base64, has the wrong length or a TeamCount above 6.
 */
std::optional<GameImage> decode(const QByteArray& text, const GameImage& base);

/** Copies the setup of from into to; every other byte of to stays. */
void apply(const GameImage& from, GameImage& to);

/** True when both images hold the same setup, byte for byte. */
bool same(const GameImage& a, const GameImage& b);

} // namespace Setup
