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

class TestCli : public QObject
{
    Q_OBJECT

    using Run = TestSupport::CliRun;
    static Run cli(const QStringList& args) { return TestSupport::runCli(args); }

private slots:
    void showJsonDescribesTheGame()
    {
        QTemporaryDir dir;
        GameImage game =
            TestSupport::networkGame({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}, 1);
        game.setWord(GameLayout::GirderRestriction, 300);
        const QString folder = TestSupport::writeGameFolder(dir.path(), game);
        const Run run = cli({QStringLiteral("show"), QStringLiteral("--json"), GameFile::pathFor(folder)});
        QCOMPARE(run.status, 0);
        const QJsonObject root = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(root[QStringLiteral("network_game")].toBool(), true);
        QCOMPARE(root[QStringLiteral("local_player")].toInt(), 1);
        QCOMPARE(root[QStringLiteral("player_count")].toInt(), 2);
        QCOMPARE(root[QStringLiteral("players")].toArray().size(), 12);
        QCOMPARE(
            root[QStringLiteral("players")].toArray()[1].toObject()[QStringLiteral("address")].toString(),
            QStringLiteral("10.0.0.2"));
        const QJsonArray teams = root[QStringLiteral("teams")].toArray();
        QCOMPARE(teams.size(), 4);
        const QJsonObject clankers = teams[2].toObject();
        QCOMPARE(clankers[QStringLiteral("name")].toString(), QStringLiteral("The Clankers"));
        QCOMPARE(clankers[QStringLiteral("kind")].toString(), QStringLiteral("computer"));
        QCOMPARE(clankers[QStringLiteral("strength")].toInt(), 40);
        QCOMPARE(clankers[QStringLiteral("worms")].toArray().size(), 8);
        QCOMPARE(clankers[QStringLiteral("weapons")].toObject().size(), 48);
        QCOMPARE(clankers[QStringLiteral("weapons")].toObject()[QStringLiteral("Bazooka")].toInt(), 255);
        QVERIFY(teams[0].toObject()[QStringLiteral("strength")].isNull());
        QCOMPARE(root[QStringLiteral("options")].toObject()[QStringLiteral("girder_restriction")].toInt(),
                 300);
    }

    void showTableNamesTeamsAndOptions()
    {
        QTemporaryDir dir;
        const QString folder = TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        const Run run = cli({QStringLiteral("show"), GameFile::pathFor(folder)});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains("Sheep Shearers"));
        QVERIFY(run.out.contains("Girder restriction:"));
    }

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
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }

    void outputThatCannotBeWrittenFails()
    {
        QTemporaryDir dir;
        const QString folder = TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(TestSupport::program(QStringLiteral("quillmark-cli")),
                      {QStringLiteral("show"), GameFile::pathFor(folder)});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(),
                 QByteArray("quillmark-cli: cannot write the output: No space left on device\n"));
    }

    void readingNeedsOnlyReadAccess()
    {
        // As an ordinary user: a game.dat that user may only read, a folder of its own for the scheme.
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString game =
            GameFile::pathFor(TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame()));
        QCOMPARE(::chmod(QFile::encodeName(game).constData(), 0444), 0);
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        QVERIFY(Unprivileged::giveTo(out));
        const QString scheme = out + QStringLiteral("/read-only.QMS");
        for (const QStringList& args :
             {QStringList{QStringLiteral("show"), game},
              QStringList{QStringLiteral("scheme"), QStringLiteral("save"), game, scheme}}) {
            QProcess process;
            process.setChildProcessModifier(Unprivileged::childModifier());
            process.start(TestSupport::program(QStringLiteral("quillmark-cli")), args);
            QVERIFY(process.waitForFinished(30000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        }
        QCOMPARE(QFileInfo(scheme).size(), 330);
    }

    void fifoIsRefusedAtOnce()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("game.dat"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        const Run run = cli({QStringLiteral("show"), fifo});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QByteArray("quillmark-cli: game.dat is not a regular file\n"));
    }

    void demoPlayersAreChecked_data()
    {
        QTest::addColumn<QString>("players");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QByteArray>("error"); // empty: written
        const QString twelve = QStringLiteral("10.0.0.1,10.0.0.2,10.0.0.3,10.0.0.4,10.0.0.5,10.0.0.6,"
                                              "10.0.0.7,10.0.0.8,10.0.0.9,10.0.0.10,10.0.0.11,10.0.0.12");
        const QString longest = QString(46, u'a');
        // clang-format off
        QTest::newRow("twelve players")   << twelve                         << u"11"_qs << QByteArray();
        QTest::newRow("thirteen players") << twelve + u",10.0.0.13"_qs      << u"12"_qs << QByteArray("quillmark-cli: 13 players given; a game has at most 12\n");
        QTest::newRow("local not given")  << u"10.0.0.1,10.0.0.2"_qs        << u"2"_qs  << QByteArray("quillmark-cli: --local 2 names none of the 2 players (0 to 1)\n");
        QTest::newRow("local negative")   << u"10.0.0.1,10.0.0.2"_qs        << u"-1"_qs << QByteArray("quillmark-cli: --local -1 names none of the 2 players (0 to 1)\n");
        QTest::newRow("46 characters")    << u"10.0.0.1,"_qs + longest      << u"1"_qs  << QByteArray();
        QTest::newRow("47 characters")    << u"10.0.0.1,"_qs + longest + u'a' << u"1"_qs << "quillmark-cli: the player address '" + longest.toLatin1() + "a' does not fit game.dat (at most 46 Western European characters)\n";
        QTest::newRow("empty address")    << u"10.0.0.1,,10.0.0.3"_qs       << u"1"_qs  << QByteArray("quillmark-cli: an empty player address in '10.0.0.1,,10.0.0.3'\n");
        // clang-format on
    }
    void demoPlayersAreChecked()
    {
        QFETCH(QString, players);
        QFETCH(QString, local);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        const Run run = cli({QStringLiteral("demo"), dir.path(), QStringLiteral("--players"), players,
                             QStringLiteral("--local"), local});
        const QString path = GameFile::pathFor(dir.path());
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
        QCOMPARE(game.playerAddress(static_cast<int>(addresses.size()) - 1), addresses.last());
    }

    void shortFileIsOneLine()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("game.dat")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, '\0'));
        file.close();
        const Run run = cli({QStringLiteral("show"), file.fileName()});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QByteArray("quillmark-cli: Read beyond end of file\n"));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
