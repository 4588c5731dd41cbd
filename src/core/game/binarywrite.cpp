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
#include <QRandomGenerator>
#include <qt_windows.h>
#include <string>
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

namespace {

// The run-time library's texts for what Windows reports.
[[noreturn]] void fail(DWORD error, const Texts& texts)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        throw QuillError(QStringLiteral("Path not found"));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        throw QuillError(QStringLiteral("Disk full"));
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        throw QuillError(texts.accessDenied);
    default:
        throw QuillError(qt_error_string(static_cast<int>(error)));
    }
}

[[noreturn]] void failLast(const Texts& texts)
{
    fail(GetLastError(), texts);
}

// Closes the handle when it goes out of scope.
struct Handle
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    /** Closes now; the error of a failed close, or 0. */
    DWORD close()
    {
        const BOOL closed = CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        return closed ? 0 : GetLastError();
    }
};

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

void writeAll(HANDLE file, const QByteArray& data, const Texts& texts)
{
    qsizetype done = 0;
    while (done < data.size()) {
        DWORD put = 0;
        if (!WriteFile(file, data.constData() + done, static_cast<DWORD>(data.size() - done), &put, nullptr))
            failLast(texts);
        if (put == 0) fail(ERROR_DISK_FULL, texts);
        done += put;
    }
}

// As on other systems: the file first holds room for all of data, then takes
// it in one write from its start, then is cut to its size and flushed.
void writeInPlace(const std::wstring& name, const QByteArray& data, const Texts& texts)
{
    Handle file;
    file.handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.handle == INVALID_HANDLE_VALUE) failLast(texts);
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.handle, &size)) failLast(texts);
    if (size.QuadPart < data.size()) {
        LARGE_INTEGER end = {};
        end.QuadPart = data.size();
        if (!SetFilePointerEx(file.handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.handle))
            failLast(texts);
        if (!SetFilePointerEx(file.handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) failLast(texts);
    }
    writeAll(file.handle, data, texts);
    if (!SetEndOfFile(file.handle) || !FlushFileBuffers(file.handle)) failLast(texts);
    if (const DWORD error = file.close()) fail(error, texts);
}

} // namespace

void writeWhole(const QString& path, const QByteArray& data, const Texts& texts)
{
    if (path.isEmpty()) fail(ERROR_PATH_NOT_FOUND, texts);
    const QFileInfo info(path);
    const std::wstring name = native(info.absoluteFilePath());

    WIN32_FILE_ATTRIBUTE_DATA old = {};
    const bool exists = GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &old);
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) failLast(texts);
    if (exists) {
        if (old.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
            throw QuillError(notRegularText(path));
        if (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) fail(ERROR_ACCESS_DENIED, texts);
        // Replacing would part the file from its other names.
        Handle probe;
        probe.handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION links = {};
        if (probe.handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(probe.handle, &links) &&
            links.nNumberOfLinks > 1)
            return writeInPlace(name, data, texts);
    }

    // A new file beside the old one, never one that is there already.
    std::wstring temporary;
    Handle file;
    for (int attempt = 0; attempt < 100 && file.handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary =
            native(info.dir().filePath(QStringLiteral(".") + info.fileName() + u'.' +
                                       QString::number(QRandomGenerator::system()->generate64(), 36)));
        file.handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file.handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder that takes no new file: the old program wrote into the file itself.
        if (exists && error == ERROR_ACCESS_DENIED) return writeInPlace(name, data, texts);
        fail(error, texts);
    }
    bool replaced = false;
    try {
        writeAll(file.handle, data, texts);
        if (!FlushFileBuffers(file.handle)) failLast(texts);
        if (const DWORD error = file.close()) fail(error, texts);
        // ReplaceFile keeps the old file's attributes, owner and permissions.
        if (exists ? !ReplaceFileW(name.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                   nullptr, nullptr)
                   : !MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH))
            failLast(texts);
        replaced = true;
    } catch (...) {
        if (!replaced) DeleteFileW(temporary.c_str());
        throw;
    }
}

#endif

} // namespace BinaryFile
