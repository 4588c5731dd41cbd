/*
 * Resolves host names through Qt's resolver or, once a test has filled it, through a process-wide
 * table behind a mutex. Either way the callback runs later, from context's event loop.
 */
#include "core/net/hostlookup.h"

#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

namespace HostLookup {

namespace {

QMutex& tableMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, QList<QHostAddress>>& table()
{
    static QHash<QString, QList<QHostAddress>> names;
    return names;
}

} // namespace

void lookUp(const QString& name, QObject* context, Done done)
{
    QMutexLocker lock(&tableMutex());
    // A non-empty table replaces the resolver: keys are stored in lower case and looked up the
    // same way, so "Host" finds "host", and a name not in the table gives an empty list.
    if (!table().isEmpty()) {
        const QList<QHostAddress> addresses = table().value(name.toLower());
        // The lock is released before done is scheduled, so done never runs while the mutex is
        // held.
        lock.unlock();
        QTimer::singleShot(0, context, [done = std::move(done), addresses] { done(addresses); });
        return;
    }
    lock.unlock();
    QHostInfo::lookupHost(name, context,
                          [done = std::move(done)](const QHostInfo& info) { done(info.addresses()); });
}

QHostAddress plain(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

void setTableForTests(QHash<QString, QList<QHostAddress>> names)
{
    QMutexLocker lock(&tableMutex());
    table().clear();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        table().insert(it.key().toLower(), it.value());
}

} // namespace HostLookup
