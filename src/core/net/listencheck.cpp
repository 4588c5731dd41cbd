/*
 * Builds the user's note about ports that could not be listened on. It joins the ports with ", ",
 * shows AnyIPv4 as "all addresses", and adds the reason only when it is not empty.
 */
#include "core/net/listencheck.h"

namespace ListenCheck {

QString note(const QStringList& ports, const QHostAddress& address, const QString& why)
{
    const QString where =
        address == QHostAddress(QHostAddress::AnyIPv4) ? QStringLiteral("all addresses") : address.toString();
    return QStringLiteral("Note: could not listen on port(s) ") + ports.join(QStringLiteral(", ")) +
           QStringLiteral(" (") + where + (why.isEmpty() ? QString() : QStringLiteral(": ") + why) +
           QStringLiteral("); messages on them will not arrive. Another program may hold them, perhaps "
                          "another copy of Quillmark: each copy on one machine needs its own address, "
                          "given with --listen (127.0.0.2, 127.0.0.3, ...).");
}

} // namespace ListenCheck
