/*
 * Encodes text for a form: encode makes sure each character fits in one byte, takes the text as
 * Latin-1 bytes and passes them to encodeBytes, which copies ASCII letters and digits, turns a
 * space into "+" and writes any other byte as "%" plus two upper-case hex digits. A character
 * above U+00FF stops the encode; the handler, when set, gets the message, and the input comes back
 * as it was.
 */
#include "core/web/urlencoder.h"

#include "core/error.h"

namespace {

bool isLetterOrDigit(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The characters of text as single bytes; a character outside Latin-1 has no byte.
QByteArray singleBytes(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            throw QuillError(QStringLiteral("The character \"") + c +
                             QStringLiteral("\" cannot be sent; only Western European letters can"));
    }
    return text.toLatin1();
}

} // namespace

QByteArray UrlEncoder::encodeBytes(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (isLetterOrDigit(c)) {
            out.append(ch);
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            // For the byte 0xE9 the high half 14 gives 'E' and the low half 9 gives '9', so the
            // output is "%E9".
            out.append(hex[c >> 4]);
            out.append(hex[c & 0x0F]);
        }
    }
    return out;
}

QString UrlEncoder::encode(const QString& input) const
{
    try {
        return QString::fromLatin1(encodeBytes(singleBytes(input)));
    } catch (const QuillError& error) {
        if (mOnError) mOnError(QStringLiteral("Error during encode"), error.text());
        return input;
    }
}
