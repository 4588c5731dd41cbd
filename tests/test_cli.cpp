// quillmark-cli on generated files.
#include "core/game/gamefile.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Qt Test case that runs quillmark-cli as a child process on game files written into temporary
// folders. It checks the exit status, stdout, stderr and the bytes left on disk. As the rows below
// expect, status 0 is success, 1 is a refused or failed operation, and 2 is wrong usage, which
// also prints usage text.
class TestCli : public QObject
{
    Q_OBJECT

    using Run = TestSupport::CliRun;
    // Every helper run goes through TestSupport::runCli. The returned Run carries the exit status
    // and the captured stdout and stderr, as out and err.
    static Run cli(const QStringList& args) { return TestSupport::runCli(args); }

    // What the guarded commands are tried on: a game one byte short, one byte
    // long, and a JSON file of notes (none of them a game.dat).
    static QByteArray notAGame(const QString& kind)
    {
        // Takes the first 3,284 bytes of the offline game's image, the size the CLI's messages
        // give for a game.dat. The two byte-count kinds are then cut from or grown off this copy.
        const QByteArray game(reinterpret_cast<const char*>(TestSupport::offlineGame().bytes().data()), 3284);
        if (kind == u"3283 bytes"_qs) return game.left(3283);
        // One stray byte on the end gives 3,285 bytes.
        if (kind == u"3285 bytes"_qs) return game + 'x';
        // Any other kind falls through to here; the tests pass "JSON". The 11 bytes of the
        // opening, the 13,944 'n's and the 3 closing bytes make 13,958, which the refusal message
        // must quote.
        return "{\"notes\": \"" + QByteArray(13944, 'n') + "\"}\n"; // 13,958 bytes
    }

private slots:
    // Builds a two-player network game whose local player is index 1 and whose girder restriction
    // is 300, then reads the JSON that "show --json" prints for it.
    void showJsonDescribesTheGame()
    {
        QTemporaryDir dir;
        GameImage game =
            TestSupport::networkGame({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}, 1);
        game.setWord(GameLayout::GirderRestriction, 300);
        const QString folder = TestSupport::writeGameFolder(dir.path(), game);
        const Run run = cli({QStringLiteral("show"), QStringLiteral("--json"), GameFile::pathFor(folder)});
        QCOMPARE(run.status, 0);
        // If stdout is not valid JSON, the document is null and object() is empty, so the
        // comparisons below fail rather than crash.
        const QJsonObject root = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(root[QStringLiteral("network_game")].toBool(), true);
        QCOMPARE(root[QStringLiteral("local_player")].toInt(), 1);
        QCOMPARE(root[QStringLiteral("player_count")].toInt(), 2);
        // The players array always has 12 entries, even though only 2 players take part.
        QCOMPARE(root[QStringLiteral("players")].toArray().size(), 12);
        QCOMPARE(
            root[QStringLiteral("players")].toArray()[1].toObject()[QStringLiteral("address")].toString(),
            QStringLiteral("10.0.0.2"));
        const QJsonArray teams = root[QStringLiteral("teams")].toArray();
        QCOMPARE(teams.size(), 4);
        // Team 2 of the generated game is the computer team, so this checks name, kind, strength,
        // worm list, and all 48 weapon stocks.
        const QJsonObject clankers = teams[2].toObject();
        QCOMPARE(clankers[QStringLiteral("name")].toString(), QStringLiteral("The Clankers"));
        QCOMPARE(clankers[QStringLiteral("kind")].toString(), QStringLiteral("computer"));
        QCOMPARE(clankers[QStringLiteral("strength")].toInt(), 40);
        QCOMPARE(clankers[QStringLiteral("worms")].toArray().size(), 8);
        QCOMPARE(clankers[QStringLiteral("weapons")].toObject().size(), 48);
        QCOMPARE(clankers[QStringLiteral("weapons")].toObject()[QStringLiteral("Bazooka")].toInt(), 255);
        // Team 0 has no strength value: the field is JSON null, not 0.
        QVERIFY(teams[0].toObject()[QStringLiteral("strength")].isNull());
        QCOMPARE(root[QStringLiteral("options")].toObject()[QStringLiteral("girder_restriction")].toInt(),
                 300);
    }

    // The table form needs only a team name and an option label to be present somewhere on stdout.
    void showTableNamesTeamsAndOptions()
    {
        QTemporaryDir dir;
        const QString folder = TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        const Run run = cli({QStringLiteral("show"), GameFile::pathFor(folder)});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains("Sheep Shearers"));
        QVERIFY(run.out.contains("Girder Restriction:"));
    }

    // A missing file is a failed operation and gives 1. A missing or unknown command, or a command
    // lacking its file, is wrong usage and gives 2.
    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("show"), QStringLiteral("/no/such/game.dat")} << 1;
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2;
        QTest::newRow("show without file") << QStringList{QStringLiteral("show")} << 2;
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const Run run = cli(args);
        QCOMPARE(run.status, status);
        // Whatever the status, a failure prints nothing on stdout and some message on stderr.
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }

    // Writing to /dev/full always fails with ENOSPC. The CLI must notice the failed output, exit 1
    // and say why, not exit 0 as if the table had been printed.
    void outputThatCannotBeWrittenFails()
    {
        QTemporaryDir dir;
        const QString folder = TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(TestSupport::program(QStringLiteral("quillmark-cli")),
                      {QStringLiteral("show"), GameFile::pathFor(folder)});
        // Waits at most 30 seconds for the child.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(),
                 QByteArray("quillmark-cli: cannot write the output: No space left on device\n"));
    }

    void readingNeedsOnlyReadAccess()
    {
        // As an ordinary user: a game.dat that user may only read, a folder of its own for the scheme.
        QTemporaryDir dir;
        // Opens the temporary folder to other users so the unprivileged child can reach the files
        // inside it.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString game =
            GameFile::pathFor(TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame()));
        // The game.dat is made read-only for everyone, so any attempt to open it for writing would
        // fail.
        QCOMPARE(::chmod(QFile::encodeName(game).constData(), 0444), 0);
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        // The output folder is given to the unprivileged user, so the scheme can be written there
        // and nowhere else.
        QVERIFY(Unprivileged::giveTo(out));
        const QString scheme = out + QStringLiteral("/read-only.QMS");
        for (const QStringList& args :
             {QStringList{QStringLiteral("show"), game},
              QStringList{QStringLiteral("scheme"), QStringLiteral("save"), game, scheme}}) {
            QProcess process;
            // Each command runs under Unprivileged::childModifier, as the ordinary user.
            process.setChildProcessModifier(Unprivileged::childModifier());
            process.start(TestSupport::program(QStringLiteral("quillmark-cli")), args);
            QVERIFY(process.waitForFinished(30000));
            // On failure, the child's stderr becomes the failure message.
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        }
        // A full scheme of 330 bytes means "scheme save" worked from the read-only game.
        QCOMPARE(QFileInfo(scheme).size(), 330);
    }

    // Opening a FIFO for reading blocks until a writer appears. The CLI must check the file type
    // first and refuse at once with status 1.
    void fifoIsRefusedAtOnce()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("game.dat"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        const Run run = cli({QStringLiteral("show"), fifo});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "quillmark-cli: " + QFile::encodeName(fifo) + " is not a regular file\n");
    }

    // Each row gives a comma-separated player list, a --local index and the exact stderr expected.
    // An empty error means the game must be written.
    void demoPlayersAreChecked_data()
    {
        QTest::addColumn<QString>("players");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QByteArray>("error"); // empty: written
        const QString twelve = QStringLiteral("10.0.0.1,10.0.0.2,10.0.0.3,10.0.0.4,10.0.0.5,10.0.0.6,"
                                              "10.0.0.7,10.0.0.8,10.0.0.9,10.0.0.10,10.0.0.11,10.0.0.12");
        // 46 characters is the longest address that still fits, as the 47-character row's message
        // states.
        const QString longest = QString(46, u'a');
        // clang-format off
        QTest::newRow("twelve players")   << twelve                         << u"11"_qs << QByteArray();
        QTest::newRow("thirteen players") << twelve + u",10.0.0.13"_qs      << u"12"_qs << QByteArray("quillmark-cli: 13 players given; a game has at most 12\n");
        // --local must lie in 0 to count minus 1. Here the count is 2, so 2 and -1 are both
        // outside it.
        QTest::newRow("local not given")  << u"10.0.0.1,10.0.0.2"_qs        << u"2"_qs  << QByteArray("quillmark-cli: --local 2 names none of the 2 players (0 to 1)\n");
        QTest::newRow("local negative")   << u"10.0.0.1,10.0.0.2"_qs        << u"-1"_qs << QByteArray("quillmark-cli: --local -1 names none of the 2 players (0 to 1)\n");
        QTest::newRow("46 characters")    << u"10.0.0.1,"_qs + longest      << u"1"_qs  << QByteArray();
        QTest::newRow("47 characters")    << u"10.0.0.1,"_qs + longest + u'a' << u"1"_qs << "quillmark-cli: the player address '" + longest.toLatin1() + "a' does not fit game.dat (at most 46 Western European characters)\n";
        // Two commas in a row give an empty address, which is refused. The message quotes the
        // whole list.
        QTest::newRow("empty address")    << u"10.0.0.1,,10.0.0.3"_qs       << u"1"_qs  << QByteArray("quillmark-cli: an empty player address in '10.0.0.1,,10.0.0.3'\n");
        // clang-format on
    }
    // Runs "demo" on an empty temporary folder with the row's players.
    void demoPlayersAreChecked()
    {
        QFETCH(QString, players);
        QFETCH(QString, local);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        const Run run = cli({QStringLiteral("demo"), dir.path(), QStringLiteral("--players"), players,
                             QStringLiteral("--local"), local});
        const QString path = GameFile::pathFor(dir.path());
        // A refusal must leave no game.dat behind, not a partly written one.
        if (!error.isEmpty()) {
            QCOMPARE(run.status, 1);
            QCOMPARE(run.err, error);
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(run.status, 0);
        const GameImage game = GameFile::load(path);
        const QStringList addresses = players.split(u',');
        QCOMPARE(game.byte(268), addresses.size()); // the player count
        QCOMPARE(game.byte(3164), local.toInt());   // this machine's index
        // Checking the last address covers the 12th player and the 46-character address.
        QCOMPARE(game.playerAddress(static_cast<int>(addresses.size()) - 1), addresses.last());
    }

    // A 100-byte file of zeros is far too short to read. The read error must come out as a single
    // stderr line naming the file.
    void shortFileIsOneLine()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("game.dat")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, '\0'));
        file.close();
        const Run run = cli({QStringLiteral("show"), file.fileName()});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err,
                 "quillmark-cli: " + QFile::encodeName(file.fileName()) + ": Read beyond end of file\n");
    }

    // Each command that writes a game, on files that are no game.dat: refused
    // naming the size, the file left byte for byte; with --force written.
    void writingCommandsRefuseOtherFiles_data()
    {
        // Three commands times three targets times force on and off make 18 rows.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("force");
        for (const QString& command : {u"set"_qs, u"import"_qs, u"scheme load"_qs}) {
            for (const QString& target : {u"3283 bytes"_qs, u"3285 bytes"_qs, u"JSON"_qs}) {
                // Row names read like "set, 3283 bytes, --force".
                for (const bool force : {false, true})
                    QTest::addRow("%s, %s%s", qPrintable(command), qPrintable(target),
                                  force ? ", --force" : "")
                        << command << target << force;
            }
        }
    }
    void writingCommandsRefuseOtherFiles()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(bool, force);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"target"_qs);
        const QByteArray before = notAGame(target);
        // The target file holds exactly what notAGame produced, so it can be compared byte for
        // byte afterwards.
        QVERIFY(TestSupport::writeFile(file, before));
        // Each sets gravity to 42: by name, by a document, by a scheme's last block.
        const QString document = dir.filePath(u"gravity.json"_qs);
        // An import document in format 1 that sets only gravity.
        QVERIFY(TestSupport::writeFile(document, R"({"format": 1, "options": {"gravity": 42}})"));
        QByteArray schemeBytes(330, '\0');
        // Offset 323 is 5 * 55 + 48: the first option byte, gravity, of the sixth 55-byte block
        // (48 weapon bytes, then 7 option bytes). Load takes its options from the last block, so
        // only this byte needs setting.
        schemeBytes[5 * 55 + 48] = 42;
        const QString scheme = dir.filePath(u"gravity.QMS"_qs);
        QVERIFY(TestSupport::writeFile(scheme, schemeBytes));
        QStringList args;
        if (command == u"set"_qs) args = {u"set"_qs, file, u"gravity=42"_qs};
        if (command == u"import"_qs) args = {u"import"_qs, document, file};
        if (command == u"scheme load"_qs) args = {u"scheme"_qs, u"load"_qs, scheme, file};
        // --force goes after the other arguments, for every command.
        if (force) args.append(u"--force"_qs);

        const Run run = cli(args);
        if (!force) {
            QCOMPARE(run.status, 1);
            // For "3283 bytes", left(4) gives "3283" and the comma at index 1 makes "3,283". The
            // JSON file is 13,958 bytes.
            const QByteArray size =
                target == u"JSON"_qs ? "13,958" : target.left(4).insert(1, u',').toLatin1();
            QCOMPARE(run.err, "quillmark-cli: " + QFile::encodeName(file) + " is " + size +
                                  " bytes, not the 3,284 bytes of a game.dat; nothing was written (--force "
                                  "writes it all the same)\n");
            QCOMPARE(TestSupport::readFile(file), before);
            // The folder must still hold just the target, gravity.json and gravity.QMS. Hidden
            // files count, so no temporary file may be left over.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no file left over
            return;
        }
        QVERIFY2(run.status == 0, run.err.constData());
        const QByteArray after = TestSupport::readFile(file);
        // A forced write leaves a full 3,284-byte game, whichever way the target's size was wrong.
        QCOMPARE(after.size(), 3284);
        QCOMPARE(int(quint8(after[2715])), 42);        // gravity
        // For the 3,283-byte target this also shows the first 1,127 bytes are kept, not rebuilt.
        QCOMPARE(after.left(1127), before.left(1127)); // the players: no command touches them
    }

    // Commands that only read such a file read it, and say what it is.
    void readingCommandsWarnAboutOtherFiles_data()
    {
        // %F becomes a 3,285-byte file. %D becomes the temporary folder, used for the scheme that
        // "scheme save" writes.
        QTest::addColumn<QStringList>("args"); // %F: a file of 3,285 bytes
        QTest::newRow("show") << QStringList{u"show"_qs, u"%F"_qs};
        QTest::newRow("export") << QStringList{u"export"_qs, u"%F"_qs};
        QTest::newRow("diff") << QStringList{u"diff"_qs, u"%F"_qs, u"%F"_qs};
        QTest::newRow("scheme save") << QStringList{u"scheme"_qs, u"save"_qs, u"%F"_qs, u"%D/out.QMS"_qs};
    }
    // Reading commands accept the file and exit 0. The size warning must be the first thing on
    // stderr, and the file must keep its 3,285 bytes.
    void readingCommandsWarnAboutOtherFiles()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"long.dat"_qs);
        QVERIFY(TestSupport::writeFile(file, notAGame(u"3285 bytes"_qs)));
        // replaceInStrings returns the list itself, so both placeholders are replaced in one
        // statement.
        args.replaceInStrings(u"%F"_qs, file).replaceInStrings(u"%D"_qs, dir.path());
        const Run run = cli(args);
        QVERIFY2(run.status == 0, run.err.constData());
        const QByteArray warning = "quillmark-cli: warning: " + QFile::encodeName(file) +
                                   " is 3,285 bytes, not the 3,284 bytes of a game.dat\n";
        QVERIFY2(run.err.startsWith(warning), run.err.constData());
        QCOMPARE(TestSupport::readFile(file).size(), 3285);
    }

    // Gravity is changed to 7 so the existing game differs from what "demo" would write. An
    // overwrite would then show up in the byte comparison.
    void demoKeepsAnExistingGame()
    {
        QTemporaryDir dir;
        GameImage edited = TestSupport::offlineGame();
        edited.setByte(2715, 7); // gravity
        const QString game = GameFile::pathFor(TestSupport::writeGameFolder(dir.path(), edited));
        const QByteArray before = TestSupport::readFile(game);

        Run run = cli({u"demo"_qs, dir.path()});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "quillmark-cli: " + QFile::encodeName(game) +
                              " exists already; nothing was written (--force replaces it)\n");
        QCOMPARE(TestSupport::readFile(game), before);

        run = cli({u"demo"_qs, u"--force"_qs, dir.path()});
        QCOMPARE(run.status, 0);
        // With --force, demo writes an image equal to TestSupport::offlineGame.
        QVERIFY(GameFile::load(game) == TestSupport::offlineGame());
    }

    // --help shows the command's own usage and does nothing else.
    void helpPerCommand_data()
    {
        // %D becomes an empty folder. After the run it must still be empty, so --help wrote
        // nothing.
        QTest::addColumn<QStringList>("args"); // %D: an empty folder
        QTest::addColumn<QByteArray>("first"); // the first line of the usage
        // clang-format off
        QTest::newRow("show")   << QStringList{u"show"_qs, u"--help"_qs}                     << QByteArray("usage: quillmark-cli show [--json] GAME_DAT");
        // "scheme load -h" prints the whole scheme usage, whose first line is the save form. -h
        // works like --help.
        QTest::newRow("scheme") << QStringList{u"scheme"_qs, u"load"_qs, u"-h"_qs}           << QByteArray("usage: quillmark-cli scheme save GAME_DAT SCHEME_FILE");
        // --help after a file and an assignment still only prints usage. g.dat must not be
        // created.
        QTest::newRow("set")    << QStringList{u"set"_qs, u"%D/g.dat"_qs, u"gravity=5"_qs, u"--help"_qs} << QByteArray("usage: quillmark-cli set GAME_DAT NAME=VALUE ... [--force]");
        QTest::newRow("demo")   << QStringList{u"demo"_qs, u"--help"_qs}                     << QByteArray("usage: quillmark-cli demo GAME_DIR");
        QTest::newRow("demo with a folder") << QStringList{u"demo"_qs, u"%D/g"_qs, u"--help"_qs} << QByteArray("usage: quillmark-cli demo GAME_DIR");
        QTest::newRow("export") << QStringList{u"export"_qs, u"--help"_qs}                   << QByteArray("usage: quillmark-cli export GAME_DAT [-o FILE]");
        QTest::newRow("import") << QStringList{u"import"_qs, u"--help"_qs}                   << QByteArray("usage: quillmark-cli import FILE GAME_DAT [--force]");
        QTest::newRow("diff")   << QStringList{u"diff"_qs, u"--help"_qs}                     << QByteArray("usage: quillmark-cli diff A B");
        QTest::newRow("doctor") << QStringList{u"doctor"_qs, u"--help"_qs}                   << QByteArray("usage: quillmark-cli doctor [--game-dir DIR] [--listen ADDRESS]");
        // clang-format on
    }
    // Each row must exit 0, keep stderr empty, and start stdout with the command's first usage
    // line.
    void helpPerCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, first);
        QTemporaryDir dir;
        args.replaceInStrings(u"%D"_qs, dir.path());
        const Run run = cli(args);
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY2(run.out.startsWith(first), run.out.constData());
        // That command's usage only.
        for (const QByteArray& line : run.out.trimmed().split('\n'))
            QVERIFY2(line.contains("quillmark-cli " + args.first().toLatin1() + ' '), line.constData());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void versionAndWholeHelp()
    {
        Run run = cli({u"--version"_qs});
        QCOMPARE(run.status, 0);
        // The expected text is joined with QUILLMARK_VERSION at compile time, so it must match the
        // version the build defines.
        QCOMPARE(run.out, "quillmark-cli " QUILLMARK_VERSION "\n");
        run = cli({u"--help"_qs});
        QCOMPARE(run.status, 0);
        // The full help must name each of the eight commands.
        for (const char* command : {"show", "scheme", "set", "demo", "export", "import", "diff", "doctor"})
            QVERIFY2(run.out.contains(QByteArray("quillmark-cli ") + command + ' '), command);
    }

    // An argument that starts with "-" is an option or wrong usage, never a path.
    void dashArgumentsAreNeverPaths_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("show") << QStringList{u"show"_qs, u"-game.dat"_qs};
        QTest::newRow("set") << QStringList{u"set"_qs, u"-game.dat"_qs, u"gravity=5"_qs};
        // The value of -o is checked too: "-out.json" counts as an option, not an output file.
        QTest::newRow("export -o") << QStringList{u"export"_qs, u"%G"_qs, u"-o"_qs, u"-out.json"_qs};
        QTest::newRow("demo") << QStringList{u"demo"_qs, u"-folder"_qs};
        QTest::newRow("scheme save") << QStringList{u"scheme"_qs, u"save"_qs, u"%G"_qs, u"-scheme.QMS"_qs};
    }
    // The child runs in the temporary folder, so a dash argument taken as a relative path would
    // create a file there.
    void dashArgumentsAreNeverPaths()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const QString game =
            GameFile::pathFor(TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame()));
        args.replaceInStrings(u"%G"_qs, game);
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(TestSupport::program(u"quillmark-cli"_qs), args);
        QVERIFY(process.waitForFinished(30000));
        // Every row is wrong usage: status 2 with usage text on stderr.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("usage: quillmark-cli"));
        // The folder may hold only "data", the entry left by writing the game folder. Nothing
        // named after a dash argument may appear.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"data"_qs});
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
