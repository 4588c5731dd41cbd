#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes with the run-time library's failure texts
// ("File not found", "Read beyond end of file", ...), raised as QuillError.
namespace BinaryFile {

struct Texts
{
    QString accessDenied = QStringLiteral("Access denied");
};

/** Reads exactly the first size bytes of path; a shorter file fails whole. */
QByteArray readPrefix(const QString& path, int size, bool openForWriting, const Texts& texts = {});

/**
 * Replaces path with data: the bytes go to a temporary file beside it, which
 * takes the old file's place only once everything is written.
 */
void writeAtomically(const QString& path, const QByteArray& data, const Texts& texts = {});

} // namespace BinaryFile
