/*
 * Keeps, per player index, the addresses that player may send from. A literal address is stored at
 * once, an empty text marks a player with nobody there, and any other text is resolved through
 * HostLookup in the background. Each setPlayers call bumps a generation counter, so a lookup that
 * finishes after the table was replaced is ignored. isAt and isKnown answer from the table as it
 * stands and give false for an index out of range; addresses are compared after HostLookup::plain
 * on both sides.
 */
#include "core/session/playerhosts.h"

#include "core/net/hostlookup.h"

PlayerHosts::PlayerHosts(QObject* parent) : QObject(parent) {}

void PlayerHosts::setPlayers(const QStringList& addresses)
{
    // The generation is captured by each lookup callback below and compared on arrival; the table
    // is rebuilt empty, so every player starts unknown until one of the branches marks it.
    const int generation = ++mGeneration;
    mPlayers.assign(static_cast<size_t>(addresses.size()), Player{});
    for (int j = 0; j < addresses.size(); ++j) {
        Player& player = mPlayers[static_cast<size_t>(j)];
        const QString& text = addresses[j];
        if (QHostAddress literal; literal.setAddress(text)) {
            player.addresses = {HostLookup::plain(literal)};
            player.known = true;
            continue;
        }
        if (text.isEmpty()) {
            player.known = true; // nobody there
            continue;
        }
        // The callback replaces the player's addresses and marks it known even when found is
        // empty; it indexes by j, which stays valid because a newer table bumps the generation
        // first.
        const auto resolved = [this, generation, j](const QList<QHostAddress>& found) {
            if (generation != mGeneration) return;
            Player& p = mPlayers[static_cast<size_t>(j)];
            p.addresses.clear();
            for (const QHostAddress& address : found)
                p.addresses.append(HostLookup::plain(address));
            p.known = true;
        };
        HostLookup::lookUp(text, this, resolved);
    }
}

bool PlayerHosts::isAt(int player, const QHostAddress& peer) const
{
    if (player < 0 || player >= static_cast<int>(mPlayers.size())) return false;
    return mPlayers[static_cast<size_t>(player)].addresses.contains(HostLookup::plain(peer));
}

bool PlayerHosts::isKnown(int player) const
{
    return player >= 0 && player < static_cast<int>(mPlayers.size()) &&
           mPlayers[static_cast<size_t>(player)].known;
}
