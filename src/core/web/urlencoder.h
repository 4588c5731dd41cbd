#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The URL encoder of the comment form. Letters and digits are copied, a space
// becomes "+", every other byte becomes "%" and two upper-case hex digits.
class UrlEncoder
{
public:
    using ErrorHandler = std::function<void(const QString& operation, const QString& message)>;

    /** onError is raised with ("Error during encode", message) when an input cannot be encoded. */
    explicit UrlEncoder(ErrorHandler onError = {}) : mOnError(std::move(onError)) {}

    /**
     * The encoded input, whose characters must each be one byte (U+0000 to
     * U+00FF); on failure the error handler is raised and the input comes back unchanged.
     */
    QString encode(const QString& input) const;

    /** Encodes bytes; never fails. */
    static QByteArray encodeBytes(const QByteArray& bytes);

private:
    ErrorHandler mOnError;
};
