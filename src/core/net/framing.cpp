#include "core/net/framing.h"

#include <QtGlobal>
#include <algorithm>

namespace {

// Four ASCII decimal digits, nothing else (no sign, no blanks); -1 otherwise.
int parseLength(const QByteArray& digits)
{
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

namespace {

void appendField(QByteArray& out, QByteArrayView text)
{
    Q_ASSERT(text.size() <= MessageFraming::MaxField);
    const int length = static_cast<int>(text.size());
    const char digits[MessageFraming::LengthDigits] = {char('0' + length / 1000 % 10),
                                                       char('0' + length / 100 % 10),
                                                       char('0' + length / 10 % 10), char('0' + length % 10)};
    out.append(digits, MessageFraming::LengthDigits);
    out.append(text.data(), text.size());
}

} // namespace

QByteArray MessageFraming::field(QByteArrayView text)
{
    QByteArray out;
    out.reserve(LengthDigits + text.size());
    appendField(out, text);
    return out;
}

QByteArray MessageFraming::encode(QByteArrayView from, QByteArrayView msg)
{
    // One buffer for the whole message: it is written to the socket as it is.
    QByteArray out;
    out.reserve(2 * LengthDigits + from.size() + msg.size());
    appendField(out, from);
    appendField(out, msg);
    return out;
}

MessageFraming::State MessageFraming::feed(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (mState == State::NeedMore && at < bytes.size()) {
        const qsizetype take = std::min<qsizetype>(mWanted - mPending.size(), bytes.size() - at);
        if (mPending.isEmpty() && take == mWanted)
            mPending = QByteArray(bytes.data() + at, take); // the whole field at once: one copy
        else
            mPending.append(bytes.data() + at, take);
        at += take;
        if (mPending.size() < mWanted) break;

        switch (mStep) {
        case Step::FromLength:
        case Step::MessageLength: {
            const int length = parseLength(mPending);
            if (length < 0) {
                mState = State::Bad;
                break;
            }
            mStep = mStep == Step::FromLength ? Step::From : Step::Message;
            mWanted = length;
            break;
        }
        case Step::From:
            mFrom = mPending;
            mStep = Step::MessageLength;
            mWanted = LengthDigits;
            break;
        case Step::Message:
            mMessage = mPending;
            mState = State::Done;
            break;
        }
        mPending.clear();
        // An empty field is complete as soon as its length is read.
        if (mState == State::NeedMore && mWanted == 0) {
            if (mStep == Step::From) {
                mFrom.clear();
                mStep = Step::MessageLength;
                mWanted = LengthDigits;
            } else {
                mMessage.clear();
                mState = State::Done;
            }
        }
    }
    // Our peers send the message and then wait for the acknowledgement, so a
    // byte beyond the message means the peer framed it differently (a
    // five-digit length, say): taking it as a message would apply garbage.
    if (at < bytes.size() && mState == State::Done) mState = State::Bad;
    return mState;
}
