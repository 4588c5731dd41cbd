#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// Why a message port cannot be listened on, told so that the user can act.
namespace ListenCheck {

/** The system's reason that address:port cannot be listened on ("The bound address is already in use"); empty
 * when it can. */
QString reason(const QHostAddress& address, quint16 port);

/** The chat view's note for ports that could not be listened on at address: which, why, and --listen. */
QString note(const QStringList& ports, const QHostAddress& address);

} // namespace ListenCheck
