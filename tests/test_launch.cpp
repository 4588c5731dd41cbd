// Starting the game: offline, as the host of a network game, and the emergency start.
#include "core/platform/platform.h"
#include "core/session/delivery.h"
#include "core/session/gamecopy.h"
#ifdef Q_OS_WIN
#include "core/platform/win32registry.h"
#endif
#include "gui/widgets/dialogs.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/spinbox.h"
#include "support/testsupport.h"

#include <QDate>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

using TestSupport::control;
using Message = TestSupport::RecordingPeer::Message;

class TestLaunch : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    std::unique_ptr<MainWindow> w;
    bool mTerminated = false;

    QString record() const { return mDir.filePath(QStringLiteral("launched.txt")); }

    void open(const GameImage& game, const QString& listen = QStringLiteral("127.0.10.1"))
    {
        TestSupport::writeGameFolder(mDir.path(), game);
        w = TestSupport::openWindow(mDir.path(), QHostAddress(listen));
        const QString launcher = mDir.filePath(TestSupport::LauncherName);
        QVERIFY(TestSupport::writeLauncher(launcher, record()));
        w->session().setLauncher(launcher);
        mTerminated = false;
        w->setTerminate([this] { mTerminated = true; });
    }

    QList<QByteArray> launched() const
    {
        QFile file(record());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split('\n') : QList<QByteArray>();
    }

    // The launches recorded before two markers: a chat line to this copy (queued behind anything the
    // start sent it, its "Go" included) has been shown, and then a launch of the test's own has been
    // recorded.
    QList<QByteArray> launchedBeforeMarkers() const
    {
        if (w->session().isNetworkGame() && w->session().playerCount() > 0) {
            w->copy().delivery().send(w->session().localPlayerIndex(), {Catalogue::Chat, "marker", "marker"});
            const auto back = [this] {
                return control<QPlainTextEdit>(w, "Memo1")->toPlainText().contains(u"[marker] marker"_qs);
            };
            if (!QTest::qWaitFor(back, 5000)) return {"the chat marker did not come back"};
        }
        if (QProcess::execute(mDir.filePath(TestSupport::LauncherName), {QStringLiteral("marker")}) != 0)
            return {"the launch marker failed"};
        QList<QByteArray> lines = launched();
        if (lines.isEmpty() || lines.takeLast() != "marker") return {"the launch marker is not last"};
        return lines;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init()
    {
        Dialogs::shown().clear();
        QFile::remove(record());
        Platform::ownSettings()->clear();
    }
    void cleanup() { w.reset(); }

    // The start image: offline the game is saved, opened and the program
    // ends; the host sends "Go" to everyone, itself first, and its own copy
    // acts on it. Only the left button starts.
    void start_data()
    {
        QTest::addColumn<QStringList>("players");  // empty: an offline game
        QTest::addColumn<int>("playerCount");      // -1: one per address
        QTest::addColumn<QList<int>>("listening"); // players whose copy answers
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<int>>("reached"); // players whose copy got "Go"
        QTest::addColumn<bool>("started");       // saved and opened here
        QTest::addColumn<bool>("terminated");
        QTest::addColumn<QStringList>("dialogs");
        const QStringList three = {QStringLiteral("127.0.10.1"), QStringLiteral("127.0.10.2"),
                                   QStringLiteral("127.0.10.3")};
        const QStringList one = {QStringLiteral("127.0.10.1")};
        const QList<int> none;
        QTest::newRow("offline") << QStringList() << -1 << none << int(Qt::LeftButton) << none << true << true
                                 << QStringList();
        QTest::newRow("host") << three << -1 << QList<int>{1, 2} << int(Qt::LeftButton) << QList<int>{1, 2}
                              << true << false << QStringList();
        // The host's own "Go" goes first; a player that is gone holds up nobody.
        QTest::newRow("second player unreachable") << three << -1 << QList<int>{2} << int(Qt::LeftButton)
                                                   << QList<int>{2} << true << false << QStringList();
        QTest::newRow("one player: only the host")
            << one << -1 << none << int(Qt::LeftButton) << none << true << false << QStringList();
        QTest::newRow("no players: nobody")
            << one << 0 << none << int(Qt::LeftButton) << none << false << false << QStringList();
        QTest::newRow("offline, right button")
            << QStringList() << -1 << none << int(Qt::RightButton) << none << false << false << QStringList();
        QTest::newRow("host, middle button") << three << -1 << QList<int>{1, 2} << int(Qt::MiddleButton)
                                             << none << false << false << QStringList();
    }

    void start()
    {
        QFETCH(QStringList, players);
        QFETCH(int, playerCount);
        QFETCH(QList<int>, listening);
        QFETCH(int, button);
        QFETCH(QList<int>, reached);
        QFETCH(bool, started);
        QFETCH(bool, terminated);
        QFETCH(QStringList, dialogs);
        std::vector<std::unique_ptr<TestSupport::RecordingPeer>> peers(static_cast<size_t>(players.size()));
        for (int j : listening) {
            peers[j] = std::make_unique<TestSupport::RecordingPeer>(QHostAddress(players[j]), 6744);
            QVERIFY(peers[j]->isListening());
        }
        GameImage game =
            players.isEmpty() ? TestSupport::offlineGame() : TestSupport::networkGame(players, 0);
        if (playerCount >= 0) game.setByte(268, playerCount);
        open(game);
        w->session().setOption(2, 33); // friction: what a start saves

        QTest::mouseClick(control<ImageButton>(w, "go"), Qt::MouseButton(button));

        if (started) {
            QTRY_COMPARE_WITH_TIMEOUT(
                launched(), (QList<QByteArray>{(mDir.path() + QStringLiteral("/worms2.exe")).toUtf8()}),
                5000);
        } else {
            QCOMPARE(launchedBeforeMarkers(), QList<QByteArray>());
        }
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(2716) == 33, started);
        QCOMPARE(QFile(mDir.filePath(QStringLiteral("data/game.dat"))).size(), qint64(3284));
        QCOMPARE(mTerminated, terminated);
        QCOMPARE(Dialogs::shown(), dialogs);
        const QList<Message> go = {{"Go", ""}};
        for (int j : listening) {
            if (reached.contains(j)) QTRY_COMPARE_WITH_TIMEOUT(peers[j]->messages, go, 5000);
            QCOMPARE(peers[j]->messages, reached.contains(j) ? go : QList<Message>());
        }
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
        // Every start by the left button notes the day (days since 30 December 1899, a little-endian double).
#ifdef Q_OS_WIN
        // The registry's own bytes, which must be of type REG_BINARY.
        const auto stored = Win32Registry::readBinary(Win32Registry::Root::CurrentUser,
                                                      Platform::ownKey().toStdWString(), L"LastGame");
        const QByteArray lastGame = stored ? QByteArray::fromStdString(*stored) : QByteArray();
#else
        const QByteArray lastGame = Platform::ownSettings()->value(QStringLiteral("LastGame")).toByteArray();
#endif
        QCOMPARE(lastGame.size(), button == Qt::LeftButton ? 8 : 0);
        if (lastGame.size() == 8) {
            const quint64 bits = qFromLittleEndian<quint64>(lastGame.constData());
            double days = 0;
            std::memcpy(&days, &bits, sizeof days);
            QCOMPARE(days, double(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
        }
    }

    // Ctrl+S writes game.dat and starts nothing, in every role; a player's
    // copy saves what the host sent.
    void saveWithoutStarting_data()
    {
        QTest::addColumn<QStringList>("players"); // empty: offline
        QTest::addColumn<int>("local");
        QTest::newRow("offline") << QStringList() << 0;
        QTest::newRow("host") << QStringList{u"127.0.10.1"_qs, u"127.0.10.8"_qs} << 0;
        QTest::newRow("player") << QStringList{u"127.0.10.9"_qs, u"127.0.10.1"_qs} << 1;
    }
    void saveWithoutStarting()
    {
        QFETCH(QStringList, players);
        QFETCH(int, local);
        open(players.isEmpty() ? TestSupport::offlineGame() : TestSupport::networkGame(players, local));
        w->session().setOption(2, 33); // friction, by the user or by the host's message
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(2716), 33);
        QCOMPARE(Dialogs::shown(), QStringList());
        QCOMPARE(launchedBeforeMarkers(), QList<QByteArray>());
        QVERIFY(!mTerminated);
        QVERIFY(w->isVisible());
        QVERIFY(!w->session().hasUnsavedChanges());
    }

    // Closing an offline window with unsaved edits asks; only Cancel keeps it.
    void closingWithUnsavedEditsAsks_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer"); // a Dialogs::SaveAnswer
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("friction"); // in game.dat afterwards
        const int before = TestSupport::offlineGame().byte(2716);
        QTest::newRow("save") << true << int(Dialogs::SaveAnswer::Save) << true << 33;
        QTest::newRow("discard") << true << int(Dialogs::SaveAnswer::Discard) << true << before;
        QTest::newRow("cancel") << true << int(Dialogs::SaveAnswer::Cancel) << false << before;
        QTest::newRow("nothing to save") << false << int(Dialogs::SaveAnswer::Cancel) << true << before;
    }
    void closingWithUnsavedEditsAsks()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, friction);
        open(TestSupport::offlineGame());
        if (edited) {
            // Typed into a box and not left yet: that is an edit too.
            TestSupport::typeInto(control<SpinBox>(w, "Friction"), u"33"_qs);
        }
        if (edited) Dialogs::setNextSaveAnswer(Dialogs::SaveAnswer(answer));
        QCOMPARE(w->close(), closes);
        QCOMPARE(w->isVisible(), !closes);
        QCOMPARE(Dialogs::shown().size(), edited ? 1 : 0);
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(2716), friction);
        if (!closes) QCOMPARE(w->session().gameData().byte(2716), 33); // the edits are still there
    }

    // An offline start that cannot happen says why and keeps the window and
    // its edits (saved by then); once the cause is put right it starts.
    void failedOfflineStartKeepsTheWindow()
    {
        open(TestSupport::offlineGame());
        w->session().setOption(2, 33); // friction
        w->session().setLauncher(mDir.filePath(u"no-such-launcher"_qs));
        QTest::mouseClick(control<ImageButton>(w, "go"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY2(Dialogs::shown().first().contains(u"was not found or cannot be run"_qs),
                 qPrintable(Dialogs::shown().first()));
        QVERIFY(!mTerminated);
        QVERIFY(w->isVisible());
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(2716), 33);
        QCOMPARE(w->session().gameData().byte(2716), 33);

        w->session().setLauncher(mDir.filePath(TestSupport::LauncherName));
        QTest::mouseClick(control<ImageButton>(w, "go"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(launched().size(), 1, 5000);
        QVERIFY(mTerminated);
    }

    void emergencyStartOnAPlayersCopy()
    {
        open(TestSupport::networkGame({QStringLiteral("127.0.10.1"), QStringLiteral("127.0.10.6")}, 1),
             QStringLiteral("127.0.10.6"));
        w->session().setOption(2, 77); // friction
        control<QPushButton>(w, "SpeedButton1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(launched().size(), 1, 5000);
        QVERIFY(!w->isVisible());
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(2716), 77); // friction
        QVERIFY(!Platform::ownSettings()->contains(QStringLiteral("LastGame")));
    }

    void startButtonShowsItsPressedLook()
    {
        open(TestSupport::networkGame({QStringLiteral("127.0.10.1"), QStringLiteral("127.0.10.7")}, 1),
             QStringLiteral("127.0.10.7"));
        control<ImageButton>(w, "go")->setEnabled(true);
        QTest::mousePress(control<ImageButton>(w, "go"), Qt::LeftButton);
        QVERIFY(control<ImageButton>(w, "go")->showsDown());
        QTest::mouseRelease(control<ImageButton>(w, "go"), Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!control<ImageButton>(w, "go")->showsDown());
    }
};

QTEST_MAIN(TestLaunch)
#include "test_launch.moc"
