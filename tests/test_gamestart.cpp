// Starting the game: what kind of program worms2.exe is, whether Wine can run
// it, the start in the game folder, and every start that cannot happen.
#include "core/error.h"
#include "core/platform/gamestart.h"
#include "core/platform/windowsprogram.h"
#include "core/platform/wineinstall.h"
#include "support/fixtureprefix.h"
#include "wine/fakeprograms.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using WindowsProgram::Kind;
using WineInstall::Support;

namespace {

// Machine field values from the PE/COFF format: 32-bit x86 and x86-64.
constexpr quint16 I386 = 0x14c;
constexpr quint16 Amd64 = 0x8664;

} // namespace

// All tests share one QTemporaryDir, which init() empties before each test and each data row.
class TestGameStart : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString path(const QString& name) const { return mDir.filePath(name); }

    // The game in <dir>/game, a Wine in <dir>/wine that records how it was run.
    QString game() const { return path(QStringLiteral("game")); }
    // The fake Wine or launcher writes this file when it runs. Its absence proves that nothing was
    // started.
    QString record() const { return path(QStringLiteral("record.txt")); }
    // Shell code that writes three lines: the working folder, the first argument and WINEPREFIX.
    // Tests wait for exactly three lines.
    QByteArray recordingBody() const
    {
        return "{ pwd; echo \"$1\"; echo \"$WINEPREFIX\"; } > '" + record().toUtf8() + "'";
    }
    // PATH holds only the fake bin folder, so no real wine can be found. HOME makes the default
    // prefix <dir>/home/.wine.
    QProcessEnvironment environment(const QString& pathVariable) const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), pathVariable);
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        return env;
    }
    // A missing file gives an empty list. SkipEmptyParts drops the trailing newline, and would
    // also drop an empty WINEPREFIX line.
    QStringList recorded() const
    {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    // Emptying and recreating the folder keeps worms2.exe, record.txt and the fake Wine of one row
    // out of the next.
    void init()
    {
        QVERIFY(mDir.isValid());
        QDir(mDir.path()).removeRecursively();
        QDir().mkpath(mDir.path());
    }

    void programKinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Kind>("kind");
        // Builds a minimal PE header: "MZ", the header offset at 0x3c set to 64, "PE\0\0" at 64,
        // then the machine field in little-endian. For Amd64 0x8664, byte 68 is 0x64 and byte 69
        // is 0x86.
        const auto pe = [](quint16 machine) {
            QByteArray bytes(128, '\0');
            bytes.replace(0, 2, "MZ");
            bytes[0x3c] = 64;
            bytes.replace(64, 4, QByteArray("PE\0\0", 4));
            bytes[68] = char(machine & 0xff);
            bytes[69] = char(machine >> 8);
            return bytes;
        };
        QTest::newRow("32-bit") << pe(I386) << Kind::X86;
        QTest::newRow("64-bit") << pe(Amd64) << Kind::X64;
        // A well-formed PE for a CPU other than the two above is OtherCpu, not NotWindows.
        QTest::newRow("arm64") << pe(0xaa64) << Kind::OtherCpu;
        QTest::newRow("text") << QByteArray("echo hello\n") << Kind::NotWindows;
        QTest::newRow("empty") << QByteArray() << Kind::NotWindows;
        QByteArray dos = pe(I386);
        // The "PE" signature is replaced with "NE" at the same offset, so the file is not seen as
        // a Windows program.
        dos.replace(64, 4, "NE\0\0");
        QTest::newRow("16-bit") << dos << Kind::NotWindows;
        QByteArray beyond = pe(I386);
        // The header offset becomes 0x7f7f = 32639, far beyond the 128 bytes, so inspect must
        // reject it rather than read past the end.
        beyond[0x3c] = char(0x7f);
        beyond[0x3d] = char(0x7f);
        QTest::newRow("header beyond the end") << beyond << Kind::NotWindows;
    }
    void programKinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Kind, kind);
        // Every row writes the same name, which is safe because init() cleared the folder.
        QVERIFY(TestSupport::writeFile(path(QStringLiteral("worms2.exe")), bytes));
        QCOMPARE(WindowsProgram::inspect(path(QStringLiteral("worms2.exe"))), kind);
    }

    void thingsThatAreNoFile()
    {
        // A path with nothing behind it is Missing, which is distinct from NotAFile.
        QCOMPARE(WindowsProgram::inspect(path(QStringLiteral("nothing.exe"))), Kind::Missing);
        QDir().mkpath(path(QStringLiteral("folder.exe")));
        // A directory named like a program is NotAFile.
        QCOMPARE(WindowsProgram::inspect(path(QStringLiteral("folder.exe"))), Kind::NotAFile);
        // A pipe is refused without being opened, so nothing blocks.
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.exe"))).constData(), 0600), 0);
        // If inspect opened the FIFO for reading, it would block with no writer. This returning at
        // all is part of the check.
        QCOMPARE(WindowsProgram::inspect(path(QStringLiteral("pipe.exe"))), Kind::NotAFile);
    }

    // Each row lists files to create under the fake Wine root, the expected 32-bit support, and
    // the file expected as evidence.
    void wineBitness_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<Support>("support");
        QTest::addColumn<QString>("evidence");
        const QString i386 = QStringLiteral("lib/i386-linux-gnu/wine/i386-windows/ntdll.dll");
        const QString x64 = QStringLiteral("lib/x86_64-linux-gnu/wine/x86_64-windows/ntdll.dll");
        // Only 64-bit Windows DLLs are present, so 32-bit programs cannot run.
        QTest::newRow("Debian, 64-bit only") << QStringList{x64} << Support::No << x64;
        QTest::newRow("Debian with wine32") << QStringList{x64, i386} << Support::Yes << i386;
        // Only ntdll.dll counts. Another DLL in i386-windows does not show 32-bit support.
        QTest::newRow("another package's DLL in i386-windows")
            << QStringList{x64, QStringLiteral("lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll")}
            << Support::No << x64;
        QTest::newRow("lib and lib64 (/opt builds)")
            << QStringList{QStringLiteral("lib64/wine/x86_64-windows/ntdll.dll"),
                           QStringLiteral("lib/wine/i386-windows/ntdll.dll")}
            << Support::Yes << QStringLiteral("lib/wine/i386-windows/ntdll.dll");
        // Class byte 1 is a 32-bit ELF object and 2 a 64-bit one, so these rows exercise the
        // pre-Wine 6 .so layout.
        QTest::newRow("before Wine 6, 32-bit") << QStringList{QStringLiteral("lib/wine/ntdll.dll.so:1")}
                                               << Support::Yes << QStringLiteral("lib/wine/ntdll.dll.so");
        QTest::newRow("before Wine 6, 64-bit") << QStringList{QStringLiteral("lib64/wine/ntdll.dll.so:2")}
                                               << Support::No << QStringLiteral("lib64/wine/ntdll.dll.so");
        // No recognised layout gives Unknown, and no evidence is checked.
        QTest::newRow("unknown layout")
            << QStringList{QStringLiteral("share/wine/wine.inf")} << Support::Unknown << QString();
    }
    void wineBitness()
    {
        QFETCH(QStringList, files);
        QFETCH(Support, support);
        QFETCH(QString, evidence);
        const QString root = path(QStringLiteral("wine"));
        QVERIFY(FakePrograms::writeScript(root + QStringLiteral("/bin/wine"), "exit 0"));
        for (const QString& entry : files) {
            // "file:N" is a shared object of ELF class N.
            const QStringList parts = entry.split(u':');
            // "file:N" becomes the ELF magic followed by class byte N. Any other file just starts
            // with "MZ".
            const QByteArray bytes = parts.size() == 2 ? "\x7f"
                                                         "ELF" +
                                                             QByteArray(1, char(parts[1].toInt()))
                                                       : QByteArray("MZ");
            QVERIFY(TestSupport::writeFile(root + u'/' + parts[0], bytes));
        }
        // Found through a link, as /usr/bin/wine often is.
        QVERIFY(QFile::link(root + QStringLiteral("/bin/wine"), path(QStringLiteral("wine-link"))));
        // bitness follows the link to the real wine before looking for libraries. That is why
        // evidence is compared under the canonical root.
        const WineInstall::Bitness found = WineInstall::bitness(path(QStringLiteral("wine-link")));
        QCOMPARE(found.support32, support);
        if (!evidence.isEmpty()) QCOMPARE(found.evidence, QDir(root).canonicalPath() + u'/' + evidence);
    }

    // The columns describe what worms2.exe is, what Wine is installed, the launcher, and whether a
    // game folder is given. The last column lists parts the error text must contain.
    void refusedStarts_data()
    {
        QTest::addColumn<QString>("exe");  // what worms2.exe is: i386, amd64, text, folder, none
        QTest::addColumn<QString>("wine"); // full, 64only, none, broken
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("folder"); // game or empty
        QTest::addColumn<QStringList>("expected");
        // Some refusals also point the user to the doctor command.
        const QString doctor = u"quillmark-cli doctor"_s;
        QTest::newRow("no game folder")
            << u"i386"_s << u"full"_s << u""_s << u""_s << QStringList{u"W2Path"_s, doctor};
        // The game folder exists but has no worms2.exe in it.
        QTest::newRow("worms2.exe missing") << u"none"_s << u"full"_s << u""_s << u"game"_s
                                            << QStringList{u"worms2.exe was not found in"_s, doctor};
        QTest::newRow("worms2.exe a folder") << u"folder"_s << u"full"_s << u""_s << u"game"_s
                                             << QStringList{u"cannot be run: it is not a readable file"_s};
        QTest::newRow("worms2.exe not a program")
            << u"text"_s << u"full"_s << u""_s << u"game"_s
            << QStringList{u"cannot be run: it is not a Windows program"_s};
        QTest::newRow("no wine on PATH") << u"i386"_s << u"none"_s << u""_s << u"game"_s
                                         << QStringList{u"no \"wine\" was found on PATH"_s, doctor};
        QTest::newRow("32-bit game, 64-bit Wine")
            << u"i386"_s << u"64only"_s << u""_s << u"game"_s
            << QStringList{u"32-bit Windows program"_s, u"cannot run 32-bit programs"_s, u"wine32"_s, doctor};
        // The wine script is overwritten with a shebang naming a missing interpreter, so exec
        // fails and the start fails.
        QTest::newRow("wine that cannot be run") << u"i386"_s << u"broken"_s << u""_s << u"game"_s
                                                 << QStringList{u"worms2.exe could not be started"_s};
        QTest::newRow("launcher missing") << u"i386"_s << u"full"_s << u"no-such-launcher"_s << u"game"_s
                                          << QStringList{u"launcher \"no-such-launcher\" was not found"_s};
        // "@" marks a launcher written as a plain file inside the temporary folder without the
        // execute bit.
        QTest::newRow("launcher not executable") << u"i386"_s << u"full"_s << u"@notes.txt"_s << u"game"_s
                                                 << QStringList{u"was not found or cannot be run"_s};
    }
    void refusedStarts()
    {
        QFETCH(QString, exe);
        QFETCH(QString, wine);
        QFETCH(QString, launcher);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        const QString exePath = game() + QStringLiteral("/worms2.exe");
        QDir().mkpath(game());
        if (exe == QStringLiteral("i386")) QVERIFY(FakePrograms::writeWindowsProgram(exePath, I386));
        if (exe == QStringLiteral("text")) QVERIFY(TestSupport::writeFile(exePath, "not a program"));
        if (exe == QStringLiteral("folder")) QVERIFY(QDir().mkpath(exePath));
        const QString root = path(QStringLiteral("wine"));
        if (wine == QStringLiteral("full") || wine == QStringLiteral("64only"))
            QVERIFY(FakePrograms::makeWine(root, wine == QStringLiteral("full"), recordingBody()));
        if (wine == QStringLiteral("broken")) {
            QVERIFY(FakePrograms::makeWine(root, true));
            QVERIFY(TestSupport::writeFile(root + QStringLiteral("/bin/wine"), "#!/no/such/interpreter\n"));
        }
        if (launcher.startsWith(u'@')) {
            launcher = path(launcher.mid(1));
            QVERIFY(TestSupport::writeFile(launcher, "not executable"));
        }
        // The request holds the game folder, the launcher, the environment and the prefix the game
        // was found in. An empty folder stands for W2Path leading nowhere.
        GameStart::Request request{folder.isEmpty() ? QString() : game(), launcher,
                                   environment(root + QStringLiteral("/bin")), QString()};
        try {
            GameStart::start(request);
            // start must throw. Returning normally fails the row.
            QFAIL("the start was not refused");
        } catch (const QuillError& error) {
            for (const QString& part : expected)
                QVERIFY2(error.text().contains(part), qPrintable(error.text()));
        }
        // Every refusal happens before anything runs, so the record is never written, not even by
        // the wine with the missing interpreter.
        QVERIFY(!QFile::exists(record()));
    }

    void startsInTheGameFolder_data()
    {
        QTest::addColumn<quint16>("machine");
        QTest::addColumn<bool>("with32");
        QTest::addColumn<QString>("exeName");
        QTest::addColumn<QString>("prefix"); // WINEPREFIX
        QTest::addColumn<QString>("found");  // the prefix the game was found in
        QTest::newRow("32-bit game, full Wine, WINEPREFIX")
            << I386 << true << u"worms2.exe"_s << QStringLiteral("/opt/prefixes/worms") << QString();
        // A 64-bit program needs no 32-bit support, so a 64-bit-only Wine is enough.
        QTest::newRow("64-bit program, 64-bit Wine, default prefix")
            << Amd64 << false << u"worms2.exe"_s << QString() << QString();
        // worms2.exe is found whatever its capitalisation, and is passed on with the name as it is
        // on disk.
        QTest::newRow("name in capitals") << I386 << true << u"WORMS2.EXE"_s << QString() << QString();
        // The prefix the game was found in overrides WINEPREFIX.
        QTest::newRow("the prefix the game was found in")
            << I386 << true << u"worms2.exe"_s << QStringLiteral("/opt/prefixes/worms")
            << QStringLiteral("/home/ann/.local/share/bottles/bottles/Worms2");
    }
    void startsInTheGameFolder()
    {
        QFETCH(quint16, machine);
        QFETCH(bool, with32);
        QFETCH(QString, exeName);
        QFETCH(QString, prefix);
        QFETCH(QString, found);
        const QString exe = game() + u'/' + exeName;
        QVERIFY(FakePrograms::writeWindowsProgram(exe, machine));
        const QString root = path(QStringLiteral("wine"));
        QVERIFY(FakePrograms::makeWine(root, with32, recordingBody()));
        QProcessEnvironment env = environment(root + QStringLiteral("/bin"));
        if (!prefix.isEmpty()) env.insert(QStringLiteral("WINEPREFIX"), prefix);
        // start returns without waiting for the program, so the record is polled for up to ten
        // seconds.
        GameStart::start({game(), QString(), env, found});
        QTRY_COMPARE_WITH_TIMEOUT(recorded().size(), 3, 10000);
        // The prefix is chosen in this order: the one found, then WINEPREFIX, then HOME/.wine. In
        // the last row the Bottles path wins over /opt/prefixes/worms.
        const QString expectedPrefix = !found.isEmpty()   ? found
                                       : prefix.isEmpty() ? path(QStringLiteral("home/.wine"))
                                                          : prefix;
        // The program runs in the game folder and gets the full path of the exe as its first
        // argument.
        QCOMPARE(recorded(), (QStringList{game(), exe, expectedPrefix}));
    }

    // Another Wine would convert Steam's prefix to its own version: only a launcher may start it.
    void protonPrefixIsStartedOnlyByALauncher()
    {
        // makeProton creates pfx inside this compatdata folder, which is then used as the found
        // prefix.
        const QString compat = path(QStringLiteral("steamapps/compatdata/2953621801"));
        QVERIFY(FixturePrefix::makeProton(compat, {}));
        const QString prefix = compat + QStringLiteral("/pfx");
        QVERIFY(FakePrograms::writeWindowsProgram(game() + QStringLiteral("/worms2.exe"), I386));
        const QString wine = path(QStringLiteral("wine"));
        QVERIFY(FakePrograms::makeWine(wine, true, recordingBody()));
        const QProcessEnvironment env = environment(wine + QStringLiteral("/bin"));
        // A fake Wine on PATH would work, but a prefix laid out by makeProton is refused when no
        // launcher is given.
        try {
            GameStart::start({game(), QString(), env, prefix});
            QFAIL("the start was not refused");
        } catch (const QuillError& error) {
            // The message names the prefix, says what kind of prefix it is, and points to the
            // --launcher option.
            for (const QString& part : {prefix, u"Steam's Proton"_s, u"--launcher"_s})
                QVERIFY2(error.text().contains(part), qPrintable(error.text()));
        }
        QVERIFY(!QFile::exists(record()));

        // A launcher for Proton finds the prefix as Steam names it too.
        QVERIFY(FakePrograms::writeScript(
            path(QStringLiteral("bin/proton-run")),
            "{ pwd; echo \"$1\"; echo \"$WINEPREFIX\"; echo \"$STEAM_COMPAT_DATA_PATH\"; } > '" +
                record().toUtf8() + "'"));
        // With a launcher, the same prefix is accepted, and STEAM_COMPAT_DATA_PATH is set to the
        // compatdata folder above pfx.
        GameStart::start(
            {game(), QStringLiteral("proton-run"), environment(path(QStringLiteral("bin"))), prefix});
        // Four lines this time: the script also records STEAM_COMPAT_DATA_PATH.
        QTRY_COMPARE_WITH_TIMEOUT(recorded().size(), 4, 10000);
        QCOMPARE(recorded(), (QStringList{game(), game() + QStringLiteral("/worms2.exe"), prefix, compat}));
    }

    void launcherStartsInTheGameFolderToo()
    {
        // The launcher decides about worms2.exe itself, so a missing one is its business.
        QVERIFY(FakePrograms::writeScript(path(QStringLiteral("bin/launch")), recordingBody()));
        // The game folder exists but holds no worms2.exe. It is not checked when a launcher is
        // given.
        QDir().mkpath(game());
        // The relative folder "game/" below is resolved against this working folder.
        QDir::setCurrent(mDir.path());
        // The relative path with a trailing slash comes out as the absolute game folder for the
        // working folder, and game()/worms2.exe for the argument.
        GameStart::start({QStringLiteral("game/"), QStringLiteral("launch"),
                          environment(path(QStringLiteral("bin"))), QString()});
        QTRY_COMPARE_WITH_TIMEOUT(recorded().size(), 3, 10000);
        // Only the folder and the argument are compared. The WINEPREFIX line is not checked here.
        QCOMPARE(recorded().mid(0, 2), (QStringList{game(), game() + QStringLiteral("/worms2.exe")}));
    }
};

// Runs the tests with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestGameStart)
#include "test_gamestart.moc"
