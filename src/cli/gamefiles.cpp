#include "cli/gamefiles.h"

#include "core/game/binaryfile.h"
#include "core/game/gamefile.h"
#include "core/game/gamelayout.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <cstring>

namespace GameFiles {
namespace {

QString bytes(qint64 count)
{
    return QLocale(QLocale::English).toString(count) +
           (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

/** The size of a regular file that is not a game's, or -1 (a game's size, or not a regular file). */
qint64 unusualSize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == GameLayout::FileSize) return -1;
    return info.size();
}

QString sizeText(const QString& path, qint64 size)
{
    return whole(path) + QStringLiteral(" is ") + bytes(size) + QStringLiteral(", not the ") +
           bytes(GameLayout::FileSize) + QStringLiteral(" of a game.dat");
}

} // namespace

QString whole(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

GameImage read(const QString& path)
{
    const qint64 size = unusualSize(path);
    GameImage image = at(path, [&] { return GameFile::read(path); });
    // A short file has failed already; a longer one is read, but may well be no game.
    if (size >= 0) std::fprintf(stderr, "quillmark-cli: warning: %s\n", qPrintable(sizeText(path, size)));
    return image;
}

GameImage loadForWriting(const QString& path, bool force)
{
    const qint64 size = unusualSize(path);
    if (size < 0 || (force && size > GameLayout::FileSize))
        return at(path, [&] { return GameFile::load(path); });
    if (!force)
        throw QuillError(sizeText(path, size) +
                         QStringLiteral("; nothing was written (--force writes it all the same)"));
    // Shorter, and forced: what there is, then zeros.
    const QByteArray data =
        at(path, [&] { return BinaryFile::readPrefix(path, int(size), BinaryFile::Access::ReadWrite); });
    GameImage image;
    std::memcpy(image.bytes().data(), data.constData(), size_t(data.size()));
    return image;
}

void save(const QString& path, const GameImage& image)
{
    at(path, [&] { GameFile::save(path, image); });
}

} // namespace GameFiles
