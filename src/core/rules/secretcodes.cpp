/*
 * Follows the access code one key press at a time and recognizes the three panel codes. The panel
 * codes are stored XORed with a mask that depends on position, and are rebuilt on every call to
 * match. nextKey keeps no state, so the caller must pass back the position it last returned.
 */
#include "core/rules/secretcodes.h"

#include <array>
#include <cstdint>

namespace SecretCodes {
namespace {

// Each code's characters, each XORed with a mask that depends on its position.
constexpr std::array<std::uint8_t, 9> ScrambledNine{0x13, 0x03, 0x19, 0x61, 0x5D, 0x77, 0x5D, 0x5D, 0x36};
constexpr std::array<std::uint8_t, 7> ScrambledTen{0x09, 0x0F, 0x19, 0x54, 0x78, 0x70, 0x58};
constexpr std::array<std::uint8_t, 7> ScrambledPicture{0x1E, 0x02, 0x1E, 0x69, 0x74, 0x6C, 0x4A};

constexpr int mask(int position)
{
    // The mask rises by 13 per position and keeps seven bits: position 0 gives 0x5D and position 1
    // gives 0x6A.
    return (0x5D + 13 * position) & 0x7F;
}

template <std::size_t N> QString unscramble(const std::array<std::uint8_t, N>& scrambled)
{
    QString plain;
    plain.reserve(static_cast<int>(N));
    for (std::size_t i = 0; i < N; ++i)
        plain.append(QChar(scrambled[i] ^ mask(static_cast<int>(i))));
    return plain;
}

} // namespace

KeyStep nextKey(int position, int key, bool ctrl)
{
    if (!ctrl) return {position, false};
    const int length = static_cast<int>(AccessCode.size());
    // A position out of range, such as a caller's initial 0, counts as the start of the code.
    if (position < 1 || position > length) position = 1;
    if (key != AccessCode.at(position - 1).unicode()) return {1, false};
    // A full match reports completion and resets to 1, so the code can be typed again straight
    // away.
    if (position == length) return {1, true};
    return {position + 1, false};
}

Code match(const QString& text)
{
    const QString nine = unscramble(ScrambledNine);
    const QString ten = unscramble(ScrambledTen);
    const QString picture = unscramble(ScrambledPicture);
    if (text == nine) return Code::NineWorms;
    if (text == ten) return Code::TenWorms;
    if (text == picture) return Code::Picture;
    return Code::None;
}

} // namespace SecretCodes
