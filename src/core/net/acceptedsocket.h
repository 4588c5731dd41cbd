#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// An accepted connection's descriptor, read and written with the system's
// own calls: per message a server needs a few small reads, one 16-byte write
// and the close, and a QTcpSocket's set-up for each connection (its socket
// engine, buffers and the queries of its addresses and options) cost more
// than the exchange itself. Reads and writes never wait (the listening
// server may hand over a blocking descriptor). The descriptor is closed with
// the object.
class AcceptedSocket
{
public:
    explicit AcceptedSocket(qintptr descriptor);
    ~AcceptedSocket() { close(); }
    AcceptedSocket(const AcceptedSocket&) = delete;
    AcceptedSocket& operator=(const AcceptedSocket&) = delete;

    qintptr descriptor() const { return mDescriptor; }
    /** Gives the descriptor up: it is no longer closed here. */
    qintptr release()
    {
        const qintptr descriptor = mDescriptor;
        mDescriptor = -1;
        return descriptor;
    }

    /** The peer's IPv4 address (host order); 0 when it has none or is not IPv4. */
    quint32 peerIPv4() const;

    enum class Read { Data, WouldBlock, Closed, Failed };
    /** Reads what waits, at most size bytes; got is the count for Data. */
    Read read(char* into, qsizetype size, qsizetype* got);
    /** Writes bytes whole at once: false when the system took fewer (or failed). */
    bool writeAll(QByteArrayView bytes);
    void close();

private:
    qintptr mDescriptor;
};
