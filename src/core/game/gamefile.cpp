#include "core/game/gamefile.h"

#include "core/game/binaryfile.h"

#include <cstring>

namespace GameFile {

QString pathFor(const QString& gamePath)
{
    return gamePath + QStringLiteral("/data/game.dat");
}

GameImage load(const QString& path)
{
    // Opened for writing as well, as the game's own tools do: a read-only
    // setup could never be written back, so it is refused up front.
    const QByteArray data = BinaryFile::readPrefix(path, GameLayout::FileSize, true);
    GameImage image;
    std::memcpy(image.bytes().data(), data.constData(), GameLayout::FileSize);
    return image;
}

void save(const QString& path, const GameImage& image)
{
    const QByteArray data(reinterpret_cast<const char*>(image.bytes().data()), GameLayout::FileSize);
    BinaryFile::writeAtomically(path, data);
}

} // namespace GameFile
