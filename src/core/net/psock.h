#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>

// The socket base shared by the message client and server and the HTTP
// client: the Winsock-numbered error texts that every peer of the program
// shows for socket failures.
namespace Psock {

/** "10054:Connection reset by peer"; "Unknown Error No. N" for a number not in the table. */
QString socketErrorText(int number);

/** The Winsock number that matches a Qt socket error (10054 for a reset, ...). */
int errorNumber(QAbstractSocket::SocketError error);

} // namespace Psock
