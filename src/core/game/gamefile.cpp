#include "core/game/gamefile.h"

#include "core/game/binaryfile.h"

#include <cstring>

namespace GameFile {

QString pathFor(const QString& gamePath)
{
    return gamePath + QStringLiteral("/data/game.dat");
}

namespace {

GameImage imageOf(const QByteArray& data)
{
    GameImage image;
    std::memcpy(image.bytes().data(), data.constData(), GameLayout::FileSize);
    return image;
}

} // namespace

GameImage load(const QString& path)
{
    // Opened for writing as well, as the game's own tools do: a read-only
    // setup could never be written back, so it is refused up front.
    return imageOf(BinaryFile::readPrefix(path, GameLayout::FileSize, BinaryFile::Access::ReadWrite));
}

GameImage read(const QString& path)
{
    return imageOf(BinaryFile::readPrefix(path, GameLayout::FileSize, BinaryFile::Access::ReadOnly));
}

void save(const QString& path, const GameImage& image)
{
    const QByteArray data(reinterpret_cast<const char*>(image.bytes().data()), GameLayout::FileSize);
    BinaryFile::writeWhole(path, data);
}

} // namespace GameFile
