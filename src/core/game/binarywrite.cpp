// BinaryFile::writeWhole: a file's whole content replaced so that it never
// tears, and written wherever the old program could write it.
#include "core/game/binaryfile.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace BinaryFile {

#ifdef Q_OS_UNIX

namespace {

[[noreturn]] void fail(int error, const Texts& texts)
{
    throw QuillError(errorText(error, texts));
}

// Closes the descriptor when it goes out of scope (unless released).
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    /** Closes now; the error number of a failed close, or 0. */
    int close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result == 0 ? 0 : errno;
    }
};

void writeAll(int fd, const QByteArray& data, const Texts& texts)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t put =
            ::pwrite(fd, data.constData() + done, static_cast<size_t>(data.size() - done), done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) fail(put < 0 ? errno : ENOSPC, texts);
        done += put;
    }
}

// The old program's way, made safe: the file is first made to hold all of
// data (space on the disk, the size limit), then written with one write from
// its start. 3,284 bytes lie in one page, so a killed process leaves the old
// or the new bytes.
void writeInPlace(const QByteArray& name, const QString& path, const QByteArray& data, const Texts& texts)
{
    Descriptor file;
    file.fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) fail(errno, texts);
    struct stat info = {};
    if (::fstat(file.fd, &info) != 0) fail(errno, texts);
    if (!S_ISREG(info.st_mode)) throw QuillError(notRegularText(path));
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(data.size()) > limit.rlim_cur)
        fail(EFBIG, texts);
    if (info.st_size < data.size()) {
        const int error = ::posix_fallocate(file.fd, 0, data.size());
        if (error != 0) fail(error, texts);
    }
    writeAll(file.fd, data, texts);
    if (info.st_size > data.size() && ::ftruncate(file.fd, data.size()) != 0) fail(errno, texts);
    if (::fsync(file.fd) != 0) fail(errno, texts);
    if (const int error = file.close()) fail(error, texts);
}

// A new file beside target, created exclusively (never through a link);
// -1 with errno set when the folder takes none.
int createBeside(const QString& target, QByteArray* created, mode_t mode)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            info.dir().filePath(QStringLiteral(".") + info.fileName() + u'.' +
                                QString::number(QRandomGenerator::system()->generate64(), 36));
        *created = QFile::encodeName(name);
        const int fd =
            ::open(created->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void syncFolder(const QString& target)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The file has its new content already; a folder that cannot be synced changes nothing of that.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void writeWhole(const QString& path, const QByteArray& data, const Texts& texts)
{
    if (path.isEmpty()) fail(ENOENT, texts);
    // Through a link, its target is written (as opening it for writing did).
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString target = canonical.isEmpty() ? path : canonical;
    const QByteArray name = QFile::encodeName(target);

    struct stat old = {};
    const bool exists = ::stat(name.constData(), &old) == 0;
    if (!exists && errno != ENOENT) fail(errno, texts);
    if (exists) {
        if (!S_ISREG(old.st_mode)) throw QuillError(notRegularText(path));
        if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0) fail(errno, texts);
        // Replacing would part the file from its other names.
        if (old.st_nlink > 1) return writeInPlace(name, path, data, texts);
    }

    QByteArray temporary;
    Descriptor file;
    file.fd = createBeside(target, &temporary, exists ? S_IRUSR | S_IWUSR : 0666);
    if (file.fd < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM)) return writeInPlace(name, path, data, texts);
        fail(error, texts);
    }
    bool replaced = false;
    try {
        writeAll(file.fd, data, texts);
        if (exists) {
            struct stat made = {};
            if (::fstat(file.fd, &made) != 0) fail(errno, texts);
            if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
                ::fchown(file.fd, old.st_uid, old.st_gid) != 0) {
                // We may not give the new file the old one's owner: keep the old file, write into it.
                file.close();
                ::unlink(temporary.constData());
                return writeInPlace(name, path, data, texts);
            }
            if (::fchmod(file.fd, old.st_mode & 07777) != 0) fail(errno, texts);
        }
        if (::fsync(file.fd) != 0) fail(errno, texts);
        if (const int error = file.close()) fail(error, texts);
        if (::rename(temporary.constData(), name.constData()) != 0) fail(errno, texts);
        replaced = true;
    } catch (...) {
        if (!replaced) ::unlink(temporary.constData());
        throw;
    }
    syncFolder(target);
}

#else

void writeWhole(const QString& path, const QByteArray& data, const Texts& texts)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) throw QuillError(notRegularText(path));
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk, a size limit) shows in write()'s
    // result: a buffered QSaveFile can commit a partial file without an error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (!info.dir().exists()) throw QuillError(QStringLiteral("Path not found"));
        throw QuillError(texts.accessDenied);
    }
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        throw QuillError(QStringLiteral("Disk full"));
    }
    if (!file.commit())
        throw QuillError(file.error() == QFileDevice::WriteError ? QStringLiteral("Disk full")
                                                                 : texts.accessDenied);
}

#endif

} // namespace BinaryFile
