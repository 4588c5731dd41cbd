#pragma once

#include "psock.h"

#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QSocketNotifier;
class SenderPolicy;
class TNMMSGServ;

// The serving side of TNMMSGServ. Every server's connections are served on
// one network thread with an event loop of its own, so acknowledgements go
// out whatever the GUI thread is doing; each whole message is then handed to
// the GUI thread through the Inbox.
namespace MsgServer {

/** The sender policy, set from the GUI thread and read on the network thread. */
class PolicyHolder
{
public:
    void set(std::shared_ptr<const SenderPolicy> policy);
    /** Without a policy every sender is refused. */
    bool allows(const QHostAddress& peer) const;

private:
    mutable QMutex mMutex;
    std::shared_ptr<const SenderPolicy> mPolicy;
};

struct Settings
{
    QPointer<TNMMSGServ> owner; // whose OnMSG runs; made on the GUI thread
    int timeOut = 8000;         // ms for the peer's message and, after the acknowledgement, its close
    int maxConnections = 32;
    std::shared_ptr<PolicyHolder> policy;
};

/** The thread that serves every server's connections (started on first use). */
QThread* networkThread();

class Connection;

// Lives on the network thread: the listening socket and its live connections.
class Worker : public QObject
{
public:
    /** Listens on address:port on the network thread; null when the port cannot be bound. */
    static Worker* start(const Settings& settings, const QHostAddress& address, quint16 port);
    /** Stops listening and closes every live connection; returns when that is done. */
    static void destroy(Worker* worker);

    ~Worker() override;

    /** A connection has ended; it is deleted at the next occasion. */
    void release(Connection* connection);
    /** Hands a whole, acknowledged message to the GUI thread. */
    void handOver(const QByteArray& from, const QByteArray& msg);
    /** Deletes the connections that have ended (never the caller's own). */
    void buryEnded();

    int timeOut() const { return mSettings.timeOut; }

private:
    explicit Worker(const Settings& settings);
    bool listen(const QHostAddress& address, quint16 port);
    void acceptPending();

    Settings mSettings;
    Psock::Socket mListener;
    QSocketNotifier* mAcceptNotice = nullptr;
    int mLive = 0;
    std::vector<Connection*> mEnded;
};

} // namespace MsgServer
