#pragma once

#include "core/game/gameimage.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Every message that copies of a network game send each other: the channels
// (one TCP port each), the codes of the sender field, and the one encoder
// that turns a change into the two fields. Numbers travel as decimal text.
namespace Catalogue {

enum Channel { Chat, Changes, Start, Weapons, WormCounts, Energies, Setup, ChannelCount };

/** The TCP port of a channel. */
quint16 port(Channel channel);

// Sender-field codes. Port 6712 also takes a single character whose code is
// an option's code (1 to 6); port 3077's sender field is a weapon's index,
// 8696's the worm count before, 9884's a worm's row.
inline const QByteArray ComputerTeamAdded = QByteArrayLiteral("Ca1");      // 6712
inline const QByteArray ComputerStrengthEdited = QByteArrayLiteral("Ca0"); // 6712
inline const QByteArray HumanTeamAdded = QByteArrayLiteral("Ha1");         // 6712
inline const QByteArray TeamChosen = QByteArrayLiteral("T");               // 6744
inline const QByteArray StartGame = QByteArrayLiteral("Go");               // 6744
// Port 6713, between copies of this program only.
inline const QByteArray AskForSetup = QByteArrayLiteral("Ask");    // player -> host: the player's index
inline const QByteArray SetupFollows = QByteArrayLiteral("Setup"); // host -> player: the setup's text form
inline const QByteArray AskForCheck = QByteArrayLiteral("Check");  // host -> player: empty
inline const QByteArray PlayersSetup = QByteArrayLiteral("Mine");  // player -> host: index, blank, setup

struct Message
{
    Channel channel;
    QByteArray from;
    QByteArray message;
    bool operator==(const Message&) const = default;
};

/** An option's value (option code 1 to 6). */
Message option(int tag, int value);
/** A computer team of this strength (1 to 100) was added. */
Message computerTeamAdded(int strength);
/** The host's team became a computer team of this strength. */
Message computerStrengthEdited(int strength);
/** A human team controlled by this player was added. */
Message humanTeamAdded(int player);
/** A weapon stock of the host's team. */
Message weaponStock(int weapon, int value);
/** The worm count of the host's team went from before to after. */
Message wormCount(int before, int after);
/** A worm's energy, as typed (the players read it as a number). */
Message wormEnergy(int row, const QByteArray& typed);
/** The team the following changes are for. */
Message teamChosen(int team);
/** Every copy writes game.dat and starts the game. */
Message start();

/**
 * The setup of game as the messages above carry it, for a copy that does not
 * speak port 6713: per team in use "T", its 48 stocks, its worm count, its
 * worms' energies (and a computer team's strength), then the six options,
 * and at the end "T" for team. The number of teams and who controls a human
 * team cannot be carried so.
 */
QList<Message> replay(const GameImage& game, int team);

} // namespace Catalogue
