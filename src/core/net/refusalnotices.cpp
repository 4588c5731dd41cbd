/*
 * Limits notices per IPv4 address using a hash of last-notice times; stale entries are purged only
 * once the hash is full.
 */
#include "core/net/refusalnotices.h"

bool RefusalNotices::due(quint32 address, qint64 nowMs)
{
    const auto found = mLastNotice.find(address);
    if (found != mLastNotice.end()) {
        // Example: an address noted at 0 gets false at 59999 and true at 60000, which becomes its
        // new time.
        if (nowMs - *found < IntervalMs) return false;
        *found = nowMs;
        return true;
    }
    if (mLastNotice.size() >= Capacity) {
        mLastNotice.removeIf([nowMs](const auto& entry) { return nowMs - entry.value() >= IntervalMs; });
        if (mLastNotice.size() >= Capacity) return false;
    }
    mLastNotice.insert(address, nowMs);
    return true;
}
