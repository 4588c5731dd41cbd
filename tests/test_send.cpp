// A message's send on every system (this test runs under Wine too): what
// it writes, and each outcome a sender sees with its text, against peers of
// the test's own on loopback. Those peers run on the test's thread, so each
// answers only once the send waits for it.
#include "core/net/framing.h"
#include "core/net/messagesend.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

const QHostAddress PeerAddress(QStringLiteral("127.0.34.1"));
const QHostAddress OwnAddress(QStringLiteral("127.0.34.2"));
const QHostAddress Nowhere(QStringLiteral("127.0.34.9")); // nothing listens here
const QByteArray Ack = QByteArrayLiteral("OK              ");

// What a peer does once the whole message is there.
enum class Peer {
    Answers,          // the acknowledgement at once
    AnswersInPieces,  // half of it, the rest 50 ms later
    ClosesUnanswered, // closes without a word
    AnswersShort,     // "OK" and closes
    NeverAnswers,
};

// A peer on address:port that records what each connection wrote. A full
// one takes no connection until it opens up: its queue of connections is
// full (on Linux, and so under Wine), so the system answers no further connect.
class TestPeer : public QObject
{
public:
    TestPeer(quint16 port, Peer behaviour, const QHostAddress& address = PeerAddress, bool full = false)
        : mBehaviour(behaviour)
    {
        if (full) mServer.setListenBacklogSize(0);
        listening = mServer.listen(address, port);
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection()) {
                ++connections;
                connect(socket, &QIODevice::readyRead, this, [this, socket] { read(socket); });
            }
        });
        if (!full) return;
        mServer.pauseAccepting();
        for (QTcpSocket& filler : mFillers)
            filler.connectToHost(address, port);
        listening = listening && mFillers[0].waitForConnected(3000);
    }

    /** A full peer takes its connections from now on. */
    void openUp() { mServer.resumeAccepting(); }

    bool listening = false;
    int connections = 0;
    QHostAddress from; // of the connection that wrote
    QByteArray received;
    int expected = 0; // the bytes of the whole message

private:
    void read(QTcpSocket* socket)
    {
        from = socket->peerAddress();
        received += socket->readAll();
        if (received.size() < expected || mAnswered) return;
        mAnswered = true;
        switch (mBehaviour) {
        case Peer::Answers:
            socket->write(Ack);
            break;
        case Peer::AnswersInPieces:
            socket->write(Ack.left(8));
            socket->flush();
            QTimer::singleShot(50, socket, [socket] { socket->write(Ack.mid(8)); });
            break;
        case Peer::ClosesUnanswered:
            socket->close();
            break;
        case Peer::AnswersShort:
            socket->write("OK");
            socket->disconnectFromHost();
            break;
        case Peer::NeverAnswers:
            break;
        }
    }

    QTcpServer mServer;
    QTcpSocket mFillers[2];
    Peer mBehaviour;
    bool mAnswered = false;
};

struct Sent
{
    MessageSend::Outcome outcome;
    bool finishedInsideStart = false;
    qint64 ms = 0;
};

// One send, waited for (at most 15 s).
Sent send(const QString& host, quint16 port, const QByteArray& from, const QByteArray& message,
          const MessageSend::Limits& limits = {}, const QHostAddress& local = OwnAddress)
{
    Sent sent;
    sent.outcome =
        MessageSend::Outcome::of(MessageSend::Failure::NotSent, QStringLiteral("no outcome in 15 s"));
    MessageSend transfer(host, port, from, message);
    transfer.setLocalAddress(local);
    transfer.setLimits(limits);
    QEventLoop loop;
    bool starting = true;
    QObject::connect(&transfer, &MessageSend::finished, &loop, [&](const MessageSend::Outcome& outcome) {
        sent.outcome = outcome;
        sent.finishedInsideStart = starting;
        loop.quit();
    });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    QElapsedTimer elapsed;
    elapsed.start();
    transfer.start();
    starting = false;
    if (sent.outcome.failure == MessageSend::Failure::NotSent) loop.exec();
    sent.ms = elapsed.elapsed();
    return sent;
}

MessageSend::Limits allLimits(int ms)
{
    return {ms, ms, ms, ms};
}

} // namespace

class TestSend : public QObject
{
    Q_OBJECT

private slots:
    void outcomeOfEachPeer_data()
    {
        QTest::addColumn<int>("peer");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("acknowledgement");
        using F = MessageSend::Failure;
        const QByteArray longest(MessageFraming::MaxField, 'm'); // more than a write may take at once
        // clang-format off
        QTest::newRow("answers")            << int(Peer::Answers)          << QByteArray("5")  << int(F::None)              << QString()                 << Ack;
        QTest::newRow("longest message")    << int(Peer::Answers)          << longest          << int(F::None)              << QString()                 << Ack;
        QTest::newRow("answers in pieces")  << int(Peer::AnswersInPieces)  << QByteArray("5")  << int(F::None)              << QString()                 << Ack;
        QTest::newRow("closes unanswered")  << int(Peer::ClosesUnanswered) << QByteArray("5")  << int(F::NoAcknowledgement) << QString()                 << QByteArray();
        QTest::newRow("answers short")      << int(Peer::AnswersShort)     << QByteArray("5")  << int(F::NoAcknowledgement) << QString()                 << QByteArray();
        QTest::newRow("never answers")      << int(Peer::NeverAnswers)     << QByteArray("5")  << int(F::TimedOut)          << u"Socket send aborted"_qs << QByteArray();
        // clang-format on
    }
    void outcomeOfEachPeer()
    {
        QFETCH(int, peer);
        QFETCH(QByteArray, message);
        QFETCH(int, failure);
        QFETCH(QString, text);
        QFETCH(QByteArray, acknowledgement);
        TestPeer server(47391, Peer(peer));
        QVERIFY(server.listening);
        const QByteArray wire = MessageFraming::encode("T", message);
        server.expected = static_cast<int>(wire.size());

        const Sent sent = send(PeerAddress.toString(), 47391, "T", message, allLimits(500));
        QCOMPARE(int(sent.outcome.failure), failure);
        QCOMPARE(sent.outcome.text, text);
        QCOMPARE(sent.outcome.acknowledgement, acknowledgement);
        QVERIFY(!sent.finishedInsideStart);
        QCOMPARE(server.received, wire);
        QCOMPARE(server.from, OwnAddress); // made from the sender's own address
        if (failure == int(MessageSend::Failure::TimedOut)) QVERIFY(sent.ms >= 450);
    }

    // Nothing listens: refused at once, never inside start(); a send there works once something listens.
    void refusedThenSentAgain()
    {
        const Sent refused = send(Nowhere.toString(), 47392, "T", "5", allLimits(8000));
        QCOMPARE(int(refused.outcome.failure), int(MessageSend::Failure::Refused));
        QCOMPARE(refused.outcome.text, QStringLiteral("Connection Failed"));
        QCOMPARE(refused.outcome.reason(), QStringLiteral("Connection refused"));
        QVERIFY(!refused.finishedInsideStart);
        QVERIFY2(refused.ms < 5000, "a refused connect does not wait for the time limit");

        TestPeer peer(47392, Peer::Answers, Nowhere);
        QVERIFY(peer.listening);
        peer.expected = static_cast<int>(MessageFraming::encode("T", "5").size());
        const Sent sent = send(Nowhere.toString(), 47392, "T", "5");
        QVERIFY2(sent.outcome.ok(), qPrintable(sent.outcome.text));
        QCOMPARE(sent.outcome.acknowledgement, Ack);
    }

    // A peer that never takes the connection: it times out and is given up.
    void connectThatIsNeverAnsweredTimesOut()
    {
        TestPeer full(47394, Peer::Answers, PeerAddress, true);
        QVERIFY(full.listening);
        const Sent sent = send(PeerAddress.toString(), 47394, "T", "5", allLimits(300));
        QCOMPARE(int(sent.outcome.failure), int(MessageSend::Failure::ConnectTimedOut));
        QCOMPARE(sent.outcome.text, QStringLiteral("Connection Timed out"));
        QVERIFY(sent.ms >= 250 && sent.ms < 5000);
        QCOMPARE(full.received, QByteArray());
    }

    // A peer that takes the connection late (its system answers the connect's
    // next try, a second or so later): the send waits for it and goes through.
    void connectAnsweredLateGoesThrough()
    {
        TestPeer busy(47397, Peer::Answers, PeerAddress, true);
        QVERIFY(busy.listening);
        busy.expected = static_cast<int>(MessageFraming::encode("T", "5").size());
        QTimer::singleShot(200, &busy, [&busy] { busy.openUp(); });
        const Sent sent = send(PeerAddress.toString(), 47397, "T", "5", allLimits(8000));
        QVERIFY2(sent.outcome.ok(), qPrintable(sent.outcome.text));
        QCOMPARE(sent.outcome.acknowledgement, Ack);
        QCOMPARE(busy.received, MessageFraming::encode("T", "5"));
        QVERIFY(sent.ms >= 200);
    }

    void failuresOfTheSenderItself_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("local");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        using F = MessageSend::Failure;
        const QString peer = PeerAddress.toString();
        // clang-format off
        QTest::newRow("too long")          << peer      << QByteArray(10000, 'm') << OwnAddress.toString() << int(F::TooLong)     << u"10040:Message too long"_qs;
        QTest::newRow("no host")           << QString() << QByteArray("5")        << OwnAddress.toString() << int(F::NoAddress)   << u"Null Remote Address"_qs;
        QTest::newRow("own address IPv6")  << peer      << QByteArray("5")        << u"::1"_qs             << int(F::SocketError) << u"10047:Address family not supported by protocol family"_qs;
        QTest::newRow("own address not here") << peer   << QByteArray("5")        << u"10.9.9.9"_qs        << int(F::SocketError) << u"10049:Can't assign requested address"_qs;
        // clang-format on
    }
    void failuresOfTheSenderItself()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, message);
        QFETCH(QString, local);
        QFETCH(int, failure);
        QFETCH(QString, text);
        TestPeer server(47395, Peer::Answers);
        const Sent sent = send(host, 47395, "T", message, {}, QHostAddress(local));
        QCOMPARE(int(sent.outcome.failure), failure);
        QCOMPARE(sent.outcome.text, text);
        QVERIFY(!sent.finishedInsideStart);
        QCOMPARE(server.connections, 0);
    }

    // A host name goes through the system's lookup.
    void hostNameIsLookedUp()
    {
        TestPeer peer(47396, Peer::Answers, QHostAddress::LocalHost);
        QVERIFY(peer.listening);
        peer.expected = static_cast<int>(MessageFraming::encode("T", "5").size());
        const Sent sent = send(QStringLiteral("localhost"), 47396, "T", "5", {}, QHostAddress());
        QVERIFY2(sent.outcome.ok(), qPrintable(sent.outcome.text));
        QCOMPARE(peer.received, MessageFraming::encode("T", "5"));
    }
};

QTEST_GUILESS_MAIN(TestSend)
#include "test_send.moc"
