#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QString>
#include <QTimer>
#include <functional>

// The first steps of a send: the fields as they travel, the wait, the name lookup.
namespace SendSteps {

// The acknowledgement is waited for this long when the client has no time-out of its own.
constexpr int DefaultAckTimeOut = 8000;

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

// Runs the calling thread's events (the window keeps painting and handling
// input) until a condition holds or the phase's time runs out. Nothing polls:
// each turn blocks until some event (a socket notice, the timer, input) comes.
class SendWaiter
{
public:
    SendWaiter()
    {
        mTimer.setSingleShot(true);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { mTimedOut = true; });
    }

    /** Starts a phase limited to timeOut ms (0 or less: no limit). */
    void arm(int timeOut)
    {
        mTimedOut = false;
        if (timeOut > 0)
            mTimer.start(timeOut);
        else
            mTimer.stop();
    }

    /** True when done() came true, false when the phase's time ran out first. */
    template <typename Condition> bool until(Condition done)
    {
        while (!done()) {
            if (mTimedOut) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        mTimer.stop();
        return true;
    }

private:
    QTimer mTimer;
    bool mTimedOut = false;
};

/**
 * The peer's address: a dotted IPv4 address directly, a name through an
 * asynchronous lookup (its first IPv4 address) limited to timeOut ms.
 * Raises "Host Lookup Timed Out", "Null Remote Address", or "Socket send
 * aborted" when gone() turns true (the client was destroyed meanwhile).
 */
QHostAddress resolve(const QString& host, int timeOut, SendWaiter& waiter, const std::function<bool()>& gone);

} // namespace SendSteps
