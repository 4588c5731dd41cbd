// A network game under faults, end to end: the host (this window) and three
// players, each a process of its own on an address of its own. While the host
// makes a seeded random run of edits, players are stopped and continued (some
// for longer than the acknowledgement's bound) and killed and started again
// on their stale game.dat; then the host starts. Every copy starts its game
// with the host's setup, none of the host's edits waits on the network, and a
// player that is away at the moment of the start is started when it is back.
#include "core/game/gamefile.h"
#include "core/net/messagesend.h"
#include "core/session/delivery.h"
#include "core/session/gamecopy.h"
#include "gui/widgets/dialogs.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace GameLayout;
using TestSupport::control;

namespace {

const QStringList Addresses = {QStringLiteral("127.0.27.1"), QStringLiteral("127.0.27.2"),
                               QStringLiteral("127.0.27.3"), QStringLiteral("127.0.27.4")};
const char* const OptionBoxes[] = {"Gravity", "Friction", "Boobys", "Ropeswings", "Mineac", "Girdres"};

} // namespace

class TestGameUnderFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    std::unique_ptr<MainWindow> mHost;
    QList<QProcess*> mPlayers{nullptr, nullptr, nullptr, nullptr}; // by index; 0 is the host
    QList<int> mAway; // players stopped or not running at the moment

    QString folder(int j) const { return mDir.filePath(QStringLiteral("copy%1").arg(j)); }
    QString launcher() const { return mDir.filePath(QStringLiteral("launcher.sh")); }
    QString launches() const { return mDir.filePath(QStringLiteral("launches.txt")); }
    QString games() const { return mDir.filePath(QStringLiteral("games.txt")); } // their process ids

    // The copies whose game was started, by index, as often as each was.
    QList<int> started() const
    {
        QList<int> copies;
        for (const QByteArray& line : TestSupport::readFile(launches()).split('\n')) {
            for (int j = 0; j < 4; ++j) {
                if (line.contains(QStringLiteral("/copy%1/").arg(j).toUtf8())) copies << j;
            }
        }
        return copies;
    }

    void startPlayer(int j)
    {
        mPlayers[j] = TestSupport::startCopy(this, {folder(j), QStringLiteral("copy%1").arg(j), Addresses[j],
                                                    launcher(),
                                                    mDir.filePath(QStringLiteral("transcript%1.txt").arg(j)),
                                                    mDir.filePath(QStringLiteral("config"))});
    }
    // Only a running copy: kill() of process 0 would signal the whole process group, the test run included.
    void signalPlayer(int j, int sig)
    {
        const qint64 pid = mPlayers[j] ? mPlayers[j]->processId() : 0;
        if (pid > 0) ::kill(static_cast<pid_t>(pid), sig);
    }
    void killPlayer(int j)
    {
        signalPlayer(j, SIGCONT);
        mPlayers[j]->kill();
        mPlayers[j]->waitForFinished(5000);
        delete mPlayers[j];
        mPlayers[j] = nullptr;
    }

    // Host and players on fresh game folders, every copy listening.
    void openGame()
    {
        QFile::remove(launches());
        for (int j = 0; j < 4; ++j)
            TestSupport::writeGameFolder(folder(j), TestSupport::networkGame(Addresses, j));
        for (int j = 1; j < 4; ++j)
            startPlayer(j);
        for (int j = 1; j < 4; ++j)
            QTRY_VERIFY_WITH_TIMEOUT(
                TestSupport::listening(Addresses[j], {6711, 6712, 6744, 3077, 8696, 9884, 6713}), 20000);
        mHost = TestSupport::openWindow(folder(0), QHostAddress(Addresses[0]), QStringLiteral("host"));
        mHost->session().setLauncher(launcher());
        QTRY_VERIFY_WITH_TIMEOUT(mHost->serversStarted(), 10000);
    }

    // Every copy started once, each with the host's game.
    void checkEveryoneStartedInStep()
    {
        // (Qt Test's own retrying waits three times as long before it reports.)
        QVERIFY2(QTest::qWaitFor([this] { return started().size() >= 4; }, 60000),
                 qPrintable(QStringLiteral("started: %1").arg(started().size())));
        QList<int> copies = started();
        std::sort(copies.begin(), copies.end());
        QCOMPARE(copies, (QList<int>{0, 1, 2, 3}));
        const GameImage game = TestSupport::readGameFolder(folder(0));
        QVERIFY(game == mHost->session().gameData());
        for (int j = 1; j < 4; ++j) {
            GameImage player = TestSupport::readGameFolder(folder(j));
            QCOMPARE(player.localPlayerIndex(), j);
            player.setByte(LocalPlayerIndex, 0);
            QVERIFY2(player == game,
                     qPrintable(QStringLiteral("copy %1 differs from the host's game").arg(j)));
        }
    }

    // One edit of the host's, as a user makes it; returns what it was.
    QString edit(TestSupport::Random& random)
    {
        auto* teams = control<QComboBox>(mHost, "teams");
        const auto chooseTeam = [&] { TestSupport::chooseItem(teams, random.bounded(0, teams->count())); };
        switch (random.bounded(0, 8)) {
        case 0: {
            auto* box = control<SpinBox>(mHost, OptionBoxes[random.bounded(0, 6)]);
            const int value = random.bounded(box->minimum(), box->maximum() + 1);
            TestSupport::typeInto(box, QString::number(value));
            TestSupport::focusTo(teams);
            return box->objectName() + u' ' + QString::number(value);
        }
        case 1: {
            auto* box = control<SpinBox>(mHost, OptionBoxes[random.bounded(0, 6)]);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, 4));
            TestSupport::focusTo(teams);
            return box->objectName() + QStringLiteral(" up");
        }
        case 2: {
            chooseTeam();
            const int weapon = random.bounded(0, 48);
            TestSupport::clickItem(control<QListWidget>(mHost, "wepsnames"), weapon);
            auto* amount = control<SpinBox>(mHost, "wepamount");
            const int value = random.bounded(amount->minimum(), amount->maximum() + 1);
            TestSupport::typeInto(amount, QString::number(value));
            TestSupport::focusTo(teams);
            return QStringLiteral("weapon %1 of team %2: %3")
                .arg(weapon)
                .arg(teams->currentIndex())
                .arg(value);
        }
        case 3: {
            chooseTeam();
            auto* count = control<SpinBox>(mHost, "amountw");
            const int value = random.bounded(1, 9);
            TestSupport::typeInto(count, QString::number(value));
            TestSupport::focusTo(teams);
            return QStringLiteral("worms of team %1: %2").arg(teams->currentIndex()).arg(value);
        }
        case 4: {
            chooseTeam();
            auto* worms = control<QListWidget>(mHost, "Worms");
            if (worms->count() == 0) return QStringLiteral("no worm to change");
            const int row = random.bounded(0, worms->count());
            TestSupport::clickItem(worms, row);
            const int energy = random.bounded(1, 1000);
            control<QLineEdit>(mHost, "energy")->setText(QString::number(energy));
            QTest::mouseClick(control<QPushButton>(mHost, "ce"), Qt::LeftButton);
            return QStringLiteral("energy of worm %1 of team %2: %3")
                .arg(row)
                .arg(teams->currentIndex())
                .arg(energy);
        }
        case 5:
            chooseTeam();
            return QStringLiteral("team %1").arg(teams->currentIndex());
        case 6:
            control<QAction>(mHost, "undo")->trigger();
            return QStringLiteral("undo");
        default:
            control<QAction>(mHost, "redo")->trigger();
            return QStringLiteral("redo");
        }
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        // Records each start and lives on as a game would, so a second start is noted, not obeyed.
        QFile script(launcher());
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> '" + launches().toUtf8() + "'\necho $$ >> '" +
                     games().toUtf8() + "'\nexec sleep 120 </dev/null >/dev/null 2>&1\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            // What each copy saw, to tell why.
            if (mHost) qInfo("host:\n%s", qPrintable(control<QPlainTextEdit>(mHost, "Memo1")->toPlainText()));
            for (int j = 1; j < 4; ++j)
                qInfo("player %d:\n%s", j,
                      TestSupport::readFile(mDir.filePath(QStringLiteral("transcript%1.txt").arg(j)))
                          .constData());
        }
        for (QProcess*& process : mPlayers) {
            if (!process) continue;
            if (process->processId() > 0) ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
            process->kill();
            process->waitForFinished(5000);
            delete process;
            process = nullptr;
        }
        mHost.reset();
        // The games the launcher left running.
        for (const QByteArray& pid : TestSupport::readFile(games()).split('\n')) {
            if (pid.toInt() > 0) ::kill(static_cast<pid_t>(pid.toInt()), SIGKILL);
        }
        QFile::remove(games());
    }

    void aGameUnderFaultsStartsEveryoneInStep()
    {
        TestSupport::Random random;
        openGame();
        TestSupport::HoldUpWatcher watcher(mHost.get());

        // Where in the run each fault comes: a short stop, one past the acknowledgement's bound, a crash
        // and a start again, then a few more of any kind.
        constexpr int Edits = 30;
        enum Fault { ShortStop, LongStop, Crash };
        QMap<int, Fault> faults{{random.bounded(0, 8), ShortStop},
                                {random.bounded(8, 16), LongStop},
                                {random.bounded(16, 24), Crash}};
        for (int extra = 0; extra < 2; ++extra)
            faults.insert(random.bounded(0, Edits - 2), Fault(random.bounded(0, 3)));
        mAway.clear();

        qint64 longest = 0;
        QStringList made;
        for (int k = 0; k < Edits; ++k) {
            if (faults.contains(k)) {
                QList<int> present;
                for (int j = 1; j < 4; ++j) {
                    if (!mAway.contains(j)) present << j;
                }
                if (!present.isEmpty()) {
                    const int j = present[random.bounded(0, present.size())];
                    mAway << j;
                    const Fault fault = faults[k];
                    const int ms = fault == ShortStop  ? random.bounded(1000, 3000)
                                   : fault == LongStop ? random.bounded(6000, 9000)
                                                       : random.bounded(1000, 5000);
                    made << QStringLiteral("[player %1 %2 for %3 ms]")
                                .arg(j)
                                .arg(fault == Crash ? u"killed"_qs : u"stopped"_qs)
                                .arg(ms);
                    if (fault == Crash) {
                        killPlayer(j);
                        QTimer::singleShot(ms, this, [this, j] {
                            startPlayer(j); // on the game.dat it had: no edit writes it
                            mAway.removeAll(j);
                        });
                    } else {
                        signalPlayer(j, SIGSTOP);
                        QTimer::singleShot(ms, this, [this, j] {
                            if (mPlayers[j]) signalPlayer(j, SIGCONT);
                            mAway.removeAll(j);
                        });
                    }
                }
            }
            QElapsedTimer timer;
            timer.start();
            made << edit(random);
            longest = std::max(longest, timer.elapsed());
            QTest::qWait(random.bounded(50, 500));
        }
        qInfo("edits and faults: %s", qPrintable(made.join(QStringLiteral("; "))));
        QTest::mouseClick(control<ImageButton>(mHost, "go"), Qt::LeftButton);

        checkEveryoneStartedInStep();
        QTRY_VERIFY_WITH_TIMEOUT(mAway.isEmpty(), 10000); // every timer of the run has fired
        // Nothing of the host's waited on the network: no edit took near an acknowledgement's bound, no
        // control was disabled, no window was modal.
        QVERIFY2(longest < MessageSend::Limits().acknowledgement / 2, qPrintable(QString::number(longest)));
        QCOMPARE(watcher.disabled, QStringList());
        QCOMPARE(watcher.modal, 0);
        QCOMPARE(Dialogs::shown(), QStringList());
    }

    // A player away at the very moment of the start (its copy crashed, or its machine hung past the
    // acknowledgement's bound) is started once it is back, with the host's game.
    void aPlayerAwayAtTheStartIsStartedWhenBack_data()
    {
        QTest::addColumn<bool>("crashed");
        QTest::newRow("crashed and started again") << true;
        QTest::newRow("hung") << false;
    }

    void aPlayerAwayAtTheStartIsStartedWhenBack()
    {
        QFETCH(bool, crashed);
        openGame();
        TestSupport::typeInto(control<SpinBox>(mHost, "Gravity"), QStringLiteral("150"));
        TestSupport::focusTo(control<QComboBox>(mHost, "teams"));
        if (crashed)
            killPlayer(2);
        else
            signalPlayer(2, SIGSTOP);
        TestSupport::typeInto(control<SpinBox>(mHost, "Friction"), QStringLiteral("12"));
        TestSupport::focusTo(control<QComboBox>(mHost, "teams"));
        QTest::mouseClick(control<ImageButton>(mHost, "go"), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(mHost->copy().stateText(2).contains(QStringLiteral("missed the start")),
                                 15000);
        const auto startedSoFar = [this] {
            QList<int> copies = started();
            std::sort(copies.begin(), copies.end());
            return copies;
        };
        QTRY_COMPARE_WITH_TIMEOUT(startedSoFar(), (QList<int>{0, 1, 3}), 15000);

        if (crashed)
            startPlayer(2);
        else
            signalPlayer(2, SIGCONT);
        checkEveryoneStartedInStep();
        const QString lines = control<QPlainTextEdit>(mHost, "Memo1")->toPlainText();
        QCOMPARE(lines.count(QStringLiteral("player2 (127.0.27.3) did not get the start")), 1);
        QTRY_VERIFY_WITH_TIMEOUT(control<QPlainTextEdit>(mHost, "Memo1")
                                     ->toPlainText()
                                     .contains(QStringLiteral("player2 (127.0.27.3) got the start.")),
                                 30000);
    }
};

QTEST_MAIN(TestGameUnderFaults)
#include "test_e2e_faults.moc"
