#pragma once

#include "core/session/playerhosts.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <array>
#include <vector>

class Broadcaster;
class Delivery;
class GameSession;

// Whole setups between copies of this program, on their own channel (port
// 6713), beside the messages every peer understands:
//  - a player's copy that starts late asks the host for the setup and takes
//    it whole (asking again a few times while the host does not answer);
//  - the host can check every player's setup against its own, and send its
//    whole setup to every player; a copy that does not listen on 6713 gets
//    the same state through the ordinary messages;
//  - the host brings back a player that was not reachable the same way.
// A player's copy takes setups only from the host, and the host's copy
// answers only the players (the channel's sender policy). A request or an
// answer speaks only for the player whose address sent it, and a player gets
// at most one whole setup at a time however often it asks. Every message goes
// through the delivery's per-player queues; nothing here waits.
class SetupSync : public QObject
{
    Q_OBJECT

public:
    /** How long the host waits for the players' setups after asking. */
    static constexpr int CheckAnswerMs = 5000;
    /** A starting player asks this many times in all, waiting twice as long after each. */
    static constexpr int CatchUpTries = 4;
    static constexpr int FirstRetryMs = 1000;
    /** Asks of a player this soon after its setup went out are answered by that one. */
    static constexpr int MergeAsksMs = 5000;

    SetupSync(GameSession& session, Delivery& delivery, Broadcaster& broadcaster, QObject* parent = nullptr);

    /** Once the role is decided: resolves the players' names; a player's copy asks the host for the setup. */
    void start();
    /** The host: asks every player for its setup; the report follows in the chat view. */
    void checkPlayers();
    /** The host: sends the whole setup to every player; reports in the chat view. */
    void sendWholeSetup();
    /**
     * The host: queues the whole setup for one player: on 6713, falling back
     * to the ordinary messages when that fails, or straight through those for
     * a player that does not answer on 6713.
     */
    void sendSetupTo(int player, bool noteReplay);

    /** A message of port 6713 from the address peer. */
    void receive(const QByteArray& from, const QByteArray& msg, const QHostAddress& peer);

signals:
    /** A check's report is complete (every player answered or the wait ended). */
    void checkFinished();

private:
    struct Answer
    {
        int player;
        bool reached = false;
        bool answered = false;
    };

    void catchUp();
    void askHost();
    void answerCheck();
    void answerAsk(const QByteArray& msg, const QHostAddress& peer);
    void takeSetup(const QByteArray& text);
    void takePlayerSetup(const QByteArray& msg, const QHostAddress& peer);
    /** The index in msg when it names a player at peer's address; else logs why and gives -1. */
    int senderIndex(const QByteArray& index, const QHostAddress& peer, const QString& what);
    void finishCheck();
    /** Queues the setup through the ordinary messages, for one player. */
    void replay(int player, bool noteReplay);

    GameSession& mSession;
    Delivery& mDelivery;
    Broadcaster& mBroadcaster;
    PlayerHosts mHosts;
    QTimer mRetry;
    int mTries = 0;
    bool mCaughtUp = false;
    QTimer mCheckDeadline;
    std::vector<Answer> mCheck;
    // Per player: a whole setup on its way, and when the last one went out.
    std::array<bool, 12> mSetupPending{};
    std::array<qint64, 12> mSetupSentAt{};
};
