/*
 * Builds sender policies and answers, under mMutex, whether a peer is allowed and whether it is
 * the host. create() adds own interface addresses and literal address texts at once. For each host
 * name it starts a background lookup whose result arrives later through addAllowed(). The lookup
 * holds only a weak pointer, so a policy dropped in the meantime is simply skipped.
 */
#include "core/net/senderpolicy.h"

#include "core/net/hostlookup.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QNetworkInterface>

std::shared_ptr<SenderPolicy> SenderPolicy::create(const QStringList& addresses, bool acceptOwnAddresses,
                                                   const QHostAddress& extraOwn, const QString& host,
                                                   bool ownIsHost)
{
    auto policy = std::make_shared<SenderPolicy>();
    if (acceptOwnAddresses) {
        QList<QHostAddress> own = QNetworkInterface::allAddresses();
        // The extra address joins the own ones and is marked host only when ownIsHost is set.
        if (!extraOwn.isNull()) own.append(extraOwn);
        policy->addAllowed(own, ownIsHost);
    }
    const auto allow = [&](const QString& text, bool isHost) {
        if (text.isEmpty()) return;
        QHostAddress address;
        if (address.setAddress(text)) {
            policy->addAllowed({address}, isHost);
            return;
        }
        // A host name: resolved once in the background; refused until then.
        std::weak_ptr<SenderPolicy> weak = policy;
        HostLookup::lookUp(text, QCoreApplication::instance(),
                           [weak, isHost](const QList<QHostAddress>& found) {
                               // Every address the lookup found is added, with the host mark
                               // decided when the lookup started.
                               if (auto alive = weak.lock()) alive->addAllowed(found, isHost);
                           });
    };
    for (const QString& text : addresses)
        allow(text, !host.isEmpty() && text == host);
    return policy;
}

std::shared_ptr<SenderPolicy> SenderPolicy::refuseAll()
{
    return std::make_shared<SenderPolicy>();
}

void SenderPolicy::addAllowed(const QList<QHostAddress>& addresses, bool host)
{
    QMutexLocker lock(&mMutex);
    for (const QHostAddress& address : addresses) {
        // Stored in HostLookup::plain form; allows() and isHost() convert the peer the same way,
        // so both sides compare alike.
        mAllowed.append(HostLookup::plain(address));
        if (host) mHost.append(HostLookup::plain(address));
    }
}

bool SenderPolicy::allows(const QHostAddress& peer) const
{
    // The conversion happens before the lock is taken, keeping the locked section to the lookup
    // alone.
    const QHostAddress address = HostLookup::plain(peer);
    QMutexLocker lock(&mMutex);
    return mAllowed.contains(address);
}

bool SenderPolicy::isHost(const QHostAddress& peer) const
{
    const QHostAddress address = HostLookup::plain(peer);
    QMutexLocker lock(&mMutex);
    return mHost.contains(address);
}
