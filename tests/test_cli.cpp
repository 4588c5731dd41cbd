// quillmark-cli on generated files.
#include "core/game/gamefile.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
