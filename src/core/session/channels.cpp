#include "core/session/channels.h"

#include "core/net/nmmsg.h"
#include "core/net/senderpolicy.h"
#include "core/session/gamesession.h"
#include "core/session/receivers.h"

#include <utility>

namespace {

// Every client's limit for the lookup, the connect and each write.
constexpr int ClientTimeOut = 8000;

bool listensEverywhere(const QHostAddress& address)
{
    return address == QHostAddress(QHostAddress::AnyIPv4);
}

} // namespace

const std::array<ChannelSet::Port, ChannelSet::ChannelCount>& ChannelSet::ports()
{
    static const std::array<Port, ChannelCount> table{{
        {Chat, 6711, "NMMsg1", "NMMSGServ1", 8000},
        {Changes, 6712, "changes", "changesserv", 8000},
        {Start, 6744, "startmsg", "startsrv", 0},
        {Weapons, 3077, "wepchnge", "wepchngesrv", 8000},
        {Worms, 8696, "wormsmsg", "wormsserv", 8000},
        {Energy, 9884, "energycli", "energyserv", 8000},
        {Setup, 6713, "setupmsg", "setupsrv", 8000},
    }};
    return table;
}

ChannelSet::ChannelSet(GameSession& session, const QHostAddress& listen, QObject* parent)
    : QObject(parent), mSession(session), mListen(listen)
{
    if (!listensEverywhere(listen)) TNMMsg::setLocalAddress(listen);
    for (const Port& p : ports()) {
        auto* client = new TNMMsg(this);
        client->setObjectName(QString::fromLatin1(p.client));
        client->Port = p.port;
        client->TimeOut = ClientTimeOut;
        // Per channel set, so several copies in one process leave from their own addresses.
        if (!listensEverywhere(listen)) client->LocalAddress = listen;
        const Channel channel = p.channel;
        client->OnConnectionFailed = [this, client, channel] {
            emit connectionFailed(channel, client->Host);
        };
        mClients[channel] = client;

        auto* server = new TNMMSGServ(this);
        server->setObjectName(QString::fromLatin1(p.server));
        server->Port = p.port;
        server->TimeOut = p.serverTimeOut;
        server->OnRefused = [this, channel](const QHostAddress& peer, int port) {
            noteRefused(channel, peer, port);
        };
        mServers[channel] = server;
    }
    using Receiver = void (*)(GameSession&, const QByteArray&, const QByteArray&);
    const std::pair<Channel, Receiver> receivers[] = {
        {Chat, &Receivers::chat},       {Changes, &Receivers::changes}, {Start, &Receivers::start},
        {Weapons, &Receivers::weapons}, {Worms, &Receivers::worms},     {Energy, &Receivers::energy},
    };
    for (const auto& [channel, receiver] : receivers)
        setReceiver(channel,
                    [this, receiver](const QByteArray& f, const QByteArray& m) { receiver(mSession, f, m); });
    // Until told otherwise, no server takes messages from anyone.
    for (TNMMSGServ* server : mServers)
        server->setSenderPolicy(SenderPolicy::refuseAll());
}

ChannelSet::~ChannelSet() = default;

void ChannelSet::listen()
{
    mUnbound.clear();
    for (const Port& p : ports()) {
        if (!mServers[p.channel]->listen(mListen)) mUnbound.append(QString::number(p.port));
    }
}

void ChannelSet::setReceiver(Channel channel,
                             std::function<void(const QByteArray&, const QByteArray&)> receiver)
{
    mServers[channel]->OnMSG = std::move(receiver);
}

void ChannelSet::applySenderPolicies()
{
    // An offline copy takes no messages at all.
    if (!mSession.pristine().isNetworkGame()) {
        for (TNMMSGServ* server : mServers)
            server->setSenderPolicy(SenderPolicy::refuseAll());
        return;
    }
    // Chat from any of the game's players; changes and the start only from
    // the host; whole setups from the host on a player's copy and from the
    // players on the host's.
    const bool isHost = mSession.pristine().localPlayerIndex() == 0;
    const QHostAddress own = listensEverywhere(mListen) ? QHostAddress() : mListen;
    QStringList players;
    for (int j = 0; j < std::max(1, mSession.pristine().usedPlayerCount()); ++j)
        players.append(mSession.playerAddress(j));
    const auto chat = SenderPolicy::create(players, isHost, own);
    const auto host = SenderPolicy::create({players.at(0)}, isHost, own);
    mServers[Chat]->setSenderPolicy(chat);
    for (Channel c : {Changes, Start, Weapons, Worms, Energy})
        mServers[c]->setSenderPolicy(host);
    mServers[Setup]->setSenderPolicy(isHost ? SenderPolicy::create(players.mid(1), false)
                                            : SenderPolicy::create({players.at(0)}, false));
}

void ChannelSet::noteRefused(Channel channel, const QHostAddress& peer, int port)
{
    // Answered and dropped by the transport; the user learns why nothing happened.
    QString why;
    if (!mSession.pristine().isNetworkGame())
        why = QStringLiteral("this copy runs an offline game.");
    else if (channel == Chat)
        why = QStringLiteral("it is not one of this game's players.");
    else if (channel == Setup)
        why = mSession.pristine().localPlayerIndex() == 0
                  ? QStringLiteral("only the players send their setups.")
                  : QStringLiteral("only the host sends the setup.");
    else
        why = QStringLiteral("only the host may change this game.");
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    const QString address = v4 ? QHostAddress(ip).toString() : peer.toString();
    mSession.log(QStringLiteral("Ignored a message from ") + address + QStringLiteral(" on port ") +
                 QString::number(port) + QStringLiteral(": ") + why);
}

void ChannelSet::send(Channel channel, int first, const FieldsAt& fields)
{
    // The count is read afresh each time round: a handler that runs while a
    // send waits may change the game.
    for (int p = first; p < mSession.playerCount(); ++p)
        sendTo(channel, p, fields());
}

void ChannelSet::sendTo(Channel channel, int player, const Fields& fields)
{
    TNMMsg* client = mClients[channel];
    client->Host = mSession.playerAddress(player);
    client->FromName = fields.from;
    client->SendMsg(fields.message);
}
