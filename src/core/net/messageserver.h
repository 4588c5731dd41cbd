#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <functional>
#include <memory>

class SenderPolicy;

// The message server: listens on its port and runs its message handler on the
// GUI thread, through the Inbox, once per message received whole and acknowledged.
// Connections are served on the transport's network thread, so the
// acknowledgement goes out even while the GUI thread is busy (unless the
// Inbox is full: then a message is not acknowledged and its sender's send fails).
// A sender the policy refuses is read and acknowledged like any other; its
// message is dropped and the refusal handler tells the window, at most once a minute
// per address (over all servers), through a small room of the Inbox's own.
class MessageServer : public QObject
{
    Q_OBJECT

public:
    /** A server for port (see listen()). */
    explicit MessageServer(int port, QObject* parent = nullptr);
    ~MessageServer() override;

    int port() const { return mPort; }
    /** ms a peer may take to send its message and to close; 0 = 8000. Taken at the next listen(). */
    void setTimeOut(int ms) { mTimeOut = ms; }

    using MessageHandler =
        std::function<void(const QByteArray& from, const QByteArray& msg, const QHostAddress& peer)>;
    /** unnoted: refused messages that were not noted one by one (too many at once), to sum up. */
    using RefusalHandler = std::function<void(const QHostAddress& peer, int port, int unnoted)>;
    /** Runs for a message received whole, with the address it came from; replaces the handler before. */
    void setMessageHandler(MessageHandler handler) { mOnMessage = std::move(handler); }
    /** Runs when a message from a sender the policy refuses was dropped (on the GUI thread, through the
     * Inbox). */
    void setRefusalHandler(RefusalHandler handler) { mOnRefused = std::move(handler); }

    /** The most connections from allowed senders served at once; more are closed at once. */
    static constexpr int MaxConnections = 32;
    /** The most of them from one sender address, so one sender cannot hold them all. */
    static constexpr int MaxConnectionsPerSender = 8;
    /** Senders the policy refuses share this many of their own, so they never take a player's. */
    static constexpr int MaxStrangerConnections = 4;

    /**
     * Starts listening on address:port(); false (silently) when the port cannot
     * be bound. Raises QuillError "Initializaton of windows sockets failed"
     * when the transport's network thread cannot be started.
     */
    bool listen(const QHostAddress& address = QHostAddress::AnyIPv4);
    bool isListening() const;
    /** Stops listening and closes the live connections; no handler of theirs runs after this returns. */
    void close();
    /** Why the last listen() failed ("The bound address is already in use"). */
    QString listenError() const { return mListenError; }

    /** Who may send to this server; without a policy every sender is refused. */
    void setSenderPolicy(std::shared_ptr<const SenderPolicy> policy);

private:
    struct Private;
    std::unique_ptr<Private> d;
    int mPort;
    int mTimeOut = 0;
    QString mListenError;
    MessageHandler mOnMessage;
    RefusalHandler mOnRefused;
};
