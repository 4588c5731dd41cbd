// The message server's face: listening, the sender policy,
// and the hand-over to the network thread of msgserver.h.
#include "core/net/nmmsg.h"

#include "core/net/inbox.h"
#include "core/net/msgserver.h"
#include "core/net/senderpolicy.h"

#include <QMutexLocker>

namespace {

// A peer's message (and, after the acknowledgement, its close) is waited for
// this long when the server has no time-out of its own.
constexpr int DefaultTimeOut = 8000;

} // namespace

namespace MsgServer {

void PolicyHolder::set(std::shared_ptr<const SenderPolicy> policy)
{
    QMutexLocker lock(&mMutex);
    mPolicy = std::move(policy);
}

bool PolicyHolder::allows(const QHostAddress& peer) const
{
    std::shared_ptr<const SenderPolicy> policy;
    {
        QMutexLocker lock(&mMutex);
        policy = mPolicy;
    }
    return policy && policy->allows(peer);
}

PolicyHolder::Rank PolicyHolder::rank(const QHostAddress& peer) const
{
    std::shared_ptr<const SenderPolicy> policy;
    {
        QMutexLocker lock(&mMutex);
        policy = mPolicy;
    }
    if (!policy || !policy->allows(peer)) return Rank::Stranger;
    return policy->isHost(peer) ? Rank::Host : Rank::Player;
}

} // namespace MsgServer

struct TNMMSGServ::Private
{
    std::shared_ptr<MsgServer::PolicyHolder> policy = std::make_shared<MsgServer::PolicyHolder>();
    MsgServer::Listener* listener = nullptr;

    void stop()
    {
        MsgServer::stop(listener);
        listener = nullptr;
    }
};

TNMMSGServ::TNMMSGServ(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    Inbox::instance(); // made here, on the GUI thread
}

TNMMSGServ::~TNMMSGServ()
{
    d->stop();
}

bool TNMMSGServ::listen(const QHostAddress& address)
{
    d->stop();
    MsgServer::Settings settings;
    settings.owner = this;
    settings.timeOut = TimeOut > 0 ? TimeOut : DefaultTimeOut;
    settings.maxConnections = MaxConnections;
    settings.maxPerSender = MaxConnectionsPerSender;
    settings.maxStrangers = MaxStrangerConnections;
    settings.policy = d->policy;
    d->listener = MsgServer::start(settings, address, static_cast<quint16>(Port));
    return d->listener != nullptr;
}

bool TNMMSGServ::isListening() const
{
    return d->listener != nullptr;
}

void TNMMSGServ::setSenderPolicy(std::shared_ptr<const SenderPolicy> policy)
{
    d->policy->set(std::move(policy));
}
