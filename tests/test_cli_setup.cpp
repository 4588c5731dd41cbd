// quillmark-cli export, import and diff on real files.
#include "core/game/gamefile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace GameLayout;

namespace {

using Run = TestSupport::CliRun;

// Runs quillmark-cli with these arguments through the test support and hands back its exit status
// and the exact bytes it wrote to standard output and standard error, which the tests compare
// whole.
Run cli(const QStringList& args)
{
    return TestSupport::runCli(args);
}

// Every byte set, none zero; the counts within what the file allows.
GameImage everyFieldSet()
{
    // (offset * 11 + 5) % 255 lies in 0..254, so adding 1 keeps every byte in 1..255 and none is
    // zero: offset 0 gives 6, offset 23 gives 258 % 255 + 1 = 4. Neighbouring bytes differ, so a
    // byte that export and import moved or dropped would show in the final comparison.
    GameImage image;
    for (int offset = 0; offset < FileSize; ++offset)
        image.setByte(offset, (offset * 11 + 5) % 255 + 1);
    // The three counts are overwritten with the largest values import accepts: 6 teams, 12 players
    // and local player 11, as the range rows below show. The exported document must therefore pass
    // import's checks, and still no byte is zero.
    image.setByte(1127, 6);  // TeamCount
    image.setByte(268, 12);  // PlayerCount
    image.setByte(3164, 11); // LocalPlayerIndex
    return image;
}

// Writes the image as a game folder called name inside dir and returns the path of its game file,
// which is what the commands take as GAME_DAT.
QString writeGame(const QTemporaryDir& dir, const QString& name, const GameImage& image)
{
    return GameFile::pathFor(TestSupport::writeGameFolder(dir.filePath(name), image));
}

} // namespace

class TestCliSetup : public QObject
{
    Q_OBJECT

private slots:
    // The round trip runs on two games: the one the demo command writes, and an image with no zero
    // byte, where a field that export left out would not happen to match a zero already there.
    void exportThenImportChangesNoByte_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("demo") << true;
        QTest::newRow("every field non-zero") << false;
    }

    void exportThenImportChangesNoByte()
    {
        QFETCH(bool, demo);
        QTemporaryDir dir;
        QString game;
        // The demo command makes the folder itself, and its game file is then found at
        // g/data/game.dat.
        if (demo) {
            QCOMPARE(cli({QStringLiteral("demo"), dir.filePath(QStringLiteral("g"))}).status, 0);
            game = dir.filePath(QStringLiteral("g/data/game.dat"));
        } else {
            game = writeGame(dir, QStringLiteral("g"), everyFieldSet());
        }
        const QByteArray before = TestSupport::readFile(game);
        // Both rows give a 3284-byte file, so the byte-for-byte check after the import covers that
        // whole length.
        QCOMPARE(before.size(), 3284);
        const QString document = dir.filePath(QStringLiteral("setup.json"));

        // With -o the document goes to the named file and the program writes nothing on either
        // stream.
        Run run = cli({QStringLiteral("export"), game, QStringLiteral("-o"), document});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.isEmpty() && run.err.isEmpty());
        // Without -o the same document goes to standard output, byte for byte what -o wrote.
        run = cli({QStringLiteral("export"), game});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, TestSupport::readFile(document));

        // Importing the exported document over the game it came from must leave all 3284 bytes as
        // they were, so every value import writes must equal what export read.
        run = cli({QStringLiteral("import"), document, game});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        QCOMPARE(TestSupport::readFile(game), before);
        // diff exits 0 when the game and the document read over it agree; the diff rows below use
        // 1 for differences and 2 for errors.
        QCOMPARE(cli({QStringLiteral("diff"), game, document}).status, 0);
    }

    void importAppliesOnlyTheKeysGiven()
    {
        QTemporaryDir dir;
        // The starting game is a network game with two player addresses; after the import it may
        // differ from this image only in the bytes named by the document's keys.
        const GameImage before =
            TestSupport::networkGame({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}, 1);
        const QString game = writeGame(dir, QStringLiteral("g"), before);
        const QString document = dir.filePath(QStringLiteral("small.json"));
        // The empty objects keep their places in the arrays: the second team object sets team 1,
        // the fourth sets a worm of team 3, and its first worm object sets nothing.
        QVERIFY(TestSupport::writeFile(
            document, R"({"format": 1, "team_count": 5, "options": {"girder_restriction": 513},
            "teams": [{}, {"name": "Blue", "weapons": {"Sheep": 200}}, {},
                      {"worms": [{}, {"energy": 65535, "name": "Sixteen chars ok"}]}]})"));
        const Run run = cli({QStringLiteral("import"), document, game});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());

        // team_count 5 lands in the TeamCount byte and nowhere else.
        GameImage expected = before;
        expected.setByte(1127, 5);
        // girder_restriction 513 is 2 * 256 + 1, so it is stored as the two bytes 1 and 2, low
        // byte first.
        expected.setByte(3156, 1);
        expected.setByte(3157, 2);
        // The name fills all 16 bytes of its field: "Blue" followed by twelve zero bytes, so
        // whatever the field held before is overwritten.
        const QByteArray blue("Blue\0\0\0\0\0\0\0\0\0\0\0\0", 16);
        for (int i = 0; i < 16; ++i)
            expected.setByte(1394 + i, blue[i]);
        // Sheep 200 for teams[1] is one byte; diffExitStatus changes the same byte, 1392 + 20 +
        // 18, and the program reports it as Team 2's Sheep.
        expected.setByte(1392 + 20 + 18, 200);
        // Energy 65535 sets both of its bytes to 255.
        expected.setByte(1920 + 102 + 20, 255);
        expected.setByte(1920 + 102 + 21, 255);
        // "Sixteen chars ok" is exactly 16 characters, the most a worm name may have, so it fills
        // its field with no zero after it.
        for (int i = 0; i < 16; ++i)
            expected.setByte(1920 + 102 + 22 + i, QByteArrayView("Sixteen chars ok")[i]);
        // The whole image is compared, so any byte changed beyond those set here fails the test.
        QVERIFY(GameFile::load(game) == expected);
    }

    // Each row is a document that import must refuse, with the text that should follow the
    // program's name on the single line written to standard error.
    void badDocumentsAreRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("error"); // the one line on standard error

        // clang-format off
        QTest::newRow("unknown key") << QByteArray(R"({"format": 1, "wind": 3})")
            << QByteArray("wind: unknown key");
        // Weapon names are matched exactly, so a misspelt one is an unknown key reported with its
        // full path.
        QTest::newRow("unknown weapon") << QByteArray(R"({"format": 1, "teams": [{}, {"weapons": {"Shep": 1}}]})")
            << QByteArray("teams[1].weapons.Shep: unknown key");
        QTest::newRow("unknown worm key") << QByteArray(R"({"format": 1, "teams": [{"worms": [{"health": 1}]}]})")
            << QByteArray("teams[0].worms[0].health: unknown key");
        // The key path counts teams from 0, so the third object in the array is teams[2].
        QTest::newRow("stock above 255")
            << QByteArray(R"({"format": 1, "teams": [{}, {}, {"weapons": {"Sheep": 300}}]})")
            << QByteArray("teams[2].weapons.Sheep: 300 is above 255");
        QTest::newRow("energy above 65535")
            << QByteArray(R"({"format": 1, "teams": [{"worms": [{}, {"energy": 65536}]}]})")
            << QByteArray("teams[0].worms[1].energy: 65536 is above 65535");
        QTest::newRow("negative") << QByteArray(R"({"format": 1, "options": {"friction": -1}})")
            << QByteArray("options.friction: -1 is below 0");
        // A fraction is refused as not a whole number, even where rounding would bring it into
        // range.
        QTest::newRow("fraction") << QByteArray(R"({"format": 1, "options": {"girder_restriction": 1.5}})")
            << QByteArray("options.girder_restriction: 1.5 is not a whole number");
        // team_count allows 0 to 6 and local_player 0 to 11; importRefusesOnePastEveryRange checks
        // one past both ends of each.
        QTest::newRow("team count 7") << QByteArray(R"({"format": 1, "team_count": 7})")
            << QByteArray("team_count: 7 is above 6");
        QTest::newRow("local player 12") << QByteArray(R"({"format": 1, "local_player": 12})")
            << QByteArray("local_player: 12 is above 11");
        QTest::newRow("number as a string") << QByteArray(R"({"format": 1, "options": {"gravity": "50"}})")
            << QByteArray("options.gravity: expected a whole number, found a string");
        QTest::newRow("name as a number") << QByteArray(R"({"format": 1, "teams": [{"name": 5}]})")
            << QByteArray("teams[0].name: expected a string, found a number");
        QTest::newRow("object for an array") << QByteArray(R"({"format": 1, "teams": {}})")
            << QByteArray("teams: expected an array, found an object");
        QTest::newRow("seven teams") << QByteArray(R"({"format": 1, "teams": [{}, {}, {}, {}, {}, {}, {}]})")
            << QByteArray("teams: 7 entries, at most 6");
        // The 17 letters A to Q are one more than a team name's 16.
        QTest::newRow("team name too long")
            << QByteArray(R"({"format": 1, "teams": [{"name": "ABCDEFGHIJKLMNOPQ"}]})")
            << QByteArray("teams[0].name: \"ABCDEFGHIJKLMNOPQ\" is 17 characters long, at most 16");
        // 47 letters against a 46-character address field; the message quotes the whole value.
        QTest::newRow("address too long")
            << QByteArray("{\"format\": 1, \"players\": [{\"address\": \"" + QByteArray(47, 'a') + "\"}]}")
            << QByteArray("players[0].address: \"" + QByteArray(47, 'a') + "\" is 47 characters long, at most 46");
        // U+263A is above U+00FF and has no Latin-1 byte, so the name is refused with the code
        // point written in U+ form.
        QTest::newRow("not Latin-1") << QByteArray(R"({"format": 1, "teams": [{"worms": [{"name": "Bob \u263a"}]}]})")
            << QByteArray("teams[0].worms[0].name: character U+263A is not Latin-1");
        // A zero character is refused even though the name fits within its length.
        QTest::newRow("zero character") << QByteArray(R"({"format": 1, "players": [{"name": "a\u0000b"}]})")
            << QByteArray("players[0].name: contains a zero character");
        // In offlineGame team 0 has controller 0, which does not agree with the kind "computer".
        QTest::newRow("kind against controller") << QByteArray(R"({"format": 1, "teams": [{"kind": "computer"}]})")
            << QByteArray("teams[0].kind: \"computer\" does not match controller 0");
        // Team 2 of offlineGame has controller 195, and 155 + 41 = 196, so strength 41 is refused;
        // strength 40 would match.
        QTest::newRow("strength against controller")
            << QByteArray(R"({"format": 1, "teams": [{}, {}, {"strength": 41}]})")
            << QByteArray("teams[2].strength: 41 does not match controller 195 (set the controller to 155 + strength)");
        // A network game needs the first player's address, which offlineGame leaves empty.
        QTest::newRow("network game without host")
            << QByteArray(R"({"format": 1, "network_game": true})")
            << QByteArray("network_game: true, but players[0].address is empty");
        // The format key is required, and only format 1 is read; both messages name the format the
        // program reads.
        QTest::newRow("no format") << QByteArray(R"({"options": {}})")
            << QByteArray("format: missing (this program reads format 1)");
        QTest::newRow("later format") << QByteArray(R"({"format": 2})")
            << QByteArray("format: 2 is not a format this program reads (1)");
        QTest::newRow("array at the top") << QByteArray("[1, 2]")
            << QByteArray("top level: expected an object, found an array");
        // The text is 38 characters long and stops after the 5, so the parser reports column 39,
        // just past its end.
        QTest::newRow("truncated") << QByteArray("{\"format\": 1, \"options\": {\"gravity\": 5")
            << QByteArray("not JSON: invalid termination by number at line 1, column 39");
        QTest::newRow("empty file") << QByteArray()
            << QByteArray("not JSON: illegal value at line 1, column 1");
        // clang-format on
    }

    void badDocumentsAreRefusedWhole()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        // Every row imports over the same offline game, so the messages that quote its controllers
        // stay the same from run to run.
        const QString game = writeGame(dir, QStringLiteral("g"), TestSupport::offlineGame());
        const QString path = dir.filePath(QStringLiteral("bad.json"));
        QVERIFY(TestSupport::writeFile(path, document));
        const QByteArray before = TestSupport::readFile(game);

        const Run run = cli({QStringLiteral("import"), path, game});
        // Exit status 1 marks a document or file error; usage errors exit with 2, as
        // usageAndFileErrors shows.
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, "quillmark-cli: " + error + '\n');
        // A refused document is refused whole: the game stays byte for byte as it was, even when
        // valid keys come before the bad one.
        QCOMPARE(TestSupport::readFile(game), before);
        // Afterwards QDir::Files lists only the game file, so no temporary or partly written file
        // is left beside it.
        QCOMPARE(QDir(QFileInfo(game).path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("game.dat")});
    }

    // Every number a document can carry, one past either end of its field:
    // refused whole, naming the key, and nothing written.
    void importRefusesOnePastEveryRange_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("error");
        // One entry per numeric key: the key path as the error names it, the document with %1
        // where the number goes, and the largest accepted value. The smallest accepted value is 0
        // for every key.
        struct Field
        {
            const char* key; // the key path
            QByteArray json; // the document with %1 for the value
            int maximum;
        };
        // teams[5] is the sixth team, the last one the teams array may hold, and worms[7] is the
        // eighth worm object of team 1.
        const Field fields[] = {
            {"local_player", R"({"format": 1, "local_player": %1})", 11},
            {"player_count", R"({"format": 1, "player_count": %1})", 12},
            {"team_count", R"({"format": 1, "team_count": %1})", 6},
            {"teams[5].controller", R"({"format": 1, "teams": [{}, {}, {}, {}, {}, {"controller": %1}]})",
             255},
            {"teams[0].worm_count", R"({"format": 1, "teams": [{"worm_count": %1}]})", 255},
            {"teams[1].worms[7].energy",
             R"({"format": 1, "teams": [{}, {"worms": [{}, {}, {}, {}, {}, {}, {}, {"energy": %1}]}]})",
             65535},
            {"teams[2].weapons.Bazooka", R"({"format": 1, "teams": [{}, {}, {"weapons": {"Bazooka": %1}}]})",
             255},
            {"teams[3].weapons.Sheep", R"({"format": 1, "teams": [{}, {}, {}, {"weapons": {"Sheep": %1}}]})",
             255},
            {"options.gravity", R"({"format": 1, "options": {"gravity": %1}})", 255},
            {"options.friction", R"({"format": 1, "options": {"friction": %1}})", 255},
            {"options.booby_crates", R"({"format": 1, "options": {"booby_crates": %1}})", 255},
            {"options.rope_swings", R"({"format": 1, "options": {"rope_swings": %1}})", 255},
            {"options.mine_delay", R"({"format": 1, "options": {"mine_delay": %1}})", 255},
            {"options.girder_restriction", R"({"format": 1, "options": {"girder_restriction": %1}})", 65535},
        };
        for (const Field& f : fields) {
            // Each field yields two rows, named like "local_player above": 12 expecting
            // "local_player: 12 is above 11", and -1 expecting "local_player: -1 is below 0".
            // QByteArray(f.json) makes a copy first, because replace changes the array it is
            // called on and f.json is const.
            QTest::addRow("%s above", f.key)
                << QByteArray(f.json).replace("%1", QByteArray::number(f.maximum + 1))
                << QByteArray(f.key) + ": " + QByteArray::number(f.maximum + 1) + " is above " +
                       QByteArray::number(f.maximum);
            QTest::addRow("%s below", f.key)
                << QByteArray(f.json).replace("%1", "-1") << QByteArray(f.key) + ": -1 is below 0";
        }
        // Texts one character longer than their field.
        QTest::newRow("player name") << QByteArray("{\"format\": 1, \"players\": [{\"name\": \"" +
                                                   QByteArray(18, 'p') + "\"}]}")
                                     << "players[0].name: \"" + QByteArray(18, 'p') +
                                            "\" is 18 characters long, at most 17";
        // Worm names allow 16 characters, one fewer than the 17 allowed for a player name in the
        // row above.
        QTest::newRow("worm name") << QByteArray("{\"format\": 1, \"teams\": [{\"worms\": [{\"name\": \"" +
                                                 QByteArray(17, 'w') + "\"}]}]}")
                                   << "teams[0].worms[0].name: \"" + QByteArray(17, 'w') +
                                          "\" is 17 characters long, at most 16";
    }

    void importRefusesOnePastEveryRange()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        // The same offline game and checks as badDocumentsAreRefusedWhole, without the folder
        // listing or the check for empty standard output.
        const QString game = writeGame(dir, QStringLiteral("g"), TestSupport::offlineGame());
        const QString path = dir.filePath(QStringLiteral("past.json"));
        QVERIFY(TestSupport::writeFile(path, document));
        const QByteArray before = TestSupport::readFile(game);
        const Run run = cli({QStringLiteral("import"), path, game});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "quillmark-cli: " + error + '\n');
        // Refusing a number one past its range writes nothing to the game.
        QCOMPARE(TestSupport::readFile(game), before);
    }

    void diffExitStatus_data()
    {
        // %A: the demo game; %B: the demo with two changes; %J: a document of the same two changes;
        // %S: the same document with a stock out of range; %M: a missing file.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // The offline game has gravity 100, and team 2, Blue Lagoon, has 3 Sheep. The program
        // prints teams[1] as Team 2, counting from 1.
        const QByteArray changes = "Gravity: 100 -> 42\nTeam 2 (Blue Lagoon): Sheep 3 -> 9\n";
        const QByteArray back = "Gravity: 42 -> 100\nTeam 2 (Blue Lagoon): Sheep 9 -> 3\n";
        const QString a = QStringLiteral("%A"), b = QStringLiteral("%B"), j = QStringLiteral("%J");
        const QString diff = QStringLiteral("diff");
        // Status 0 means no difference and 1 means differences listed on standard output; 2 means
        // a usage, file or document error, with nothing on standard output.
        QTest::newRow("equal") << QStringList{diff, a, a} << 0 << QByteArray() << QByteArray();
        QTest::newRow("two games") << QStringList{diff, a, b} << 1 << changes << QByteArray();
        QTest::newRow("the other way") << QStringList{diff, b, a} << 1 << back << QByteArray();
        QTest::newRow("game and document") << QStringList{diff, a, j} << 1 << changes << QByteArray();
        // A document is read over the game on the other side, so diff J A compares J applied to A
        // with A, and prints the changes going back from 42 and 9.
        QTest::newRow("document and game") << QStringList{diff, j, a} << 1 << back << QByteArray();
        // B already holds both values, so J read over B changes nothing and diff exits 0.
        QTest::newRow("document of the same") << QStringList{diff, b, j} << 0 << QByteArray() << QByteArray();
        const QByteArray diffUsage(
            "usage: quillmark-cli diff A B   (game.dat files or exported JSON documents)\n");
        QTest::newRow("one file") << QStringList{diff, a} << 2 << QByteArray()
                                  << "quillmark-cli: too few arguments\n" + diffUsage;
        // The third path is named as the unexpected argument, echoed as it was given.
        QTest::newRow("three files") << QStringList{diff, a, b, a} << 2 << QByteArray()
                                     << "quillmark-cli: unexpected argument '%A'\n" + diffUsage;
        // Unlike export and import, diff reports a missing file with status 2.
        QTest::newRow("missing file") << QStringList{diff, a, QStringLiteral("%M")} << 2 << QByteArray()
                                      << QByteArray("quillmark-cli: %M: File not found\n");
        // A document out of range stops diff with the same message import gives for that key.
        QTest::newRow("bad document")
            << QStringList{diff, a, QStringLiteral("%S")} << 2 << QByteArray()
            << QByteArray("quillmark-cli: teams[1].weapons.Sheep: 900 is above 255\n");
        // With two documents there is no game to read either of them over, so diff refuses.
        QTest::newRow("two documents")
            << QStringList{diff, j, j} << 2 << QByteArray()
            << QByteArray("quillmark-cli: diff needs at least one game.dat to read "
                          "a document over\n");
    }

    void diffExitStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        // changed differs from the offline game in two bytes, gravity 42 and team 2's Sheep 9,
        // which are the two changes document J makes.
        GameImage changed = TestSupport::offlineGame();
        changed.setByte(2715, 42);
        changed.setByte(1392 + 20 + 18, 9);
        const QString gameA = writeGame(dir, QStringLiteral("a"), TestSupport::offlineGame());
        const QString gameB = writeGame(dir, QStringLiteral("b"), changed);
        // Document J sets gravity 42 and Sheep 9 for teams[1]; the empty teams[0] object only
        // keeps the position.
        const QString document = dir.filePath(QStringLiteral("b.json"));
        QVERIFY(TestSupport::writeFile(document, R"({"format": 1, "options": {"gravity": 42},
                                         "teams": [{}, {"weapons": {"Sheep": 9}}]})"));
        const QString bad = dir.filePath(QStringLiteral("bad.json"));
        // 900 is above the 255 a stock allows, so reading this document fails.
        QVERIFY(TestSupport::writeFile(bad, R"({"format": 1, "teams": [{}, {"weapons": {"Sheep": 900}}]})"));
        // A path inside dir that is never created.
        const QString missing = dir.filePath(QStringLiteral("missing.dat"));
        // The placeholders are replaced inside each argument in place, through the reference.
        for (QString& arg : args) {
            arg.replace(QStringLiteral("%A"), gameA);
            arg.replace(QStringLiteral("%B"), gameB);
            arg.replace(QStringLiteral("%J"), document);
            arg.replace(QStringLiteral("%S"), bad);
            arg.replace(QStringLiteral("%M"), missing);
        }
        // An argument echoed back is as given; a file the program names is named whole, in the system's form.
        err.replace("%A", QFile::encodeName(gameA))
            .replace("%M", QFile::encodeName(QDir::toNativeSeparators(missing)));
        // The command runs only after every placeholder in both the arguments and the expected
        // error has been replaced.
        const Run run = cli(args);
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
    }

    void usageAndFileErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        // %G stands for the game path, which usageAndFileErrors puts in.
        const QString g = QStringLiteral("%G");
        // Each usage error prints a line giving the reason, then the usage line of the command.
        const QByteArray exportUsage("usage: quillmark-cli export GAME_DAT [-o FILE]\n");
        const QByteArray importUsage("usage: quillmark-cli import FILE GAME_DAT [--force]\n");
        // clang-format off
        QTest::newRow("export without game") << QStringList{u"export"_qs} << 2
            << "quillmark-cli: too few arguments\n" + exportUsage;
        QTest::newRow("export -o without file") << QStringList{u"export"_qs, g, u"-o"_qs} << 2
            << "quillmark-cli: missing value after -o\n" + exportUsage;
        QTest::newRow("export two games") << QStringList{u"export"_qs, g, g} << 2
            << "quillmark-cli: unexpected argument '%G'\n" + exportUsage;
        // An argument that starts with - is taken as an option; the message says how to write a
        // path that starts that way.
        QTest::newRow("export unknown option") << QStringList{u"export"_qs, u"--pretty"_qs, g} << 2
            << "quillmark-cli: unknown option '--pretty' (a path that starts with - is written ./--pretty)\n" + exportUsage;
        QTest::newRow("import one file") << QStringList{u"import"_qs, g} << 2
            << "quillmark-cli: too few arguments\n" + importUsage;
        // A missing file gives status 1, not the usage status 2, and no usage line.
        QTest::newRow("export missing game") << QStringList{u"export"_qs, u"%M"_qs} << 1
            << QByteArray("quillmark-cli: %M: File not found\n");
        QTest::newRow("import missing document") << QStringList{u"import"_qs, u"%M"_qs, g} << 1
            << QByteArray("quillmark-cli: %M: File not found\n");
        // clang-format on
    }

    void usageAndFileErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        const QString game = writeGame(dir, QStringLiteral("g"), TestSupport::offlineGame());
        const QByteArray before = TestSupport::readFile(game);
        const QString missing = dir.filePath(QStringLiteral("missing"));
        for (QString& arg : args) {
            arg.replace(QStringLiteral("%G"), game);
            arg.replace(QStringLiteral("%M"), missing);
        }
        // A path in the expected text is turned into bytes with QFile::encodeName, and the missing
        // file's path also gets the system's separators, as the program prints it.
        err.replace("%G", QFile::encodeName(game))
            .replace("%M", QFile::encodeName(QDir::toNativeSeparators(missing)));
        const Run run = cli(args);
        QCOMPARE(run.status, status);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, err);
        // No usage or file error changes the game.
        QCOMPARE(TestSupport::readFile(game), before);
    }
};

QTEST_GUILESS_MAIN(TestCliSetup)
#include "test_cli_setup.moc"
