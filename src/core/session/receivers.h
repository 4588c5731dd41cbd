#pragma once

#include <QByteArray>

class GameSession;

// What a copy does with each message of the host (and with chat): one
// function per port over the session, no window. A field that should be a
// number and is not stops the receiver there, silently; a number is checked
// before anything is stored, so a refused message changes nothing; indices
// outside their ranges change nothing.
namespace Receivers {

/** Port 6711: a chat line. */
void showChatLine(GameSession& session, const QByteArray& from, const QByteArray& msg);
/** Port 6712: options, added computer and human teams, computer strengths. */
void applyChange(GameSession& session, const QByteArray& from, const QByteArray& msg);
/** Port 6744: the host's selected team ("T") and the start ("Go"). */
void applyStartOrTeam(GameSession& session, const QByteArray& from, const QByteArray& msg);
/** Port 3077: one weapon stock of the host's team. */
void applyWeaponStock(GameSession& session, const QByteArray& from, const QByteArray& msg);
/** Port 8696: the worm count of the host's team. */
void applyWormCount(GameSession& session, const QByteArray& from, const QByteArray& msg);
/** Port 9884: the energy of one worm of the host's team. */
void applyEnergy(GameSession& session, const QByteArray& from, const QByteArray& msg);

} // namespace Receivers
