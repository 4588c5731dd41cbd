// The message transport on real loopback sockets: the bytes on the wire in
// both directions, the acknowledgement before the handler, the failures a
// sender sees and their order, and a server that shrugs off bad peers.
#include "core/error.h"
#include "core/net/inbox.h"
#include "core/net/messageserver.h"
#include "core/net/refusalnotices.h"
#include "core/net/senderpolicy.h"
#include "support/messageclient.h"
#include "support/unprivileged.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QHostAddress ServerAddress(QStringLiteral("127.0.4.1"));
const QHostAddress ClientAddress(QStringLiteral("127.0.4.2"));
const QHostAddress Nowhere(QStringLiteral("127.0.4.9")); // nothing listens here
const QByteArray Ack = QByteArrayLiteral("OK              ");

struct Received
{
    QList<QPair<QByteArray, QByteArray>> messages;
    QList<QPair<QHostAddress, int>> refusals;
    int unnoted = 0; // refusals summed up rather than noted one by one
};

// A server of the program on ServerAddress:port that takes messages from ClientAddress.
std::unique_ptr<MessageServer> makeServer(quint16 port, Received* into, int timeOut = 8000,
                                          const QHostAddress& address = ServerAddress)
{
    auto server = std::make_unique<MessageServer>(port);
    server->setTimeOut(timeOut);
    server->setSenderPolicy(SenderPolicy::create({ClientAddress.toString()}, false));
    server->setMessageHandler([into](const QByteArray& from, const QByteArray& msg, const QHostAddress&) {
        into->messages.append({from, msg});
    });
    server->setRefusalHandler([into](const QHostAddress& peer, int port, int unnoted) {
        into->refusals.append({peer, port});
        into->unnoted += unnoted;
    });
    if (!server->listen(address)) qWarning("cannot listen on %s:%d", qPrintable(address.toString()), port);
    return server;
}

std::unique_ptr<MessageClient> makeClient(quint16 port, const QHostAddress& to = ServerAddress,
                                          int timeOut = 8000)
{
    auto client = std::make_unique<MessageClient>();
    client->setHost(to.toString());
    client->setPort(port);
    client->setTimeOut(timeOut);
    client->setLocalAddress(ClientAddress);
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

// One message on plain blocking sockets, for threads other than the test's
// own: true when the acknowledgement came within waitMs.
bool blockingSend(const QHostAddress& from, quint16 port, const QByteArray& wire, int waitMs)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from.toIPv4Address());
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(ServerAddress.toIPv4Address());
    timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    QByteArray answer;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0 &&
        ::send(fd, wire.constData(), static_cast<size_t>(wire.size()), MSG_NOSIGNAL) == wire.size()) {
        char buffer[16];
        while (answer.size() < 16) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer - static_cast<size_t>(answer.size()), 0);
            if (got <= 0) break;
            answer.append(buffer, got);
        }
    }
    ::close(fd);
    return answer == Ack;
}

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
        client->setSenderField(from);
        QCOMPARE(client->send(msg), Ack);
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
        server->setMessageHandler([&](const QByteArray&, const QByteArray& msg, const QHostAddress&) {
            order << QString::fromLatin1(msg) + QStringLiteral(" begins");
            if (msg == "first") {
                // The GUI thread is inside this handler, yet the next message is acknowledged at once.
                const RawReply reply = rawExchange(47103, QByteArrayLiteral("00000006second"));
                order << QStringLiteral("second acknowledged: ") + QString::fromLatin1(reply.bytes);
            }
            order << QString::fromLatin1(msg) + QStringLiteral(" ends");
        });
        {
            // A handler of the window is running: messages are acknowledged but wait.
            Inbox::BusyScope handlerRunning;
            QCOMPARE(rawExchange(47103, QByteArrayLiteral("00000005first")).bytes, Ack);
            QCOMPARE(rawExchange(47103, QByteArrayLiteral("00000005third")).bytes, Ack);
            QTRY_COMPARE_WITH_TIMEOUT(Inbox::instance().pending(), 2, 3000);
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
        QObject::connect(client.get(), &MessageClient::connectionFailed,
                         [&] { events << QStringLiteral("connectionFailed"); });
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            client->send("hello");
            events << QStringLiteral("sent");
        } catch (const QuillError& e) {
            events << e.text();
        }
        QVERIFY2(elapsed.elapsed() < 4000, "a refused connect does not wait for the time-out");
        QCOMPARE(events,
                 (QStringList{QStringLiteral("connectionFailed"), QStringLiteral("Connection Failed")}));

        // The same client sends again at once once someone listens there.
        Received got;
        auto server = makeServer(47104, &got, 8000, Nowhere);
        QVERIFY(server->isListening());
        QCOMPARE(client->send("again"), Ack);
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
        QObject::connect(client.get(), &MessageClient::connectionFailed, [&] { notified = true; });
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            client->send("x");
            QFAIL("sent to a peer that never accepts");
        } catch (const QuillError& e) {
            QCOMPARE(e.text(), QStringLiteral("Connection Timed out"));
        }
        QVERIFY(notified);
        QVERIFY(elapsed.elapsed() >= 250 && elapsed.elapsed() < 5000);

        // The attempt was abandoned: the client is free for the next send.
        Received got;
        auto server = makeServer(47106, &got);
        client->setHost(ServerAddress.toString());
        client->setPort(47106);
        QCOMPARE(client->send("next"), Ack);
    }

    void sendFailuresBeforeConnecting()
    {
        RawServer peer(47107, 1);
        auto client = makeClient(47107);
        bool notified = false;
        QObject::connect(client.get(), &MessageClient::connectionFailed, [&] { notified = true; });
        const auto failure = [&](const QByteArray& from, const QByteArray& msg) {
            client->setSenderField(from);
            try {
                client->send(msg);
            } catch (const QuillError& e) {
                return e.text();
            }
            return QStringLiteral("sent");
        };
        QCOMPARE(failure("x", QByteArray(10000, 'm')), QStringLiteral("10040:Message too long"));
        QCOMPARE(failure(QByteArray(10000, 'n'), "m"), QStringLiteral("10040:Message too long"));
        QCOMPARE(peer.connections, 0);
        client->setHost(QString());
        QCOMPARE(failure("x", "m"), QStringLiteral("Null Remote Address"));
        QVERIFY(!notified);
    }

    void immediateConnectErrors_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("local"); // the client's own address; empty: any
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("network unreachable")  << u"224.0.0.1"_qs << QString()       << u"10051:Network is unreachable"_qs;
        QTest::newRow("own address not here") << u"127.0.4.1"_qs << u"10.9.9.9"_qs << u"10049:Can't assign requested address"_qs;
        // clang-format on
    }
    void immediateConnectErrors()
    {
        QFETCH(QString, host);
        QFETCH(QString, local);
        QFETCH(QString, text);
        auto client = makeClient(47117, QHostAddress(host));
        client->setLocalAddress(QHostAddress(local));
        bool notified = false;
        QObject::connect(client.get(), &MessageClient::connectionFailed, [&] { notified = true; });
        try {
            client->send("x");
            QFAIL("sent");
        } catch (const QuillError& e) {
            QCOMPARE(e.text(), text);
        }
        QVERIFY(!notified); // a socket error, not a failed connection
    }

    void secondSendThroughABusyClientFails()
    {
        RawServer peer(47108, 5);
        auto client = makeClient(47108);
        QString nested;
        // The peer holds back its answer; meanwhile another handler uses the same client.
        peer.onComplete = [&](QTcpSocket* s) {
            try {
                client->send("nested");
                nested = QStringLiteral("sent");
            } catch (const QuillError& e) {
                nested = e.text();
            }
            s->write(Ack);
        };
        QCOMPARE(client->send("m"), Ack);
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
        client->setSenderField("ok");
        QCOMPARE(client->send("fine"), Ack);
        // The bad peer came first: had it got through, it would be first here.
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), 1, 3000);
        QCOMPARE(got.messages, (QList<QPair<QByteArray, QByteArray>>{{"ok", "fine"}}));
    }

    void refusedSenderIsAnsweredAndNoted()
    {
        Received got;
        auto server = makeServer(47110, &got);
        const QHostAddress stranger(QStringLiteral("127.0.4.66"));
        const QHostAddress second(QStringLiteral("127.0.4.67"));
        // Read whole and acknowledged like any other, so an honest peer goes on with its work.
        QCOMPARE(rawExchange(47110, QByteArrayLiteral("0001a0001x"), false, stranger).bytes, Ack);
        auto client = makeClient(47110);
        client->setLocalAddress(stranger);
        QCOMPARE(client->send("again"), Ack);
        QCOMPARE(rawExchange(47110, QByteArrayLiteral("0001a0001y"), false, second).bytes, Ack);

        // A message from an allowed sender, sent after them, is the only one that arrives.
        auto allowed = makeClient(47110);
        QCOMPARE(allowed->send("control"), Ack);
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), 1, 3000);
        QCOMPARE(got.messages.at(0).second, QByteArray("control"));
        // One notice per address, however many messages it sent.
        QCOMPARE(got.refusals, (QList<QPair<QHostAddress, int>>{{stranger, 47110}, {second, 47110}}));

        // Without any policy nobody gets through.
        server->setSenderPolicy(nullptr);
        QCOMPARE(rawExchange(47110, QByteArrayLiteral("0001a0001z")).bytes, Ack);
        server->setSenderPolicy(SenderPolicy::create({ClientAddress.toString()}, false));
        QCOMPARE(allowed->send("control 2"), Ack);
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), 2, 3000);
        QCOMPARE(got.messages.at(1).second, QByteArray("control 2"));
        QCOMPARE(got.refusals.size(), 3);
        QCOMPARE(got.refusals.at(2), (QPair<QHostAddress, int>{ClientAddress, 47110}));
    }

    void refusalNoticesOncePerMinuteInBoundedMemory()
    {
        RefusalNotices notices;
        QVERIFY(notices.due(1, 1000));
        QVERIFY(!notices.due(1, 1000 + 59999));
        QVERIFY(notices.due(1, 1000 + 60000));
        // Many addresses within one minute: a bounded number is remembered, and
        // an address beyond them is not noted rather than noted twice.
        RefusalNotices many;
        for (quint32 address = 100; address < 100 + 256; ++address)
            QVERIFY(many.due(address, 70000));
        QVERIFY(!many.due(5000, 70001));
        QVERIFY(!many.due(100, 70002));
        QCOMPARE(many.remembered(), 256);
        // A minute on, the old ones make room.
        QVERIFY(many.due(5000, 130000));
        QCOMPARE(many.remembered(), 1);
    }

    void connectionSlotsAreShared_data()
    {
        QTest::addColumn<int>("senders");
        QTest::addColumn<int>("perSender");
        QTest::addColumn<bool>("players"); // the senders are the game's players
        QTest::addColumn<int>("closed");   // by the server within about a second
        // Served at once: at most 32, of them at most 8 from one address.
        QTest::newRow("one sender") << 1 << 40 << true << 32;
        QTest::newRow("many senders") << 10 << 20 << true << 168;
        // Senders outside the game share 4 of their own and never take a player's.
        QTest::newRow("many strangers") << 10 << 20 << false << 196;
    }
    void connectionSlotsAreShared()
    {
        QFETCH(int, senders);
        QFETCH(int, perSender);
        QFETCH(bool, players);
        QFETCH(int, closed);
        Received got;
        // The server waits long for a silent peer: only the cap closes connections here.
        auto server = makeServer(47111, &got, 60000);
        QStringList allowed{ClientAddress.toString(), QStringLiteral("127.0.4.99")};
        for (int s = 0; s < senders && players; ++s)
            allowed << QStringLiteral("127.0.4.%1").arg(100 + s);
        server->setSenderPolicy(SenderPolicy::create(allowed, false));
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        int closedByServer = 0;
        for (int s = 0; s < senders; ++s) {
            for (int i = 0; i < perSender; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                socket->bind(QHostAddress(QStringLiteral("127.0.4.%1").arg(100 + s)));
                connect(socket.get(), &QAbstractSocket::disconnected, this,
                        [&closedByServer] { ++closedByServer; });
                socket->connectToHost(ServerAddress, 47111);
                flood.push_back(std::move(socket));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(closedByServer, closed, 1500);

        // Another player: with one sender's share or the strangers' pool taken it is
        // served at once; with every slot taken it is closed at once.
        const RawReply other = rawExchange(47111, QByteArrayLiteral("00000005other"), false,
                                           QHostAddress(QStringLiteral("127.0.4.99")));
        QCOMPARE(other.bytes.isEmpty(), closed == 168);
        QCOMPARE(closedByServer, closed); // the served ones are still held
        for (auto& socket : flood)
            socket->abort();
        flood.clear();

        // Once the flood has gone the server takes messages again.
        auto client = makeClient(47111);
        const auto send = [&] {
            try {
                return client->send("still here");
            } catch (const QuillError&) {
                return QByteArray();
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(send() == Ack, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!got.messages.isEmpty(), 3000);
        QCOMPARE(got.messages.last().second, QByteArray("still here"));
    }

    void floodAgainstABusyWindowIsBounded_data()
    {
        QTest::addColumn<int>("fieldSize");
        QTest::addColumn<int>("taken"); // messages acknowledged before the server holds back
        // One sender's share of the bound (1,000 messages or 4 MiB): a quarter, 250 messages or
        // 1 MiB (1,048,576 bytes); 53 of 19,998 bytes pass 1 MiB.
        QTest::newRow("short messages") << 5 << 250;
        QTest::newRow("long messages") << 9999 << 53;
    }
    void floodAgainstABusyWindowIsBounded()
    {
        QFETCH(int, fieldSize);
        QFETCH(int, taken);
        Received got;
        auto server = makeServer(47114, &got);
        QTRY_COMPARE_WITH_TIMEOUT(Inbox::instance().pending(), 0, 3000);
        const QByteArray field =
            QByteArray::number(fieldSize).rightJustified(4, '0') + QByteArray(fieldSize, 'f');
        const QByteArray wire = field + field;
        int acknowledged = 0;
        int refused = 0;
        {
            // A message box is open: nothing is applied meanwhile.
            Inbox::BusyScope windowBusy;
            std::thread flood([&] {
                for (int i = 0; i < 3000 && refused < 3; ++i) {
                    if (blockingSend(ClientAddress, 47114, wire, 3000))
                        ++acknowledged;
                    else
                        ++refused;
                }
            });
            flood.join();
            QCOMPARE(acknowledged, taken);
            QCOMPARE(refused, 3);
            QCOMPARE(Inbox::instance().pending(), taken);
            QVERIFY(Inbox::instance().pendingBytes() < 1048576 + 2 * fieldSize);
        }
        // The window applies them all, and the server acknowledges again.
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), taken, 10000);
        auto client = makeClient(47114);
        QCOMPARE(client->send("after"), Ack);
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), taken + 1, 3000);
        QCOMPARE(got.messages.last().second, QByteArray("after"));
    }

    // Notes about refused senders have a small room of their own: strangers from many addresses, while a
    // message box holds the window, take nothing of the room the host and the players have; the notes
    // beyond that room are summed up.
    void notesAboutStrangersHaveARoomOfTheirOwn()
    {
        Received got;
        auto server = makeServer(47116, &got);
        QStringList game{ClientAddress.toString()}; // the host
        for (int p = 0; p < 3; ++p)
            game << QStringLiteral("127.0.4.%1").arg(30 + p);
        server->setSenderPolicy(SenderPolicy::create(game, false, {}, ClientAddress.toString()));
        QTRY_COMPARE_WITH_TIMEOUT(Inbox::instance().pending(), 0, 3000);
        const QByteArray wire = QByteArrayLiteral("0001a0001x");
        const int share = Inbox::MaxPendingMessages / Inbox::SenderShare;
        constexpr int Strangers = 40;
        int hostsTaken = 0;
        {
            Inbox::BusyScope windowBusy;
            // The three players fill the part the host does not hold.
            for (int p = 1; p <= 3; ++p) {
                for (int i = 0; i < share; ++i)
                    QVERIFY(blockingSend(QHostAddress(game[p]), 47116, wire, 3000));
            }
            for (int s = 1; s <= Strangers; ++s)
                QVERIFY(blockingSend(QHostAddress(QStringLiteral("127.0.8.%1").arg(s)), 47116, wire, 3000));
            // The host's share is all there.
            while (hostsTaken <= share && blockingSend(ClientAddress, 47116, wire, 3000))
                ++hostsTaken;
            QCOMPARE(hostsTaken, share);
            QCOMPARE(Inbox::instance().pending(), Inbox::MaxPendingMessages);
        }
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), Inbox::MaxPendingMessages, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(got.refusals.size(), Inbox::MaxNotes, 5000);
        QCOMPARE(got.unnoted, Strangers - Inbox::MaxNotes);
    }

    void childHoldingTheDescriptorsWhilePeersGo()
    {
        Received got;
        auto server = makeServer(47115, &got, 1000);
        // Connections in every state: half a message, silent, and one that will be bad.
        QTcpSocket half, silent, bad;
        for (QTcpSocket* socket : {&half, &silent, &bad}) {
            socket->bind(ClientAddress);
            socket->connectToHost(ServerAddress, 47115);
            QVERIFY(socket->waitForConnected(3000));
        }
        half.write("0005ab");
        QVERIFY(half.waitForBytesWritten(3000));
        // Accepted in order: once this one is answered the others are being served.
        QCOMPARE(rawExchange(47115, QByteArrayLiteral("00000005first")).bytes, Ack);

        // A child holds a copy of every descriptor (as one does between fork
        // and exec, starting the game) while the peers finish, vanish or misbehave.
        int gate[2];
        QCOMPARE(::pipe2(gate, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(20);
            ::close(gate[1]);
            char c;
            (void)!::read(gate[0], &c, 1);
            ::_exit(0);
        }
        QVERIFY(child > 0);
        ::close(gate[0]);
        half.write("cde0002hi");
        silent.abort();
        bad.write("12ab");
        QVERIFY(half.waitForReadyRead(3000));
        QCOMPARE(half.readAll(), Ack);
        half.disconnectFromHost();
        QCOMPARE(rawExchange(47115, QByteArrayLiteral("00000006second")).bytes, Ack);
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), 3, 3000);

        // The child goes; the server serves on.
        ::close(gate[1]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(rawExchange(47115, QByteArrayLiteral("00000005third")).bytes, Ack);
        QTRY_COMPARE_WITH_TIMEOUT(got.messages.size(), 4, 3000);
        QCOMPARE(got.messages.at(1), (QPair<QByteArray, QByteArray>{"abcde", "hi"}));
        QCOMPARE(got.messages.at(3).second, QByteArray("third"));
    }

    void noNetworkThreadIsACleanError()
    {
        // A child that may start no further thread (as an ordinary user with
        // a process limit of 0): the server says so at once, and the program ends.
        QProcess helper;
        const auto dropUser = Unprivileged::childModifier();
        helper.setChildProcessModifier([dropUser] {
            dropUser();
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(125);
        });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        helper.setProcessEnvironment(environment);
        helper.start(QStringLiteral(LISTEN_ONCE), {ServerAddress.toString(), QStringLiteral("47116")});
        QVERIFY(helper.waitForFinished(20000));
        QCOMPARE(helper.exitCode(), 3);
        QCOMPARE(helper.readAllStandardOutput(), QByteArray("Initializaton of windows sockets failed\n"));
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
        QTRY_COMPARE_WITH_TIMEOUT(Inbox::instance().pending(), 0, 3000); // applied, to no one
        QVERIFY(got.messages.isEmpty());

        // The port is free again.
        auto again = makeServer(47112, &got);
        QVERIFY(again->isListening());
        MessageServer taken(47112);
        QVERIFY(!taken.listen(ServerAddress)); // a port in use: false, nothing else
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "test_transport.moc"
