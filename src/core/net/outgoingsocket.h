#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// A message's outgoing connection on the system's own calls: a non-blocking
// IPv4 stream socket, its connect, its writes and reads. A QTcpSocket's
// set-up, connect and tear-down (its socket engine, buffers, the queries of
// its addresses and options) cost more than the whole exchange with a near
// peer. Failures are numbered as Winsock numbers them on every system
// (10061 for a refused connect), the numbers of the transport's texts.
// Nothing here ever waits; the descriptor is closed with the object.
class OutgoingSocket
{
public:
    OutgoingSocket() = default;
    ~OutgoingSocket() { close(); }
    OutgoingSocket(const OutgoingSocket&) = delete;
    OutgoingSocket& operator=(const OutgoingSocket&) = delete;

    /** Makes the socket; false (see error()) when the system gives none. */
    bool open();
    /** Binds it to a local IPv4 address (host order), any port. */
    bool bind(quint32 address);

    enum class Progress { Done, Pending, Failed };
    /** Starts the connect to address:port (host order); Pending while the handshake runs. */
    Progress connect(quint32 address, quint16 port);
    /** Where a pending connect stands now, without waiting; Failed with its error. */
    Progress connectProgress();

    /** Writes what the system takes at once: the count (0: none now), or -1 (error()). */
    qsizetype write(QByteArrayView bytes);

    enum class Read { Data, WouldBlock, Closed, Failed };
    /** Reads what waits, at most size bytes; got is the count for Data. */
    Read read(char* into, qsizetype size, qsizetype* got);

    /** The last failure, as a Winsock number. */
    int error() const { return mError; }
    /** The system's descriptor (for a socket notifier); -1 when closed. */
    qintptr descriptor() const { return mDescriptor; }
    void close();

private:
    bool failed();

    qintptr mDescriptor = -1;
    int mError = 0;
};
