// The host's changes applied on a player's copy: each receiver with its
// index checks, log lines and malformed input.
#include "core/game/gamefile.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/spinbox.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace GameLayout;
using TestSupport::control;

class TestPropagation : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    std::unique_ptr<MainWindow> w;

    void openPlayer(GameImage game = {})
    {
        if (game == GameImage())
            game = TestSupport::networkGame({QStringLiteral("127.0.7.1"), QStringLiteral("127.0.7.2")}, 1);
        TestSupport::writeGameFolder(mDir.path(), game);
        w = TestSupport::openWindow(mDir.path(), QHostAddress(QStringLiteral("127.0.7.2")));
    }

    QString lastLine() const { return control<QPlainTextEdit>(w, "Memo1")->toPlainText().split(u'\n').last(); }
    int lineCount() const { return control<QPlainTextEdit>(w, "Memo1")->blockCount(); }

    void chooseTeam(int k)
    {
        control<QComboBox>(w, "teams")->setCurrentIndex(k);
        emit control<QComboBox>(w, "teams")->activated(k);
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { Dialogs::shown().clear(); }
    void cleanup() { w.reset(); }

    void teamMessageDirectsTheFollowingChanges()
    {
        openPlayer();
        chooseTeam(0); // the player looks at team 0
        Receivers::start(w->session(), "T", "2");
        QCOMPARE(w->session().hostTeam(), 2);
        QCOMPARE(w->session().selectedTeam(), 2);
        QCOMPARE(control<QComboBox>(w, "teams")->currentIndex(), 0);
        const QString row5 = control<QListWidget>(w, "wepislist")->item(5)->text();
        Receivers::weapons(w->session(), "5", "77");
        QCOMPARE(w->session().gameData().weaponStock(2, 5), 77);
        QCOMPARE(control<QListWidget>(w, "wepislist")->item(5)->text(), row5); // the window shows another team
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host Changed Cluster Bomb to 77 for team : The Clankers"));
        chooseTeam(2);
        Receivers::weapons(w->session(), "5", "78");
        QCOMPARE(control<QListWidget>(w, "wepislist")->item(5)->text(), QStringLiteral("78"));
    }

    void beforeAnyTeamMessageChangesGoToTeamZero()
    {
        openPlayer();
        Receivers::weapons(w->session(), "0", "9");
        Receivers::worms(w->session(), "4", "5");
        Receivers::energy(w->session(), "0", "123");
        Receivers::changes(w->session(), "Ca0", QByteArray(1, 50));
        QCOMPARE(w->session().gameData().weaponStock(0, 0), 9);
        QCOMPARE(w->session().gameData().wormCount(0), 5);
        QCOMPARE(w->session().gameData().wormEnergy(0, 0), 123);
        QCOMPARE(w->session().gameData().teamController(0), 205);
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host Edited Computer Team to Strength 50"));
    }

    void outOfRangeIndicesChangeNothing_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("msg");
        QTest::newRow("T -1") << 6744 << QByteArray("T") << QByteArray("-1");
        QTest::newRow("T 6") << 6744 << QByteArray("T") << QByteArray("6");
        QTest::newRow("T not a number") << 6744 << QByteArray("T") << QByteArray("x");
        QTest::newRow("weapon 48") << 3077 << QByteArray("48") << QByteArray("5");
        QTest::newRow("weapon -1") << 3077 << QByteArray("-1") << QByteArray("5");
        QTest::newRow("weapon value not a number") << 3077 << QByteArray("3") << QByteArray("lots");
        QTest::newRow("energy row 8 of 4 worms") << 9884 << QByteArray("8") << QByteArray("100");
        QTest::newRow("energy row 10") << 9884 << QByteArray("10") << QByteArray("100");
        QTest::newRow("energy row -1") << 9884 << QByteArray("-1") << QByteArray("100");
        QTest::newRow("energy empty") << 9884 << QByteArray() << QByteArray();
        QTest::newRow("worms not a number") << 8696 << QByteArray("3") << QByteArray("many");
        QTest::newRow("Ca1 empty") << 6712 << QByteArray("Ca1") << QByteArray();
        QTest::newRow("Ha1 not a number") << 6712 << QByteArray("Ha1") << QByteArray("x");
        QTest::newRow("option empty sender") << 6712 << QByteArray() << QByteArray("5");
        QTest::newRow("option not a number") << 6712 << QByteArray("\x02") << QByteArray("5a");
        QTest::newRow("unknown sender") << 6744 << QByteArray("Stop") << QByteArray();
    }

    void outOfRangeIndicesChangeNothing()
    {
        QFETCH(int, port);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, msg);
        openPlayer();
        const GameImage before = w->session().gameData();
        const int lines = lineCount();
        switch (port) {
        case 6712:
            Receivers::changes(w->session(), from, msg);
            break;
        case 6744:
            Receivers::start(w->session(), from, msg);
            break;
        case 3077:
            Receivers::weapons(w->session(), from, msg);
            break;
        case 8696:
            Receivers::worms(w->session(), from, msg);
            break;
        case 9884:
            Receivers::energy(w->session(), from, msg);
            break;
        }
        QCOMPARE(w->session().gameData(), before);
        QCOMPARE(w->session().hostTeam(), 0);
        QCOMPARE(lineCount(), lines);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void optionMessages_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("line");
        QTest::newRow("gravity 0") << 1 << QByteArray("0") << Gravity << 1
                                   << QStringLiteral(">>>>Host Changed Gravity to 1");
        QTest::newRow("gravity 300") << 1 << QByteArray("300") << Gravity << 255
                                     << QStringLiteral(">>>>Host Changed Gravity to 255");
        QTest::newRow("friction") << 2 << QByteArray("100") << Friction << 100
                                  << QStringLiteral(">>>>Host Changed Friction to 100");
        QTest::newRow("boobys") << 3 << QByteArray("5") << BoobyCrates << 5
                                << QStringLiteral(">>>>Host Changed Boobys to 5");
        QTest::newRow("ropes") << 4 << QByteArray("9") << RopeSwings << 9
                               << QStringLiteral(">>>>Host Changed Ropeswings to 9");
        QTest::newRow("mines") << 5 << QByteArray("4") << MineDelay << 4
                               << QStringLiteral(">>>>Host Changed Mineac to 4");
        QTest::newRow("girders") << 6 << QByteArray("65535") << GirderRestriction << 255
                                 << QStringLiteral(">>>>Host Changed Girdres to 65535");
    }

    void optionMessages()
    {
        QFETCH(int, tag);
        QFETCH(QByteArray, value);
        QFETCH(int, offset);
        QFETCH(int, stored);
        QFETCH(QString, line);
        openPlayer();
        Receivers::changes(w->session(), QByteArray(1, static_cast<char>(tag)), value);
        QCOMPARE(w->session().gameData().byte(offset), stored);
        QCOMPARE(lastLine(), line);
        QVERIFY(w->session().valueChanged());
    }

    void teamMessages()
    {
        openPlayer();
        Receivers::changes(w->session(), "Ca1", QByteArray(1, 30));
        QCOMPARE(w->session().gameData().teamCount(), 5);
        QCOMPARE(w->session().gameData().teamController(4), 185);
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host Added Computer Team, Strength 30"));
        Receivers::changes(w->session(), "Ha1", "1");
        QCOMPARE(w->session().gameData().teamCount(), 6);
        QCOMPARE(w->session().gameData().teamController(5), 1);
        QCOMPARE(lastLine(), QStringLiteral(">>>Host Added Human Team Controlled by player1"));
        QCOMPARE(control<QComboBox>(w, "teams")->count(), 6);
        // A seventh is refused on this copy too, and still logged.
        const GameImage before = w->session().gameData();
        Receivers::changes(w->session(), "Ca1", QByteArray(1, 30));
        QCOMPARE(Dialogs::shown(), QStringList{QStringLiteral("Unable to add team , 6 teams max.")});
        QCOMPARE(w->session().gameData(), before);
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host Added Computer Team, Strength 30"));
        Receivers::changes(w->session(), "Ha1", "40");
        QCOMPARE(lastLine(), QStringLiteral(">>>Host Added Human Team Controlled by "));
    }

    void wormCountMessages_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<QString>("line");
        QTest::newRow("equal") << QByteArray("4") << QByteArray("4")
                               << QStringLiteral(">>>>Host took 0 worm from the team : Red Menace");
        QTest::newRow("3 to 5") << QByteArray("3") << QByteArray("5")
                                << QStringLiteral(">>>>Host added 2 worms to team : Red Menace");
        QTest::newRow("3 to 4") << QByteArray("3") << QByteArray("4")
                                << QStringLiteral(">>>>Host added 1 worm to team : Red Menace");
        QTest::newRow("5 to 4") << QByteArray("5") << QByteArray("4")
                                << QStringLiteral(">>>>Host took 1 worm from the team : Red Menace");
    }

    void wormCountMessages()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, msg);
        QFETCH(QString, line);
        openPlayer();
        chooseTeam(0);
        Receivers::worms(w->session(), from, msg);
        QCOMPARE(w->session().gameData().wormCount(0), msg.toInt());
        QCOMPARE(control<QListWidget>(w, "Worms")->count(), msg.toInt());
        QCOMPARE(control<SpinBox>(w, "amountw")->value(), msg.toInt());
        QCOMPARE(lastLine(), line);
    }

    void energyMessages()
    {
        GameImage game =
            TestSupport::networkGame({QStringLiteral("127.0.7.1"), QStringLiteral("127.0.7.2")}, 1);
        game.setByte(wormCount(0), 10);
        openPlayer(game);
        chooseTeam(0);
        Receivers::energy(w->session(), "1", "007");
        QCOMPARE(w->session().gameData().wormEnergy(0, 1), 7);
        QCOMPARE(control<QListWidget>(w, "Worms")->item(1)->text(), QStringLiteral("Spadge : 7"));
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host changed worm Spadge to 7"));
        Receivers::energy(w->session(), "8", "150");
        QCOMPARE(w->session().gameData().weaponStock(0, 1), 150);
        QCOMPARE(w->session().gameData().wormCount(0), 10);
        QCOMPARE(control<QListWidget>(w, "Worms")->item(8)->text(), QStringLiteral("150 : "));
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host changed worm  to 150"));
        const int lines = lineCount();
        Receivers::energy(w->session(), "9", "0300");
        QCOMPARE(w->session().gameData().weaponStock(0, 29), 44);
        QCOMPARE(control<QListWidget>(w, "Worms")->item(9)->text(), QStringLiteral("0300 : "));
        QCOMPARE(lineCount(), lines); // the 10th worm writes no line
    }

    void goSavesAndStartsTheGame()
    {
        openPlayer();
        const QString record = mDir.filePath(QStringLiteral("launched.txt"));
        const QString launcher = mDir.filePath(QStringLiteral("launcher.sh"));
        QFile script(launcher);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> '" + record.toUtf8() + "'\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        w->session().setLauncher(launcher);
        w->session().setOption(2, 42); // friction
        Receivers::start(w->session(), "Go", QByteArray());
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(Friction), 42);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(recorded.readAll().trimmed(), (mDir.path() + QStringLiteral("/worms2.exe")).toUtf8());
        QVERIFY(w->isVisible()); // the copy keeps running
    }
};

QTEST_MAIN(TestPropagation)
#include "test_propagation.moc"
