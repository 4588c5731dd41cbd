// The blocking message client, over the one send the program has (MessageSend).
#include "core/net/messageclient.h"

#include "core/error.h"
#include "core/net/inbox.h"
#include "core/net/messagesend.h"
#include "core/net/sendsteps.h"

#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>

struct MessageClient::Private
{
    bool busy = false; // a send is under way (nested sends through this client fail)
};

MessageClient::MessageClient(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

MessageClient::~MessageClient() = default;

QByteArray MessageClient::SendMsg(const QByteArray& text)
{
    if (d->busy) throw QuillError(QStringLiteral("Already connected"));
    // Received messages wait until the send is over.
    Inbox::BusyScope busyScope;
    const QPointer<MessageClient> self(this);
    d->busy = true;
    const auto notBusy = qScopeGuard([&] {
        if (self) d->busy = false;
    });
    // Handlers that run while we wait may change the properties; this send keeps its own.
    const QString host = Host;
    MessageSend send(host, static_cast<quint16>(Port), FromName, text);
    send.setLocalAddress(!LocalAddress.isNull() ? LocalAddress : localAddress());
    send.setLimits({TimeOut, TimeOut, TimeOut, TimeOut > 0 ? TimeOut : SendSteps::DefaultAckTimeOut});

    MessageSend::Outcome outcome;
    QEventLoop loop;
    connect(&send, &MessageSend::finished, &loop, [&](const MessageSend::Outcome& result) {
        outcome = result;
        loop.quit();
    });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    send.start();
    loop.exec();
    if (!self) throw QuillError(QStringLiteral("Socket send aborted"));

    switch (outcome.failure) {
    case MessageSend::Failure::None:
        return outcome.acknowledgement;
    case MessageSend::Failure::NoAcknowledgement:
        return {}; // the peer closed before the acknowledgement was all there
    case MessageSend::Failure::Refused:
    case MessageSend::Failure::ConnectTimedOut:
        Host = host; // the notice names the address that failed
        if (OnConnectionFailed) OnConnectionFailed();
        break;
    default:
        break;
    }
    throw QuillError(outcome.text);
}
