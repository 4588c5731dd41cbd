// The blocking message client, over the one send the program has (MessageSend).
#include "support/messageclient.h"

#include "core/error.h"
#include "core/net/inbox.h"
#include "core/net/messagesend.h"

#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>

namespace {

// The acknowledgement is waited for this long when a client has no time-out of its own.
constexpr int DefaultAckTimeOut = 8000;

QHostAddress gLocalAddress;

} // namespace

void MessageClient::setDefaultLocalAddress(const QHostAddress& address)
{
    gLocalAddress = address;
}
QHostAddress MessageClient::defaultLocalAddress()
{
    return gLocalAddress;
}

MessageClient::MessageClient(QObject* parent) : QObject(parent) {}

MessageClient::~MessageClient() = default;

QByteArray MessageClient::send(const QByteArray& text)
{
    if (mBusy) throw QuillError(QStringLiteral("Already connected"));
    // Received messages wait until the send is over.
    Inbox::BusyScope busyScope;
    const QPointer<MessageClient> self(this);
    mBusy = true;
    const auto notBusy = qScopeGuard([&] {
        if (self) mBusy = false;
    });
    // Handlers that run while we wait may change the settings; this send keeps its own.
    const QString host = mHost;
    MessageSend transfer(host, static_cast<quint16>(mPort), mSenderField, text);
    transfer.setLocalAddress(!mLocalAddress.isNull() ? mLocalAddress : defaultLocalAddress());
    transfer.setLimits({mTimeOut, mTimeOut, mTimeOut, mTimeOut > 0 ? mTimeOut : DefaultAckTimeOut});

    MessageSend::Outcome outcome;
    QEventLoop loop;
    connect(&transfer, &MessageSend::finished, &loop, [&](const MessageSend::Outcome& result) {
        outcome = result;
        loop.quit();
    });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    transfer.start();
    loop.exec();
    if (!self) throw QuillError(QStringLiteral("Socket send aborted"));

    switch (outcome.failure) {
    case MessageSend::Failure::None:
        return outcome.acknowledgement;
    case MessageSend::Failure::NoAcknowledgement:
        return {}; // the peer closed before the acknowledgement was all there
    case MessageSend::Failure::Refused:
    case MessageSend::Failure::ConnectTimedOut:
        mHost = host; // the notice names the address that failed
        emit connectionFailed();
        break;
    default:
        break;
    }
    throw QuillError(outcome.text);
}
