// The setup check (quillmark-cli doctor) on prefixes, game folders and Wine
// installations made for each case: a healthy one, then one broken piece each.
#include "core/game/demogame.h"
#include "core/game/gamefile.h"
#include "core/platform/gamestart.h"
#include "core/platform/setupcheck.h"
#include "support/fixtureprefix.h"
#include "support/testsupport.h"
#include "wine/fakeprograms.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Address SetupCheck is told to listen on; the ports row expects it quoted back in the finding's
// text.
const QHostAddress Listen(u"127.0.31.1"_s);

// A user registry that records W2Path under the Team17SoftwareLTD\Worms2 key. The value ends in a
// backslash and holds a non-ASCII byte in the folder name; the healthy rows expect it read as
// "C:\Games\Wörms 2\", the folder that game() builds. Doubled backslashes in the file are the
// registry's escaping, which the expected texts show as single backslashes.
const QByteArray UserReg = "WINE REGISTRY Version 2\n"
                           ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
                           "\n"
                           "#arch=win64\n"
                           "\n"
                           "[Software\\\\Team17SoftwareLTD\\\\Worms2] 1700000000\n"
                           "#time=1da0b2c3d4e5f60\n"
                           "\"W2Path\"=\"C:\\\\Games\\\\W\\xf6rms 2\\\\\"\n"
                           "\n"
                           "[Software\\\\Team17SoftwareLTD\\\\FRONTEND\\\\Worms2] 1700000000\n"
                           "\"Logon\"=\"Scorch\"\n";

// A registry holding only the header, written in place of user.reg to take W2Path away.
const QByteArray EmptyReg = "WINE REGISTRY Version 2\n";

// A machine registry with W2Path, without a trailing backslash; the machine-w2path row expects it
// to be found with no problem and named as HKEY_LOCAL_MACHINE in system.reg.
const QByteArray MachineReg = "WINE REGISTRY Version 2\n"
                              "[Software\\\\Team17SoftwareLTD\\\\Worms2] 1700000000\n"
                              "\"W2Path\"=\"C:\\\\Games\\\\W\\xf6rms 2\"\n";

/** Ports nothing listens on at the moment, on Listen. */
QList<quint16> freePorts(int count)
{
    // The servers stay listening until the function returns, so each pass gets a port the earlier
    // passes do not hold and no port is returned twice; all are closed when held is destroyed. A
    // failed listen adds no port, so fewer than count ports may come back, and the port-taken row
    // needs the second one.
    std::vector<std::unique_ptr<QTcpServer>> held;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        held.push_back(std::make_unique<QTcpServer>());
        if (held.back()->listen(Listen, 0)) ports.append(held.back()->serverPort());
    }
    return ports;
}

} // namespace

class TestDoctor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;

    // Every path lies in the temporary folder that healthySetup makes, so these helpers are valid
    // only after it has run.
    QString path(const QString& name) const { return mDir->filePath(name); }
    QString prefix() const { return path(u"prefix"_s); }
    // The game lies under drive_c, which the dosdevices/c: link points to, so the W2Path
    // "C:\Games\Wörms 2\" leads here.
    QString game() const { return path(u"prefix/drive_c/Games/Wörms 2"_s); }

    // A prefix with the game recorded and installed, and a Wine with 32-bit support.
    SetupCheck::Inputs healthySetup()
    {
        // Each call replaces the temporary folder and so deletes the previous one; every row
        // starts from an untouched setup.
        mDir = std::make_unique<QTemporaryDir>();
        TestSupport::writeFile(prefix() + u"/user.reg"_s, UserReg);
        TestSupport::writeFile(prefix() + u"/system.reg"_s, EmptyReg);
        QDir().mkpath(prefix() + u"/dosdevices"_s);
        // The c: link is relative, as Wine keeps it inside a prefix; there is no d: link, which
        // the drive-d row depends on.
        QFile::link(u"../drive_c"_s, prefix() + u"/dosdevices/c:"_s);
        TestSupport::writeGameFolder(game(), DemoGame::make());
        // The healthy row expects this program to be reported as a 32-bit Windows program; the
        // wine64-exe64 row overwrites it with 0x8664 for its 64-bit case.
        FakePrograms::writeWindowsProgram(game() + u"/worms2.exe"_s, 0x14c);
        FakePrograms::makeWine(path(u"wine"_s), true);
        SetupCheck::Inputs inputs;
        // An empty environment, not the test's own, so a WINEPREFIX, HOME or PATH of the machine
        // running the tests cannot change the findings.
        inputs.environment = QProcessEnvironment();
        inputs.environment.insert(u"WINEPREFIX"_s, prefix());
        // HOME names a folder that is not created here; the rows that need it make it themselves.
        inputs.environment.insert(u"HOME"_s, path(u"home"_s));
        inputs.environment.insert(u"PATH"_s, path(u"wine/bin"_s));
        inputs.workingFolder = path(u"home"_s);
        inputs.listen = Listen;
        inputs.ports = freePorts(2);
        return inputs;
    }

    // Sets the modification time of data/game.dat so the "written" texts have known times. The
    // file must be open for setFileTime, and false comes back when it cannot be opened, for
    // example when the game folder is missing.
    static bool setWritten(const QString& gameFolder, const QDateTime& time)
    {
        QFile file(gameFolder + u"/data/game.dat"_s);
        return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
    }

    // The CLI gets the bare environment of the inputs plus, when the test itself has them, the
    // loader path and the sanitizer options, which that bare environment would otherwise drop.
    QProcessEnvironment cliEnvironment(const SetupCheck::Inputs& inputs) const
    {
        QProcessEnvironment env = inputs.environment;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {u"LD_LIBRARY_PATH"_s, u"ASAN_OPTIONS"_s, u"UBSAN_OPTIONS"_s}) {
            if (system.contains(name)) env.insert(name, system.value(name));
        }
        return env;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void findings_data()
    {
        QTest::addColumn<QString>("breakage");
        // problems lists, in order, the indices of the findings that are not ok and must match
        // exactly; line picks the finding whose text must contain expected.
        QTest::addColumn<QList<int>>("problems"); // 0 prefix, 1 W2Path, 2 folder, 3 game.dat, 4 worms2.exe,
                                                  // 5 wine, 6 32-bit, 7 ports
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("healthy: prefix")             << u""_s << QList<int>{} << 0 << u"from WINEPREFIX"_s;
        QTest::newRow("healthy: W2Path")             << u""_s << QList<int>{} << 1 << u"W2Path \"C:\\Games\\Wörms 2\\\" (HKEY_CURRENT_USER\\Software\\Team17SoftwareLTD\\Worms2 in user.reg) is the folder "_s;
        QTest::newRow("healthy: game.dat")           << u""_s << QList<int>{} << 3 << u"3,284 bytes, an offline game of 4 teams"_s;
        QTest::newRow("healthy: worms2.exe")         << u""_s << QList<int>{} << 4 << u": a 32-bit Windows program"_s;
        QTest::newRow("healthy: wine")               << u""_s << QList<int>{} << 5 << u"wine wine-9.0 (stand-in) at "_s;
        QTest::newRow("healthy: 32-bit")             << u""_s << QList<int>{} << 6 << u"Wine runs 32-bit Windows programs"_s;
        QTest::newRow("healthy: ports")              << u""_s << QList<int>{} << 7 << u"are free to listen on (127.0.31.1)"_s;
        QTest::newRow("default prefix in home")      << u"home-prefix"_s << QList<int>{} << 0 << u"Wine's default, as WINEPREFIX is not set"_s;
        // A missing prefix also fails the findings from W2Path to worms2.exe, as the game cannot
        // be looked for, while wine and the ports are still checked.
        QTest::newRow("missing prefix")              << u"no-prefix"_s << QList<int>{0, 1, 2, 3, 4} << 0 << u"does not exist"_s;
        QTest::newRow("folder that is no prefix")    << u"empty-prefix"_s << QList<int>{0, 1, 2, 3, 4} << 0 << u"is not a Wine prefix"_s;
        QTest::newRow("relative WINEPREFIX")         << u"relative-prefix"_s << QList<int>{0, 1, 2, 3, 4} << 0 << u"not an absolute path"_s;
        QTest::newRow("W2Path missing")              << u"no-w2path"_s << QList<int>{1, 2, 3, 4} << 1 << u"W2Path is not set"_s;
        // A W2Path found only in system.reg is still accepted, so no finding fails.
        QTest::newRow("W2Path for the machine only") << u"machine-w2path"_s << QList<int>{} << 1 << u"HKEY_LOCAL_MACHINE\\Software\\Team17SoftwareLTD\\Worms2 in system.reg"_s;
        QTest::newRow("W2Path on a missing drive")   << u"drive-d"_s << QList<int>{1, 2, 3, 4} << 1 << u"names a drive the prefix does not have"_s;
        QTest::newRow("--game-dir, no W2Path")       << u"game-dir"_s << QList<int>{} << 1 << u"given with --game-dir"_s;
        QTest::newRow("game folder missing")         << u"no-folder"_s << QList<int>{2, 3, 4} << 2 << u"does not exist"_s;
        QTest::newRow("game.dat missing")            << u"no-game-dat"_s << QList<int>{3} << 3 << u"is missing"_s;
        QTest::newRow("game.dat too short")          << u"short-game-dat"_s << QList<int>{3} << 3 << u"has 100 bytes, not 3,284"_s;
        QTest::newRow("game.dat a folder")           << u"game-dat-folder"_s << QList<int>{3} << 3 << u"is not a regular file"_s;
        QTest::newRow("game.dat a pipe")             << u"game-dat-fifo"_s << QList<int>{3} << 3 << u"is not a regular file"_s;
        QTest::newRow("network game")                << u"network"_s << QList<int>{} << 3 << u"a network game of 3 players in which this copy is player 2"_s;
        QTest::newRow("worms2.exe missing")          << u"no-exe"_s << QList<int>{4} << 4 << u"worms2.exe is missing in "_s;
        QTest::newRow("worms2.exe no program")       << u"text-exe"_s << QList<int>{4} << 4 << u"is not a Windows program"_s;
        // Without wine neither its own finding nor the 32-bit one can pass.
        QTest::newRow("no wine on PATH")             << u"no-wine"_s << QList<int>{5, 6} << 5 << u"no wine on PATH"_s;
        QTest::newRow("wine without 32-bit")         << u"wine64-only"_s << QList<int>{6} << 6 << u"runs only 64-bit Windows programs"_s;
        QTest::newRow("64-bit wine, 64-bit program") << u"wine64-exe64"_s << QList<int>{} << 6 << u"enough for this 64-bit worms2.exe"_s;
        QTest::newRow("a port in use")               << u"port-taken"_s << QList<int>{7} << 7 << u"cannot be listened on (127.0.31.1: "_s;
        // clang-format on
    }
    void findings()
    {
        QFETCH(QString, breakage);
        QFETCH(QList<int>, problems);
        QFETCH(int, line);
        QFETCH(QString, expected);
        SetupCheck::Inputs inputs = healthySetup();
        QProcessEnvironment& env = inputs.environment;
        const QString gameDat = game() + u"/data/game.dat"_s;
        // Declared before the branches so that, in the port-taken row, it keeps its port taken
        // until SetupCheck::run has finished.
        QTcpServer holder;
        // Each breakage changes one piece of the healthy setup before the checks run.
        if (breakage == u"home-prefix"_s) {
            QVERIFY(QDir().mkpath(path(u"home"_s)));
            // Moving the prefix to HOME/.wine and unsetting WINEPREFIX leaves only the default
            // location for it to be found in.
            QVERIFY(QFile::rename(prefix(), path(u"home/.wine"_s)));
            env.remove(u"WINEPREFIX"_s);
        } else if (breakage == u"no-prefix"_s) {
            env.insert(u"WINEPREFIX"_s, path(u"nowhere"_s));
        } else if (breakage == u"empty-prefix"_s) {
            // The fake Wine's folder exists but is no prefix.
            env.insert(u"WINEPREFIX"_s, path(u"wine"_s));
        } else if (breakage == u"relative-prefix"_s) {
            env.insert(u"WINEPREFIX"_s, u"prefix"_s);
        } else if (breakage == u"no-w2path"_s || breakage == u"game-dir"_s) {
            QVERIFY(TestSupport::writeFile(prefix() + u"/user.reg"_s, EmptyReg));
            // With --game-dir given, the missing W2Path is no problem, so this variant expects no
            // failing finding.
            if (breakage == u"game-dir"_s) inputs.gameDir = game();
        } else if (breakage == u"machine-w2path"_s) {
            QVERIFY(TestSupport::writeFile(prefix() + u"/user.reg"_s, EmptyReg));
            QVERIFY(TestSupport::writeFile(prefix() + u"/system.reg"_s, MachineReg));
        } else if (breakage == u"drive-d"_s) {
            QByteArray reg = UserReg;
            // Only the drive letter changes to D:, and the prefix has no d: link.
            QVERIFY(TestSupport::writeFile(prefix() + u"/user.reg"_s, reg.replace("\"C:", "\"D:")));
        } else if (breakage == u"no-folder"_s) {
            QVERIFY(QDir(game()).removeRecursively());
        } else if (breakage == u"no-game-dat"_s) {
            QVERIFY(QFile::remove(gameDat));
        } else if (breakage == u"short-game-dat"_s) {
            // One hundred zero bytes; the row expects the size named against the 3,284 bytes of a
            // full game.dat.
            QVERIFY(TestSupport::writeFile(gameDat, QByteArray(100, '\0')));
        } else if (breakage == u"game-dat-folder"_s) {
            QVERIFY(QFile::remove(gameDat) && QDir().mkpath(gameDat));
        } else if (breakage == u"game-dat-fifo"_s) {
            QVERIFY(QFile::remove(gameDat));
            // A named pipe takes the place of game.dat; the row expects it rejected as not a
            // regular file.
            QCOMPARE(::mkfifo(QFile::encodeName(gameDat).constData(), 0600), 0);
        } else if (breakage == u"network"_s) {
            // A three-player network game whose last argument matches the "this copy is player 2"
            // the row expects.
            const GameImage network = DemoGame::makeNetwork({u"a"_s, u"b"_s, u"c"_s},
                                                            {u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s}, 2);
            GameFile::save(gameDat, network);
        } else if (breakage == u"no-exe"_s) {
            QVERIFY(QFile::remove(game() + u"/worms2.exe"_s));
        } else if (breakage == u"text-exe"_s) {
            // A batch text under the program's name, which must be rejected as not a Windows
            // program.
            QVERIFY(TestSupport::writeFile(game() + u"/worms2.exe"_s, "@echo off\r\n"));
        } else if (breakage == u"no-wine"_s) {
            // PATH names a folder that is never created, so no wine is found.
            env.insert(u"PATH"_s, path(u"empty"_s));
        } else if (breakage == u"wine64-only"_s || breakage == u"wine64-exe64"_s) {
            // Removing the 32-bit library folder of the fake Wine leaves it able to run only
            // 64-bit programs, which fails the 32-bit finding unless worms2.exe is 64-bit itself.
            QVERIFY(QDir(path(u"wine/lib/i386-linux-gnu"_s)).removeRecursively());
            if (breakage == u"wine64-exe64"_s)
                QVERIFY(FakePrograms::writeWindowsProgram(game() + u"/worms2.exe"_s, 0x8664));
        } else if (breakage == u"port-taken"_s) {
            // Taking the second of the two ports makes the ports finding fail.
            QVERIFY(holder.listen(Listen, inputs.ports.at(1)));
        }

        const QList<SetupCheck::Finding> findings = SetupCheck::run(inputs).checks;
        // The checks always come as eight findings in a fixed order, so an index names the same
        // check in every row.
        QCOMPARE(findings.size(), 8);
        QList<int> found;
        for (int i = 0; i < findings.size(); ++i) {
            if (!findings[i].ok) found.append(i);
            // A finding has a fix exactly when it is a problem.
            QCOMPARE(findings[i].fix.isEmpty(), findings[i].ok); // every problem says what to do
        }
        QCOMPARE(found, problems);
        QVERIFY2(findings[line].text.contains(expected), qPrintable(findings[line].text));
    }

    // Before the checks: the stored folder, then every game folder found with
    // where it came from and when its game.dat was written, the chosen one first.
    void searchIsListedFirst_data()
    {
        QTest::addColumn<QString>("stored"); // none, game, stale
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing stored")
            << u"none"_s
            << QStringList{
                   u"ok: no game folder is stored (\"Choose the Game Folder...\" in the window stores one)"_s,
                   u"ok: chosen: the game folder %GAME% is W2Path \"C:\\Games\\Wörms 2\\\" "
                   "(HKEY_CURRENT_USER\\Software\\Team17SoftwareLTD\\Worms2 in user.reg) in the Wine "
                   "prefix %PREFIX% (WINEPREFIX) (data/game.dat written 2024-05-01 12:30:00)"_s,
                   u"ok: Wine prefix %PREFIX% (from WINEPREFIX)"_s};
        QTest::newRow("stored folder")
            << u"game"_s
            << QStringList{u"ok: stored game folder %STORED%, chosen in the window (quillmark "
                           "--forget-game-folder forgets it)"_s,
                           u"ok: chosen: the game folder %STORED% was chosen in the window (data/game.dat "
                           "written 2024-05-01 12:45:00)"_s,
                           u"ok: also found: the game folder %GAME% is W2Path \"C:\\Games\\Wörms 2\\\" "
                           "(HKEY_CURRENT_USER\\Software\\Team17SoftwareLTD\\Worms2 in user.reg) in the Wine "
                           "prefix %PREFIX% (WINEPREFIX) (data/game.dat written 2024-05-01 12:30:00)"_s,
                           u"ok: Wine prefix %PREFIX% (from WINEPREFIX)"_s,
                           u"ok: game folder chosen in the window (W2Path is not read)"_s};
        QTest::newRow("stored folder without the game")
            << u"stale"_s
            << QStringList{
                   u"ok: the stored game folder %STORED% no longer holds data/game.dat, so it is passed "
                   "over (quillmark --forget-game-folder forgets it)"_s,
                   u"ok: chosen: the game folder %GAME% is W2Path \"C:\\Games\\Wörms 2\\\" "
                   "(HKEY_CURRENT_USER\\Software\\Team17SoftwareLTD\\Worms2 in user.reg) in the Wine "
                   "prefix %PREFIX% (WINEPREFIX) (data/game.dat written 2024-05-01 12:30:00)"_s,
                   u"ok: Wine prefix %PREFIX% (from WINEPREFIX)"_s};
    }
    void searchIsListedFirst()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        SetupCheck::Inputs inputs = healthySetup();
        // A fixed write time for the found game's game.dat, which the expected texts quote as
        // 12:30:00.
        QVERIFY(setWritten(game(), QDateTime(QDate(2024, 5, 1), QTime(12, 30))));
        const QString storedFolder = path(u"stored"_s);
        // For stale the folder is stored but never created, so it holds no data/game.dat.
        if (stored != u"none"_s) inputs.storedFolder = storedFolder;
        if (stored == u"game"_s) {
            TestSupport::writeGameFolder(storedFolder, DemoGame::make());
            QVERIFY(setWritten(storedFolder, QDateTime(QDate(2024, 5, 1), QTime(12, 45))));
        }
        const SetupCheck::Report report = SetupCheck::run(inputs);
        QStringList lines;
        for (const SetupCheck::Finding& finding : report.search + report.checks)
            lines.append((finding.ok ? u"ok: "_s : u"problem: "_s) + finding.text);
        // The report gives the found game folder in canonical form and the prefix and stored
        // folder as they were given, so the placeholders are filled the same way.
        for (QString& line : expected)
            line.replace(u"%GAME%"_s, QDir(game()).canonicalPath())
                .replace(u"%PREFIX%"_s, prefix())
                .replace(u"%STORED%"_s, storedFolder);
        // Only the leading lines are compared: the search lines, then as many checks as the row
        // lists.
        QCOMPARE(lines.mid(0, expected.size()), expected);
    }

    // The launchers' prefixes are looked through when WINEPREFIX is not set:
    // the newest game.dat is chosen, and a prefix of Steam's Proton is named as
    // one that only a launcher may start.
    void launchersPrefixesAreLookedThrough()
    {
        SetupCheck::Inputs inputs = healthySetup();
        inputs.environment.remove(u"WINEPREFIX"_s);
        QVERIFY(QDir().mkpath(path(u"home"_s)));
        // The prefix moves to Wine's default place so the search has to look through the default
        // and launcher locations without WINEPREFIX.
        QVERIFY(QFile::rename(prefix(), path(u"home/.wine"_s)));
        const QString wineGame = path(u"home/.wine/drive_c/Games/Wörms 2"_s);
        QVERIFY(setWritten(wineGame, QDateTime(QDate(2024, 5, 1), QTime(12, 30))));
        const QString compat = path(u"home/.local/share/Steam/steamapps/compatdata/2953621801"_s);
        // A Steam compatdata prefix whose game.dat is written at 13:00, newer than the 12:30 one
        // in ~/.wine, so it must be chosen.
        QVERIFY(FixturePrefix::makeProton(compat, QDateTime(QDate(2024, 5, 1), QTime(13, 0))));
        const SetupCheck::Report report = SetupCheck::run(inputs);
        // Three search lines: the stored-folder line, the chosen folder, then the other folder
        // found.
        QCOMPARE(report.search.size(), 3);
        QVERIFY2(
            report.search[1].text.startsWith(u"chosen: the game folder "_s +
                                             QDir(FixturePrefix::gameIn(compat + u"/pfx"_s)).canonicalPath()),
            qPrintable(report.search[1].text));
        QVERIFY2(
            report.search[1].text.endsWith(u" in the Wine prefix "_s + compat +
                                           u"/pfx (Steam) (data/game.dat written 2024-05-01 13:00:00)"_s),
            qPrintable(report.search[1].text));
        QVERIFY2(report.search[2].text.startsWith(u"also found: the game folder "_s +
                                                  QDir(wineGame).canonicalPath()),
                 qPrintable(report.search[2].text));
        QVERIFY2(
            report.search[2].text.endsWith(u"(Wine's default) (data/game.dat written 2024-05-01 12:30:00)"_s),
            qPrintable(report.search[2].text));
        // The first check is the prefix's; a Proton prefix fails it with the same text the game
        // start refuses with, and its fix points to --launcher.
        const SetupCheck::Finding& proton = report.checks[0];
        QVERIFY(!proton.ok);
        QCOMPARE(proton.text, GameStart::protonRefusal(compat + u"/pfx"_s));
        QVERIFY2(proton.fix.contains(u"--launcher"_s), qPrintable(proton.fix));
    }

    void doctorPrintsOneLineEachAndExits_data()
    {
        QTest::addColumn<bool>("healthy");
        QTest::addColumn<int>("status");
        QTest::newRow("all ok") << true << 0;
        QTest::newRow("W2Path missing") << false << 1;
    }
    void doctorPrintsOneLineEachAndExits()
    {
        QFETCH(bool, healthy);
        QFETCH(int, status);
        // The inputs serve only for their environment; the CLI does its own search and checks on
        // the same files.
        const SetupCheck::Inputs inputs = healthySetup();
        // Emptying user.reg takes W2Path away, which must make the CLI exit with status 1 instead
        // of 0.
        if (!healthy) QVERIFY(TestSupport::writeFile(prefix() + u"/user.reg"_s, EmptyReg));
        QProcess cli;
        cli.setProcessEnvironment(cliEnvironment(inputs));
        // The CLI listens on its own address and its fixed ports, which the ports line below
        // names.
        cli.start(TestSupport::program(u"quillmark-cli"_s), {u"doctor"_s, u"--listen"_s, u"127.0.31.2"_s});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), status);
        const QStringList lines =
            QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Where the game was looked for (the stored folder, then what was found), then the checks.
        QCOMPARE(lines.size(), 10);
        QVERIFY2(lines[0].startsWith(u"ok: no game folder is stored"_s), qPrintable(lines[0]));
        QVERIFY(lines[2].startsWith(u"ok: Wine prefix "_s));
        QVERIFY(lines[9].startsWith(u"ok: ports 6711, 6712, 6744, 3077, 8696, 9884 and 6713 are free"_s));
        for (const QString& line : lines)
            QVERIFY2(line.startsWith(u"ok: "_s) ||
                         (line.startsWith(u"problem: "_s) && line.contains(u" fix: "_s)),
                     qPrintable(line));
        if (healthy) {
            QVERIFY2(lines[1].startsWith(u"ok: chosen: the game folder "_s + game() +
                                         u" is W2Path \"C:\\Games\\Wörms 2\\\" "_s),
                     qPrintable(lines[1]));
            // Only the start of the date is matched, as this game.dat keeps the time it was
            // written by the setup.
            QVERIFY2(lines[1].contains(u" in the Wine prefix "_s + prefix() +
                                       u" (WINEPREFIX) (data/game.dat written 20"_s),
                     qPrintable(lines[1]));
        } else {
            // With W2Path gone no game is found, so the search line is a problem and the W2Path
            // check follows two lines after the prefix check.
            QVERIFY2(lines[1].startsWith(
                         u"problem: no game folder was found: W2Path is not set in the Wine prefix "_s),
                     qPrintable(lines[1]));
            QVERIFY(lines[3].startsWith(u"problem: W2Path is not set"_s));
            QVERIFY(lines[4].startsWith(u"problem: "_s));
        }
    }

    void doctorRefusesWrongUsage()
    {
        // An argument that is not an address must be refused as wrong usage: status 2, the usage
        // text on stderr and nothing on stdout.
        const TestSupport::CliRun run = TestSupport::runCli({u"doctor"_s, u"--listen"_s, u"nowhere"_s});
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("usage: quillmark-cli doctor"));
    }
};

QTEST_GUILESS_MAIN(TestDoctor)
#include "test_doctor.moc"
