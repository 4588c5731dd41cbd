// Fuzzes the server side of the message transport: the framing of whatever
// bytes a peer sends, fed in the pieces TCP may deliver them in, checked
// against a plain reading of the wire format; and the hand-over of each
// whole message to the GUI thread's inbox (errors raised there are dropped).
//
// Input: byte 0 sets the piece size (1 to 256), the rest is the peer's bytes.
#include "core/error.h"
#include "core/net/framing.h"
#include "core/net/inbox.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using State = MessageFraming::State;

// Four ASCII digits at p, or -1.
int digits(const uint8_t* p)
{
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// What a server must make of the bytes: the length of the message when whole
// (Done), Bad for a length that is not four digits, NeedMore otherwise.
State reference(const uint8_t* data, size_t size, size_t* end)
{
    size_t at = 0;
    for (int field = 0; field < 2; ++field) {
        if (size - at < 4) return State::NeedMore;
        const int length = digits(data + at);
        if (length < 0) return State::Bad;
        at += 4;
        if (size - at < static_cast<size_t>(length)) return State::NeedMore;
        at += static_cast<size_t>(length);
    }
    *end = at;
    return State::Done;
}

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_framing";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    if (size < 1) return 0;
    const size_t piece = size_t(data[0]) + 1;
    ++data;
    --size;

    MessageFraming framing;
    State state = State::NeedMore;
    size_t fed = 0;
    while (fed < size && state == State::NeedMore) {
        const size_t n = std::min(piece, size - fed);
        state = framing.feed(QByteArrayView(data + fed, static_cast<qsizetype>(n)));
        fed += n;
    }

    size_t end = 0;
    State expected = reference(data, size, &end);
    // The piece that completes the message must end with it: a byte beyond
    // the message is a peer that frames differently.
    if (expected == State::Done && end % piece != 0 && end != size) expected = State::Bad;
    if (state != expected) std::abort();

    if (state == State::Done) {
        const QByteArray wire = MessageFraming::encode(framing.from(), framing.message());
        if (static_cast<size_t>(wire.size()) != end || std::memcmp(wire.constData(), data, end) != 0)
            std::abort();

        // The hand-over: the work runs once, on this (the GUI) thread, an
        // error it raises goes no further, and the bound counts it back out.
        int ran = 0;
        const QByteArray msg = framing.message();
        Inbox::instance().post(
            [&ran, msg] {
                ++ran;
                if (msg.size() % 2 == 1) throw QuillError(QStringLiteral("dropped"));
            },
            framing.from().size() + msg.size());
        if (Inbox::instance().pendingBytes() != framing.from().size() + msg.size()) std::abort();
        QCoreApplication::sendPostedEvents();
        if (ran != 1 || Inbox::instance().pending() != 0 || Inbox::instance().pendingBytes() != 0)
            std::abort();
    }
    return 0;
}
