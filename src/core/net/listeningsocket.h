#pragma once

#include <QString>
#include <QtGlobal>

// A listening IPv4 socket on the system's own calls: the accept gives the
// peer's address with the connection, and takes one connection a call (a
// listener that is told when one waits needs no call that finds none).
// Nothing here ever waits; the descriptor is closed with the object.
class ListeningSocket
{
public:
    ListeningSocket() = default;
    ~ListeningSocket() { close(); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    /** Listens on address:port (host order); false with errorText() when it cannot. */
    bool listen(quint32 address, quint16 port, int backlog);
    /** Why listen() failed, in words for people ("The bound address is already in use"). */
    QString errorText() const { return mErrorText; }

    enum class Accept { Taken, None, Failed };
    /**
     * Takes one waiting connection: its descriptor (reads and writes never
     * wait) and its peer's IPv4 address (host order; 0 when not IPv4). None
     * when no connection waits (or the one that did is gone already); Failed
     * when the system cannot take one now (no descriptors left, say).
     */
    Accept accept(qintptr* descriptor, quint32* peer);

    qintptr descriptor() const { return mDescriptor; }
    quint16 port() const { return mPort; }
    void close();

private:
    qintptr mDescriptor = -1;
    quint16 mPort = 0;
    QString mErrorText;
};
