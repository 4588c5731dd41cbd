// One network game across two systems on 127.0.43.x: this Linux build and
// the Windows build under real Wine, each way round. The Windows copy runs
// from the folder that goes into the zip, installed into a Wine prefix; it
// finds its game through the prefix's registry (written with `wine reg add`)
// in a folder with a non-Latin name, and starts worms2.exe (a stand-in)
// itself. The host edits an option, a weapon stock and a worm count and
// starts; the other copy applies each change, writes the host's game.dat but
// for the local player index, and starts the game. Last, the Windows copy's
// game folder chosen in its window, kept in its registry key.
#include "core/game/gamefile.h"
#include "core/platform/winereg.h"
#include "support/mixedgame.h"
#include "support/testsupport.h"
#include "wine/winerun.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool copyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target)) return false;
    }
    return true;
}

} // namespace

class TestWineMixed : public QObject
{
    Q_OBJECT

    // Kept in the build folder: made once (the slow part), reused by every later run.
    const QString mPrefix = QStringLiteral(QUILLMARK_BINARY_DIR "/tests/wine-prefix-mixed");
    const QString mInstalled = mPrefix + u"/drive_c/Program Files/Quillmark"_s;
    const QString mTestFolder = mPrefix + u"/drive_c/quillmark-test"_s;
    const QString mWindowsGame = mPrefix + u"/drive_c/Игры/Worms 2"_s;
    const QString mWindowsGamePath = u"C:\\Игры\\Worms 2"_s;
    QTemporaryDir mDir;
    QString mWhyNot;

    QString linuxGame() const { return mDir.filePath(u"linux"_s); }
    QString launches() const { return mDir.filePath(u"launches.txt"_s); }
    QString windowsTranscript() const { return mTestFolder + u"/transcript.txt"_s; }
    static QString windowsTranscriptPath() { return u"C:\\quillmark-test\\transcript.txt"_s; }

    void addValue(const QString& key, const QString& name, const QString& value)
    {
        const WineRun::Result added = WineRun::run(
            mPrefix, u"wine"_s, {u"reg"_s, u"add"_s, key, u"/v"_s, name, u"/d"_s, value, u"/f"_s}, 60000);
        QVERIFY2(added.finished && added.exitCode == 0, added.err.right(400).constData());
    }

    // A Windows program of the prefix, headless, message boxes answering themselves.
    QProcess* startWindows(const QString& program, const QStringList& args)
    {
        auto* process = new QProcess(this);
        QProcessEnvironment env = WineRun::environment(mPrefix);
        env.insert(u"WINEQT_QPA_PLATFORM"_s, u"offscreen"_s); // Wine passes no QT_ variable on
        env.insert(u"QUILLMARK_AUTO_DISMISS"_s, u"1"_s);
        // Qt's DLLs and plugins for the host driver.
        env.insert(u"WINEPATH"_s, u"C:\\Program Files\\Quillmark"_s);
        env.insert(u"WINEQT_PLUGIN_PATH"_s, u"C:\\Program Files\\Quillmark"_s);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(u"wine"_s, QStringList{program} + args);
        return process;
    }

    static void stop(QProcess* process)
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }

    // The Windows copy's game folder: game, the stand-in worms2.exe, no record of a start.
    void prepareWindowsGame(int local)
    {
        TestSupport::writeGameFolder(mWindowsGame, MixedGame::game(local));
        QFile::remove(mWindowsGame + u"/worms2.exe"_s);
        QFile::remove(mWindowsGame + u"/launched.txt"_s);
        QVERIFY(QFile::copy(WineRun::programs() + u"/standin.exe"_s, mWindowsGame + u"/worms2.exe"_s));
        QFile::remove(windowsTranscript());
    }

    // Both games equal the edited game, but for whose copy each is.
    void compareGames()
    {
        const QByteArray onWindows = TestSupport::readFile(mWindowsGame + u"/data/game.dat"_s);
        const QByteArray onLinux = TestSupport::readFile(GameFile::pathFor(linuxGame()));
        QCOMPARE(onWindows.size(), GameLayout::FileSize);
        QCOMPARE(onLinux.size(), GameLayout::FileSize);
        for (int i = 0; i < GameLayout::FileSize; ++i) {
            if (i != GameLayout::LocalPlayerIndex)
                QVERIFY2(onWindows[i] == onLinux[i], qPrintable(u"byte %1 differs"_s.arg(i)));
        }
        QCOMPARE(onWindows[GameLayout::LocalPlayerIndex] + onLinux[GameLayout::LocalPlayerIndex], 1);
        const int windowsLocal = onWindows[GameLayout::LocalPlayerIndex];
        QVERIFY(TestSupport::readGameFolder(mWindowsGame) == MixedGame::edited(windowsLocal));
    }

    // The stand-in ran once, from the game folder.
    void windowsGameStarted()
    {
        const QString record = mWindowsGame + u"/launched.txt"_s;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 60000);
        const QStringList lines =
            QString::fromUtf8(TestSupport::readFile(record)).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(mWindowsGamePath + u"\\worms2.exe"_s, Qt::CaseInsensitive),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].compare(mWindowsGamePath, Qt::CaseInsensitive) == 0, qPrintable(lines[1]));
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        mWhyNot = WineRun::unusable();
        const QString folder = QStringLiteral(QUILLMARK_WINDOWS_FOLDER);
        if (mWhyNot.isEmpty() && !QFile::exists(folder + u"/quillmark.exe"_s))
            mWhyNot = folder + u" does not exist: scripts/build-windows makes it"_s;
        if (!mWhyNot.isEmpty()) {
            // scripts/test builds for Windows first: there, not running is a failure.
            if (qEnvironmentVariableIsSet("QUILLMARK_REQUIRE_WINDOWS")) QFAIL(qPrintable(mWhyNot));
            return;
        }
        if (!WinePrefix::isPrefix(mPrefix)) {
            // Its status is no guide: it fails where Wine has no 32-bit part, which the test needs not.
            const WineRun::Result made = WineRun::run(mPrefix, u"wineboot"_s, {u"-i"_s}, 300000);
            QVERIFY2(made.finished && WineRun::flushRegistry(mPrefix) && WinePrefix::isPrefix(mPrefix),
                     made.err.right(400).constData());
        }
        // Installed as a user would: the folder of the zip, copied whole. The tests
        // add the headless platform and the host driver in a folder of their own.
        QVERIFY(copyFolder(folder, mInstalled));
        QVERIFY(copyFolder(QStringLiteral(QUILLMARK_WINDOWS_TEST_KIT), mTestFolder));
        QVERIFY(QDir().mkpath(mInstalled + u"/platforms"_s));
        QVERIFY(
            QFile::rename(mTestFolder + u"/qoffscreen.dll"_s, mInstalled + u"/platforms/qoffscreen.dll"_s));
        addValue(u"HKCU\\Software\\Team17SoftwareLTD\\Worms2"_s, u"W2Path"_s, mWindowsGamePath);
        addValue(u"HKCU\\Software\\Team17SoftwareLTD\\FRONTEND\\Worms2"_s, u"Logon"_s, u"Wine Player"_s);
    }

    void cleanupTestCase()
    {
        if (mWhyNot.isEmpty()) WineRun::stop(mPrefix);
    }

    void windowsCliPrintsWhatLinuxPrints_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("table") << QStringList{};
        QTest::newRow("json") << QStringList{u"--json"_s};
    }

    void windowsCliPrintsWhatLinuxPrints()
    {
        if (!mWhyNot.isEmpty()) QSKIP(qPrintable(mWhyNot));
        QFETCH(QStringList, options);
        prepareWindowsGame(1);
        QProcess* cli = startWindows(u"C:\\Program Files\\Quillmark\\quillmark-cli.exe"_s,
                                     QStringList{u"show"_s} + options +
                                         QStringList{mWindowsGamePath + u"\\data\\game.dat"_s});
        QVERIFY(cli->waitForFinished(60000));
        QCOMPARE(cli->exitCode(), 0);
        const TestSupport::CliRun onLinux = TestSupport::runCli(
            QStringList{u"show"_s} + options + QStringList{mWindowsGame + u"/data/game.dat"_s});
        QCOMPARE(onLinux.status, 0);
        QCOMPARE(cli->readAllStandardOutput(), onLinux.out);
    }

    void linuxHostWindowsPlayer()
    {
        if (!mWhyNot.isEmpty()) QSKIP(qPrintable(mWhyNot));
        TestSupport::writeGameFolder(linuxGame(), MixedGame::game(0));
        QFile::remove(launches());
        const QString launcher = mDir.filePath(TestSupport::LauncherName);
        QVERIFY(TestSupport::writeLauncher(launcher, launches()));
        auto host = TestSupport::openWindow(linuxGame(), QHostAddress(MixedGame::Addresses[0]));
        host->session().setLauncher(launcher);

        prepareWindowsGame(1);
        QProcess* player = startWindows(
            u"C:\\Program Files\\Quillmark\\quillmark.exe"_s,
            {u"--listen"_s, MixedGame::Addresses[1], u"--transcript"_s, windowsTranscriptPath()});
        const auto stopPlayer = qScopeGuard([player] { stop(player); });
        // Its log-on name and game came from the registry; it has taken the host's setup.
        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(windowsTranscript()).contains(">>>>Host sent the whole setup") ||
                player->state() == QProcess::NotRunning,
            90000);
        QCOMPARE(player->state(), QProcess::Running);
        QVERIFY(TestSupport::readFile(windowsTranscript())
                    .contains("Welcome to vorn chat, your ip is 127.0.43.2"));

        MixedGame::editAndStart(*host);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mWindowsGame + u"/launched.txt"_s), 60000);
        const QByteArray lines = TestSupport::readFile(windowsTranscript());
        QVERIFY2(lines.contains(">>>>Host Changed Gravity to 50"), lines.constData());
        QVERIFY(lines.contains(">>>>Host Changed Uzi to 20 for team : Blue Lagoon"));
        QVERIFY(lines.contains(">>>>Host took 1 worm from the team : Blue Lagoon"));
        windowsGameStarted();
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(launches()).trimmed(),
                                  (linuxGame() + u"/worms2.exe"_s).toUtf8(), 10000);
        compareGames();
        QCOMPARE(player->state(), QProcess::Running); // a network copy keeps running
    }

    void windowsHostLinuxPlayer()
    {
        if (!mWhyNot.isEmpty()) QSKIP(qPrintable(mWhyNot));
        prepareWindowsGame(0);
        const QString go = mTestFolder + u"/go.txt"_s;
        QFile::remove(go);
        // The host's edits are made in a Windows program of the tests' own, on the main window.
        QProcess* host = startWindows(u"C:\\quillmark-test\\mixed_host.exe"_s,
                                      {MixedGame::Addresses[0], u"C:\\quillmark-test\\go.txt"_s});
        const auto stopHost = qScopeGuard([host] { stop(host); });
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::listening(MixedGame::Addresses[0], {6711, 6712, 6744, 6713}) ||
                                     host->state() == QProcess::NotRunning,
                                 90000);
        QVERIFY2(host->state() == QProcess::Running, host->readAllStandardOutput().constData());

        TestSupport::writeGameFolder(linuxGame(), MixedGame::game(1));
        QFile::remove(launches());
        const QString launcher = mDir.filePath(TestSupport::LauncherName);
        QVERIFY(TestSupport::writeLauncher(launcher, launches()));
        const QString transcript = mDir.filePath(u"transcript.txt"_s);
        QProcess* player = TestSupport::startCopy(this, {linuxGame(), u"linux"_s, MixedGame::Addresses[1],
                                                         launcher, transcript, mDir.filePath(u"config"_s)});
        const auto stopPlayer = qScopeGuard([player] { stop(player); });
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(transcript).contains(">>>>Host sent the whole setup"),
                                 20000);

        QFile word(go);
        QVERIFY(word.open(QIODevice::WriteOnly));
        word.close();
        QVERIFY(host->waitForFinished(120000));
        QCOMPARE(host->exitStatus(), QProcess::NormalExit);
        QVERIFY2(host->exitCode() == 0, host->readAllStandardOutput().constData());

        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(launches()).trimmed() == (linuxGame() + u"/worms2.exe"_s).toUtf8(), 10000);
        const QByteArray lines = TestSupport::readFile(transcript);
        QVERIFY2(lines.contains(">>>>Host Changed Gravity to 50"), lines.constData());
        QVERIFY(lines.contains(">>>>Host Changed Uzi to 20 for team : Blue Lagoon"));
        QVERIFY(lines.contains(">>>>Host took 1 worm from the team : Blue Lagoon"));
        windowsGameStarted();
        compareGames();
    }

    // The Windows copy keeps the folder chosen in its window in its registry key
    // and takes it before W2Path; doctor names it; --forget-game-folder forgets it.
    void windowsCopyTakesItsStoredFolder()
    {
        if (!mWhyNot.isEmpty()) QSKIP(qPrintable(mWhyNot));
        prepareWindowsGame(0); // where W2Path leads
        const QString storedPath = u"C:\\Gespeichert\\Würmer"_s;
        TestSupport::writeGameFolder(mPrefix + u"/drive_c/Gespeichert/Würmer"_s, TestSupport::offlineGame());
        const QString key = u"HKCU\\Software\\Quelvanti\\vorn"_s;
        addValue(key, u"GameFolder"_s, storedPath);
        const auto forget = qScopeGuard([this, key] {
            WineRun::run(mPrefix, u"wine"_s, {u"reg"_s, u"delete"_s, key, u"/v"_s, u"GameFolder"_s, u"/f"_s},
                         60000);
        });
        const QString listen = u"127.0.43.3"_s;
        const QStringList options{u"--listen"_s, listen, u"--transcript"_s, windowsTranscriptPath()};
        const QByteArray chosen = "The game folder " + storedPath.toUtf8() + " was chosen in the window.";

        QProcess* editor = startWindows(u"C:\\Program Files\\Quillmark\\quillmark.exe"_s, options);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(windowsTranscript()).contains(chosen) ||
                                     editor->state() == QProcess::NotRunning,
                                 90000);
        QVERIFY2(TestSupport::readFile(windowsTranscript()).contains(chosen),
                 TestSupport::readFile(windowsTranscript()).constData());
        stop(editor);

        QProcess* doctor = startWindows(u"C:\\Program Files\\Quillmark\\quillmark-cli.exe"_s,
                                        {u"doctor"_s, u"--listen"_s, listen});
        QVERIFY(doctor->waitForFinished(60000));
        const QByteArray report = doctor->readAllStandardOutput();
        QVERIFY2(report.contains("ok: stored game folder " + storedPath.toUtf8() + ", chosen in the window"),
                 report.constData());
        QVERIFY2(report.contains("ok: chosen: the game folder " + storedPath.toUtf8()), report.constData());

        QFile::remove(windowsTranscript());
        editor = startWindows(u"C:\\Program Files\\Quillmark\\quillmark.exe"_s,
                              options + QStringList{u"--forget-game-folder"_s});
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(windowsTranscript()).contains("Marro and Pellow.") ||
                                     editor->state() == QProcess::NotRunning,
                                 90000);
        const QByteArray lines = TestSupport::readFile(windowsTranscript());
        QVERIFY2(lines.contains("The game folder " + mWindowsGamePath.toUtf8() + " is W2Path"),
                 lines.constData());
        stop(editor);
        QVERIFY(WineRun::flushRegistry(mPrefix));
        const WineRegistry user = WineRegistry::fromFile(mPrefix + u"/user.reg"_s);
        QCOMPARE(user.stringValue(u"Software\\Quelvanti\\vorn"_s, u"GameFolder"_s), std::nullopt);
    }
};

QTEST_MAIN(TestWineMixed)
#include "test_wine_mixed.moc"
