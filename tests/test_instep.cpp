// A network game stays in step: every edit of the host reaches the players
// once, whatever moves the focus; a late player's copy catches up; the host
// checks the players and mends them; a peer that knows only the ordinary
// ports gets the setup through them.
#include "core/error.h"
#include "core/game/gamefile.h"
#include "support/messageclient.h"
#include "core/session/channels.h"
#include "core/session/gamecopy.h"
#include "core/session/setupsync.h"
#include "gui/widgets/dialogs.h"
#include "support/fakeplayer.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace GameLayout;
using TestSupport::control;

namespace {

const QStringList Addresses = {QStringLiteral("127.0.13.1"), QStringLiteral("127.0.13.2"),
                               QStringLiteral("127.0.13.3")};

using Received = TestSupport::FakePlayer::Message;

// A peer on the ordinary six ports (not the setup channel) that acknowledges
// and records every message, in arrival order across the ports.
struct Recorder : TestSupport::FakePlayer
{
    explicit Recorder(const QString& address) : FakePlayer(address, ordinaryPorts()) {}
};

QStringList logLines(const MainWindow& w)
{
    return control<QPlainTextEdit>(&w, "Memo1")->toPlainText().split(u'\n');
}

void chooseTeam(MainWindow& w, int k)
{
    control<QComboBox>(&w, "teams")->setCurrentIndex(k);
    emit control<QComboBox>(&w, "teams")->activated(k);
}

} // namespace

class TestInStep : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    std::unique_ptr<MainWindow> mHost;
    QList<QProcess*> mPlayers;

    QString folder(int j) const { return mDir.filePath(QStringLiteral("copy%1").arg(j)); }
    QString transcript(int j) const { return mDir.filePath(QStringLiteral("transcript%1.txt").arg(j)); }
    QString launches() const { return mDir.filePath(QStringLiteral("launches.txt")); }

    void openHost(int players)
    {
        TestSupport::writeGameFolder(folder(0), TestSupport::networkGame(Addresses.mid(0, players), 0));
        mHost = TestSupport::openWindow(folder(0), QHostAddress(Addresses[0]));
        mHost->session().setLauncher(mDir.filePath(TestSupport::LauncherName));
    }

    /** A player's copy as a process of its own, on the game in its folder. */
    void startPlayer(int j)
    {
        mPlayers.append(
            TestSupport::startCopy(this, {folder(j), QStringLiteral("copy%1").arg(j), Addresses[j],
                                          mDir.filePath(TestSupport::LauncherName), transcript(j),
                                          mDir.filePath(QStringLiteral("config"))}));
    }

    void trigger(const char* action) { control<QAction>(mHost, action)->trigger(); }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        QVERIFY(TestSupport::writeLauncher(mDir.filePath(TestSupport::LauncherName), launches()));
    }
    void init()
    {
        Dialogs::shown().clear();
        QFile::remove(launches());
    }
    void cleanup()
    {
        mHost.reset();
        // Every player's copy ends here, whatever happened in the test.
        for (QProcess* process : std::as_const(mPlayers)) {
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
        mPlayers.clear();
    }

    void onlyLeavingABoxSends_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("typing") << QStringLiteral("Gravity") << QStringLiteral("type 150")
                                << QByteArray("150");
        QTest::newRow("arrow") << QStringLiteral("Friction") << QStringLiteral("arrow") << QByteArray("51");
        QTest::newRow("up key") << QStringLiteral("Mineac") << QStringLiteral("up") << QByteArray("4");
        QTest::newRow("page down") << QStringLiteral("Boobys") << QStringLiteral("page down")
                                   << QByteArray("0");
    }

    void onlyLeavingABoxSends()
    {
        QFETCH(QString, box);
        QFETCH(QString, how);
        QFETCH(QByteArray, sent);
        Recorder player(Addresses[1]);
        openHost(2);
        auto* edited = mHost->findChild<SpinBox*>(box);
        edited->setValue(box == u"Friction"_qs ? 50 : 3);
        mHost->session().setValueChanged(false);
        edited->setFocus(Qt::TabFocusReason);
        if (how == u"arrow"_qs)
            QTest::mouseClick(edited, Qt::LeftButton, {}, QPoint(edited->width() - 4, 4));
        else if (how == u"up"_qs)
            QTest::keyClick(edited, Qt::Key_Up);
        else if (how == u"page down"_qs)
            QTest::keyClick(edited, Qt::Key_PageDown);
        else
            TestSupport::typeInto(edited, QStringLiteral("150"));
        const int lines = logLines(*mHost).size();

        // Another window, a menu and a message box come and go: the box was not left.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        mHost->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mHost.get()));
        auto* menu = control<QMenu>(mHost, "regpop");
        menu->popup(mHost->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->close();
        QCoreApplication::processEvents();
        QVERIFY(edited->hasFocus());
        QVERIFY(player.messages.isEmpty());
        QCOMPARE(logLines(*mHost).size(), lines);

        // Leaving it sends once and logs once.
        QTest::keyClick(edited, Qt::Key_Tab);
        const int code = QStringList{u"Gravity"_qs,    u"Friction"_qs, u"Boobys"_qs,
                                     u"Ropeswings"_qs, u"Mineac"_qs,   u"Girdres"_qs}
                             .indexOf(box) +
                         1;
        const QByteArray tag(1, static_cast<char>(code));
        QCOMPARE(logLines(*mHost).size(), lines + 1);
        QTRY_COMPARE_WITH_TIMEOUT(player.messages, (QList<Received>{{6712, tag, sent}}), 5000);
        QCOMPARE(logLines(*mHost).last(),
                 QStringLiteral(">>>>You Changed ") + box + u" to "_qs + QString::fromLatin1(sent));
    }

    void aRefusedSenderIsAnsweredAndChangesNothing()
    {
        // A player's copy: changes are taken from the host only.
        TestSupport::writeGameFolder(folder(1), TestSupport::networkGame(Addresses.mid(0, 2), 1));
        auto player = TestSupport::openWindow(folder(1), QHostAddress(Addresses[1]));
        const GameImage before = player->session().gameData();
        MessageClient stranger;
        stranger.setLocalAddress(QHostAddress(QStringLiteral("127.0.13.9")));
        stranger.setHost(Addresses[1]);
        stranger.setPort(6712);
        stranger.setTimeOut(5000);
        stranger.setSenderField(QByteArray(1, 2)); // friction
        const QString line =
            u"Ignored a message from 127.0.13.9 on port 6712: only the host may change this game."_qs;
        for (int i = 0; i < 2; ++i) {
            try {
                QCOMPARE(stranger.send("1"), QByteArray("OK              "));
            } catch (const QuillError& error) {
                QFAIL(qPrintable(error.text()));
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(logLines(*player).contains(line), 5000);
        QVERIFY(player->session().gameData() == before);
        QCOMPARE(logLines(*player).count(line), 1); // once a minute at most
    }

    void anEditInABoxIsSentBeforeTheStart()
    {
        Recorder player(Addresses[1]);
        openHost(2);
        auto* gravity = control<SpinBox>(mHost, "Gravity");
        TestSupport::typeInto(gravity, QStringLiteral("77"));
        // Started while the window is not active, where no focus moves: the rule does not rely on one.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::mouseClick(control<ImageButton>(mHost, "go"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(player.messages, (QList<Received>{{6712, "\x01", "77"}, {6744, "Go", ""}}),
                                  5000);

        // And at the close of a network game's window (which moves no focus), before the file is written.
        player.messages.clear();
        mHost->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mHost.get()));
        TestSupport::typeInto(control<SpinBox>(mHost, "Friction"), QStringLiteral("9"));
        mHost->close();
        QTRY_COMPARE_WITH_TIMEOUT(player.messages, (QList<Received>{{6712, "\x02", "9"}}), 5000);
        QCOMPARE(TestSupport::readGameFolder(folder(0)).byte(Friction), 9);
    }

    void aPeerWithoutTheSetupChannelGetsTheOrdinaryMessages()
    {
        Recorder player(Addresses[1]);
        openHost(2);
        chooseTeam(*mHost, 1);
        QTRY_COMPARE_WITH_TIMEOUT(player.messages, (QList<Received>{{6744, "T", "1"}}), 5000);
        player.messages.clear();
        trigger("sendWholeSetup");

        const GameImage& game = mHost->session().gameData();
        // The host's team follows the refused setup at once; the ordinary messages come after it.
        QList<Received> expected{{6744, "T", "1"}};
        for (int k = 0; k < game.teamCount(); ++k) {
            expected.append({6744, "T", QByteArray::number(k)});
            for (int i = 0; i < 48; ++i)
                expected.append({3077, QByteArray::number(i), QByteArray::number(game.weaponStock(k, i))});
            const QByteArray worms = QByteArray::number(game.wormCount(k));
            expected.append({8696, worms, worms});
            for (int row = 0; row < std::min(game.wormCount(k), 10); ++row)
                expected.append({9884, QByteArray::number(row), QByteArray::number(game.wormEnergy(k, row))});
            if (game.teamController(k) > 155)
                expected.append(
                    {6712, "Ca0", QByteArray(1, static_cast<char>(game.teamController(k) - 155))});
        }
        for (const auto& [tag, offset, two] : {std::tuple{1, Gravity, false},
                                               {2, Friction, false},
                                               {3, BoobyCrates, false},
                                               {4, RopeSwings, false},
                                               {5, MineDelay, false},
                                               {6, GirderRestriction, true}})
            expected.append({6712, QByteArray(1, static_cast<char>(tag)),
                             QByteArray::number(two ? game.word(offset) : game.byte(offset))});
        expected.append({6744, "T", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(player.messages, expected, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(logLines(*mHost).last().contains(u"the number of teams (4)"_qs), 5000);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void lateCopiesCatchUpAndTheHostMendsTheRest()
    {
        // Player 1 starts before the host, with a game.dat changed behind its back: it asks, nobody answers.
        GameImage changed = TestSupport::networkGame(Addresses, 1);
        changed.setByte(weaponStock(0, 18), 99); // Sheep of the first team
        TestSupport::writeGameFolder(folder(1), changed);
        TestSupport::writeGameFolder(folder(2), TestSupport::networkGame(Addresses, 2));
        startPlayer(1);
        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(transcript(1)).contains("The host has not sent its setup"), 30000);

        // The host edits by typing, arrows and keys while player 2 is not there yet.
        openHost(3);
        TestSupport::typeInto(control<SpinBox>(mHost, "Gravity"), QStringLiteral("150"));
        auto* friction = control<SpinBox>(mHost, "Friction");
        QTest::mouseClick(friction, Qt::LeftButton, {}, QPoint(friction->width() - 4, 4));
        auto* mines = control<SpinBox>(mHost, "Mineac");
        mines->setFocus(Qt::TabFocusReason);
        QTest::keyClick(mines, Qt::Key_Up);
        QTest::keyClick(mines, Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(transcript(1)).contains(">>>>Host Changed Mineac"),
                                 10000);

        // Player 2 starts late and takes the host's setup whole.
        startPlayer(2);
        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(transcript(2)).contains(">>>>Host sent the whole setup"), 20000);

        // The check finds player 2 in step and names player 1's difference.
        QSignalSpy checked(&mHost->copy().setupSync(), &SetupSync::checkFinished);
        trigger("checkPlayers");
        QVERIFY(checked.wait(SetupSync::CheckAnswerMs + 5000));
        QStringList lines = logLines(*mHost);
        QVERIFY(lines.contains(u"Check: player2 (127.0.13.3) is in step."_qs));
        QVERIFY(lines.contains(u"Check: player1 (127.0.13.2) differs (yours -> theirs):"_qs));
        QVERIFY(lines.filter(u"Sheep"_qs).size() == 1);
        QVERIFY(lines.filter(u"Sheep"_qs).first().contains(u"-> 99"_qs));

        // "Send the whole setup" mends it.
        trigger("sendWholeSetup");
        checked.clear();
        trigger("checkPlayers");
        QVERIFY(checked.wait(SetupSync::CheckAnswerMs + 5000));
        lines = logLines(*mHost);
        QCOMPARE(lines.filter(u"is in step."_qs).size(), 3);

        // After "Go" the three files hold the same game; only the local index differs.
        QTest::mouseClick(control<ImageButton>(mHost, "go"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(launches()).count('\n'), 3, 15000);
        const GameImage host = TestSupport::readGameFolder(folder(0));
        QCOMPARE(host.byte(Gravity), 150);
        QCOMPARE(host.byte(Friction), TestSupport::networkGame(Addresses, 0).byte(Friction) + 1);
        for (int j : {1, 2}) {
            GameImage player = TestSupport::readGameFolder(folder(j));
            QCOMPARE(player.localPlayerIndex(), j);
            player.setByte(LocalPlayerIndex, 0);
            QVERIFY2(player == host, qPrintable(QStringLiteral("copy %1").arg(j)));
        }
    }
};

QTEST_MAIN(TestInStep)
#include "test_instep.moc"
