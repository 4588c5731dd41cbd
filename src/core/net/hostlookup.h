#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// Host names to addresses in the background: the system's resolver, or a
// table a test sets. The answer always comes later, from the event loop.
namespace HostLookup {

using Done = std::function<void(const QList<QHostAddress>& addresses)>;

/** Looks name up; done gets its addresses (none when it fails), on context's thread while context lives. */
void lookUp(const QString& name, QObject* context, Done done);

/** An IPv4 address as itself, whether it came plain or IPv4-mapped; any other as it is. */
QHostAddress plain(const QHostAddress& address);

/** Tests: names are answered from this table (a name not in it has no address); empty: the system's. */
void setTableForTests(QHash<QString, QList<QHostAddress>> table);

} // namespace HostLookup
