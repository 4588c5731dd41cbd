/*
 * Turns socket failures into the Winsock-numbered texts the transport shows: a Qt socket error or
 * a system error code becomes a Winsock number, and socketErrorText turns that number into
 * "number:text". Numbers with no match become 0, which the text table itself holds, so errorText
 * of an unmapped Qt error reads "0:Unrecognized error code" rather than the unknown-number form.
 */
#include "core/net/socketerrors.h"

#include <QHash>

#ifndef Q_OS_WIN
#include <cerrno>
#endif

namespace SocketErrors {

// Looks the number up and puts it before its text: 10054 gives "10054:Connection reset by peer",
// while 12345, absent from the table, gives "Unknown Error No. 12345" without the colon form.
QString socketErrorText(int number)
{
    // Built once, on the first call, and shared by every later call; the texts are plain ASCII, so
    // fromLatin1 below reads them unchanged.
    static const QHash<int, const char*> texts = {
        {10004, "Interrupted system call"},
        {10009, "Bad file number"},
        {10013, "Permission denied"},
        {10014, "Bad address"},
        {10022, "Invalid argument"},
        {10024, "Too many open files"},
        {10035, "Operation would block"},
        {10036, "Operation now in progress"},
        {10037, "Operation already in progress"},
        {10038, "Socket operation on non-socket"},
        {10039, "Destination address required"},
        {10040, "Message too long"},
        {10041, "Wrong protocol type for socket"},
        {10042, "Bad protocol option"},
        {10043, "Protocol not supported"},
        {10044, "Socket type not supported"},
        {10045, "Operation not supported on socket"},
        {10046, "Protocol family not supported"},
        {10047, "Address family not supported by protocol family"},
        {10048, "Address already in use"},
        {10049, "Can't assign requested address"},
        {10050, "Network is down"},
        {10051, "Network is unreachable"},
        {10052, "Network dropped connection or reset"},
        {10053, "Software caused connection abort"},
        {10054, "Connection reset by peer"},
        {10055, "No buffer space available"},
        {10056, "Socket is already connected"},
        {10057, "Socket is not connected"},
        {10058, "Can't send after socket shutdown"},
        {10059, "Too many references, can't splice"},
        {10060, "Connection timed out"},
        {10061, "Connection refused"},
        {10062, "Too many levels of symbolic links"},
        {10063, "File name too long"},
        {10064, "Host is down"},
        {10065, "No route to Host"},
        {10066, "Directory not empty"},
        {10067, "Too many processes"},
        {10068, "Too many users"},
        {10069, "Disc quota exceeded"},
        {10070, "Stale NFS file handle"},
        {10071, "Too many levels of remote in path"},
        {10091, "Network subsystem is unavailable"},
        {10092, "Incompatible version of WINSOCK.DLL"},
        {10093, "Successful WSAStartup not yet performed"},
        {11001, "Host not found"},
        {11002, "Non-Authoritative Host not found"},
        {11003, "Non-Recoverable error: FORMERR, REFUSED, NOTIMP"},
        {11004, "Valid name, no data record of requested type"},
        {0, "Unrecognized error code"},
    };
    const auto found = texts.constFind(number);
    if (found == texts.constEnd()) return QStringLiteral("Unknown Error No. ") + QString::number(number);
    return QString::number(number) + u':' + QString::fromLatin1(*found);
}

// Maps each Qt error kind to the nearest Winsock number; any kind not listed in the switch, such
// as an unknown error or a proxy failure, gives 0.
int errorNumber(QAbstractSocket::SocketError error, const QString& qtText)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::DatagramTooLargeError:
        return 10040;
    case QAbstractSocket::NetworkError:
        // Qt reports both an unreachable network and an unreachable host as NetworkError, so its
        // text picks the number; the comparison is exact, so any other wording, including the
        // default empty qtText, yields 10050, "Network is down".
        if (qtText == QLatin1String("Network unreachable")) return 10051;
        if (qtText == QLatin1String("Host unreachable")) return 10065;
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    case QAbstractSocket::OperationError:
        return 10037;
    case QAbstractSocket::TemporaryError:
        return 10035;
    default:
        return 0;
    }
}

// Passes both the error kind and errorString, so a NetworkError is told apart by its text as
// above.
QString errorText(const QAbstractSocket& socket)
{
    return socketErrorText(errorNumber(socket.error(), socket.errorString()));
}

// Gives the Winsock number for a system error code; several codes fold into one number, EACCES and
// EPERM both into 10013 and EMFILE and ENFILE both into 10024, and a code not in the table gives
// 0, whose text is "0:Unrecognized error code".
int systemNumber(int code)
{
#ifdef Q_OS_WIN
    // Winsock already reports its own numbers, so the code passes through unchanged, including
    // numbers the text table lacks.
    return code;
#else
    // Winsock numbers the BSD socket errors from 10000 on.
    // clang-format off
    static const QHash<int, int> numbers = {
        {EINTR, 10004},
        {EBADF, 10009},
        {EACCES, 10013},
        {EPERM, 10013},
        {EFAULT, 10014},
        {EINVAL, 10022},
        {EMFILE, 10024},
        {ENFILE, 10024},
        {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036},
        {EALREADY, 10037},
        {ENOTSOCK, 10038},
        {EDESTADDRREQ, 10039},
        {EMSGSIZE, 10040},
        {EPROTOTYPE, 10041},
        {ENOPROTOOPT, 10042},
        {EPROTONOSUPPORT, 10043},
        {ESOCKTNOSUPPORT, 10044},
        {EOPNOTSUPP, 10045},
        {EPFNOSUPPORT, 10046},
        {EAFNOSUPPORT, 10047},
        {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049},
        {ENETDOWN, 10050},
        {ENETUNREACH, 10051},
        {ENETRESET, 10052},
        {ECONNABORTED, 10053},
        {ECONNRESET, 10054},
        {EPIPE, 10054}, // the peer reset the connection under a write
        {ENOBUFS, 10055},
        {ENOMEM, 10055},
        {EISCONN, 10056},
        {ENOTCONN, 10057},
        {ESHUTDOWN, 10058},
        {ETOOMANYREFS, 10059},
        {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},
        {ELOOP, 10062},
        {ENAMETOOLONG, 10063},
        {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065},
        {ENOTEMPTY, 10066},
        {EUSERS, 10068},
        {EDQUOT, 10069},
        {ESTALE, 10070},
        {EREMOTE, 10071},
    };
    // clang-format on
    return numbers.value(code, 0);
#endif
}

} // namespace SocketErrors
