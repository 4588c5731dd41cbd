// The message client on Qt Network.
#include "core/net/nmmsg.h"

#include "core/error.h"
#include "core/net/framing.h"
#include "core/net/inbox.h"
#include "core/net/psock.h"
#include "core/net/sendsteps.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>

struct TNMMsg::Private
{
    bool busy = false; // a send is under way (nested sends through this client fail)
};

TNMMsg::TNMMsg(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

TNMMsg::~TNMMsg() = default;

QByteArray TNMMsg::SendMsg(const QByteArray& text)
{
    if (d->busy) throw QuillError(QStringLiteral("Already connected"));
    const SendSteps::Fields fields = SendSteps::outgoing(FromName, text);
    const QByteArray& from = fields.from;
    const QByteArray& message = fields.message;

    // Received messages wait until the send is over.
    Inbox::BusyScope busyScope;
    const QPointer<TNMMsg> self(this);
    d->busy = true;
    const auto notBusy = qScopeGuard([&] {
        if (self) d->busy = false;
    });
    // Handlers that run while we wait may change the properties; this send keeps its own.
    const QString host = Host;
    const quint16 port = static_cast<quint16>(Port);
    const int timeOut = TimeOut;
    const QHostAddress local = !LocalAddress.isNull() ? LocalAddress : localAddress();
    const QString aborted = QStringLiteral("Socket send aborted");

    SendSteps::SendWaiter waiter;

    // A dotted IPv4 address directly, a name through an asynchronous lookup.
    const QHostAddress address = SendSteps::resolve(host, timeOut, waiter, [&] { return !self; });

    // Connect. The socket is this send's own: a failed or timed-out attempt is
    // abandoned with it, and the next send starts on a fresh one.
    bool hadError = false;
    bool connectCalling = false; // inside connectToHost(): its errors are the connect call's own
    bool immediateError = false;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    QString errorText;
    qint64 written = 0;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
        if (!hadError) {
            error = e;
            errorText = Psock::errorText(socket);
            immediateError = connectCalling;
        }
        hadError = true;
    });
    QObject::connect(&socket, &QIODevice::bytesWritten, [&](qint64 n) { written += n; });
    const auto closeAtEnd = qScopeGuard([&] { socket.abort(); });

    if (!local.isNull()) {
        bool ipv4 = false;
        const quint32 ip = local.toIPv4Address(&ipv4);
        if (!ipv4) throw QuillError(Psock::socketErrorText(10047)); // an IPv4 socket takes no other address
        if (!socket.bind(QHostAddress(ip))) throw QuillError(Psock::errorText(socket));
    }
    waiter.arm(timeOut);
    connectCalling = true;
    socket.connectToHost(address, port);
    connectCalling = false;
    // The connect call itself failed (an unreachable network, say): the
    // socket's error, as any other socket call's. Only a refusal or a
    // connect that never completes is a failed connection.
    if (hadError && immediateError && error != QAbstractSocket::ConnectionRefusedError)
        throw QuillError(errorText);
    const bool connectedInTime =
        waiter.until([&] { return !self || hadError || socket.state() == QAbstractSocket::ConnectedState; });
    if (!self) throw QuillError(aborted);
    // Made and at once reset (a server that refuses us): the connect itself
    // succeeded; the reset is the write's failure.
    const bool resetOnArrival = hadError && error == QAbstractSocket::RemoteHostClosedError;
    if (!connectedInTime || (hadError && !resetOnArrival)) {
        socket.abort();
        Host = host; // the notice names the address that failed
        if (OnConnectionFailed) OnConnectionFailed();
        throw QuillError(connectedInTime ? QStringLiteral("Connection Failed")
                                         : QStringLiteral("Connection Timed out"));
    }
    if (resetOnArrival) throw QuillError(Psock::socketErrorText(10054));

    // Write both fields at once (the same bytes as two writes, without a
    // small-segment delay between them), straight through to the system.
    const QByteArray wire = MessageFraming::encode(from, message);
    socket.write(wire);
    socket.flush();
    waiter.arm(timeOut);
    const bool writtenInTime = waiter.until([&] {
        return !self || hadError || written >= wire.size() ||
               socket.state() != QAbstractSocket::ConnectedState;
    });
    if (!self || !writtenInTime) throw QuillError(aborted);
    if (written < wire.size()) {
        // A peer that is gone before the message is out has reset the connection.
        if (!hadError || error == QAbstractSocket::RemoteHostClosedError)
            throw QuillError(Psock::socketErrorText(10054));
        throw QuillError(errorText);
    }

    // Read the 16-byte acknowledgement; a peer that closes before it is all
    // there gives the empty text.
    waiter.arm(timeOut > 0 ? timeOut : SendSteps::DefaultAckTimeOut);
    const bool answeredInTime = waiter.until([&] {
        return !self || socket.bytesAvailable() >= MessageFraming::AcknowledgementSize || hadError ||
               socket.state() != QAbstractSocket::ConnectedState;
    });
    if (!self) throw QuillError(aborted);
    if (socket.bytesAvailable() < MessageFraming::AcknowledgementSize) {
        if (!answeredInTime) throw QuillError(aborted);
        if (hadError && error != QAbstractSocket::RemoteHostClosedError) throw QuillError(errorText);
        return {};
    }
    const QByteArray answer = socket.read(MessageFraming::AcknowledgementSize);

    // Close: the client ends every exchange.
    socket.disconnectFromHost();
    return answer;
}
