#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>

// The socket error texts shared by the message client and server and the HTTP
// client: the Winsock-numbered error texts that every peer of the program
// shows for socket failures.
namespace SocketErrors {

/** "10054:Connection reset by peer"; "Unknown Error No. N" for a number not in the table. */
QString socketErrorText(int number);

/**
 * The Winsock number that matches a Qt socket error (10054 for a reset, ...);
 * qtText, the socket's errorString(), tells apart the kinds that Qt folds
 * into one error (an unreachable network from a network that is down).
 */
int errorNumber(QAbstractSocket::SocketError error, const QString& qtText = {});

/** The socket's last error as the transport's text: "10051:Network is unreachable". */
QString errorText(const QAbstractSocket& socket);

/**
 * The Winsock number of a socket call's error code as the system gives it
 * (errno; on Windows it is the number already): 10061 for ECONNREFUSED.
 */
int systemNumber(int code);

} // namespace SocketErrors
