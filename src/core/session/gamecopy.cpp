/*
 * Builds one copy's parts and wires them together. The session is made first; the channels,
 * delivery, broadcaster and setup sync each take it, and the later ones take the earlier ones, by
 * reference, so the initializer order, which matches the member order, matters. Setup messages
 * that arrive go to SetupSync, and a behind player's catch-up is SetupSync's whole setup. The
 * start reaches the host's own copy first, and only after that attempt ends do the other players
 * get it. mMissedStart keeps, per player, whether its start failed, for stateText.
 */
#include "core/session/gamecopy.h"

#include "core/error.h"
#include "core/net/framing.h"
#include "core/net/socketerrors.h"
#include "core/session/broadcaster.h"
#include "core/session/catalogue.h"
#include "core/session/channels.h"
#include "core/session/delivery.h"
#include "core/session/gamesession.h"
#include "core/session/setupsync.h"

namespace {

// The any-IPv4 listen address becomes a null address, which Delivery reads as "leave from any
// address"; any other address is also the source of outgoing connections.
QHostAddress leavingFrom(const QHostAddress& listen)
{
    return listen == QHostAddress(QHostAddress::AnyIPv4) ? QHostAddress() : listen;
}

} // namespace

GameCopy::GameCopy(const QHostAddress& listen, QObject* parent)
    : QObject(parent), mSession(new GameSession(this)), mChannels(new ChannelSet(*mSession, listen, this)),
      mDelivery(new Delivery(*mSession, leavingFrom(listen), this)),
      mBroadcaster(new Broadcaster(*mSession, *mDelivery, this)),
      mSync(new SetupSync(*mSession, *mDelivery, *mBroadcaster, this))
{
    // Setup-channel messages go straight to SetupSync with the sender, the message bytes and the
    // peer's address.
    mChannels->setReceiver(Catalogue::Setup,
                           [this](const QByteArray& from, const QByteArray& msg, const QHostAddress& peer) {
                               mSync->receive(from, msg, peer);
                           });
    // A behind player's catch-up is SetupSync sending it the whole setup, which is queued through
    // Delivery::send.
    mDelivery->setCatchUp([this](int player) { mSync->sendSetupTo(player, false); });
    // Delivery's signals are passed on as this object's own, so the views connect only to
    // GameCopy.
    connect(mDelivery, &Delivery::statusChanged, this, &GameCopy::playerStatusChanged);
    connect(mDelivery, &Delivery::unreachable, this, &GameCopy::playerUnreachable);
}

GameCopy::~GameCopy() = default;

void GameCopy::stopListening()
{
    mChannels->close();
}

QString GameCopy::listen()
{
    // Sender policies are set before the servers open, and the sync starts only after every port
    // has been tried.
    mChannels->applySenderPolicies();
    const QString unboundNote = mChannels->listen();
    mSync->start();
    return unboundNote;
}

bool GameCopy::isListening() const
{
    return mChannels->isListening();
}

void GameCopy::sendChat(const QString& text)
{
    const QByteArray line = text.toLatin1();
    // A line longer than one framed field raises QuillError before anything is queued.
    if (line.size() > MessageFraming::MaxField) throw QuillError(SocketErrors::socketErrorText(10040));
    // No local echo: this copy is among the players, so its own server shows the line.
    const Catalogue::Message message{Catalogue::Chat, mSession->logon().toLatin1(), line};
    // Each player index, this copy's own included, gets its own queued copy. No done callback is
    // given, so a line that cannot be queued for a behind player is lost without a report.
    for (int p = 0; p < mSession->playerCount(); ++p)
        mDelivery->send(p, message);
}

void GameCopy::startNetworkGame()
{
    const int count = mSession->playerCount();
    // With no players, nothing is sent, not even to the host's copy.
    if (count == 0) return;
    // The host's own copy first; it starts on its own "Go" like every other.
    Delivery::Options toHost;
    // This runs when the attempt to the host's own copy ends. On failure, this copy saves and
    // opens the game itself, and a QuillError from that is only logged. Either way, the start then
    // goes to players 1 to count - 1, so with count 1 only the host's copy gets it.
    toHost.done = [this, count](const MessageSend::Outcome& outcome) {
        if (!outcome.ok()) {
            mSession->log(QStringLiteral("The start did not reach this copy (") + outcome.reason() +
                          QStringLiteral("); starting the game here directly."));
            try {
                mSession->startGame();
            } catch (const QuillError& error) {
                mSession->log(QStringLiteral("The game could not start here: ") + error.text());
            }
        }
        for (int p = 1; p < count; ++p)
            sendStart(p);
    };
    mDelivery->send(0, Catalogue::start(), toHost);
}

void GameCopy::sendStart(int player)
{
    // Kept for a player that misses it, and sent right behind the whole setup once it is back.
    Delivery::Options options;
    options.mustArrive = true;
    options.done = [this, player](const MessageSend::Outcome& outcome) {
        // The flag changes only on a transition. The first failed attempt logs and signals, later
        // failures stay silent, and the delivery after a miss clears it. A delivery with no
        // earlier miss logs nothing.
        bool& missed = mMissedStart[static_cast<size_t>(player)];
        if (!outcome.ok() && !missed) {
            missed = true;
            mSession->log(mSession->playerText(player) + QStringLiteral(" did not get the start: ") +
                          outcome.reason() + u'.');
            emit playerStatusChanged(player);
        } else if (outcome.ok() && missed) {
            missed = false;
            mSession->log(mSession->playerText(player) + QStringLiteral(" got the start."));
            emit playerStatusChanged(player);
        }
    };
    mDelivery->send(player, Catalogue::start(), options);
}

void GameCopy::checkPlayers()
{
    mSync->checkPlayers();
}

void GameCopy::sendWholeSetup()
{
    mSync->sendWholeSetup();
}

QString GameCopy::stateText(int player) const
{
    // This copy's own row never asks Delivery.
    if (player == mSession->localPlayerIndex()) return QStringLiteral("this copy");
    const Delivery::Status status = mDelivery->status(player);
    const QString since = status.since.toString(QStringLiteral("HH:mm:ss"));
    QString text;
    switch (status.state) {
    case Delivery::State::InStep:
        // Nothing failed, but the player has neither acknowledged a message nor asked for the
        // setup. A player's copy says "reachable" rather than "in step", since only the host keeps
        // players in step.
        if (!status.heardFrom)
            text = QStringLiteral("not heard from yet");
        else
            text = mSession->isHost() ? QStringLiteral("in step") : QStringLiteral("reachable");
        break;
    case Delivery::State::Sending:
        text = QStringLiteral("sending (%1 waiting)").arg(status.pending);
        break;
    case Delivery::State::NotReachable:
        text = QStringLiteral("not reachable since ") + since + QStringLiteral(": ") + status.reason;
        // On the host, a failed player is also behind and is retried in the background.
        if (mSession->isHost()) text += QStringLiteral("; behind, trying again");
        break;
    case Delivery::State::Behind:
        text = QStringLiteral("behind since ") + since + QStringLiteral(", trying again");
        break;
    case Delivery::State::CatchingUp:
        text = QStringLiteral("behind since ") + since + QStringLiteral(", sending the whole setup");
        break;
    }
    // These notes are added to whatever the state says.
    if (status.noSetupChannel) text += QStringLiteral("; no answer on port 6713 (not this program)");
    if (mMissedStart[static_cast<size_t>(player)]) text += QStringLiteral("; missed the start");
    return text;
}
