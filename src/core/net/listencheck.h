#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// Why a message port cannot be listened on, told so that the user can act.
namespace ListenCheck {

/** The chat view's note for ports that could not be listened on at address: which, why (the system's
 * reason, "The bound address is already in use"), and --listen. */
QString note(const QStringList& ports, const QHostAddress& address, const QString& why);

} // namespace ListenCheck
