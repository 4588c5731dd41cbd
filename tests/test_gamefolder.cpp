// The game folder chosen in the window: offered by the box of a failed load
// and by the options menu in every role, refused without data/game.dat,
// stored, loaded at once by a window that starts as at start, used first on
// the next start, passed over once it no longer holds the game, and forgotten.
#include "core/platform/platform.h"
#include "core/session/commandline.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/imagebutton.h"
#include "support/testsupport.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::control;

namespace {

const QString Listen = u"127.0.52.1"_s;
const QString Player = u"127.0.52.2"_s;

QStringList memoLines(const MainWindow& window)
{
    return control<QPlainTextEdit>(&window, "Memo1")->toPlainText().split(u'\n');
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString noGameDat(const QString& folder)
{
    const QString data = native(u"data/game.dat"_s);
    return u"The folder "_s + native(folder) + u" holds no "_s + data +
           u", so it is not the game's folder. Choose the folder the game is installed in, the one that "
           "holds "_s +
           data + u'.';
}

} // namespace

class TestGameFolder : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;

    QString folder(const QString& name) const { return mDir->filePath(name); }

    // A window as the program opens it: with --game-dir only when given, kept on its successors.
    std::unique_ptr<MainWindow> open(const std::optional<QString>& gameDir)
    {
        StartOptions options;
        options.gameDir = gameDir;
        options.logon = u"tester"_s;
        options.listen = QHostAddress(Listen);
        auto window = std::make_unique<MainWindow>(options);
        window->setTerminate([] {});
        MainWindow::keepCurrent(window);
        window->show();
        return window;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        Platform::ownSettings()->clear();
        Dialogs::shown().clear();
    }

    // The box of a failed load offers the choice; a folder without the game is
    // refused and the dialog offered again; the one chosen is stored and loaded
    // at once, as at start: a host's game gets its chat panel, greeting and ports.
    void failedLoadOffersToChooseTheFolder()
    {
        const QString game =
            TestSupport::writeGameFolder(folder(u"Wörms 2"_s), TestSupport::networkGame({Listen, Player}, 0));
        QVERIFY(QDir().mkpath(folder(u"empty/data"_s)));
        Dialogs::setNextChoice(true);
        Dialogs::setNextFolderName(folder(u"empty"_s));
        Dialogs::setNextFolderName(game);
        auto window = open(folder(u"no game here"_s));
        const QPointer<MainWindow> first = window.get();
        QTRY_VERIFY(window.get() != first.data());

        QCOMPARE(Dialogs::shown().size(), 2);
        const QStringList box = Dialogs::shown().first().split(u'\n');
        QVERIFY2(box.value(1).contains(u"the game folder was given with --game-dir"_s),
                 qPrintable(box.value(1)));
        QVERIFY2(box.value(2).contains(u"\"Choose the Game Folder...\""_s), qPrintable(box.value(2)));
        QCOMPARE(Dialogs::shown().last(), noGameDat(folder(u"empty"_s)));
        QCOMPARE(Platform::storedGameFolder(), game);

        QVERIFY(window->session().isLoaded());
        QCOMPARE(window->session().gamePath(), game);
        QVERIFY(window->session().isHost());
        QVERIFY(window->isVisible());
        QCOMPARE(window->width(), 669);
        QVERIFY(control<QFrame>(window, "Panel1")->isVisible());
        const QStringList lines = memoLines(*window);
        QCOMPARE(lines.value(0), u"VORN Chat V1.0"_s);
        QCOMPARE(lines.value(2), u"and you are the Host (You do all the editing :))"_s);
        QVERIFY2(lines.contains(u"The game folder "_s + native(game) + u" was chosen in the window."_s),
                 qPrintable(lines.join(u'\n')));
        // The ports went from the replaced window to this one.
        QTRY_VERIFY(window->serversStarted());
        QVERIFY(memoLines(*window).filter(u"could not listen"_s).isEmpty());
        QVERIFY(TestSupport::listening(Listen, {6711, 6712}));
        QTRY_VERIFY(first.isNull()); // deleted once its handler had returned
    }

    void cancellingChangesNothing()
    {
        const QString game = TestSupport::writeGameFolder(folder(u"game"_s), TestSupport::offlineGame());
        auto window = open(game);
        MainWindow* const first = window.get();
        Dialogs::setNextFolderName(folder(u"nowhere"_s));
        Dialogs::setNextFolderName(game + u"/data"_s); // the data folder itself is no game folder
        control<QAction>(window, "chooseGameFolder")->trigger();
        QCOMPARE(Dialogs::shown(),
                 (QStringList{noGameDat(folder(u"nowhere"_s)), noGameDat(game + u"/data"_s)}));
        QCOMPARE(window.get(), first);
        QVERIFY(window->isVisible());
        QVERIFY(Platform::storedGameFolder().isEmpty());
    }

    // Choosing ends this window's game as closing does: unsaved offline edits
    // are asked about (Cancel keeps everything), a network game is saved.
    void choosingClosesTheGameAsClosingDoes_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("offline, Cancel") << false << true;
        QTest::newRow("offline, Save") << false << false;
        QTest::newRow("host") << true << false;
    }
    void choosingClosesTheGameAsClosingDoes()
    {
        QFETCH(bool, network);
        QFETCH(bool, cancel);
        const GameImage image =
            network ? TestSupport::networkGame({Listen, Player}, 0) : TestSupport::offlineGame();
        const QString first = TestSupport::writeGameFolder(folder(u"first"_s), image);
        const QString second = TestSupport::writeGameFolder(folder(u"second"_s), TestSupport::offlineGame());
        auto window = open(first);
        window->session().setOption(1, 77); // gravity
        Dialogs::setNextFolderName(second);
        Dialogs::setNextSaveAnswer(cancel ? Dialogs::SaveAnswer::Cancel : Dialogs::SaveAnswer::Save);
        control<QAction>(window, "chooseGameFolder")->trigger();
        QCOMPARE(Dialogs::shown().size(), network ? 0 : 1);
        QCOMPARE(TestSupport::readGameFolder(first).byte(2715), cancel ? 100 : 77);
        QCOMPARE(window->session().gamePath(), cancel ? first : second);
        QCOMPARE(Platform::storedGameFolder(), cancel ? QString() : second);
    }

    // The next start takes the stored folder after --game-dir and before the
    // registry; one that no longer holds the game is passed over with a line.
    void nextStartUsesTheStoredFolder_data()
    {
        QTest::addColumn<bool>("gameDir");
        QTest::addColumn<bool>("stale");
        QTest::newRow("stored") << false << false;
        QTest::newRow("--game-dir first") << true << false;
        QTest::newRow("stored, game gone") << false << true;
    }
    void nextStartUsesTheStoredFolder()
    {
        QFETCH(bool, gameDir);
        QFETCH(bool, stale);
        const QString stored = TestSupport::writeGameFolder(folder(u"stored"_s), TestSupport::offlineGame());
        const QString given = TestSupport::writeGameFolder(folder(u"given"_s), TestSupport::offlineGame());
        Platform::storeGameFolder(stored);
        if (stale) QVERIFY(QFile::remove(stored + u"/data/game.dat"_s));
        auto window = open(gameDir ? std::optional<QString>(given) : std::nullopt);
        const QStringList lines = memoLines(*window);
        if (gameDir) {
            QCOMPARE(window->session().gamePath(), given);
            QVERIFY(lines.contains(u"The game folder "_s + native(given) + u" was given with --game-dir."_s));
        } else if (!stale) {
            QCOMPARE(window->session().gamePath(), stored);
            QVERIFY(lines.contains(u"The game folder "_s + native(stored) + u" was chosen in the window."_s));
        } else {
            QVERIFY(lines.contains(u"The stored game folder "_s + native(stored) + u" no longer holds "_s +
                                   native(u"data/game.dat"_s) + u", so it was passed over."_s));
            // The tests' registry has no W2Path: no folder is known, and the box says so plainly.
            QVERIFY(!window->session().isLoaded());
            QTRY_COMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().first().section(u'\n', 0, 0), u"No game folder is known."_s);
            QVERIFY(!Dialogs::shown().first().contains(u"Tried"_s));
        }
    }

    // Both entries are in the options menu in every role; Forget acts only when a folder is stored.
    void optionsMenuInEveryRole_data()
    {
        QTest::addColumn<int>("local"); // -1 offline
        QTest::newRow("offline") << -1;
        QTest::newRow("host") << 0;
        QTest::newRow("player") << 1;
    }
    void optionsMenuInEveryRole()
    {
        QFETCH(int, local);
        const GameImage image =
            local < 0 ? TestSupport::offlineGame() : TestSupport::networkGame({Listen, Player}, local);
        const QString game = TestSupport::writeGameFolder(folder(u"game"_s), image);
        auto window = open(game);
        auto* menu = control<QMenu>(window, "regpop");
        auto* choose = control<QAction>(window, "chooseGameFolder");
        auto* forget = control<QAction>(window, "forgetGameFolder");
        QVERIFY(menu->actions().contains(choose) && menu->actions().contains(forget));
        QCOMPARE(choose->text(), u"Choose the Game Folder..."_s);
        QVERIFY(choose->isEnabled());
        QVERIFY(!forget->isEnabled());
        QCOMPARE(forget->statusTip(), u"No game folder is stored"_s);

        const QString other = TestSupport::writeGameFolder(folder(u"other"_s), TestSupport::offlineGame());
        Dialogs::setNextFolderName(other);
        choose->trigger();
        QCOMPARE(window->session().gamePath(), other);
        forget = control<QAction>(window, "forgetGameFolder");
        QVERIFY(forget->isEnabled());
        forget->trigger();
        QVERIFY(Platform::storedGameFolder().isEmpty());
        QVERIFY(!forget->isEnabled());
        QCOMPARE(memoLines(*window).last(),
                 u"The stored game folder "_s + native(other) +
                     u" is forgotten: later starts look for the game without it."_s);
    }

    void forgetOnTheCommandLine()
    {
        const CommandLine::Result result =
            CommandLine::parse({u"quillmark"_s, u"--forget-game-folder"_s, u"--demo"_s});
        QVERIFY(!result.exitNow);
        QVERIFY(result.forgetGameFolder);
        QVERIFY(!CommandLine::parse({u"quillmark"_s}).forgetGameFolder);
    }

#ifndef Q_OS_WIN
    // The program itself: a start without the option uses the stored folder, one with it forgets it first.
    void programForgetsBeforeItStarts_data()
    {
        QTest::addColumn<bool>("forget");
        QTest::newRow("stored folder used") << false;
        QTest::newRow("--forget-game-folder") << true;
    }
    void programForgetsBeforeItStarts()
    {
        QFETCH(bool, forget);
        const QString game = TestSupport::writeGameFolder(folder(u"game"_s), TestSupport::offlineGame());
        const QString config = folder(u"config"_s);
        const QString settings = config + u"/Quelvanti/vorn.conf"_s;
        QVERIFY(TestSupport::writeFile(settings, "[General]\nGameFolder=" + game.toUtf8() + '\n'));
        const QString transcript = folder(u"transcript.txt"_s);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"QUILLMARK_AUTO_DISMISS"_s, u"1"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, config);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QStringList args{u"--listen"_s, Listen, u"--transcript"_s, transcript};
        if (forget) args.append(u"--forget-game-folder"_s);
        program.start(TestSupport::program(u"quillmark"_s), args);
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(10000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(transcript).contains("Marro and Pellow."), 30000);
        const QByteArray chosen = "The game folder " + game.toUtf8() + " was chosen in the window.";
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(transcript).contains(chosen), !forget, 10000);
        QSettings stored(settings, QSettings::IniFormat);
        QCOMPARE(stored.contains(u"GameFolder"_s), !forget);
    }
#endif
};

QTEST_MAIN(TestGameFolder)
#include "test_gamefolder.moc"
