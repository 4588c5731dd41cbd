/*
 * Prepares a message's two fields for sending: each is cut at its first zero byte, then checked
 * against MessageFraming::MaxField.
 */
#include "core/net/sendsteps.h"

#include "core/error.h"
#include "core/net/framing.h"
#include "core/net/socketerrors.h"

namespace {

QByteArray untilZero(const QByteArray& text)
{
    const qsizetype zero = text.indexOf('\0');
    // Without a zero byte the text is kept whole; "ab\0cd" becomes "ab".
    return zero < 0 ? text : text.left(zero);
}

} // namespace

namespace SendSteps {

Fields outgoing(const QByteArray& from, const QByteArray& text)
{
    Fields fields{untilZero(from), untilZero(text)};
    // The limit applies after cutting, so bytes past a zero byte never count against it.
    if (fields.from.size() > MessageFraming::MaxField || fields.message.size() > MessageFraming::MaxField)
        throw QuillError(SocketErrors::socketErrorText(10040)); // "10040:Message too long"
    return fields;
}

} // namespace SendSteps
