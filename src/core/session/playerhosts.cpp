#include "core/session/playerhosts.h"

#include "core/net/hostlookup.h"

namespace {

// IPv4 peers arrive as IPv4-mapped IPv6 on some systems: compare plain IPv4.
QHostAddress plain(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

} // namespace

PlayerHosts::PlayerHosts(QObject* parent) : QObject(parent) {}

void PlayerHosts::setPlayers(const QStringList& addresses)
{
    const int generation = ++mGeneration;
    mPlayers.assign(static_cast<size_t>(addresses.size()), Player{});
    for (int j = 0; j < addresses.size(); ++j) {
        Player& player = mPlayers[static_cast<size_t>(j)];
        const QString& text = addresses[j];
        if (QHostAddress literal; literal.setAddress(text)) {
            player.addresses = {plain(literal)};
            player.known = true;
            continue;
        }
        if (text.isEmpty()) {
            player.known = true; // nobody there
            continue;
        }
        const auto resolved = [this, generation, j](const QList<QHostAddress>& found) {
            if (generation != mGeneration) return;
            Player& p = mPlayers[static_cast<size_t>(j)];
            p.addresses.clear();
            for (const QHostAddress& address : found)
                p.addresses.append(plain(address));
            p.known = true;
        };
        HostLookup::lookUp(text, this, resolved);
    }
}

bool PlayerHosts::isAt(int player, const QHostAddress& peer) const
{
    if (player < 0 || player >= static_cast<int>(mPlayers.size())) return false;
    return mPlayers[static_cast<size_t>(player)].addresses.contains(plain(peer));
}

bool PlayerHosts::isKnown(int player) const
{
    return player >= 0 && player < static_cast<int>(mPlayers.size()) &&
           mPlayers[static_cast<size_t>(player)].known;
}
