// The message server's face: listening, the sender policy, and the handlers
// that the network thread of serverthread.h hands each message to.
#include "core/net/messageserver.h"

#include "core/net/inbox.h"
#include "core/net/serverthread.h"

namespace {

// A peer's message (and, after the acknowledgement, its close) is waited for
// this long when the server has no time-out of its own.
constexpr int DefaultTimeOut = 8000;

} // namespace

struct MessageServer::Private
{
    std::shared_ptr<ServerThread::PolicyHolder> policy = std::make_shared<ServerThread::PolicyHolder>();
    ServerThread::Listener* listener = nullptr;

    void stop()
    {
        ServerThread::stop(listener);
        listener = nullptr;
    }
};

MessageServer::MessageServer(int port, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()), mPort(port)
{
    Inbox::instance(); // made here, on the GUI thread
}

MessageServer::~MessageServer()
{
    d->stop();
}

bool MessageServer::listen(const QHostAddress& address)
{
    d->stop();
    ServerThread::Settings settings;
    settings.owner = this;
    // Run on the GUI thread while this server lives, so the handlers are this server's of the moment.
    settings.received = [this](const QByteArray& from, const QByteArray& msg, const QHostAddress& peer) {
        if (mOnMessage) mOnMessage(from, msg, peer);
    };
    settings.refused = [this](const QHostAddress& peer, int port, int unnoted) {
        if (mOnRefused) mOnRefused(peer, port, unnoted);
    };
    settings.timeOut = mTimeOut > 0 ? mTimeOut : DefaultTimeOut;
    settings.maxConnections = MaxConnections;
    settings.maxPerSender = MaxConnectionsPerSender;
    settings.maxStrangers = MaxStrangerConnections;
    settings.policy = d->policy;
    mListenError.clear();
    d->listener = ServerThread::start(settings, address, static_cast<quint16>(mPort), &mListenError);
    return d->listener != nullptr;
}

void MessageServer::close()
{
    d->stop();
}

bool MessageServer::isListening() const
{
    return d->listener != nullptr;
}

void MessageServer::setSenderPolicy(std::shared_ptr<const SenderPolicy> policy)
{
    d->policy->set(std::move(policy));
}
