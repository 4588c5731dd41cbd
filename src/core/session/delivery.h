#pragma once

#include "core/net/messagesend.h"
#include "core/session/catalogue.h"

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class GameSession;
class PeerQueue;
class QTimer;

// Every message a copy sends, per player: each player has its own ordered
// queue (see PeerQueue), and the players are served at the same time, so a
// slow, silent or vanished player delays nobody else. Nothing here waits.
//
// A player that fails (refused, silent, closed without an acknowledgement)
// is named once in the chat view. On the host it is then *behind*: its
// queued messages are dropped, later ones are not queued, and in the
// background, with a growing pause, the host sends it the whole setup (the
// catch-up given by setCatchUp) until that goes through. A message that must
// arrive (the start) is kept for a behind player and goes right after its
// catch-up has been sent in full.
class Delivery : public QObject
{
    Q_OBJECT

public:
    static constexpr int FirstRetryMs = 2000;
    static constexpr int MaxRetryMs = 30000;

    enum class State {
        InStep,       // nothing waiting, the last message went through
        Sending,      // messages waiting or on their way
        NotReachable, // the last message failed
        Behind,       // fell too far behind (the queue's bound)
        CatchingUp    // the whole setup is on its way
    };

    struct Status
    {
        State state = State::InStep;
        QDateTime since;             // when it failed or fell behind
        QString reason;              // why it could not be reached
        bool heardFrom = false;      // it acknowledged a message or asked for the setup
        bool noSetupChannel = false; // does not answer on port 6713 but on the ordinary ports
        int pending = 0;
        int owed = 0; // messages that must arrive and have not yet
    };

    struct Options
    {
        /** On a channel the peer may not have (6713): any failure fails this message only. */
        bool optional = false;
        /**
         * The start: kept until it arrives. For a behind player it goes right
         * after the catch-up (brought back at once); done() hears of every
         * attempt that misses it and of the one that delivers it.
         */
        bool mustArrive = false;
        std::function<void(const MessageSend::Outcome&)> done;
    };

    /** local: where connections leave from (null: any). */
    Delivery(GameSession& session, const QHostAddress& local, QObject* parent = nullptr);
    ~Delivery() override;

    /** The host: queues the whole setup for a behind player (through send()). */
    void setCatchUp(std::function<void(int player)> catchUp) { mCatchUp = std::move(catchUp); }

    /** Queues a message for player (0 to 11); done() gets NotSent when it cannot be queued. */
    void send(int player, const Catalogue::Message& message, Options options);
    void send(int player, const Catalogue::Message& message) { send(player, message, Options()); }
    /** Queues a message for every player but the host: 1 to PlayerCount - 1. */
    void sendToPlayers(const Catalogue::Message& message);

    Status status(int player) const;
    /** Not reachable or behind: new messages are not queued until it is back. */
    bool isBehind(int player) const;
    /** Brings a behind player back now instead of after the pause. */
    void bringBackNow(int player);
    /** The player spoke to this copy itself (asked for the setup, answered a check). */
    void noteHeardFrom(int player);
    /** Whether the player answers on port 6713 (false: only on the ordinary ports). */
    void setAnswersSetupChannel(int player, bool answers);

signals:
    void statusChanged(int player);
    /** A player could not be reached (once per outage). */
    void unreachable(int player, const QString& reason);

private:
    struct Link;
    struct Owed
    {
        Catalogue::Message message;
        std::function<void(const MessageSend::Outcome&)> done;
    };
    Link& link(int player);
    bool managed(int player) const;
    void setState(int player, State state);
    void queue(int player, const Catalogue::Message& message, Options options);
    void owe(int player, Owed owed);
    void delivered(int player);
    void failed(int player, const MessageSend::Outcome& outcome);
    void drained(int player);
    void fallBehind(int player);
    void startCatchUp(int player);
    void scheduleRetry(int player);
    QString who(int player) const;

    GameSession& mSession;
    QHostAddress mLocal;
    std::function<void(int)> mCatchUp;
    std::array<std::unique_ptr<Link>, 12> mLinks;
};
