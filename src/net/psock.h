#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>

// The socket base shared by the message client and server and the HTTP
// client: the Winsock-numbered error texts that every peer of the program
// shows for socket failures, and (in the epoll build of the message
// transport, POSIX only) the plain non-blocking TCP socket it is built on.
namespace Psock {

/** "10054:Connection reset by peer"; "Unknown Error No. N" for a number not in the table. */
QString socketErrorText(int number);

/** The Winsock number that matches a Qt socket error (10054 for a reset, ...). */
int errorNumber(QAbstractSocket::SocketError error);

#ifdef QUILLMARK_TRANSPORT_EPOLL
/** The Winsock number that matches a system error (ECONNRESET: 10054, ...); other errors keep their number.
 */
int errorNumberFromErrno(int error);

/** socketErrorText for a system error. */
QString errnoText(int error);

// A non-blocking IPv4 TCP socket of the operating system, closed with the
// object. Calls return 0 or a system error number; none of them blocks.
class Socket
{
public:
    Socket() = default;
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : mFd(other.mFd) { other.mFd = -1; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    /** A fresh stream socket; on failure invalid, with the error in *error. */
    static Socket tcp(int* error);
    /** A socket listening on address:port (reusing the address); invalid on failure. */
    static Socket listen(const QHostAddress& address, quint16 port, int backlog, int* error);

    bool isValid() const { return mFd >= 0; }
    int fd() const { return mFd; }

    int bind(const QHostAddress& address);
    /** 0 when connected at once, EINPROGRESS when under way, else the error. */
    int connect(const QHostAddress& address, quint16 port);
    /** The outcome of a connect that was under way (0: connected). */
    int pendingError() const;

    /** Bytes sent (possibly fewer than size); 0 when the send would block; -error on failure. */
    qint64 send(const char* data, qint64 size);
    /** Bytes received; 0 when the peer has closed; -EAGAIN when nothing is waiting; -error on failure. */
    qint64 receive(char* into, qint64 size);

    /** The next pending connection, the peer's address in *peer; invalid with *error (EAGAIN: none). */
    Socket accept(QHostAddress* peer, int* error);

    /** Closes the connection in order. */
    void close();
    /** Closes at once with a reset, discarding what is unsent. */
    void abort();

private:
    explicit Socket(int fd) : mFd(fd) {}
    int mFd = -1;
};
#endif // QUILLMARK_TRANSPORT_EPOLL

} // namespace Psock
