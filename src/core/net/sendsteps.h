#pragma once

#include <QByteArray>

// The fields of a message as they travel.
namespace SendSteps {

struct Fields
{
    QByteArray from;
    QByteArray message;
};

/**
 * The two fields as they travel: each up to its first zero byte (the old
 * peers wrote it so and framed the whole text, which broke the framing; we
 * frame what we send). Raises "10040:Message too long" over 9999 bytes.
 */
Fields outgoing(const QByteArray& from, const QByteArray& text);

} // namespace SendSteps
