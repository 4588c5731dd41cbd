#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The URL encoder of the comment form. Letters and digits are copied, a space
// becomes "+", every other byte becomes "%" and two upper-case hex digits.
class UrlEncoder
{
public:
    /** The text to encode; each character must be one byte (U+0000 to U+00FF). */
    QString InputString;
    /** Raised with ("Error during encode", message) when the input cannot be encoded. */
    std::function<void(const QString& operation, const QString& message)> OnError;

    /** The encoded InputString; on failure OnError is raised and the input comes back unchanged. */
    QString Encode() const;

    /** Encodes bytes; never fails. */
    static QByteArray encodeBytes(const QByteArray& bytes);
};
