// The message transport on real loopback sockets: the bytes on the wire in
// both directions, the acknowledgement before the handler, the failures a
// sender sees and their order, and a server that shrugs off bad peers.
#include "core/error.h"
#include "core/net/inbox.h"
#include "core/net/nmmsg.h"
#include "core/net/senderpolicy.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QHostAddress ServerAddress(QStringLiteral("127.0.4.1"));
const QHostAddress ClientAddress(QStringLiteral("127.0.4.2"));
const QHostAddress Nowhere(QStringLiteral("127.0.4.9")); // nothing listens here
const QByteArray Ack = QByteArrayLiteral("OK              ");

struct Received
{
    QList<QPair<QByteArray, QByteArray>> messages;
};

// A server of the program on ServerAddress:port that takes messages from ClientAddress.
std::unique_ptr<TNMMSGServ> makeServer(quint16 port, Received* into, int timeOut = 8000,
                                       const QHostAddress& address = ServerAddress)
{
    auto server = std::make_unique<TNMMSGServ>();
    server->Port = port;
    server->TimeOut = timeOut;
    server->setSenderPolicy(SenderPolicy::create({ClientAddress.toString()}, false));
    server->OnMSG = [into](const QByteArray& from, const QByteArray& msg) {
        into->messages.append({from, msg});
    };
    if (!server->listen(address)) qWarning("cannot listen on %s:%d", qPrintable(address.toString()), port);
    return server;
}

std::unique_ptr<TNMMsg> makeClient(quint16 port, const QHostAddress& to = ServerAddress, int timeOut = 8000)
{
    auto client = std::make_unique<TNMMsg>();
    client->Host = to.toString();
    client->Port = port;
    client->TimeOut = timeOut;
    client->LocalAddress = ClientAddress;
    return client;
}

struct RawReply
{
    bool connected = false;
    QByteArray bytes;    // what the server sent back
    bool closed = false; // the server closed the connection
};

// An independent peer: writes bytes as they are and collects the answer
// until the server closes or 16 bytes came (bounded).
RawReply rawExchange(quint16 port, const QByteArray& bytes, bool closeAfterWrite = false,
                     const QHostAddress& from = ClientAddress)
{
    RawReply reply;
    QTcpSocket socket;
    socket.bind(from);
    socket.connectToHost(ServerAddress, port);
    reply.connected = socket.waitForConnected(3000);
    if (!reply.connected) return reply;
    if (!bytes.isEmpty()) {
        socket.write(bytes);
        socket.waitForBytesWritten(3000);
    }
    if (closeAfterWrite) {
        socket.disconnectFromHost();
        return reply;
    }
    // Until 16 bytes came or the server closed (or reset) the connection, at most 3 s.
    const auto gone = [&] {
        return socket.state() != QAbstractSocket::ConnectedState ||
               (socket.error() != QAbstractSocket::UnknownSocketError &&
                socket.error() != QAbstractSocket::SocketTimeoutError);
    };
    QElapsedTimer elapsed;
    elapsed.start();
    while (socket.bytesAvailable() < 16 && !gone() && elapsed.elapsed() < 3000)
        socket.waitForReadyRead(static_cast<int>(3000 - elapsed.elapsed()));
    reply.closed = gone();
    reply.bytes = socket.readAll();
    return reply;
}

// A bare listener of the test's own that records what a client writes and
// answers (or not) once it has the expected number of bytes.
class RawServer : public QObject
{
public:
    RawServer(quint16 port, int expected) : mExpected(expected)
    {
        mServer.listen(ServerAddress, port);
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = mServer.nextPendingConnection()) {
                ++connections;
                peer = s->peerAddress();
                socket = s;
                connect(s, &QIODevice::readyRead, this, [this, s] {
                    received += s->readAll();
                    if (received.size() >= mExpected && onComplete) onComplete(s);
                });
            }
        });
        onComplete = [](QTcpSocket* s) { s->write(Ack); };
    }

    std::function<void(QTcpSocket*)> onComplete;
    int connections = 0;
    QHostAddress peer;
    QByteArray received;
    QPointer<QTcpSocket> socket;

private:
    QTcpServer mServer;
    int mExpected;
};

// A listener that completes no more connections: its backlog is full, so the
// kernel drops further SYNs and a connect to it never finishes.
class FullListener
{
public:
    FullListener(const QHostAddress& address, quint16 port)
    {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(mFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        in.sin_addr.s_addr = htonl(address.toIPv4Address());
        ok = ::bind(mFd, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0 && ::listen(mFd, 0) == 0;
        for (auto& filler : mFillers) {
            filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(address, port);
        }
        ok = ok && mFillers[0]->waitForConnected(3000);
    }
    ~FullListener() { ::close(mFd); }
    bool ok = false;

private:
    int mFd = -1;
    std::unique_ptr<QTcpSocket> mFillers[2];
};

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT

    static void wireTable()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QByteArray>("sentFrom"); // what arrives
        QTest::addColumn<QByteArray>("sentMsg");
        // clang-format off
        QTest::newRow("T 5")        << QByteArray("T")  << QByteArray("5")   << QByteArray("0001T00015")    << QByteArray("T")  << QByteArray("5");
        QTest::newRow("empty")      << QByteArray()     << QByteArray()      << QByteArray("00000000")      << QByteArray()     << QByteArray();
        QTest::newRow("Go abc")     << QByteArray("Go") << QByteArray("abc") << QByteArray("0002Go0003abc") << QByteArray("Go") << QByteArray("abc");
        QTest::newRow("zero byte")  << QByteArray("T")  << QByteArray("ab\0cd", 5) << QByteArray("0001T0002ab") << QByteArray("T") << QByteArray("ab");
        QTest::newRow("9999 bytes") << QByteArray("x")  << QByteArray(9999, 'm')   << "0001x9999" + QByteArray(9999, 'm') << QByteArray("x") << QByteArray(9999, 'm');
        // clang-format on
    }

private slots:
    void sendPutsExactBytesOnTheWire_data() { wireTable(); }
    void sendPutsExactBytesOnTheWire()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, msg);
        QFETCH(QByteArray, wire);
        RawServer peer(47101, static_cast<int>(wire.size()));
        auto client = makeClient(47101);
        client->FromName = from;
        QCOMPARE(client->SendMsg(msg), Ack);
        QCOMPARE(peer.received, wire);
        QCOMPARE(peer.peer, ClientAddress); // made from the client's own address
        QTRY_VERIFY_WITH_TIMEOUT(!peer.socket || peer.socket->state() != QAbstractSocket::ConnectedState,
                                 3000);
    }

    void serverReadsExactBytes_data() { wireTable(); }
    void serverReadsExactBytes()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QByteArray, sentFrom);
        QFETCH(QByteArray, sentMsg);
        Received got;
        auto server = makeServer(47102, &got);
        // Written in small pieces: the server frames by the length fields, not by what one read returns.
        QTcpSocket socket;
        socket.bind(ClientAddress);
        socket.connectToHost(ServerAddress, 47102);
        QVERIFY(socket.waitForConnected(3000));
        for (qsizetype at = 0; at < wire.size(); at += 3) {
            socket.write(wire.mid(at, 3));
            socket.flush();
        }
        QElapsedTimer elapsed;
        elapsed.start();
        while (socket.bytesAvailable() < 16 && elapsed.elapsed() < 3000)
            socket.waitForReadyRead(100);
        QCOMPARE(socket.readAll(), Ack);
        socket.disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), 1, 3000);
        QCOMPARE(got.messages.at(0).first, sentFrom);
        QCOMPARE(got.messages.at(0).second, sentMsg);
    }

    void acknowledgesBeforeTheHandlerRuns()
    {
        Received got;
        QStringList order;
        auto server = makeServer(47103, &got);
        server->OnMSG = [&](const QByteArray&, const QByteArray& msg) {
            order << QString::fromLatin1(msg) + QStringLiteral(" begins");
            if (msg == "first") {
                // The GUI thread is inside this handler, yet the next message is acknowledged at once.
                const RawReply reply = rawExchange(47103, QByteArrayLiteral("00000006second"));
                order << QStringLiteral("second acknowledged: ") + QString::fromLatin1(reply.bytes);
            }
            order << QString::fromLatin1(msg) + QStringLiteral(" ends");
        };
        {
            // A handler of the window is running: messages are acknowledged but wait.
            Inbox::BusyScope handlerRunning;
            QCOMPARE(rawExchange(47103, QByteArrayLiteral("00000005first")).bytes, Ack);
            QCOMPARE(rawExchange(47103, QByteArrayLiteral("00000005third")).bytes, Ack);
            QTest::qWait(50);
            QVERIFY(order.isEmpty());
        }
        // One at a time, in the order they arrived.
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 7, 5000);
        QCOMPARE(order, (QStringList{QStringLiteral("first begins"),
                                     QStringLiteral("second acknowledged: ") + QString::fromLatin1(Ack),
                                     QStringLiteral("first ends"), QStringLiteral("third begins"),
                                     QStringLiteral("third ends"), QStringLiteral("second begins"),
                                     QStringLiteral("second ends")}));
    }

    void refusedConnectFailsPromptlyThenRetrySucceeds()
    {
        auto client = makeClient(47104, Nowhere);
        QStringList events;
        client->OnConnectionFailed = [&] { events << QStringLiteral("OnConnectionFailed"); };
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            client->SendMsg("hello");
            events << QStringLiteral("sent");
        } catch (const QuillError& e) {
            events << e.text();
        }
        QVERIFY2(elapsed.elapsed() < 4000, "a refused connect does not wait for the time-out");
        QCOMPARE(events,
                 (QStringList{QStringLiteral("OnConnectionFailed"), QStringLiteral("Connection Failed")}));

        // The same client sends again at once once someone listens there.
        Received got;
        auto server = makeServer(47104, &got, 8000, Nowhere);
        QVERIFY(server->isListening());
        QCOMPARE(client->SendMsg("again"), Ack);
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), 1, 3000);
        QCOMPARE(got.messages.at(0).second, QByteArray("again"));
    }

    void connectThatNeverFinishesTimesOut()
    {
        const QHostAddress silent(QStringLiteral("127.0.4.3"));
        FullListener listener(silent, 47105);
        QVERIFY(listener.ok);
        auto client = makeClient(47105, silent, 300);
        bool notified = false;
        client->OnConnectionFailed = [&] { notified = true; };
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            client->SendMsg("x");
            QFAIL("sent to a peer that never accepts");
        } catch (const QuillError& e) {
            QCOMPARE(e.text(), QStringLiteral("Connection Timed out"));
        }
        QVERIFY(notified);
        QVERIFY(elapsed.elapsed() >= 250 && elapsed.elapsed() < 5000);

        // The attempt was abandoned: the client is free for the next send.
        Received got;
        auto server = makeServer(47106, &got);
        client->Host = ServerAddress.toString();
        client->Port = 47106;
        QCOMPARE(client->SendMsg("next"), Ack);
    }

    void sendFailuresBeforeConnecting()
    {
        RawServer peer(47107, 1);
        auto client = makeClient(47107);
        bool notified = false;
        client->OnConnectionFailed = [&] { notified = true; };
        const auto failure = [&](const QByteArray& from, const QByteArray& msg) {
            client->FromName = from;
            try {
                client->SendMsg(msg);
            } catch (const QuillError& e) {
                return e.text();
            }
            return QStringLiteral("sent");
        };
        QCOMPARE(failure("x", QByteArray(10000, 'm')), QStringLiteral("10040:Message too long"));
        QCOMPARE(failure(QByteArray(10000, 'n'), "m"), QStringLiteral("10040:Message too long"));
        QCOMPARE(peer.connections, 0);
        client->Host.clear();
        QCOMPARE(failure("x", "m"), QStringLiteral("Null Remote Address"));
        QVERIFY(!notified);
    }

    void secondSendThroughABusyClientFails()
    {
        RawServer peer(47108, 5);
        auto client = makeClient(47108);
        QString nested;
        // The peer holds back its answer; meanwhile another handler uses the same client.
        peer.onComplete = [&](QTcpSocket* s) {
            try {
                client->SendMsg("nested");
                nested = QStringLiteral("sent");
            } catch (const QuillError& e) {
                nested = e.text();
            }
            s->write(Ack);
        };
        QCOMPARE(client->SendMsg("m"), Ack);
        QCOMPARE(nested, QStringLiteral("Already connected"));
    }

    void serverDropsBadPeersAndKeepsServing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closeAfterWrite");
        // clang-format off
        QTest::newRow("length not a number")  << QByteArray("12ab")                                  << false;
        QTest::newRow("signed length")        << QByteArray("-001a0000")                             << false;
        QTest::newRow("five-digit name")      << "10000" + QByteArray(10000, 'a') + "0000"           << false;
        QTest::newRow("five-digit message")   << "0000" + QByteArray("10000") + QByteArray(10000, 'a') << false;
        QTest::newRow("closes mid-field")     << QByteArray("0005ab")                                << true;
        QTest::newRow("closes mid-length")    << QByteArray("00")                                    << true;
        QTest::newRow("sends nothing")        << QByteArray()                                        << false;
        // clang-format on
    }
    void serverDropsBadPeersAndKeepsServing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closeAfterWrite);
        Received got;
        auto server = makeServer(47109, &got, 300);
        const RawReply reply = rawExchange(47109, bytes, closeAfterWrite);
        QVERIFY(reply.connected);
        QVERIFY(reply.bytes.isEmpty());              // no acknowledgement
        if (!closeAfterWrite) QVERIFY(reply.closed); // the server let go (a silent peer at its time-out)

        auto client = makeClient(47109);
        client->FromName = "ok";
        QCOMPARE(client->SendMsg("fine"), Ack);
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), 1, 3000);
        QTest::qWait(20);
        QCOMPARE(got.messages, (QList<QPair<QByteArray, QByteArray>>{{"ok", "fine"}}));
    }

    void senderOutsideThePolicyIsRefused()
    {
        Received got;
        auto server = makeServer(47110, &got);
        const QHostAddress stranger(QStringLiteral("127.0.4.66"));
        const RawReply reply = rawExchange(47110, QByteArrayLiteral("00010001x"), false, stranger);
        QVERIFY(reply.bytes.isEmpty());
        QVERIFY(!reply.connected || reply.closed); // reset at once, maybe before the connect was seen

        auto client = makeClient(47110);
        client->LocalAddress = stranger;
        try {
            QCOMPARE(client->SendMsg("x"), QByteArray()); // closed without an answer ...
        } catch (const QuillError& e) {
            QCOMPARE(e.text(), QStringLiteral("10054:Connection reset by peer")); // ... or reset
        }
        QTest::qWait(50);
        QVERIFY(got.messages.isEmpty());

        // Without any policy nobody gets through.
        server->setSenderPolicy(nullptr);
        QVERIFY(rawExchange(47110, QByteArrayLiteral("00010001x")).bytes.isEmpty());
        QTest::qWait(50);
        QVERIFY(got.messages.isEmpty());
    }

    void manyConnectionsAtOnce()
    {
        Received got;
        auto server = makeServer(47111, &got);
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        int closedByServer = 0;
        for (int i = 0; i < 200; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(ClientAddress);
            connect(socket.get(), &QAbstractSocket::disconnected, this,
                    [&closedByServer] { ++closedByServer; });
            socket->connectToHost(ServerAddress, 47111);
            flood.push_back(std::move(socket));
        }
        // The server serves a bounded number at once and closes the rest straight away.
        QTRY_VERIFY_WITH_TIMEOUT(closedByServer >= 200 - TNMMSGServ::MaxConnections, 15000);
        for (auto& socket : flood)
            socket->abort();
        flood.clear();

        // Once the flood has gone the server takes messages again.
        auto client = makeClient(47111);
        const auto send = [&] {
            try {
                return client->SendMsg("still here");
            } catch (const QuillError&) {
                return QByteArray();
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(send() == Ack, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!got.messages.isEmpty(), 3000);
        QCOMPARE(got.messages.at(0).second, QByteArray("still here"));
    }

    void destroyingTheServerWhileItServes()
    {
        Received got;
        auto server = makeServer(47112, &got);
        QTcpSocket silent;
        silent.bind(ClientAddress);
        silent.connectToHost(ServerAddress, 47112);
        QVERIFY(silent.waitForConnected(3000));
        {
            Inbox::BusyScope handlerRunning;
            // Acknowledged and waiting in the inbox when its server goes away.
            QCOMPARE(rawExchange(47112, QByteArrayLiteral("00000004late")).bytes, Ack);
            server.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(silent.state() == QAbstractSocket::UnconnectedState, 3000);
        QTest::qWait(20);
        QVERIFY(got.messages.isEmpty());
        QCOMPARE(Inbox::instance().pending(), 0);

        // The port is free again.
        auto again = makeServer(47112, &got);
        QVERIFY(again->isListening());
        TNMMSGServ taken;
        taken.Port = 47112;
        QVERIFY(!taken.listen(ServerAddress)); // a port in use: false, nothing else
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "test_transport.moc"
