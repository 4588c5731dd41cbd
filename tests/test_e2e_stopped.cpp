// A player whose program hangs holds up nobody: the host (this window) and
// three players as processes of their own on 127.0.17.1 to .4. Player 2's
// process is stopped while the host edits and starts the game; players 1 and
// 3 start with the host's game, and once player 2 runs again the host brings
// it back in step. Nothing in the host's window is ever disabled or modal.
#include "core/game/gamefile.h"
#include "core/session/delivery.h"
#include "core/session/gamecopy.h"
#include "core/session/setupsync.h"
#include "gui/widgets/dialogs.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace GameLayout;
using TestSupport::control;

namespace {

const QStringList Addresses = {QStringLiteral("127.0.17.1"), QStringLiteral("127.0.17.2"),
                               QStringLiteral("127.0.17.3"), QStringLiteral("127.0.17.4")};

} // namespace

class TestStoppedPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QList<QProcess*> mPlayers;

    QString folder(int j) const { return mDir.filePath(QStringLiteral("copy%1").arg(j)); }
    QString transcript(int j) const { return mDir.filePath(QStringLiteral("transcript%1.txt").arg(j)); }
    QString launches() const { return mDir.filePath(QStringLiteral("launches.txt")); }

    // Only a running copy: kill() of process 0 would signal the whole process group, the test run included.
    void signalPlayer(int j, int sig)
    {
        const qint64 pid = mPlayers[j - 1]->processId();
        if (pid > 0) ::kill(static_cast<pid_t>(pid), sig);
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        QVERIFY(TestSupport::writeLauncher(mDir.filePath(QStringLiteral("launcher.sh")), launches()));
    }

    void cleanupTestCase()
    {
        for (QProcess* process : std::as_const(mPlayers)) {
            if (process->processId() > 0) ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
            process->kill();
            process->waitForFinished(5000);
        }
    }

    void aStoppedPlayerHoldsUpNobody()
    {
        for (int j = 0; j < 4; ++j)
            TestSupport::writeGameFolder(folder(j), TestSupport::networkGame(Addresses, j));
        for (int j = 1; j < 4; ++j) {
            mPlayers.append(
                TestSupport::startCopy(this, {folder(j), QStringLiteral("copy%1").arg(j), Addresses[j],
                                              mDir.filePath(QStringLiteral("launcher.sh")), transcript(j),
                                              mDir.filePath(QStringLiteral("config"))}));
        }
        for (int j = 1; j < 4; ++j)
            QTRY_VERIFY_WITH_TIMEOUT(
                TestSupport::listening(Addresses[j], {6711, 6712, 6744, 3077, 8696, 9884, 6713}), 20000);
        auto host = TestSupport::openWindow(folder(0), QHostAddress(Addresses[0]), QStringLiteral("host"));
        host->session().setLauncher(mDir.filePath(QStringLiteral("launcher.sh")));
        QTRY_VERIFY_WITH_TIMEOUT(host->serversStarted(), 10000);
        TestSupport::HoldUpWatcher watcher(host.get());

        signalPlayer(2, SIGSTOP);

        // Typing, an arrow, a team choice, a weapon and an undo.
        TestSupport::typeInto(control<SpinBox>(host, "Gravity"), QStringLiteral("150"));
        auto* friction = control<SpinBox>(host, "Friction");
        QTest::mouseClick(friction, Qt::LeftButton, {}, QPoint(friction->width() - 4, 4));
        TestSupport::chooseItem(control<QComboBox>(host, "teams"), 2);
        TestSupport::clickItem(control<QListWidget>(host, "wepsnames"), 18); // Sheep
        TestSupport::typeInto(control<SpinBox>(host, "wepamount"), QStringLiteral("9"));
        TestSupport::typeInto(control<SpinBox>(host, "Mineac"), QStringLiteral("7"));
        TestSupport::focusTo(control<QComboBox>(host, "teams"));
        control<QAction>(host, "undo")->trigger(); // the mine delay goes back
        QCOMPARE(host->session().gameData().byte(MineDelay),
                 TestSupport::networkGame(Addresses, 0).byte(MineDelay));
        QTest::mouseClick(control<ImageButton>(host, "go"), Qt::LeftButton);

        // The host and players 1 and 3 start, each with the host's game.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(launches()).count('\n'), 3, 15000);
        const GameImage game = TestSupport::readGameFolder(folder(0));
        QCOMPARE(game.byte(Gravity), 150);
        QCOMPARE(game.byte(weaponStock(2, 18)), 9);
        for (int j : {1, 3}) {
            GameImage player = TestSupport::readGameFolder(folder(j));
            QCOMPARE(player.localPlayerIndex(), j);
            player.setByte(LocalPlayerIndex, 0);
            QVERIFY2(player == game, qPrintable(QStringLiteral("copy %1").arg(j)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(host->copy().delivery().isBehind(2), 15000);

        // Player 2 runs again: the host brings it back in the background, and the check agrees.
        signalPlayer(2, SIGCONT);
        QTRY_COMPARE_WITH_TIMEOUT(host->copy().delivery().status(2).state, Delivery::State::InStep, 60000);
        QSignalSpy checked(&host->copy().setupSync(), &SetupSync::checkFinished);
        control<QAction>(host, "checkPlayers")->trigger();
        QVERIFY(checked.wait(SetupSync::CheckAnswerMs + 5000));
        const QString lines = control<QPlainTextEdit>(host, "Memo1")->toPlainText();
        for (int j = 1; j < 4; ++j) {
            const QString inStep =
                QStringLiteral("Check: player%1 (%2) is in step.").arg(j).arg(Addresses[j]);
            QVERIFY2(lines.contains(inStep), qPrintable(inStep));
        }
        QCOMPARE(lines.count(QStringLiteral("player2 (127.0.17.3) cannot be reached")), 1);

        QCOMPARE(watcher.disabled, QStringList());
        QCOMPARE(watcher.modal, 0);
        QCOMPARE(Dialogs::shown(), QStringList());
    }
};

QTEST_MAIN(TestStoppedPlayer)
#include "test_e2e_stopped.moc"
