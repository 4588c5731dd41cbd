#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

// Where the game's players are, as this copy knows them: a dotted address at
// once, a host name once it has been resolved in the background (nothing
// waits for it). A sender stands for a player only from one of that player's
// own addresses, whatever the player table holds.
class PlayerHosts : public QObject
{
    Q_OBJECT

public:
    explicit PlayerHosts(QObject* parent = nullptr);

    /** The players' address texts, index by index; names are looked up now. */
    void setPlayers(const QStringList& addresses);
    /** Whether peer is an address of player's (false while its name is being resolved or failed). */
    bool isAt(int player, const QHostAddress& peer) const;
    /** Whether player's address is known (a dotted address, or a name already resolved). */
    bool isKnown(int player) const;

private:
    struct Player
    {
        QList<QHostAddress> addresses;
        bool known = false;
    };
    std::vector<Player> mPlayers;
    int mGeneration = 0; // a lookup for an older table is dropped
};
