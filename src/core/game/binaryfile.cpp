#include "core/game/binaryfile.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace BinaryFile {
namespace {

[[noreturn]] void failOpen(const QString& path, QFileDevice::FileError error, const Texts& texts)
{
    const QFileInfo info(path);
    if (!info.dir().exists()) throw QuillError(QStringLiteral("Path not found"));
    if (error == QFileDevice::OpenError && !info.exists()) throw QuillError(QStringLiteral("File not found"));
    throw QuillError(texts.accessDenied);
}

} // namespace

QByteArray readPrefix(const QString& path, int size, bool openForWriting, const Texts& texts)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        if (!path.isEmpty() && !QFileInfo(path).dir().exists())
            throw QuillError(QStringLiteral("Path not found"));
        throw QuillError(QStringLiteral("File not found"));
    }
    QFile file(path);
    const auto mode = openForWriting ? QIODevice::ReadWrite : QIODevice::ReadOnly;
    if (QFileInfo(path).isDir() || !file.open(mode)) failOpen(path, file.error(), texts);
    QByteArray data = file.read(size);
    if (data.size() != size) throw QuillError(QStringLiteral("Read beyond end of file"));
    return data;
}

void writeAtomically(const QString& path, const QByteArray& data, const Texts& texts)
{
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk, a size limit) shows in write()'s
    // result: a buffered QSaveFile can commit a partial file without an error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) failOpen(path, file.error(), texts);
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        throw QuillError(QStringLiteral("Disk full"));
    }
    if (!file.commit())
        throw QuillError(file.error() == QFileDevice::WriteError ? QStringLiteral("Disk full")
                                                                 : texts.accessDenied);
}

} // namespace BinaryFile
