#pragma once

#include <QObject>

class Delivery;
class GameSession;

// The host's side of keeping a network game in step: every edit the host's
// session reports becomes its message of the catalogue, queued for each
// player (1 to PlayerCount - 1) in the order the edits were made. Team-bound
// changes go to the team of the players' last "T"; when that is not the team
// edited (an undo on another team, say), the "T" for it goes first.
class Broadcaster : public QObject
{
    Q_OBJECT

public:
    Broadcaster(GameSession& session, Delivery& delivery, QObject* parent = nullptr);

    /** The team of the last "T" the players were sent (0 until one is). */
    int announcedTeam() const { return mAnnouncedTeam; }

private:
    bool sending() const;
    void announce(int team);
    void forTeam(int team);

    GameSession& mSession;
    Delivery& mDelivery;
    int mAnnouncedTeam = 0;
};
