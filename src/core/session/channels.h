#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>

class GameSession;
class TNMMsg;
class TNMMSGServ;

// The message channels of a copy: one client and one server per port, built
// from one port table, with the senders each server accepts, the receivers
// each server feeds, and the send loop over the players.
class ChannelSet : public QObject
{
    Q_OBJECT

public:
    enum Channel { Chat, Changes, Start, Weapons, Worms, Energy, Setup, ChannelCount };

    struct Port
    {
        Channel channel;
        int port;
        const char* client; // the client's name in the window design
        const char* server;
        int serverTimeOut; // 0: the transport's default
    };
    /** The port table. */
    static const std::array<Port, ChannelCount>& ports();

    /** The fields of one message: asked for right before each send, so each send takes its values then. */
    struct Fields
    {
        QByteArray from;
        QByteArray message;
    };
    using FieldsAt = std::function<Fields()>;

    /** Clients leave from listen; servers start listening on it (see listen()). */
    ChannelSet(GameSession& session, const QHostAddress& listen, QObject* parent = nullptr);
    ~ChannelSet() override;

    /** Starts every server; a port held by another program is noted in unboundPorts(). */
    void listen();
    QStringList unboundPorts() const { return mUnbound; }
    /** Sets who may send to each server, from the session's player table and role. */
    void applySenderPolicies();

    /**
     * Sends on channel to the players first .. PlayerCount - 1, one after the
     * other; raises QuillError with the transport's text at the first failure.
     */
    void send(Channel channel, int first, const FieldsAt& fields);
    /** Sends to one player; raises QuillError. */
    void sendTo(Channel channel, int player, const Fields& fields);

    TNMMsg* client(Channel channel) const { return mClients[channel]; }
    TNMMSGServ* server(Channel channel) const { return mServers[channel]; }
    /** Where received messages of a channel go (the host's receivers by default). */
    void setReceiver(Channel channel, std::function<void(const QByteArray&, const QByteArray&)> receiver);

signals:
    /** A client could not connect to host (before its send fails). */
    void connectionFailed(int channel, const QString& host);

private:
    void noteRefused(Channel channel, const QHostAddress& peer, int port);

    GameSession& mSession;
    QHostAddress mListen;
    std::array<TNMMsg*, ChannelCount> mClients{};
    std::array<TNMMSGServ*, ChannelCount> mServers{};
    QStringList mUnbound;
};
