// Nobody speaks for another: answers and requests on port 6713 tied to their
// sender, connection slots and inbox room per sender, chat lines that stay
// one line, a second start not obeyed while the game runs, and leftovers
// removed only from the game folder.
#include "core/error.h"
#include "core/game/setup.h"
#include "core/net/hostlookup.h"
#include "core/net/inbox.h"
#include "core/session/gamecopy.h"
#include "core/session/gamesession.h"
#include "core/session/receivers.h"
#include "core/session/setupsync.h"
#include "support/fakeplayer.h"
#include "support/messageclient.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

using TestSupport::FakePlayer;
using Message = FakePlayer::Message;
using namespace GameLayout;

namespace {

QStringList addressesOf(int net)
{
    return {QStringLiteral("127.0.%1.1").arg(net), QStringLiteral("127.0.%1.2").arg(net),
            QStringLiteral("127.0.%1.3").arg(net)};
}

// A copy without a window, player local of a game on addresses.
std::unique_ptr<GameCopy> openCopy(const QStringList& addresses, int local)
{
    auto copy = std::make_unique<GameCopy>(QHostAddress(addresses[local]));
    copy->session().loadImage(TestSupport::networkGame(addresses, local));
    copy->session().decideRole();
    copy->listen();
    return copy;
}

// One message as it comes from address (blocking); the acknowledgement, or the error text.
QByteArray sendFrom(const QString& address, const QString& to, int port, const QByteArray& from,
                    const QByteArray& msg)
{
    MessageClient client;
    client.setLocalAddress(QHostAddress(address));
    client.setHost(to);
    client.setPort(port);
    client.setTimeOut(5000);
    client.setSenderField(from);
    try {
        return client.send(msg);
    } catch (const QuillError& error) {
        return error.text().toUtf8();
    }
}

const QByteArray Ack = QByteArrayLiteral("OK              ");

QStringList said(const QSignalSpy& lines)
{
    QStringList out;
    for (const QList<QVariant>& line : lines)
        out << line.at(0).toString();
    return out;
}

} // namespace

class TestTrust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // Player 1 (127.0.20.2) forges for player 2 (127.0.20.3); both players are recording peers.
    void answersSpeakOnlyForTheirSender_data()
    {
        QTest::addColumn<QString>("forgery");
        QTest::newRow("an answer to the check naming another player") << QStringLiteral("mine");
        QTest::newRow("a request naming another player") << QStringLiteral("ask");
        QTest::newRow("repeated requests") << QStringLiteral("asks");
        QTest::newRow("an answer given twice") << QStringLiteral("twice");
    }

    void answersSpeakOnlyForTheirSender()
    {
        QFETCH(QString, forgery);
        const QStringList addresses = addressesOf(20);
        FakePlayer first(addresses[1]);
        FakePlayer second(addresses[2]);
        auto host = openCopy(addresses, 0);
        QSignalSpy lines(&host->session(), &GameSession::logged);
        const QByteArray setup = Setup::encode(host->session().gameData());
        const QList<Message> wholeSetup{{6713, "Setup", setup}, {6744, "T", "0"}};

        if (forgery == u"mine"_qs) {
            QSignalSpy finished(&host->setupSync(), &SetupSync::checkFinished);
            host->checkPlayers();
            QCOMPARE(sendFrom(addresses[1], addresses[0], 6713, "Mine", "2 " + setup), Ack);
            QVERIFY(finished.wait(SetupSync::CheckAnswerMs + 5000));
            QVERIFY(
                said(lines).contains(u"Ignored an answer to the check from 127.0.20.2 on port 6713: it named "
                                     u"player2 (127.0.20.3), another player."_qs));
            QVERIFY(!said(lines).filter(u"player2 (127.0.20.3) is in step"_qs).size());
            QCOMPARE(said(lines).filter(u"Check: player2 (127.0.20.3) did not answer"_qs).size(), 1);
        } else if (forgery == u"ask"_qs) {
            QCOMPARE(sendFrom(addresses[2], addresses[0], 6713, "Ask", "1"), Ack);
            // Then player 1's own ask: it gets one setup, the forged ask none.
            QCOMPARE(sendFrom(addresses[1], addresses[0], 6713, "Ask", "1"), Ack);
            QTRY_COMPARE_WITH_TIMEOUT(first.messages, wholeSetup, 5000);
            QVERIFY(said(lines).contains(
                u"Ignored a request for the setup from 127.0.20.3 on port 6713: it named "
                u"player1 (127.0.20.2), another player."_qs));
            QCOMPARE(second.messages, QList<Message>());
        } else if (forgery == u"twice"_qs) {
            // Counted once per player and check: a second answer neither adds a line nor stands for player 2.
            QSignalSpy finished(&host->setupSync(), &SetupSync::checkFinished);
            host->checkPlayers();
            QCOMPARE(sendFrom(addresses[1], addresses[0], 6713, "Mine", "1 " + setup), Ack);
            QCOMPARE(sendFrom(addresses[1], addresses[0], 6713, "Mine", "1 " + setup), Ack);
            QVERIFY(finished.wait(SetupSync::CheckAnswerMs + 5000));
            QCOMPARE(said(lines).filter(u"Check: player1 (127.0.20.2)"_qs),
                     QStringList{u"Check: player1 (127.0.20.2) is in step."_qs});
            QCOMPARE(said(lines).filter(u"Check: player2 (127.0.20.3)"_qs).size(), 1);
            // The next check counts it again.
            host->checkPlayers();
            QCOMPARE(sendFrom(addresses[1], addresses[0], 6713, "Mine", "1 " + setup), Ack);
            QVERIFY(finished.wait(SetupSync::CheckAnswerMs + 5000));
            QCOMPARE(said(lines).filter(u"Check: player1 (127.0.20.2) is in step."_qs).size(), 2);
        } else {
            for (int i = 0; i < 3; ++i)
                QCOMPARE(sendFrom(addresses[1], addresses[0], 6713, "Ask", "1"), Ack);
            QTRY_COMPARE_WITH_TIMEOUT(Inbox::instance().pending(), 0, 5000);
            // A later change marks the end: one setup came before it, not three.
            host->session().changeOption(2, 77);
            const QList<Message> expected = wholeSetup + QList<Message>{{6712, "\x02", "77"}};
            QTRY_COMPARE_WITH_TIMEOUT(first.messages, expected, 5000);
        }
    }

    // Players known by host names: each name is resolved, so a player's machine speaks only for its own
    // player there too.
    void playersKnownByNameSpeakOnlyForThemselves()
    {
        const QStringList addresses = addressesOf(28);
        HostLookup::setTableForTests({{u"first.example"_qs, {QHostAddress(addresses[1])}},
                                      {u"second.example"_qs, {QHostAddress(addresses[2])}}});
        const QStringList names{addresses[0], u"first.example"_qs, u"second.example"_qs};
        auto host = openCopy(names, 0);
        QSignalSpy lines(&host->session(), &GameSession::logged);
        GameImage firsts = host->session().gameData();
        firsts.setByte(Gravity, 33);
        const QByteArray hosts = Setup::encode(host->session().gameData());
        QSignalSpy finished(&host->setupSync(), &SetupSync::checkFinished);
        QCoreApplication::processEvents(); // the table's answers come from the event loop
        host->checkPlayers();
        QCOMPARE(sendFrom(addresses[1], addresses[0], 6713, "Mine", "2 " + Setup::encode(firsts)), Ack);
        QCOMPARE(sendFrom(addresses[2], addresses[0], 6713, "Mine", "2 " + hosts), Ack);
        QCOMPARE(sendFrom(addresses[1], addresses[0], 6713, "Ask", "2"), Ack);
        QVERIFY(finished.wait(SetupSync::CheckAnswerMs + 5000));
        HostLookup::setTableForTests({});
        QVERIFY(said(lines).contains(u"Ignored an answer to the check from 127.0.28.2 on port 6713: it named "
                                     u"player2 (second.example), another player."_qs));
        QVERIFY(
            said(lines).contains(u"Ignored a request for the setup from 127.0.28.2 on port 6713: it named "
                                 u"player2 (second.example), another player."_qs));
        QVERIFY(said(lines).contains(u"Check: player2 (second.example) is in step."_qs));
    }

    // A player's copy takes the whole setup from the host only.
    void aPlayersCopyRefusesASetupFromAnotherPlayer()
    {
        const QStringList addresses = addressesOf(21);
        auto player = openCopy(addresses, 1);
        QSignalSpy lines(&player->session(), &GameSession::logged);
        GameImage other = player->session().gameData();
        other.setByte(Gravity, 33);
        const GameImage before = player->session().gameData();
        QCOMPARE(sendFrom(addresses[2], addresses[1], 6713, "Setup", Setup::encode(other)), Ack);
        // The host's own setup comes after it and is taken: the other one was refused.
        GameImage hosts = before;
        hosts.setByte(Friction, 44);
        QCOMPARE(sendFrom(addresses[0], addresses[1], 6713, "Setup", Setup::encode(hosts)), Ack);
        QTRY_COMPARE_WITH_TIMEOUT(player->session().gameData().byte(Friction), 44, 5000);
        QCOMPARE(player->session().gameData().byte(Gravity), before.byte(Gravity));
        QVERIFY(said(lines).contains(
            u"Ignored a message from 127.0.21.3 on port 6713: only the host sends the setup."_qs));
    }

    // A setup whose values the boxes would not take is refused whole.
    void aSetupOutOfRangeIsRefusedWhole()
    {
        const QStringList addresses = addressesOf(22);
        auto player = openCopy(addresses, 1);
        QSignalSpy lines(&player->session(), &GameSession::logged);
        GameImage zero = player->session().gameData();
        zero.setByte(Gravity, 0);
        zero.setByte(Friction, 11);
        const GameImage before = player->session().gameData();
        QCOMPARE(sendFrom(addresses[0], addresses[1], 6713, "Setup", Setup::encode(zero)), Ack);
        QTRY_VERIFY_WITH_TIMEOUT(
            said(lines).contains(u"Ignored the host's setup: Gravity 0 is outside 1 to 255."_qs), 5000);
        QVERIFY(player->session().gameData() == before);
    }

    // 32 half-open connections from addresses outside the game take only their own pool.
    void strangersNeverTakeAPlayersSlot()
    {
        const QStringList addresses = addressesOf(23);
        auto player = openCopy(addresses, 1);
        std::vector<std::unique_ptr<QTcpSocket>> strangers;
        for (int i = 0; i < 32; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(QStringLiteral("127.0.23.%1").arg(100 + i)));
            socket->connectToHost(QHostAddress(addresses[1]), 6712);
            QVERIFY(socket->waitForConnected(2000));
            socket->write("00"); // half a length, never more
            strangers.push_back(std::move(socket));
        }
        // Their own pool of 4 is full: the copy closes the others at once.
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(strangers.begin(), strangers.end(),
                                               [](const auto& socket) {
                                                   return socket->state() ==
                                                          QAbstractSocket::UnconnectedState;
                                               }) >= 32 - 4,
                                 5000);
        QCOMPARE(sendFrom(addresses[0], addresses[1], 6712, QByteArray(1, 2), "61"), Ack);
        QTRY_COMPARE_WITH_TIMEOUT(player->session().gameData().byte(Friction), 61, 5000);
    }

    // One player floods the chat while the window is busy: it fills its own share; the host's change still
    // finds room and is applied.
    void aFloodFillsOnlyItsSendersShare()
    {
        const QStringList addresses = addressesOf(24);
        auto player = openCopy(addresses, 1);
        const QByteArray line(9999, 'x');
        {
            Inbox::BusyScope busy; // the window is far behind
            int sent = 0;
            while (sent < 1000 && sendFrom(addresses[2], addresses[1], 6711, "flooder", line) == Ack)
                ++sent;
            QVERIFY2(sent < 1000, "the flood was never held back");
            QCOMPARE(sendFrom(addresses[0], addresses[1], 3077, "5", "123"), Ack);
        }
        QTRY_COMPARE_WITH_TIMEOUT(player->session().gameData().weaponStock(0, 5), 123, 20000);
    }

    void aChatLineStaysOneLine_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("msg");
        QTest::newRow("LF") << QByteArray("gg") << QByteArray("gg\nCheck: Player 3 (127.0.0.3) is in step.");
        QTest::newRow("CR") << QByteArray("gg") << QByteArray("a\rb");
        QTest::newRow("ESC") << QByteArray("gg") << QByteArray("\x1b[2Jcleared");
        QTest::newRow("NUL") << QByteArray("gg") << QByteArray("a\0b", 3);
        QTest::newRow("in the sender") << QByteArray("x]\n[host") << QByteArray("hi");
    }

    void aChatLineStaysOneLine()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, msg);
        QTemporaryDir dir;
        const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
        GameSession session;
        session.setTranscript(transcript);
        QSignalSpy lines(&session, &GameSession::logged);
        Receivers::showChatLine(session, from, msg);
        QCOMPARE(lines.size(), 1);
        const QString shown = lines.at(0).at(0).toString();
        QVERIFY(shown.startsWith(u'['));
        for (const QChar c : shown)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(shown));
        QFile file(transcript);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), shown + u'\n');
    }

    // The game this copy started still runs: a second "Go" is noted, not obeyed.
    void twoStartsStartTheGameOnce()
    {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("launches.txt"));
        const QString launcher = dir.filePath(QStringLiteral("launcher.sh"));
        QFile script(launcher);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> '" + record.toUtf8() + "'\nsleep 30\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        TestSupport::writeGameFolder(dir.path(), TestSupport::networkGame(addressesOf(25), 1));
        GameSession session;
        session.setGamePath(dir.path());
        session.setLauncher(launcher);
        session.load();
        QSignalSpy lines(&session, &GameSession::logged);
        Receivers::applyStartOrTeam(session, "Go", {});
        Receivers::applyStartOrTeam(session, "Go", {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        // A launch of the test's own, recorded after any the two starts made.
        const QString marker = dir.filePath(QStringLiteral("marker.sh"));
        QVERIFY(TestSupport::writeLauncher(marker, record));
        QCOMPARE(QProcess::execute(marker, {QStringLiteral("marker")}), 0);
        const QList<QByteArray> launches = TestSupport::readFile(record).trimmed().split('\n');
        QCOMPARE(launches.size(), 2);
        QCOMPARE(launches.last(), QByteArray("marker"));
        QCOMPARE(said(lines),
                 QStringList{u"The host started the game again; the game started here before is still "
                             u"running, so it is not started twice."_qs});
    }

    // Started from a folder holding an Install.exe of the user's, that one stays; the game folder's goes,
    // a link there is left as it is, and so is what it points to.
    void leftoversGoOnlyFromTheGameFolder()
    {
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(QStringLiteral("downloads"));
        const QString game = dir.filePath(QStringLiteral("game"));
        QVERIFY(QDir().mkpath(elsewhere));
        TestSupport::writeGameFolder(game, TestSupport::offlineGame());
        const auto touch = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
        };
        QVERIFY(touch(elsewhere + QStringLiteral("/Install.exe")));
        QVERIFY(touch(elsewhere + QStringLiteral("/keep.exe")));
        QVERIFY(touch(game + QStringLiteral("/Install.exe")));
        QVERIFY(
            QFile::link(elsewhere + QStringLiteral("/keep.exe"), game + QStringLiteral("/UnInstall.exe")));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere));
        auto w = TestSupport::openWindow(game, QHostAddress(QStringLiteral("127.0.25.9")));
        QDir::setCurrent(before);
        QVERIFY(QFile::exists(elsewhere + QStringLiteral("/Install.exe")));
        QVERIFY(!QFile::exists(game + QStringLiteral("/Install.exe")));
        QVERIFY(QFileInfo(game + QStringLiteral("/UnInstall.exe")).isSymLink());
        QVERIFY(QFile::exists(elsewhere + QStringLiteral("/keep.exe")));
    }
};

QTEST_MAIN(TestTrust)
#include "test_trust.moc"
