/*
 * Copies a game image's weapon stocks and option bytes into the fixed-size scheme layout and back,
 * block by block. It also reads and writes that layout through BinaryFile, using this file's
 * access-denied text. make and apply walk the blocks in the same order, so applying a made scheme
 * restores the same bytes.
 */
#include "core/rules/schemefile.h"

#include "core/game/binaryfile.h"

#include <QtGlobal>

using namespace GameLayout;

namespace SchemeFile {
namespace {

// Only the access-denied text is filled in; every other text keeps BinaryFile's default.
BinaryFile::Texts texts()
{
    BinaryFile::Texts t;
    t.accessDenied = AccessDenied;
    return t;
}

} // namespace

QByteArray make(const GameImage& image)
{
    QByteArray data;
    data.reserve(Size);
    for (int b = 0; b < Blocks; ++b) {
        for (int i = 0; i < WeaponCount; ++i)
            data.append(static_cast<char>(image.byte(weaponStock(b, i))));
        for (const int field : OptionFields)
            data.append(static_cast<char>(image.byte(field)));
    }
    return data;
}

QByteArray read(const QString& path)
{
    return BinaryFile::readPrefix(path, Size, BinaryFile::Access::ReadOnly, texts());
}

void save(const QString& path, const GameImage& image)
{
    BinaryFile::writeWhole(path, make(image), texts());
}

void apply(GameImage& image, const QByteArray& scheme)
{
    Q_ASSERT(scheme.size() >= Size);
    // When assertions are compiled out, a short scheme is ignored rather than read past its end.
    if (scheme.size() < Size) return;
    const auto at = [&](int offset) { return static_cast<quint8>(scheme.at(offset)); };
    for (int b = 0; b < Blocks; ++b) {
        for (int i = 0; i < WeaponCount; ++i)
            image.setByte(weaponStock(b, i), at(blockStart(b) + i));
        for (int j = 0; j < OptionBytes; ++j)
            image.setByte(OptionFields[static_cast<size_t>(j)], at(optionStart(b) + j));
    }
}

} // namespace SchemeFile
