/*
 * Packs a game's setup into a flat byte string: the team count, all six team records and the seven
 * option bytes. encode() tags that string and base64-encodes it as text. decode() checks the text
 * strictly and writes the bytes over a copy of a base image, so every other byte comes from base.
 */
#include "core/game/setup.h"

#include <array>
#include <cstring>

using namespace GameLayout;

namespace Setup {
namespace {

// 6 * 264 = 1584 bytes, copied as one block.
constexpr int TeamBytes = MaxTeams * TeamRecordSize;

// The option bytes in file order; the girder restriction is two bytes.
constexpr std::array<int, 7> OptionOffsets{
    Gravity, Friction, MineDelay, RopeSwings, BoobyCrates, GirderRestriction, GirderRestriction + 1,
};
static_assert(Size == 1 + TeamBytes + int(OptionOffsets.size()));

QByteArrayView tag()
{
    return QByteArrayView(TextTag);
}

// The base64 length of Size bytes.
constexpr int EncodedSize = (Size + 2) / 3 * 4;

// Reads data at fixed positions with no size check. Callers pass exactly Size bytes, as bytes()
// builds them and decode() checks them.
void putBytes(GameImage& image, const QByteArray& data)
{
    auto& out = image.bytes();
    out[TeamCount] = static_cast<std::uint8_t>(data[0]);
    std::memcpy(out.data() + TeamTable, data.constData() + 1, TeamBytes);
    for (std::size_t i = 0; i < OptionOffsets.size(); ++i)
        out[static_cast<std::size_t>(OptionOffsets[i])] =
            static_cast<std::uint8_t>(data[1 + TeamBytes + int(i)]);
}

} // namespace

QByteArray bytes(const GameImage& image)
{
    const auto& in = image.bytes();
    QByteArray data;
    data.reserve(Size);
    data.append(static_cast<char>(in[TeamCount]));
    data.append(reinterpret_cast<const char*>(in.data() + TeamTable), TeamBytes);
    for (int offset : OptionOffsets)
        data.append(static_cast<char>(in[static_cast<std::size_t>(offset)]));
    return data;
}

QByteArray encode(const GameImage& image)
{
    return tag().toByteArray() + bytes(image).toBase64();
}

std::optional<GameImage> decode(const QByteArray& text, const GameImage& base)
{
    if (!text.startsWith(tag())) return std::nullopt;
    const QByteArray payload = text.mid(tag().size());
    // With 1 + 1584 + 7 = 1592 bytes, the payload must be exactly (1592 + 2) / 3 * 4 = 2124
    // characters.
    if (payload.size() != EncodedSize) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != Size) return std::nullopt;
    // Only the one spelling encode() makes: no stray padding bits, no other alphabet.
    if (decoded.decoded.toBase64() != payload) return std::nullopt;
    // A team count above 6 is refused, so the image never claims more teams than it has slots.
    if (static_cast<std::uint8_t>(decoded.decoded[0]) > MaxTeams) return std::nullopt;
    GameImage image = base;
    putBytes(image, decoded.decoded);
    return image;
}

void apply(const GameImage& from, GameImage& to)
{
    putBytes(to, bytes(from));
}

// Only the setup bytes are compared, so players and all other bytes may differ.
bool same(const GameImage& a, const GameImage& b)
{
    return bytes(a) == bytes(b);
}

} // namespace Setup
