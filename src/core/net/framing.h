#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The message framing of the peer transport: a four-digit decimal length and
// the sender name, then a four-digit length and the message. The server side
// feeds whatever bytes arrive (TCP delivers bytes, not messages) and learns
// when a message is whole, or that the peer sent something that is not one.
class MessageFraming
{
public:
    enum class State { NeedMore, Done, Bad };

    static constexpr int LengthDigits = 4;
    static constexpr int MaxField = 9999;
    /** The 16-byte acknowledgement: "OK" and 14 spaces. */
    static QByteArray acknowledgement() { return QByteArrayLiteral("OK              "); }
    static constexpr int AcknowledgementSize = 16;

    /** The bytes of one field: "%.4d" length and the text; the text must be at most MaxField bytes. */
    static QByteArray field(QByteArrayView text);
    /** The whole message as it travels: field(from) + field(msg). */
    static QByteArray encode(QByteArrayView from, QByteArrayView msg);

    /**
     * Takes the next bytes from the peer. Done once both fields are whole;
     * Bad for a length that is not four decimal digits or for any byte beyond
     * the message (a peer that framed it differently). Bad is final.
     */
    State feed(QByteArrayView bytes);

    State state() const { return mState; }
    const QByteArray& from() const { return mFrom; }
    const QByteArray& message() const { return mMessage; }

private:
    enum class Step { FromLength, From, MessageLength, Message };

    State mState = State::NeedMore;
    Step mStep = Step::FromLength;
    QByteArray mPending; // the bytes of the field being read
    int mWanted = LengthDigits;
    QByteArray mFrom;
    QByteArray mMessage;
};
