#pragma once

#include <QHash>
#include <QtGlobal>

// Which refused senders the window hears about: each address at most once a
// minute. At most Capacity addresses are remembered; while that many were
// noted within the last minute, a further address is not noted at all, so a
// sender with many addresses costs neither memory nor chat lines.
class RefusalNotices
{
public:
    static constexpr qint64 IntervalMs = 60 * 1000;
    static constexpr int Capacity = 256;

    /** True when a notice for the IPv4 address is due at nowMs (a steady clock); records it. */
    bool due(quint32 address, qint64 nowMs);

    /** How many addresses are remembered. */
    int remembered() const { return static_cast<int>(mLastNotice.size()); }

private:
    QHash<quint32, qint64> mLastNotice;
};
