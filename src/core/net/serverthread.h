#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class SenderPolicy;

// The serving side of the message servers (messageserver.h). The connections of every server are served
// by one network thread of the transport, which waits on all their sockets
// at once and never on the GUI thread: a message is read, framed and
// acknowledged there, and only then handed to the GUI thread through the
// Inbox. So acknowledgements go out whatever the GUI thread is doing, as long
// as the Inbox has room; while it is full a message is read but not
// acknowledged, and its connection closed: the sender sees a failed send.
namespace ServerThread {

/** The sender policy, set from the GUI thread and read on the network thread. */
class PolicyHolder
{
public:
    void set(std::shared_ptr<const SenderPolicy> policy);
    /** Strangers (every sender, without a policy) are refused; the host's messages always find room in the
     * Inbox. */
    enum class Rank { Stranger, Player, Host };
    Rank rank(const QHostAddress& peer) const;

private:
    mutable QMutex mMutex;
    std::shared_ptr<const SenderPolicy> mPolicy;
};

struct Settings
{
    QPointer<QObject> owner; // the server, made on the GUI thread; received and refused run while it lives
    std::function<void(const QByteArray& from, const QByteArray& msg, const QHostAddress& peer)> received;
    // unnoted: refusals since the last note that found the notes' room full
    std::function<void(const QHostAddress& peer, int port, int unnoted)> refused;
    int timeOut = 8000;      // ms for the peer's message and, after the acknowledgement, its close
    int maxConnections = 32; // served at once from allowed senders; more are closed at once
    int maxPerSender = 8;    // of those, from one address
    int maxStrangers = 4;    // served at once from senders the policy refuses, apart from the others
    std::shared_ptr<PolicyHolder> policy;
};

struct Listener;

/**
 * Listens on address:port and serves it on the network thread; null when the
 * port cannot be bound or the application has ended. Raises QuillError
 * ("Initializaton of windows sockets failed") when the network thread cannot be started.
 */
Listener* start(const Settings& settings, const QHostAddress& address, quint16 port, QString* error);

/** Stops listening and closes the live connections; no work of it runs after this returns. */
void stop(Listener* listener);

} // namespace ServerThread
