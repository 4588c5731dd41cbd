/*
 * Writes an answer into a freshly created file, refusing a path that is a link or not a regular
 * file and removing an existing regular file first. append keeps a running byte count in mWritten
 * and checks it against MaxSize before each write; discard closes and deletes a partly written
 * file. Every failure is a QuillError naming the file and the error text.
 */
#include "core/web/answerfile.h"

#include "core/error.h"

#include <QFileInfo>

namespace {

QuillError cannotWrite(const QFile& file)
{
    return QuillError(QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") +
                      file.errorString());
}

} // namespace

AnswerFile::AnswerFile(const QString& path) : mFile(path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw QuillError(path + QStringLiteral(" is a link or not a regular file; it was left as it is"));
    if (info.exists() && !QFile::remove(path)) throw cannotWrite(mFile);
    // NewOnly: created here or not at all, never through a link put there meanwhile.
    if (!mFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw cannotWrite(mFile);
}

void AnswerFile::checkSize(qint64 size)
{
    if (size > MaxSize) throw QuillError(QStringLiteral("The answer is longer than 1 MiB"));
}

void AnswerFile::append(const QByteArray& block)
{
    // The size is checked before writing, so a block that would pass MaxSize writes nothing: with
    // mWritten at MaxSize - 10, a 20-byte block throws.
    checkSize(mWritten + block.size());
    if (mFile.write(block) != block.size()) throw cannotWrite(mFile);
    mWritten += block.size();
}

void AnswerFile::discard()
{
    // A file that is not open is left alone, so a second call returns at once.
    if (!mFile.isOpen()) return;
    mFile.close();
    mFile.remove();
}
