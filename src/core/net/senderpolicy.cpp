#include "core/net/senderpolicy.h"

#include <QHostInfo>
#include <QMutexLocker>
#include <QNetworkInterface>

namespace {

QHostAddress normalised(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

std::shared_ptr<SenderPolicy> SenderPolicy::create(const QStringList& addresses, bool acceptOwnAddresses,
                                                   const QHostAddress& extraOwn)
{
    auto policy = std::make_shared<SenderPolicy>();
    QList<QHostAddress> known;
    if (acceptOwnAddresses) {
        known = QNetworkInterface::allAddresses();
        if (!extraOwn.isNull()) known.append(extraOwn);
    }
    for (const QString& text : addresses) {
        if (text.isEmpty()) continue;
        QHostAddress address;
        if (address.setAddress(text)) {
            known.append(address);
            continue;
        }
        // A host name: resolved once in the background; refused until then.
        std::weak_ptr<SenderPolicy> weak = policy;
        QHostInfo::lookupHost(text, [weak](const QHostInfo& info) {
            if (auto alive = weak.lock()) alive->addAllowed(info.addresses());
        });
    }
    policy->addAllowed(known);
    return policy;
}

std::shared_ptr<SenderPolicy> SenderPolicy::refuseAll()
{
    return std::make_shared<SenderPolicy>();
}

void SenderPolicy::addAllowed(const QList<QHostAddress>& addresses)
{
    QMutexLocker lock(&mMutex);
    for (const QHostAddress& address : addresses)
        mAllowed.append(normalised(address));
}

bool SenderPolicy::allows(const QHostAddress& peer) const
{
    const QHostAddress address = normalised(peer);
    QMutexLocker lock(&mMutex);
    return mAllowed.contains(address);
}
