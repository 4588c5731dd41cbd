#include "core/session/channels.h"

#include "core/net/listencheck.h"
#include "core/net/messageserver.h"
#include "core/net/senderpolicy.h"
#include "core/session/gamesession.h"
#include "core/session/receivers.h"

#include <utility>

namespace {

// The servers' names in the window design, and how long each waits for a
// peer's message (0: the transport's default).
struct ServerDesign
{
    const char* name;
    int timeOut;
};
constexpr std::array<ServerDesign, Catalogue::ChannelCount> Servers{{
    {"NMMSGServ1", 8000},
    {"changesserv", 8000},
    {"startsrv", 0},
    {"wepchngesrv", 8000},
    {"wormsserv", 8000},
    {"energyserv", 8000},
    {"setupsrv", 8000},
}};

bool listensEverywhere(const QHostAddress& address)
{
    return address == QHostAddress(QHostAddress::AnyIPv4);
}

} // namespace

ChannelSet::ChannelSet(GameSession& session, const QHostAddress& listen, QObject* parent)
    : QObject(parent), mSession(session), mListen(listen)
{
    for (int c = 0; c < Catalogue::ChannelCount; ++c) {
        const auto channel = static_cast<Channel>(c);
        auto* server = new MessageServer(Catalogue::port(channel), this);
        server->setObjectName(QString::fromLatin1(Servers[static_cast<size_t>(c)].name));
        server->setTimeOut(Servers[static_cast<size_t>(c)].timeOut);
        server->setRefusalHandler([this, channel](const QHostAddress& peer, int port, int unnoted) {
            noteRefused(channel, peer, port, unnoted);
        });
        mServers[static_cast<size_t>(c)] = server;
    }
    using CatalogueReceiver = void (*)(GameSession&, const QByteArray&, const QByteArray&);
    const std::pair<Channel, CatalogueReceiver> receivers[] = {
        {Catalogue::Chat, &Receivers::showChatLine},
        {Catalogue::Changes, &Receivers::applyChange},
        {Catalogue::Start, &Receivers::applyStartOrTeam},
        {Catalogue::Weapons, &Receivers::applyWeaponStock},
        {Catalogue::WormCounts, &Receivers::applyWormCount},
        {Catalogue::Energies, &Receivers::applyEnergy},
    };
    for (const auto& [channel, receiver] : receivers)
        setReceiver(channel, [this, receiver](const QByteArray& f, const QByteArray& m, const QHostAddress&) {
            receiver(mSession, f, m);
        });
    // Until told otherwise, no server takes messages from anyone.
    for (MessageServer* server : mServers)
        server->setSenderPolicy(SenderPolicy::refuseAll());
}

ChannelSet::~ChannelSet() = default;

void ChannelSet::close()
{
    for (MessageServer* server : mServers)
        server->close();
    mListening = false;
}

QString ChannelSet::listen()
{
    QStringList unbound;
    QString why; // the first port's: the others' is the same as a rule
    for (MessageServer* server : mServers) {
        if (server->listen(mListen)) continue;
        if (unbound.isEmpty()) why = server->listenError();
        unbound.append(QString::number(server->port()));
    }
    mListening = true;
    return unbound.isEmpty() ? QString() : ListenCheck::note(unbound, mListen, why);
}

void ChannelSet::setReceiver(Channel channel, Receiver receiver)
{
    mServers[channel]->setMessageHandler(std::move(receiver));
}

void ChannelSet::applySenderPolicies()
{
    // An offline copy takes no messages at all.
    if (!mSession.pristine().isNetworkGame()) {
        for (MessageServer* server : mServers)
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
    // The host's messages always find room (see Inbox): on the host's own copy, its own.
    const auto chat = SenderPolicy::create(players, isHost, own, players.at(0), isHost);
    const auto host = SenderPolicy::create({players.at(0)}, isHost, own, players.at(0), isHost);
    mServers[Catalogue::Chat]->setSenderPolicy(chat);
    for (Channel c : {Catalogue::Changes, Catalogue::Start, Catalogue::Weapons, Catalogue::WormCounts,
                      Catalogue::Energies})
        mServers[c]->setSenderPolicy(host);
    mServers[Catalogue::Setup]->setSenderPolicy(
        isHost ? SenderPolicy::create(players.mid(1), false)
               : SenderPolicy::create({players.at(0)}, false, {}, players.at(0)));
}

void ChannelSet::noteRefused(Channel channel, const QHostAddress& peer, int port, int unnoted)
{
    // Answered and dropped by the transport; the user learns why nothing happened.
    QString why;
    if (!mSession.pristine().isNetworkGame())
        why = QStringLiteral("this copy runs an offline game.");
    else if (channel == Catalogue::Chat)
        why = QStringLiteral("it is not one of this game's players.");
    else if (channel == Catalogue::Setup)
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
    if (unnoted > 0)
        mSession.log(QStringLiteral("Ignored ") + QString::number(unnoted) +
                     (unnoted == 1 ? QStringLiteral(" more message") : QStringLiteral(" more messages")) +
                     QStringLiteral(" from senders outside the game, too many at once to name each."));
}
