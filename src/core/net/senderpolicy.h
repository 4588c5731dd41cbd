#pragma once

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <memory>

// Who may send messages to this copy: the addresses of some of the game's
// players, and which of them is the host (whose messages always find room).
// Host names are resolved once, in the background; until a name is resolved
// its sender is refused. Safe to query from any thread.
class SenderPolicy
{
public:
    /**
     * addresses: the player table's address texts allowed to send.
     * acceptOwnAddresses: also allow this machine's own addresses (the host's own sends).
     * extraOwn: a further own address (the --listen address), may be null.
     * host: the host's address text (empty: none); ownIsHost: this machine is the host.
     */
    static std::shared_ptr<SenderPolicy> create(const QStringList& addresses, bool acceptOwnAddresses,
                                                const QHostAddress& extraOwn = {}, const QString& host = {},
                                                bool ownIsHost = false);
    /** A policy that refuses everyone (an offline copy). */
    static std::shared_ptr<SenderPolicy> refuseAll();

    bool allows(const QHostAddress& peer) const;
    /** The host's address (or this machine's, on the host's copy). */
    bool isHost(const QHostAddress& peer) const;

    /** Adds resolved addresses (called when a background lookup finishes). */
    void addAllowed(const QList<QHostAddress>& addresses, bool host = false);

private:
    mutable QMutex mMutex;
    QList<QHostAddress> mAllowed;
    QList<QHostAddress> mHost;
};
