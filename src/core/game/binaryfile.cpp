/*
 * Reads the leading bytes of a regular file and maps errno values to short messages. readPrefix
 * refuses anything that is not a regular file and fails unless exactly size bytes are read. On
 * Unix it stats the path before opening, opens it non-blocking and checks the open descriptor
 * again with fstat. Elsewhere it relies on QFileInfo and QFile. Both versions report failures as
 * QuillError with texts from errorText or fixed strings.
 */
#include "core/game/binaryfile.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace BinaryFile {

QString errorText(int error, const Texts& texts)
{
    // Missing paths and full disks get fixed texts. Permission errors get the caller's
    // texts.accessDenied, and any other error falls back to strerror.
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Path not found");
    case ENOSPC:
#ifdef EDQUOT // not on Windows
    case EDQUOT:
#endif
    case EFBIG:
        return QStringLiteral("Disk full");
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return texts.accessDenied;
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString notRegularText(const QString& path)
{
    // The whole path: a bare "data" says nothing about which one.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) +
           QStringLiteral(" is not a regular file");
}

#ifdef Q_OS_UNIX

QByteArray readPrefix(const QString& path, int size, Access access, const Texts& texts)
{
    if (path.isEmpty()) throw QuillError(QStringLiteral("File not found"));
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening: opening a device may already do something.
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        // A missing file in an existing folder is "File not found"; if the folder is missing too,
        // errorText gives "Path not found".
        if (errno == ENOENT && QFileInfo(path).dir().exists())
            throw QuillError(QStringLiteral("File not found"));
        throw QuillError(errorText(errno, texts));
    }
    if (!S_ISREG(info.st_mode)) throw QuillError(notRegularText(path));
    // Non-blocking, so that whatever was put there since cannot hold the open up.
    const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) throw QuillError(errorText(errno, texts));
    QFile file;
    // fstat looks at the file actually opened, which may differ from what stat saw if the path
    // changed in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw QuillError(notRegularText(path));
    }
    QByteArray data = file.read(size);
    // A file shorter than size fails here; a longer one yields only its first size bytes.
    if (data.size() != size) throw QuillError(QStringLiteral("Read beyond end of file"));
    return data;
}

#else

QByteArray readPrefix(const QString& path, int size, Access access, const Texts& texts)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        // Same messages as the Unix version: a missing folder is "Path not found" and a missing
        // file "File not found".
        if (!path.isEmpty() && !info.dir().exists()) throw QuillError(QStringLiteral("Path not found"));
        throw QuillError(QStringLiteral("File not found"));
    }
    if (!info.isFile()) throw QuillError(notRegularText(path));
    QFile file(path);
    if (!file.open(access == Access::ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly))
        throw QuillError(texts.accessDenied);
    QByteArray data = file.read(size);
    if (data.size() != size) throw QuillError(QStringLiteral("Read beyond end of file"));
    return data;
}

#endif

} // namespace BinaryFile
