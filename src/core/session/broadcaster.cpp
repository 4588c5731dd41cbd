/*
 * Turns each edit signal of the game session into its catalogue message and sends it to every
 * player, but only while the session is the host. Team-bound edits first go through forTeam, which
 * sends a team announcement when the edited team differs from the last one announced.
 * mAnnouncedTeam is the only state, and announce and forTeam share it.
 */
#include "core/session/broadcaster.h"

#include "core/session/catalogue.h"
#include "core/session/delivery.h"
#include "core/session/gamesession.h"

Broadcaster::Broadcaster(GameSession& session, Delivery& delivery, QObject* parent)
    : QObject(parent), mSession(session), mDelivery(delivery)
{
    const auto tell = [this](const Catalogue::Message& message) {
        if (sending()) mDelivery.sendToPlayers(message);
    };
    // A chosen team is announced even when it equals the last one; forTeam skips that case.
    connect(&session, &GameSession::teamChosen, this, [this](int team) {
        if (sending()) announce(team);
    });
    connect(&session, &GameSession::optionEdited, this,
            [tell](int tag, int value) { tell(Catalogue::option(tag, value)); });
    connect(&session, &GameSession::weaponEdited, this, [this, tell](int team, int weapon, int value) {
        // The team message is handed over before the change, so players apply the change to the
        // edited team.
        forTeam(team);
        tell(Catalogue::weaponStock(weapon, value));
    });
    connect(&session, &GameSession::wormCountEdited, this, [this, tell](int team, int before, int after) {
        forTeam(team);
        tell(Catalogue::wormCount(before, after));
    });
    connect(&session, &GameSession::energyEdited, this,
            [this, tell](int team, int row, const QString& typed) {
                forTeam(team);
                tell(Catalogue::wormEnergy(row, typed.toLatin1()));
            });
    connect(&session, &GameSession::humanTeamAdded, this,
            [tell](int player) { tell(Catalogue::humanTeamAdded(player)); });
    connect(&session, &GameSession::computerTeamAdded, this,
            [tell](int strength) { tell(Catalogue::computerTeamAdded(strength)); });
    connect(&session, &GameSession::computerStrengthEdited, this, [this, tell](int team, int strength) {
        forTeam(team);
        tell(Catalogue::computerStrengthEdited(strength));
    });
}

bool Broadcaster::sending() const
{
    return mSession.isHost();
}

void Broadcaster::announce(int team)
{
    // Recorded when handed to delivery, whether or not it arrives, so later edits to the same team
    // send no second announcement.
    mAnnouncedTeam = team;
    mDelivery.sendToPlayers(Catalogue::teamChosen(team));
}

void Broadcaster::forTeam(int team)
{
    // Example: last announced 2 and a weapon edited on team 4: "T" 4 goes out, then the stock.
    if (sending() && team != mAnnouncedTeam) announce(team);
}
