// Start-up: the roles shape the window, the greeting, hints, the scheme
// folder, a missing game.dat, and the command line.
#include "core/platform/platform.h"
#include "core/session/commandline.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/spinbox.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::control;

class TestStartup : public QObject
{
    Q_OBJECT

    QStringList memoLines(const MainWindow& w)
    {
        // Splits the memo's whole text at newlines, so a greeting line whose value is left empty
        // still counts as a line of its own.
        return control<QPlainTextEdit>(&w, "Memo1")->toPlainText().split(u'\n');
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    // Each test starts with no stored settings and no recorded message boxes, so the hint box
    // starts from its default and box counts start at zero.
    void init()
    {
        Platform::ownSettings()->clear();
        Dialogs::shown().clear();
    }

    // A game without network players gives the narrow window of 411 pixels with the side panel
    // hidden, no role text, and a greeting whose address and role stay blank.
    void offlineWindow()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QCOMPARE(w->width(), 411);
        QVERIFY(!control<QFrame>(w, "Panel1")->isVisible());
        QVERIFY(!w->session().isNetworkGame());
        QCOMPARE(w->roleText(), QString());
        QVERIFY(control<ImageButton>(w, "scheme")->isEnabled());
        QVERIFY(control<ImageButton>(w, "go")->isEnabled());
        QCOMPARE(
            memoLines(*w).mid(0, 5),
            (QStringList{QStringLiteral("Welcome to vorn chat, your ip is "), QStringLiteral("and you are "),
                         QStringLiteral("You might have to wait a bit for everyone to get here."),
                         QStringLiteral("Thanks for using vorn :)."), QStringLiteral("Marro and Pellow.")}));
        QCOMPARE(control<QComboBox>(w, "teams")->count(), 4);
        QCOMPARE(control<QComboBox>(w, "teams")->currentText(), QStringLiteral("4 Teams :"));
        QCOMPARE(control<SpinBox>(w, "Gravity")->value(), 100);
        QCOMPARE(control<SpinBox>(w, "Girdres")->value(), 300);
        // Opening must leave the scheme folder existing on disk and must not mark any value as
        // changed.
        QVERIFY(QDir(w->session().schemeFolder()).exists());
        QVERIFY(!w->session().valueChanged());
    }

    // The second argument and the opened address both point at the first entry of the address
    // list, which the test expects to make this window the host's.
    void hostWindow()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(
            dir.path(),
            TestSupport::networkGame({QStringLiteral("127.0.1.1"), QStringLiteral("127.0.1.2")}, 0));
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QCOMPARE(w->width(), 669);
        QVERIFY(control<QFrame>(w, "Panel1")->isVisible());
        // 669 - 258 is 411, the offline window's width, so the panel starts where the narrow
        // layout ends.
        QCOMPARE(control<QFrame>(w, "Panel1")->x(), 669 - 258);
        QCOMPARE(w->roleText(), QStringLiteral("the Host (You do all the editing :))"));
        // Even the host cannot use the scheme button or the weapon names list, while the option
        // spin boxes stay enabled.
        QVERIFY(!control<ImageButton>(w, "scheme")->isEnabled());
        QVERIFY(!control<QListWidget>(w, "wepsnames")->isEnabled());
        QVERIFY(control<SpinBox>(w, "Gravity")->isEnabled());
        const QStringList lines = memoLines(*w);
        // In a network game a chat banner comes first, so the greeting starts one line lower than
        // offline and carries the address and role.
        QCOMPARE(lines.value(0), QStringLiteral("VORN Chat V1.0"));
        QCOMPARE(lines.value(1), QStringLiteral("Welcome to vorn chat, your ip is 127.0.1.1"));
        QCOMPARE(lines.value(2), QStringLiteral("and you are the Host (You do all the editing :))"));
    }

    // Three addresses, 2 as the second argument and the window opened on the third address: the
    // test expects the player role and every listed control disabled.
    void playerWindow()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(
            dir.path(),
            TestSupport::networkGame(
                {QStringLiteral("127.0.1.1"), QStringLiteral("127.0.1.2"), QStringLiteral("127.0.1.3")}, 2));
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.3")));
        QCOMPARE(w->roleText(), QStringLiteral("a Player (The controls are disabled, only host may edit)"));
        QVERIFY(w->session().isPlayer());
        const QList<QWidget*> disabled = {
            control<SpinBox>(w, "Gravity"),    control<SpinBox>(w, "Mineac"),
            control<SpinBox>(w, "Friction"),   control<SpinBox>(w, "Girdres"),
            control<SpinBox>(w, "Ropeswings"), control<SpinBox>(w, "Boobys"),
            control<ImageButton>(w, "go"),     control<ImageButton>(w, "scheme"),
            control<SpinBox>(w, "wepamount"),  control<QSlider>(w, "wepslide"),
            control<QPushButton>(w, "ch"),     control<QLineEdit>(w, "energy"),
            control<SpinBox>(w, "amountw"),    control<QPushButton>(w, "ce")};
        // Each control must be disabled and also look it: it is grabbed, enabled and grabbed
        // again, the two images must differ, and it is disabled again afterwards.
        for (QWidget* control : disabled) {
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
            // And it looks it: the same control enabled is drawn otherwise.
            const QImage looks = control->grab().toImage();
            control->setEnabled(true);
            QVERIFY2(control->grab().toImage() != looks, qPrintable(control->objectName()));
            control->setEnabled(false);
        }
        QCOMPARE(memoLines(*w).value(1), QStringLiteral("Welcome to vorn chat, your ip is 127.0.1.3"));
        QCOMPARE(memoLines(*w).value(2),
                 QStringLiteral("and you are a Player (The controls are disabled, only host may edit)"));
    }

    // The inner block destroys the first window before the second opens, so only the stored value
    // can carry the unchecked state; with no stored value the box starts checked.
    void hintsAreKeptAtClosing()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        {
            auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
            QVERIFY(control<QCheckBox>(w, "enahnt")->isChecked()); // no value yet: hints on
            control<QCheckBox>(w, "enahnt")->click();
            w->close();
        }
        // Closing must have written Hints as 0 for the unchecked box.
        QCOMPARE(Platform::ownSettings()->value(QStringLiteral("Hints")).toInt(), 0);
        auto again = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QVERIFY(!control<QCheckBox>(again, "enahnt")->isChecked());
    }

    // A change made through the session in a network game must reach game.dat when the window
    // closes.
    void networkGameIsSavedAtClosing()
    {
        QTemporaryDir dir;
        GameImage game = TestSupport::networkGame({QStringLiteral("127.0.1.1")}, 0);
        TestSupport::writeGameFolder(dir.path(), game);
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        w->session().setOption(2, 7); // friction
        w->close();
        QCOMPARE(TestSupport::readGameFolder(dir.path()).byte(2716), 7); // friction
    }

    // A team count, player count and local player far outside their ranges must not be used as
    // given: the test expects six teams, the player role and a greeting with no address.
    void damagedCountsStayInTheTables()
    {
        QTemporaryDir dir;
        GameImage game =
            TestSupport::networkGame({QStringLiteral("127.0.1.1"), QStringLiteral("127.0.1.2")}, 0);
        game.setByte(1127, 200); // the team count
        game.setByte(268, 250);  // the player count
        game.setByte(3164, 99);  // the local player
        TestSupport::writeGameFolder(dir.path(), game);
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QCOMPARE(control<QComboBox>(w, "teams")->count(), 6);
        QCOMPARE(w->roleText(), QStringLiteral("a Player (The controls are disabled, only host may edit)"));
        QCOMPARE(memoLines(*w).value(1), QStringLiteral("Welcome to vorn chat, your ip is "));
    }

    // No game could be loaded: the box says what failed, what was tried and
    // where that came from (or, when no folder is known at all, where it was
    // looked for), and what to do; the window then edits, saves and starts
    // nothing, so no zeroed game.dat is ever written.
    void noGameSaysWhatWasTriedAndWritesNothing_data()
    {
        // none: the game folder does not exist; data: it exists without game.dat; short: game.dat
        // is too short; registry: no folder is given at all.
        QTest::addColumn<QString>("setup"); // what the game folder holds
        QTest::addColumn<QString>("error"); // the box's first line; empty: any
        QTest::addColumn<QString>("origin");
        // With a folder given, the box's second line is "Tried", the native game.dat path, then
        // this origin and a period.
        const QString given = u"the game folder was given with --game-dir"_qs;
        QTest::newRow("missing folder") << u"none"_qs << u"Path not found."_qs << given;
        QTest::newRow("folder without game.dat") << u"data"_qs << u"File not found."_qs << given;
        QTest::newRow("short game.dat") << u"short"_qs << u"Read beyond end of file."_qs << given;
        // No --game-dir, no stored folder, and a registry without W2Path (on Linux the tests'
        // WINEPREFIX leads nowhere and their HOME holds no launcher's prefix).
#ifdef Q_OS_WIN
        const QString lookedIn = u"W2Path is not set in the registry"_qs;
#else
        // On other systems the expected line includes the WINEPREFIX of the test's own
        // environment.
        const QString lookedIn =
            u"W2Path is not set in the Wine prefix "_qs + qEnvironmentVariable("WINEPREFIX") +
            u", and no launcher's Wine prefix (Steam, Lutris, Bottles, Heroic, PlayOnLinux) "
            "holds the game"_qs;
#endif
        QTest::newRow("no W2Path") << u"registry"_qs << u"No game folder is known."_qs << lookedIn;
    }
    void noGameSaysWhatWasTriedAndWritesNothing()
    {
        QFETCH(QString, setup);
        QFETCH(QString, error);
        QFETCH(QString, origin);
        QTemporaryDir dir;
        // Only the missing-folder case points at a subfolder that is never created; the other
        // cases use the temporary folder itself.
        const QString folder = setup == u"none"_qs ? dir.filePath(u"no-game"_qs) : dir.path();
        // The data folder is made in every case, so "data" has a folder without game.dat and
        // "short" can write its file there.
        QDir().mkpath(dir.filePath(u"data"_qs));
        const QString game = dir.filePath(u"data/game.dat"_qs);
        const QByteArray shortGame(3283, 'x');
        if (setup == u"short"_qs) {
            QFile file(game);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(shortGame) == 3283);
        }
        StartOptions options;
        // Without gameDir the window must find a folder on its own, and the test environment
        // leaves it none.
        if (setup != u"registry"_qs) options.gameDir = folder;
        options.listen = QHostAddress(QStringLiteral("127.0.1.9"));
        MainWindow w(options);
        // The terminate action does nothing here, so the window stays up after the box for the
        // checks below.
        w.setTerminate([] {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // The box comes after the window is shown, so this waits for it; exactly one box may be
        // recorded.
        QTRY_COMPARE(Dialogs::shown().size(), 1);
        const QStringList lines = Dialogs::shown().first().split(u'\n');
        if (!error.isEmpty()) QCOMPARE(lines.value(0), error);
        // With no folder known there is no path to name, so the second line is the origin alone.
        if (setup == u"registry"_qs)
            QCOMPARE(lines.value(1), origin + u'.'); // no path such as "/data/game.dat"
        else
            QCOMPARE(lines.value(1), u"Tried "_qs + QDir::toNativeSeparators(w.session().gameDataFile()) +
                                         u"; "_qs + origin + u'.');
        // The third line must name every way out: the menu command, the diagnostic command,
        // --game-dir and --demo.
        for (const QString& hint : {u"\"Choose the Game Folder...\""_qs, u"quillmark-cli doctor"_qs,
                                    u"--game-dir"_qs, u"--demo"_qs})
            QVERIFY2(lines.value(2).contains(hint), qPrintable(hint));

        // The window shows it, and nothing can edit or write the game.
        QCOMPARE(control<QComboBox>(&w, "teams")->currentText(), u"No game loaded"_qs);
        for (const char* name : {"teams", "Gravity", "wepamount", "amountw", "ch", "go", "scheme"})
            QVERIFY2(!control<QWidget>(&w, name)->isEnabled(), name);
        auto* save = control<QAction>(&w, "saveGame");
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->statusTip(), GameSession::NoGameLoaded);
        // Ctrl+S with the save action disabled must write nothing; the files are checked at the
        // end.
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        // Even a start image that could be pressed writes nothing.
        Dialogs::shown().clear();
        control<ImageButton>(&w, "go")->setEnabled(true);
        QTest::mouseClick(control<ImageButton>(&w, "go"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown(), QStringList{GameSession::NoGameLoaded + u'.'});
        // close must succeed at once: with no game there is no unsaved change to ask about.
        QVERIFY(w.close()); // nothing to ask about
        // The short file must be unchanged byte for byte; otherwise no game.dat may exist in the
        // temporary folder or in the missing subfolder.
        if (setup == u"short"_qs) {
            QFile file(game);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), shortGame);
        } else {
            QVERIFY(!QFile::exists(game));
            QVERIFY(!QFile::exists(dir.filePath(u"no-game/data/game.dat"_qs)));
        }
    }

    // A port held by another program: the note says which, why, and what --listen does.
    void portInUseIsExplained()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress(QStringLiteral("127.0.1.8")), 6711));
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.8")));
        // Exactly one memo line may be a note, and it must name the port and address, say the port
        // is in use and mention --listen.
        const QStringList notes = memoLines(*w).filter(u"Note: "_qs);
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().startsWith(u"Note: could not listen on port(s) 6711 (127.0.1.8: "_qs),
                 qPrintable(notes.first()));
        QVERIFY2(notes.first().contains(u"already in use"_qs, Qt::CaseInsensitive),
                 qPrintable(notes.first()));
        QVERIFY2(notes.first().contains(u"--listen"_qs), qPrintable(notes.first()));
    }

    void commandLine_data()
    {
        // exitCode 2 marks a usage error; exitNow marks runs that end right after parsing, which
        // --help does too, with code 0.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("exitNow");
        // What a run without an early exit takes; a null text: the option is not given.
        QTest::addColumn<QString>("gameDir");
        QTest::addColumn<QString>("logon");
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<bool>("demo");
        // A null text marks an option that is not given; a plain run listens on 0.0.0.0.
        const QString none;
        QTest::newRow("plain") << QStringList{} << 0 << false << none << none << QStringLiteral("0.0.0.0")
                               << none << none << false;
        QTest::newRow("all options")
            << QStringList{QStringLiteral("--game-dir"),   QStringLiteral("/g"),
                           QStringLiteral("--logon"),      QStringLiteral("me"),
                           QStringLiteral("--listen"),     QStringLiteral("127.0.1.2"),
                           QStringLiteral("--launcher"),   QStringLiteral("/bin/true"),
                           QStringLiteral("--transcript"), QStringLiteral("/tmp/t"),
                           QStringLiteral("--demo")}
            << 0 << false << QStringLiteral("/g") << QStringLiteral("me") << QStringLiteral("127.0.1.2")
            << QStringLiteral("/bin/true") << QStringLiteral("/tmp/t") << true;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frob")} << 2 << true << none << none
                                        << none << none << none << false;
        QTest::newRow("missing value") << QStringList{QStringLiteral("--game-dir")} << 2 << true << none
                                       << none << none << none << none << false;
        QTest::newRow("bad address") << QStringList{QStringLiteral("--listen"), QStringLiteral("nowhere")}
                                     << 2 << true << none << none << none << none << none << false;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << true << none << none << none
                              << none << none << false;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(bool, exitNow);
        // A program name goes first, as in argv, so args hold only the options.
        const CommandLine::Result result =
            CommandLine::parse(QStringList{QStringLiteral("quillmark")} + args);
        QCOMPARE(result.exitNow, exitNow);
        QCOMPARE(result.exitCode, exitCode);
        // A failing run's output must fit on one line.
        if (exitCode != 0) QVERIFY(!result.output.contains(u'\n'));
        if (exitNow) return;
        QFETCH(QString, gameDir);
        QFETCH(QString, logon);
        QFETCH(QString, listen);
        QFETCH(QString, launcher);
        QFETCH(QString, transcript);
        QFETCH(bool, demo);
        // Present or not, then the text (a null and an empty text compare equal).
        QCOMPARE(result.options.gameDir.has_value(), !gameDir.isNull());
        QCOMPARE(result.options.gameDir.value_or(QString()), gameDir);
        QCOMPARE(result.options.logon.has_value(), !logon.isNull());
        QCOMPARE(result.options.logon.value_or(QString()), logon);
        QCOMPARE(result.options.listen, QHostAddress(listen));
        QCOMPARE(result.options.launcher, launcher);
        QCOMPARE(result.options.transcript, transcript);
        QCOMPARE(result.demo, demo);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
