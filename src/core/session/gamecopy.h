#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

class Broadcaster;
class ChannelSet;
class Delivery;
class GameSession;
class SetupSync;

// One copy of the program without its window: the game session, the message
// servers with their receivers, the whole-setup channel, and the delivery of
// everything this copy sends. The main window builds its panels around one;
// tests drive one directly.
class GameCopy : public QObject
{
    Q_OBJECT

public:
    /** Servers listen on listen; outgoing connections leave from it too unless it is any address. */
    explicit GameCopy(const QHostAddress& listen, QObject* parent = nullptr);
    ~GameCopy() override;

    GameSession& session() const { return *mSession; }
    ChannelSet& channels() const { return *mChannels; }
    Delivery& delivery() const { return *mDelivery; }
    SetupSync& setupSync() const { return *mSync; }

    /**
     * Starts the servers once the game is loaded and the role decided; a
     * player's copy then asks the host for the setup. Returns the note for
     * ports that could not be bound (which, why, and --listen); empty when
     * every port listens.
     */
    QString listen();
    bool isListening() const;
    /** Stops the servers (this copy is giving way to another). */
    void stopListening();

    /** Sends a chat line to every player, this copy included; raises QuillError for a line too long. */
    void sendChat(const QString& text);
    /**
     * The host's start: "Go" to its own copy first, then to every player at
     * once. A player that misses it gets it right after the whole setup as
     * soon as it is back, for as long as this copy runs.
     */
    void startNetworkGame();
    /** The host asks every player for its setup and reports in the chat view. */
    void checkPlayers();
    /** The host sends its whole setup to every player. */
    void sendWholeSetup();

    /** The player's state in words, for the Players view. */
    QString stateText(int player) const;

signals:
    void playerStatusChanged(int player);
    /** A player could not be reached (once per outage). */
    void playerUnreachable(int player, const QString& reason);

private:
    void sendStart(int player);

    GameSession* mSession;
    ChannelSet* mChannels;
    Delivery* mDelivery;
    Broadcaster* mBroadcaster;
    SetupSync* mSync;
    std::array<bool, 12> mMissedStart{};
};
