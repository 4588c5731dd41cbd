// quillmark-cli's scheme and set commands on generated files.
#include "core/game/gamefile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace GameLayout;

// Tests "scheme save", "scheme load" and "set" by running quillmark-cli on games written into
// temporary folders. Each case checks exactly which bytes change, and that refused commands leave
// the game and its folder as they were.
class TestCliScheme : public QObject
{
    Q_OBJECT

    using Run = TestSupport::CliRun;
    static Run cli(const QStringList& args) { return TestSupport::runCli(args); }

    // Writes a game folder under dir/name and returns the path of its game.dat.
    static QString writeGame(const QTemporaryDir& dir, const QString& name, const GameImage& image)
    {
        return GameFile::pathFor(TestSupport::writeGameFolder(dir.filePath(name), image));
    }

    // A game unlike the demo game in every scheme byte.
    static GameImage otherGame()
    {
        GameImage game = TestSupport::offlineGame();
        for (int b = 0; b < MaxTeams; ++b) {
            for (int i = 0; i < WeaponCount; ++i)
                game.setByte(weaponStock(b, i), 250 - b * 9 - i);
        }
        game.setByte(Gravity, 200);
        game.setByte(Friction, 1);
        game.setByte(RopeSwings, 2);
        game.setByte(MineDelay, 9);
        game.setByte(BoobyCrates, 99);
        // 1000 is 0x03E8. The saved scheme holds it as E8 03, low byte first.
        game.setWord(GirderRestriction, 1000);
        return game;
    }

private slots:
    void schemeCarriesStocksAndOptionsToAnotherGame()
    {
        QTemporaryDir dir;
        const GameImage first = otherGame();
        const QString firstPath = writeGame(dir, QStringLiteral("first"), first);
        const QString secondPath = writeGame(dir, QStringLiteral("second"), TestSupport::offlineGame());
        const QString scheme = dir.filePath(QStringLiteral("carry.QMS"));

        Run run = cli({QStringLiteral("scheme"), QStringLiteral("save"), firstPath, scheme});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        const QByteArray data = TestSupport::readFile(scheme);
        QCOMPARE(data.size(), 330);
        // Offset 323 is the option part of the sixth block. Gravity 200 (C8), friction 1, rope
        // swings 2, mine delay 9 and booby crates 99 (63) each take one byte, then the girder
        // restriction takes two.
        QCOMPARE(data.mid(55 * 5 + 48, 7), QByteArray("\xC8\x01\x02\x09\x63\xE8\x03", 7));

        run = cli({QStringLiteral("scheme"), QStringLiteral("load"), scheme, secondPath});
        QCOMPARE(run.status, 0);
        const GameImage second = GameFile::load(secondPath);
        for (int b = 0; b < MaxTeams; ++b) {
            for (int i = 0; i < WeaponCount; ++i)
                QCOMPARE(second.weaponStock(b, i), first.weaponStock(b, i));
        }
        // Gravity, friction, rope swings, mine delay, booby crates, girder restriction (two bytes).
        for (int offset : {2715, 2716, 3126, 2933, 3144, 3156, 3157})
            QCOMPARE(second.byte(offset), first.byte(offset));
        // Who plays is not part of a scheme.
        QCOMPARE(second.teamName(0), TestSupport::offlineGame().teamName(0));
        // Worm energy is not part of a scheme either.
        QCOMPARE(second.wormEnergy(0, 1), TestSupport::offlineGame().wormEnergy(0, 1));
    }

    void schemeLoadTakesTheLastBlocksOptions()
    {
        QTemporaryDir dir;
        const QString game = writeGame(dir, QStringLiteral("g"), TestSupport::offlineGame());
        QByteArray scheme;
        // Six blocks of 55 bytes. In block b, all 48 weapon bytes are b + 1 and the 7 option bytes
        // are b * 10 + 1 to b * 10 + 7. Block 5's options are 51 to 57.
        for (int b = 0; b < 6; ++b) {
            scheme.append(QByteArray(48, static_cast<char>(b + 1)));
            for (int j = 0; j < 7; ++j)
                scheme.append(static_cast<char>(b * 10 + j + 1));
        }
        const QString path = dir.filePath(QStringLiteral("blocks.QMS"));
        QVERIFY(TestSupport::writeFile(path, scheme));
        QCOMPARE(cli({QStringLiteral("scheme"), QStringLiteral("load"), path, game}).status, 0);
        const GameImage image = GameFile::load(game);
        // Weapon 47 of team 5 gets 6, so block 5 holds team 5's stocks.
        QCOMPARE(image.weaponStock(5, 47), 6);
        // Block 5's options are used, not those of any earlier block: gravity 51, rope swings 53,
        // mine delay 54.
        QCOMPARE(image.byte(Gravity), 51);
        QCOMPARE(image.byte(RopeSwings), 53);
        QCOMPARE(image.byte(MineDelay), 54);
        // The girder restriction is the last two option bytes, low byte 56 then high byte 57,
        // giving 14,648.
        QCOMPARE(image.word(GirderRestriction), 56 + 256 * 57);
    }

    // Each row sets one or more options and gives the value that must be stored. Values outside
    // range are clamped, not refused.
    void setBringsValuesIntoRange_data()
    {
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value"); // the stored byte, or word for the girder restriction
        QTest::newRow("gravity in range") << QStringList{QStringLiteral("gravity=150")} << Gravity << 150;
        // Gravity 300 is held to 255, and 0 becomes 1, so gravity's smallest stored value is 1.
        QTest::newRow("gravity above") << QStringList{QStringLiteral("gravity=300")} << Gravity << 255;
        QTest::newRow("gravity zero") << QStringList{QStringLiteral("gravity=0")} << Gravity << 1;
        QTest::newRow("friction negative") << QStringList{QStringLiteral("friction=-5")} << Friction << 0;
        QTest::newRow("booby crates") << QStringList{QStringLiteral("booby_crates=77")} << BoobyCrates << 77;
        // A number far beyond 64 bits still saturates to 255 instead of failing to parse.
        QTest::newRow("rope swings huge")
            << QStringList{QStringLiteral("rope_swings=99999999999999999999999")} << RopeSwings << 255;
        QTest::newRow("mine delay, last wins")
            << QStringList{QStringLiteral("mine_delay=8"), QStringLiteral("mine_delay=+6")} << MineDelay << 6;
        QTest::newRow("girder 300") << QStringList{QStringLiteral("girder_restriction=300")}
                                    << GirderRestriction << 300;
        QTest::newRow("girder above")
            << QStringList{QStringLiteral("girder_restriction=70000")} << GirderRestriction << 65535;
    }

    void setBringsValuesIntoRange()
    {
        QFETCH(QStringList, assignments);
        QFETCH(int, offset);
        QFETCH(int, value);
        QTemporaryDir dir;
        const GameImage before = TestSupport::offlineGame();
        const QString game = writeGame(dir, QStringLiteral("g"), before);
        const Run run = cli(QStringList{QStringLiteral("set"), game} + assignments);
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        GameImage after = GameFile::load(game);
        // The girder restriction is read as a word, every other option as a byte.
        QCOMPARE(offset == GirderRestriction ? after.word(offset) : after.byte(offset), value);
        // Nothing else changed.
        after.setWord(GirderRestriction, before.word(GirderRestriction));
        after.setByte(offset, before.byte(offset));
        QVERIFY(after == before);
    }

    // Three assignments in one run must all be stored.
    void setSeveralOptionsAtOnce()
    {
        QTemporaryDir dir;
        const QString game = writeGame(dir, QStringLiteral("g"), TestSupport::offlineGame());
        QCOMPARE(cli({QStringLiteral("set"), game, QStringLiteral("gravity=40"), QStringLiteral("friction=3"),
                      QStringLiteral("girder_restriction=512")})
                     .status,
                 0);
        const GameImage image = GameFile::load(game);
        QCOMPARE(image.byte(Gravity), 40);
        QCOMPARE(image.byte(Friction), 3);
        QCOMPARE(image.word(GirderRestriction), 512);
    }

    void refusalsLeaveTheFileUnchanged_data()
    {
        // %G is the game file, %S a 329-byte scheme file, %M a missing scheme file, %F a FIFO.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // Rows with status 1 give the expected start of stderr. Rows with status 2 are usage
        // errors, and their error column stays empty.
        QTest::addColumn<QByteArray>("error"); // expected start of the one line on stderr; empty: usage
        QTest::newRow("unknown name") << QStringList{QStringLiteral("set"), QStringLiteral("%G"),
                                                     QStringLiteral("gravity=50"), QStringLiteral("wind=3")}
                                      << 1 << QByteArray("quillmark-cli: unknown option 'wind'");
        QTest::newRow("not a number")
            << QStringList{QStringLiteral("set"), QStringLiteral("%G"), QStringLiteral("friction=lots")} << 1
            << QByteArray("quillmark-cli: 'lots' is not a number");
        QTest::newRow("empty value") << QStringList{QStringLiteral("set"), QStringLiteral("%G"),
                                                    QStringLiteral("gravity=")}
                                     << 1 << QByteArray("quillmark-cli: '' is not a number");
        // A value such as 1.5 is refused, not rounded or cut.
        QTest::newRow("fraction") << QStringList{QStringLiteral("set"), QStringLiteral("%G"),
                                                 QStringLiteral("gravity=1.5")}
                                  << 1 << QByteArray("quillmark-cli: '1.5' is not a number");
        // 329 bytes is one short of a 330-byte scheme, so loading it reads past the end.
        QTest::newRow("short scheme") << QStringList{QStringLiteral("scheme"), QStringLiteral("load"),
                                                     QStringLiteral("%S"), QStringLiteral("%G")}
                                      << 1 << QByteArray("quillmark-cli: %S: Read beyond end of file\n");
        QTest::newRow("missing scheme") << QStringList{QStringLiteral("scheme"), QStringLiteral("load"),
                                                       QStringLiteral("%M"), QStringLiteral("%G")}
                                        << 1 << QByteArray("quillmark-cli: %M: File not found\n");
        QTest::newRow("scheme is a FIFO") << QStringList{QStringLiteral("scheme"), QStringLiteral("load"),
                                                         QStringLiteral("%F"), QStringLiteral("%G")}
                                          << 1 << QByteArray("quillmark-cli: %F is not a regular file\n");
        QTest::newRow("no assignment")
            << QStringList{QStringLiteral("set"), QStringLiteral("%G")} << 2 << QByteArray();
        QTest::newRow("no equals sign")
            << QStringList{QStringLiteral("set"), QStringLiteral("%G"), QStringLiteral("gravity")} << 2
            << QByteArray();
        QTest::newRow("scheme without files")
            << QStringList{QStringLiteral("scheme"), QStringLiteral("load")} << 2 << QByteArray();
        QTest::newRow("scheme, unknown verb")
            << QStringList{QStringLiteral("scheme"), QStringLiteral("merge"), QStringLiteral("%S"),
                           QStringLiteral("%G")}
            << 2 << QByteArray();
    }

    // Each row runs against a fresh game, a 329-byte scheme of 0x01 bytes, a FIFO and a path that
    // does not exist.
    void refusalsLeaveTheFileUnchanged()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        const QString game = writeGame(dir, QStringLiteral("g"), TestSupport::offlineGame());
        const QString shortScheme = dir.filePath(QStringLiteral("short.QMS"));
        QVERIFY(TestSupport::writeFile(shortScheme, QByteArray(329, '\x01')));
        const QString fifo = dir.filePath(QStringLiteral("fifo.QMS"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        const QByteArray before = TestSupport::readFile(game);
        const QString missing = dir.filePath(QStringLiteral("missing.QMS"));
        // Placeholders are replaced inside each argument, so they would still be replaced if
        // embedded in a longer string.
        for (QString& arg : args) {
            arg.replace(QStringLiteral("%F"), fifo);
            arg.replace(QStringLiteral("%G"), game);
            arg.replace(QStringLiteral("%S"), shortScheme);
            arg.replace(QStringLiteral("%M"), missing);
        }
        // Errors name the whole path.
        error.replace("%F", QFile::encodeName(fifo))
            .replace("%S", QFile::encodeName(shortScheme))
            .replace("%M", QFile::encodeName(missing));
        const Run run = cli(args);
        QCOMPARE(run.status, status);
        QVERIFY(run.out.isEmpty());
        // A refusal with status 1 is one stderr line. A usage error gives a message line, then the
        // usage.
        if (status == 1) {
            QVERIFY2(run.err.startsWith(error), run.err.constData());
            QCOMPARE(run.err.count('\n'), 1);
        } else {
            QVERIFY2(run.err.startsWith("quillmark-cli: ") && run.err.contains("\nusage: quillmark-cli "),
                     run.err.constData());
        }
        QCOMPARE(TestSupport::readFile(game), before);
        // The game's folder must still hold only game.dat, hidden files included, so no temporary
        // file remains.
        QCOMPARE(QDir(QFileInfo(game).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("game.dat")});
    }

    // Saving from a game.dat that does not exist fails with "File not found" for that path and
    // creates no scheme file.
    void schemeSaveRefusesAMissingGame()
    {
        QTemporaryDir dir;
        const QString scheme = dir.filePath(QStringLiteral("out.QMS"));
        const QString none = dir.filePath(QStringLiteral("none.dat"));
        const Run run = cli({QStringLiteral("scheme"), QStringLiteral("save"), none, scheme});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "quillmark-cli: " + QFile::encodeName(none) + ": File not found\n");
        QVERIFY(!QFile::exists(scheme));
    }
};

// QTEST_GUILESS_MAIN runs these tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCliScheme)
#include "test_cli_scheme.moc"
