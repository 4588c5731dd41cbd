#pragma once

#include "core/session/catalogue.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class GameSession;
class MessageServer;

// The message servers of a copy, one per channel of the catalogue, with the
// senders each accepts and the receivers each feeds.
class ChannelSet : public QObject
{
    Q_OBJECT

public:
    using Channel = Catalogue::Channel;

    /** Servers listen on listen (see listen()). */
    ChannelSet(GameSession& session, const QHostAddress& listen, QObject* parent = nullptr);
    ~ChannelSet() override;

    /** Starts every server; returns the note for ports held by another program (empty when none is). */
    QString listen();
    bool isListening() const { return mListening; }
    /** Stops every server, so another copy on this machine can listen on the ports. */
    void close();
    /** Sets who may send to each server, from the session's player table and role. */
    void applySenderPolicies();

    MessageServer* server(Channel channel) const { return mServers[channel]; }
    using Receiver =
        std::function<void(const QByteArray& from, const QByteArray& msg, const QHostAddress& peer)>;
    /** Where received messages of a channel go (the receivers by default). */
    void setReceiver(Channel channel, Receiver receiver);

private:
    void noteRefused(Channel channel, const QHostAddress& peer, int port, int unnoted);

    GameSession& mSession;
    QHostAddress mListen;
    std::array<MessageServer*, Catalogue::ChannelCount> mServers{};
    bool mListening = false;
};
