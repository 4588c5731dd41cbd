#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The file that receives an answer's body. A stale one is removed and the
// file is created anew, exclusively, so nothing is ever written through a
// link someone put there; a link or anything but a regular file standing
// there is refused and left alone. It holds at most MaxSize bytes.
class AnswerFile
{
public:
    static constexpr qint64 MaxSize = 1024 * 1024;

    /** Creates path afresh; raises QuillError when something other than a regular file stands there. */
    explicit AnswerFile(const QString& path);

    /** Appends a block; raises QuillError past MaxSize or when the write fails. */
    void append(const QByteArray& block);

    /** Closes and removes the file (a half-written answer is no answer). */
    void discard();

    /** Raises QuillError when a body of size bytes would pass MaxSize. */
    static void checkSize(qint64 size);

private:
    QFile mFile;
    qint64 mWritten = 0;
};
