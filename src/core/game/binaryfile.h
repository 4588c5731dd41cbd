#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes with the run-time library's failure texts
// ("File not found", "Read beyond end of file", ...), raised as QuillError.
// Only regular files are read or written: a FIFO, a device or a folder is
// refused at once, never waited on.
namespace BinaryFile {

struct Texts
{
    QString accessDenied = QStringLiteral("Access denied");
};

enum class Access { ReadOnly, ReadWrite };

/**
 * Reads exactly the first size bytes of path; a shorter file fails whole.
 * ReadWrite opens it for writing as well, so a file that could never be
 * written back is refused.
 */
QByteArray readPrefix(const QString& path, int size, Access access, const Texts& texts = {});

/**
 * Makes data the whole content of path so that, whenever the program stops,
 * the file holds either its old or its new bytes. Normally a synced
 * temporary file beside it takes its place (the folder is synced after);
 * the file's owner and permissions are kept. Where the folder takes no new
 * file, or the file has further hard links, the file is written in place
 * instead, once it is certain that all of data fits. A read-only file is
 * not written.
 */
void writeWhole(const QString& path, const QByteArray& data, const Texts& texts = {});

/** The failure text for a system error number: "Disk full", "Path not found", texts.accessDenied, ... */
QString errorText(int error, const Texts& texts);

/** The text for something other than a regular file standing at path, naming its whole path. */
QString notRegularText(const QString& path);

} // namespace BinaryFile
