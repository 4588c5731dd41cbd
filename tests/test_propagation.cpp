// The host's changes applied on a player's copy: each receiver over a bare
// session (what it changes, its index checks, malformed input), and what the
// window shows and logs of them.
#include "core/game/gamefile.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/spinbox.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::control;

namespace {

// A network game of two players in which this machine is player 1.
GameImage playerGame()
{
    return TestSupport::networkGame({QStringLiteral("127.0.7.1"), QStringLiteral("127.0.7.2")}, 1);
}

} // namespace

// Drives the Receivers functions directly, either on a bare GameSession or on the session of a
// MainWindow opened on a player's copy, and compares game bytes, widgets and log lines.
class TestPropagation : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Owned here so that cleanup() closes each test's window before the next test opens its own.
    std::unique_ptr<MainWindow> w;

    void openPlayer(GameImage game = {})
    {
        // An empty GameImage means no game was given, so the default two-player game is used.
        if (game == GameImage()) game = playerGame();
        TestSupport::writeGameFolder(mDir.path(), game);
        w = TestSupport::openWindow(mDir.path(), QHostAddress(QStringLiteral("127.0.7.2")));
    }

    QString lastLine() const
    {
        // The last line of the log memo, where each applied change writes its message.
        return control<QPlainTextEdit>(w, "Memo1")->toPlainText().split(u'\n').last();
    }
    // Counts text blocks, so a receiver that logs nothing leaves this number unchanged.
    int lineCount() const { return control<QPlainTextEdit>(w, "Memo1")->blockCount(); }

    void chooseTeam(int k) { TestSupport::chooseItem(control<QComboBox>(w, "teams"), k); }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    // Clears the dialog record so each test sees only its own dialogs.
    void init() { Dialogs::shown().clear(); }
    void cleanup() { w.reset(); }

    // A "T" message picks the team that later weapon and worm messages change, without moving the
    // window's team selection.
    void teamMessageDirectsTheFollowingChanges()
    {
        openPlayer();
        chooseTeam(0); // the player looks at team 0 (4 worms)
        const QString row5 = control<QListWidget>(w, "wepislist")->item(5)->text();
        // Team 2 becomes the target while the combo box stays on team 0.
        Receivers::applyStartOrTeam(w->session(), "T", "2");
        QCOMPARE(control<QComboBox>(w, "teams")->currentIndex(), 0);
        Receivers::applyWeaponStock(w->session(), "5", "77");
        // 1681 = 1148 + 2 × 264 + 5: team stocks start at 1148, and each team's block is 264 bytes
        // apart.
        QCOMPARE(w->session().gameData().byte(1681), 77); // team 2, stock 5
        QCOMPARE(control<QListWidget>(w, "wepislist")->item(5)->text(),
                 row5); // the window shows another team
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host Changed Cluster Bomb to 77 for team : The Clankers"));
        // The team of "T" is this copy's selected team too: the amount box follows its worm count,
        // the worm list (team 0's) does not.
        Receivers::applyWormCount(w->session(), "3", "5");
        // 1918 = 1390 + 2 × 264, team 0's worm count moved two team blocks on.
        QCOMPARE(w->session().gameData().byte(1918), 5); // team 2's worm count
        QCOMPARE(control<SpinBox>(w, "amountw")->value(), 5);
        QCOMPARE(control<QListWidget>(w, "Worms")->count(), 4);
        chooseTeam(2);
        // Once the window shows team 2, the same kind of message updates the value list as well.
        Receivers::applyWeaponStock(w->session(), "5", "78");
        QCOMPARE(control<QListWidget>(w, "wepislist")->item(5)->text(), QStringLiteral("78"));
    }

    // A bare session with no window and no earlier "T" message: every receiver writes to team 0.
    void beforeAnyTeamMessageChangesGoToTeamZero()
    {
        GameSession session;
        session.loadImage(playerGame());
        QSignalSpy lines(&session, &GameSession::logged);
        Receivers::applyWeaponStock(session, "0", "9");
        Receivers::applyWormCount(session, "4", "5");
        Receivers::applyEnergy(session, "0", "123");
        Receivers::applyChange(session, "Ca0", QByteArray(1, 50));
        QCOMPARE(session.gameData().byte(1148), 9);   // team 0, stock 0
        QCOMPARE(session.gameData().byte(1390), 5);   // team 0's worm count
        QCOMPARE(session.gameData().word(1230), 123); // team 0, worm 0's energy
        // 205 = 155 + 50; a computer team's controller byte holds 155 plus its strength.
        QCOMPARE(session.gameData().byte(1128), 205); // team 0's controller
        QCOMPARE(lines.last().at(0).toString(),
                 QStringLiteral(">>>>Host Edited Computer Team to Strength 50"));
    }

    // Each receiver over a bare session: what it changes, or that it changes
    // nothing at all; "T" 0 is never sent here, so a weapon message after it
    // still goes to team 0 (the host's team stays as it was).
    void receivers_data()
    {
        // Only chooses the receiver in the switch of receivers(); the number is not sent anywhere.
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<int>("worms");  // team 0's worm count before
        QTest::addColumn<int>("offset"); // the one byte that changes; -1: nothing changes
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("line"); // null: no line
        const QString none;
        QTest::newRow("T -1") << 6744 << QByteArray("T") << QByteArray("-1") << 4 << -1 << 0 << none;
        // Team indexes stop at 5, so 6 is ignored just as -1 is.
        QTest::newRow("T 6") << 6744 << QByteArray("T") << QByteArray("6") << 4 << -1 << 0 << none;
        QTest::newRow("T not a number") << 6744 << QByteArray("T") << QByteArray("x") << 4 << -1 << 0 << none;
        // Stocks are numbered 0 to 47, so 48 is out of range.
        QTest::newRow("weapon 48") << 3077 << QByteArray("48") << QByteArray("5") << 4 << -1 << 0 << none;
        QTest::newRow("weapon -1") << 3077 << QByteArray("-1") << QByteArray("5") << 4 << -1 << 0 << none;
        QTest::newRow("weapon value not a number")
            << 3077 << QByteArray("3") << QByteArray("lots") << 4 << -1 << 0 << none;
        // 1370 = 1230 + 7 × 20: worm energies start at 1230 for team 0 and are 20 bytes apart, and
        // 99 fits in the low byte.
        QTest::newRow("energy row 7 of 8 worms") // worm 7 of team 0 has no name
            << 9884 << QByteArray("7") << QByteArray("99") << 8 << 1370 << 99
            << QStringLiteral(">>>>Host changed worm  to 99");
        // A row equal to the worm count is past the last worm and is ignored.
        QTest::newRow("energy row 8 of 8 worms")
            << 9884 << QByteArray("8") << QByteArray("100") << 8 << -1 << 0 << none;
        // With nine worms, row 8 is accepted, but the byte written is 1149, team 0's stock 1, and
        // not a worm energy.
        QTest::newRow("energy row 8 of 9 worms") << 9884 << QByteArray("8") << QByteArray("100") << 9 << 1149
                                                 << 100 << QStringLiteral(">>>>Host changed worm  to 100");
        QTest::newRow("energy row 9 of 9 worms")
            << 9884 << QByteArray("9") << QByteArray("100") << 9 << -1 << 0 << none;
        // Row 10 is refused even though the team has 11 worms.
        QTest::newRow("energy row 10 of 11 worms")
            << 9884 << QByteArray("10") << QByteArray("100") << 11 << -1 << 0 << none;
        QTest::newRow("energy row -1")
            << 9884 << QByteArray("-1") << QByteArray("100") << 4 << -1 << 0 << none;
        QTest::newRow("energy empty") << 9884 << QByteArray() << QByteArray() << 4 << -1 << 0 << none;
        QTest::newRow("worms not a number")
            << 8696 << QByteArray("3") << QByteArray("many") << 4 << -1 << 0 << none;
        // The old count is checked before the new one is stored.
        QTest::newRow("worms sender not a number")
            << 8696 << QByteArray("three") << QByteArray("5") << 4 << -1 << 0 << none;
        // Counts at the ends of an int: nothing overflows, the count keeps its low byte.
        QTest::newRow("worms from -1 to the largest int")
            << 8696 << QByteArray("-1") << QByteArray("2147483647") << 4 << 1390 << 255
            << QStringLiteral(">>>>Host added 2147483648 worms to team : Red Menace");
        // 2147483648 does not parse as an int, so the message is dropped.
        QTest::newRow("worms beyond an int")
            << 8696 << QByteArray("1") << QByteArray("2147483648") << 4 << -1 << 0 << none;
        QTest::newRow("option beyond an int")
            << 6712 << QByteArray("\x01") << QByteArray("99999999999") << 4 << -1 << 0 << none;
        QTest::newRow("Ca1 empty") << 6712 << QByteArray("Ca1") << QByteArray() << 4 << -1 << 0 << none;
        // A strength that 155 + strength cannot hold in a byte is refused, and not logged.
        QTest::newRow("Ca1 strength 200")
            << 6712 << QByteArray("Ca1") << QByteArray(1, char(200)) << 4 << -1 << 0 << none;
        QTest::newRow("Ca0 strength 255")
            << 6712 << QByteArray("Ca0") << QByteArray(1, char(255)) << 4 << -1 << 0 << none;
        // 155 + 100 = 255, the largest strength whose controller value still fits in a byte.
        QTest::newRow("Ca0 strength 100")
            << 6712 << QByteArray("Ca0") << QByteArray(1, 100) << 4 << 1128 << 255
            << QStringLiteral(">>>>Host Edited Computer Team to Strength 100");
        QTest::newRow("Ha1 not a number")
            << 6712 << QByteArray("Ha1") << QByteArray("x") << 4 << -1 << 0 << none;
        QTest::newRow("option empty sender")
            << 6712 << QByteArray() << QByteArray("5") << 4 << -1 << 0 << none;
        QTest::newRow("option not a number")
            << 6712 << QByteArray("\x02") << QByteArray("5a") << 4 << -1 << 0 << none;
        // A sender no receiver knows changes nothing.
        QTest::newRow("unknown sender") << 6744 << QByteArray("Stop") << QByteArray() << 4 << -1 << 0 << none;
    }

    void receivers()
    {
        QFETCH(int, port);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, msg);
        QFETCH(int, worms);
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(QString, line);
        // Team 0's worm count is set per row before the session loads the image, so the energy
        // rows can test their bounds against it.
        GameImage game = playerGame();
        game.setByte(1390, worms); // team 0's worm count
        GameSession session;
        session.loadImage(game);
        QSignalSpy lines(&session, &GameSession::logged);
        QSignalSpy messages(&session, &GameSession::messageShown);
        // Each port value maps to one receiver; a port not listed here would call none.
        switch (port) {
        case 6712:
            Receivers::applyChange(session, from, msg);
            break;
        case 6744:
            Receivers::applyStartOrTeam(session, from, msg);
            break;
        case 3077:
            Receivers::applyWeaponStock(session, from, msg);
            break;
        case 8696:
            Receivers::applyWormCount(session, from, msg);
            break;
        case 9884:
            Receivers::applyEnergy(session, from, msg);
            break;
        }
        GameImage expected = game;
        if (offset >= 0) expected.setByte(offset, value);
        // Only the row's one byte, if any, may differ from the loaded image.
        QCOMPARE(session.gameData(), expected);
        QCOMPARE(lines.size(), line.isNull() ? 0 : 1);
        if (!line.isNull()) QCOMPARE(lines.at(0).at(0).toString(), line);
        // None of these inputs may open a message box.
        QCOMPARE(messages.size(), 0);
        // A follow-up stock message must still reach team 0. This shows no row moved the target
        // team, including the "T" rows that were refused.
        Receivers::applyWeaponStock(session, "0", "9");
        expected.setByte(1148, 9); // team 0, stock 0
        QCOMPARE(session.gameData(), expected);
    }

    void optionMessages_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("line");
        QTest::newRow("gravity 0") << 1 << QByteArray("0") << 2715 << 1
                                   << QStringLiteral(">>>>Host Changed Gravity to 1");
        // Gravity is kept in 1..255: 0 is stored and logged as 1, and 300 as 255.
        QTest::newRow("gravity 300") << 1 << QByteArray("300") << 2715 << 255
                                     << QStringLiteral(">>>>Host Changed Gravity to 255");
        QTest::newRow("friction") << 2 << QByteArray("100") << 2716 << 100
                                  << QStringLiteral(">>>>Host Changed Friction to 100");
        QTest::newRow("boobys") << 3 << QByteArray("5") << 3144 << 5
                                << QStringLiteral(">>>>Host Changed Boobys to 5");
        QTest::newRow("ropes") << 4 << QByteArray("9") << 3126 << 9
                               << QStringLiteral(">>>>Host Changed Ropeswings to 9");
        QTest::newRow("mines") << 5 << QByteArray("4") << 2933 << 4
                               << QStringLiteral(">>>>Host Changed Mineac to 4");
        // The girder value is logged as sent, 65535, while the byte at 3156 holds 255.
        QTest::newRow("girders") << 6 << QByteArray("65535") << 3156 << 255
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
        Receivers::applyChange(w->session(), QByteArray(1, static_cast<char>(tag)), value);
        QCOMPARE(w->session().gameData().byte(offset), stored);
        QCOMPARE(lastLine(), line);
        // Each option message marks the session as changed.
        QVERIFY(w->session().valueChanged());
    }

    void teamMessages()
    {
        openPlayer();
        Receivers::applyChange(w->session(), "Ca1", QByteArray(1, 30));
        // The team count grows from 4 to 5, and the new team is index 4.
        QCOMPARE(w->session().gameData().byte(1127), 5);   // the team count
        // 2184 = 1128 + 4 × 264 is team 4's controller, and 185 = 155 + 30.
        QCOMPARE(w->session().gameData().byte(2184), 185); // team 4's controller
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host Added Computer Team, Strength 30"));
        Receivers::applyChange(w->session(), "Ha1", "1");
        QCOMPARE(w->session().gameData().byte(1127), 6);
        // 2448 = 1128 + 5 × 264; a human team's controller byte holds the player number.
        QCOMPARE(w->session().gameData().byte(2448), 1); // team 5's controller
        QCOMPARE(lastLine(), QStringLiteral(">>>Host Added Human Team Controlled by player1"));
        QCOMPARE(control<QComboBox>(w, "teams")->count(), 6);
        // A seventh is refused on this copy too, and still logged.
        const GameImage before = w->session().gameData();
        // With six teams, a further team opens the refusal dialog and leaves every byte as it was,
        // yet the log still records the host's change.
        Receivers::applyChange(w->session(), "Ca1", QByteArray(1, 30));
        QCOMPARE(Dialogs::shown(), QStringList{QStringLiteral("Unable to add team , 6 teams max.")});
        QCOMPARE(w->session().gameData(), before);
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host Added Computer Team, Strength 30"));
        Receivers::applyChange(w->session(), "Ha1", "40");
        // Player 40 has no name here, so the line ends after "by ".
        QCOMPARE(lastLine(), QStringLiteral(">>>Host Added Human Team Controlled by "));
    }

    void wormCountMessages_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<QString>("line");
        // Equal counts still log a line, worded as taking 0.
        QTest::newRow("equal") << QByteArray("4") << QByteArray("4")
                               << QStringLiteral(">>>>Host took 0 worm from the team : Red Menace");
        QTest::newRow("3 to 5") << QByteArray("3") << QByteArray("5")
                                << QStringLiteral(">>>>Host added 2 worms to team : Red Menace");
        // A difference of one uses "worm"; other amounts use "worms".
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
        Receivers::applyWormCount(w->session(), from, msg);
        // The new count replaces the old one in the byte, the worm list and the amount box.
        QCOMPARE(w->session().gameData().byte(1390), msg.toInt()); // team 0's worm count
        QCOMPARE(control<QListWidget>(w, "Worms")->count(), msg.toInt());
        QCOMPARE(control<SpinBox>(w, "amountw")->value(), msg.toInt());
        QCOMPARE(lastLine(), line);
    }

    void energyMessages()
    {
        GameImage game = playerGame();
        // Ten worms, so energy rows 8 and 9 count as inside the team.
        game.setByte(1390, 10); // team 0's worm count
        openPlayer(game);
        chooseTeam(0);
        // "007" is read as the number 7.
        Receivers::applyEnergy(w->session(), "1", "007");
        QCOMPARE(w->session().gameData().word(1250), 7); // team 0, worm 1
        QCOMPARE(control<QListWidget>(w, "Worms")->item(1)->text(), QStringLiteral("Spadge : 7"));
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host changed worm Spadge to 7"));
        Receivers::applyEnergy(w->session(), "8", "150");
        // Row 8 writes team 0's stock 1 byte. The worm count stays 10, and the list row shows the
        // text as sent, with no name.
        QCOMPARE(w->session().gameData().byte(1149), 150); // team 0, stock 1
        QCOMPARE(w->session().gameData().byte(1390), 10);
        QCOMPARE(control<QListWidget>(w, "Worms")->item(8)->text(), QStringLiteral("150 : "));
        QCOMPARE(lastLine(), QStringLiteral(">>>>Host changed worm  to 150"));
        const int lines = lineCount();
        Receivers::applyEnergy(w->session(), "9", "0300");
        // 300 − 256 = 44, the low byte of the value, is written to team 0's stock 29 at 1177.
        QCOMPARE(w->session().gameData().byte(1177), 44); // team 0, stock 29
        QCOMPARE(control<QListWidget>(w, "Worms")->item(9)->text(), QStringLiteral("0300 : "));
        // Row 9 writes its byte and updates the list but adds no log line.
        QCOMPARE(lineCount(), lines); // the 10th worm writes no line
    }

    void goSavesAndStartsTheGame()
    {
        openPlayer();
        const QString record = mDir.filePath(QStringLiteral("launched.txt"));
        const QString launcher = mDir.filePath(TestSupport::LauncherName);
        // The launcher writes the path it was asked to start into the record file.
        QVERIFY(TestSupport::writeLauncher(launcher, record));
        w->session().setLauncher(launcher);
        w->session().setOption(2, 42); // friction
        Receivers::applyStartOrTeam(w->session(), "Go", QByteArray());
        // "Go" writes the session's pending option to the game folder before starting the game.
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(2716), 42); // friction
        // The game starts asynchronously, so this waits up to five seconds for the record to
        // appear.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(recorded.readAll().trimmed(), (mDir.path() + QStringLiteral("/worms2.exe")).toUtf8());
        QVERIFY(w->isVisible()); // the copy keeps running
    }
};

QTEST_MAIN(TestPropagation)
#include "test_propagation.moc"
