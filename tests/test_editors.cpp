// The editors driven through the real widgets: teams and worms, game
// options and weapon stocks, offline and as the host of a network game.
#include "gui/widgets/dialogs.h"
#include "gui/widgets/spinbox.h"
#include "support/fakeplayer.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::control;

namespace {

// The window's own address. The network tests put the same address first in their lists, so the
// window opened there takes player index 0 and acts as the host.
const QHostAddress Local(QStringLiteral("127.0.2.1"));

// Selects row k of the teams box the way a user would, so the window's team-change handling runs
// and, as host, sends the team choice.
void chooseTeam(MainWindow& w, int k)
{
    TestSupport::chooseItem(control<QComboBox>(&w, "teams"), k);
}

// Clicks a row of the worm list. The energy edit acts on whichever row is current, and does
// nothing when no row is current.
void chooseWorm(MainWindow& w, int row)
{
    TestSupport::clickItem(control<QListWidget>(&w, "Worms"), row);
}

// Selects weapon i in the names list, so the stock box and slider then show that weapon's stock
// for the current team.
void pickWeapon(MainWindow& w, int i)
{
    TestSupport::clickItem(control<QListWidget>(&w, "wepsnames"), i);
}

// Splits the chat view's text into lines. Tests look for exact lines, so text that only appears
// inside a longer line does not count.
QStringList memoLines(const MainWindow& w)
{
    return control<QPlainTextEdit>(&w, "Memo1")->toPlainText().split(u'\n');
}

// Most log checks expect the edit's own line to be the newest one.
QString lastLine(const MainWindow& w)
{
    return memoLines(w).last();
}

// The host's edits, each of which sends one kind of message.
enum class Edit {
    Option,
    AddComputerTeam,
    EditStrength,
    AddHumanTeam,
    WeaponStock,
    WormCount,
    Energy,
    TeamChoice
};

} // namespace

// Each test builds its own window from a game written into mDir. Cleanup drops that window, so no
// test sees another test's edits or sockets.
class TestEditors : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Owned window, reset in cleanup after every test.
    std::unique_ptr<MainWindow> w;

    // The folder is written first because openWindow reads the game from it. Calling this again
    // replaces both the folder and the window.
    void openOffline(const GameImage& game = TestSupport::offlineGame())
    {
        TestSupport::writeGameFolder(mDir.path(), game);
        w = TestSupport::openWindow(mDir.path(), Local);
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init()
    {
        // Dialogs::shown() keeps its entries across tests, so it is emptied here. Each comparison
        // then sees only the boxes this test raised.
        Dialogs::shown().clear();
        QVERIFY(mDir.isValid());
    }
    void cleanup() { w.reset(); }

    // ---- teams and worms ----

    void choosingATeamShowsItsWormsAndStocks()
    {
        openOffline();
        // In the offline game, team 2 is a computer team with three worms; the first is Rusty with
        // 300 health. The worm-count box shows the same 3.
        chooseTeam(*w, 2);
        QCOMPARE(control<QListWidget>(w, "Worms")->count(), 3);
        QCOMPARE(control<QListWidget>(w, "Worms")->item(0)->text(), QStringLiteral("Rusty : 300"));
        QCOMPARE(control<QLabel>(w, "percom")->text(), QStringLiteral("Computer"));
        QVERIFY(control<QAction>(w, "editcomp")->isEnabled());
        QCOMPARE(control<SpinBox>(w, "amountw")->value(), 3);
        // There are 48 rows, one per weapon, and each shows the stock value the game data returns
        // for team 2.
        QCOMPARE(control<QListWidget>(w, "wepislist")->count(), 48);
        for (int i = 0; i < 48; ++i)
            QCOMPARE(control<QListWidget>(w, "wepislist")->item(i)->text().toInt(),
                     w->session().gameData().weaponStock(2, i));
        QVERIFY(control<QListWidget>(w, "wepsnames")->isEnabled());
        // Team 0 is human, so the strength-edit action is disabled again.
        chooseTeam(*w, 0);
        QCOMPARE(control<QLabel>(w, "percom")->text(), QStringLiteral("Human"));
        QVERIFY(!control<QAction>(w, "editcomp")->isEnabled());
    }

    void energy_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<QString>("message");
        // Energy is stored as two bytes, low then high. For example, 300 is 0x012C, giving 0x2C
        // and 0x01, and 65535 fills both bytes with 0xFF.
        QTest::newRow("300") << QStringLiteral("300") << 0x2C << 0x01 << QString();
        QTest::newRow("65535") << QStringLiteral("65535") << 0xFF << 0xFF << QString();
        // -1 is accepted with no box, and this row expects 0xFF low and 0x00 high.
        QTest::newRow("-1") << QStringLiteral("-1") << 0xFF << 0x00 << QString();
        // A too-high number and non-numeric text each raise exactly one box. Both rows expect the
        // same bytes afterwards, 100 and 0.
        QTest::newRow("65536 refused")
            << QStringLiteral("65536") << 100 << 0 << QStringLiteral("Too high, maximum = 65535");
        QTest::newRow("not a number")
            << QStringLiteral("abc") << 100 << 0 << QStringLiteral("'abc' is not a valid integer value.");
    }

    void energy()
    {
        QFETCH(QString, typed);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(QString, message);
        openOffline();
        chooseTeam(*w, 1);
        chooseWorm(*w, 2);
        // The text is set directly rather than typed; nothing is stored until the button is
        // clicked.
        control<QLineEdit>(w, "energy")->setText(typed);
        QTest::mouseClick(control<QPushButton>(w, "ce"), Qt::LeftButton);
        // Team 1's third worm (row 2) keeps its energy in bytes 1534 and 1535.
        QCOMPARE(w->session().gameData().byte(1534), low);
        QCOMPARE(w->session().gameData().byte(1535), high);
        if (message.isEmpty()) {
            QCOMPARE(control<QListWidget>(w, "Worms")->item(2)->text(), QStringLiteral("Dinky : ") + typed);
            QCOMPARE(lastLine(*w), QStringLiteral(">>>>You changed worm Dinky to ") + typed);
            // After a successful edit the selection moves to the next row, here from 2 to 3, so
            // repeated clicks walk down the team.
            QCOMPARE(control<QListWidget>(w, "Worms")->currentRow(), 3);
            QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
        } else {
            QCOMPARE(Dialogs::shown(), QStringList{message});
        }
    }

    void extraWormsKeepTheirHealthInStocks()
    {
        openOffline();
        chooseTeam(*w, 1);
        // Setting the value directly stores the worm count at once, and the list grows to 10 rows,
        // two past eight.
        control<SpinBox>(w, "amountw")->setValue(10);
        QCOMPARE(w->session().gameData().byte(1654), 10); // team 1's worm count
        QCOMPARE(control<QListWidget>(w, "Worms")->count(), 10);
        // Rows 8 and 9 are the extra worms. Their health is kept in weapon stocks, and they are
        // shown as "health : " with an empty name.
        chooseWorm(*w, 8);
        control<QLineEdit>(w, "energy")->setText(QStringLiteral("150"));
        control<QPushButton>(w, "ce")->click();
        // Stock 1 of team 1 is at byte 1413 and stock 29 at byte 1441, 28 bytes later, one byte
        // per stock.
        QCOMPARE(w->session().gameData().byte(1413), 150); // team 1, stock 1
        QCOMPARE(control<QListWidget>(w, "Worms")->item(8)->text(), QStringLiteral("150 : "));
        // Writing the ninth worm's health into a stock leaves the worm count unchanged.
        QCOMPARE(w->session().gameData().byte(1654), 10); // team 1's worm count
        chooseWorm(*w, 9);
        control<QLineEdit>(w, "energy")->setText(QStringLiteral("300"));
        control<QPushButton>(w, "ce")->click();
        // 300 does not fit in one stock byte, so only its low byte is kept: 300 - 256 = 44.
        QCOMPARE(w->session().gameData().byte(1441), 44);             // team 1, stock 29
        QCOMPARE(control<QListWidget>(w, "Worms")->currentRow(), -1); // the last row leaves nothing selected
    }

    void energyWithoutAWormDoesNothing()
    {
        openOffline();
        chooseTeam(*w, 1);
        // The whole game image is kept, so a stray write to any byte fails the comparison.
        const GameImage before = w->session().gameData();
        control<QLineEdit>(w, "energy")->setText(QStringLiteral("5"));
        control<QPushButton>(w, "ce")->click();
        QCOMPARE(w->session().gameData(), before);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void wormCountAboveTenShowsTenRows()
    {
        GameImage game = TestSupport::offlineGame();
        // 200 is far past ten, and the list is capped at ten rows instead of following the byte.
        game.setByte(1390, 200); // team 0's worm count
        openOffline(game);
        chooseTeam(*w, 0);
        QCOMPARE(control<QListWidget>(w, "Worms")->count(), 10);
    }

    void amountOfWormsLogs_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        // The log says "added" for a rise and "took" otherwise. It uses "worm" for a count of 0 or
        // 1 and "worms" above that. An unchanged count is still logged, as taking 0.
        QTest::newRow("3 to 4") << 3 << QStringLiteral("4")
                                << QStringLiteral(">>>>You added 1 worm to team : Red Menace");
        QTest::newRow("4 to 8") << 4 << QStringLiteral("8")
                                << QStringLiteral(">>>>You added 4 worms to team : Red Menace");
        QTest::newRow("unchanged") << 4 << QStringLiteral("4")
                                   << QStringLiteral(">>>>You took 0 worm from the team : Red Menace");
        QTest::newRow("8 to 5") << 8 << QStringLiteral("5")
                                << QStringLiteral(">>>>You took 3 worms from the team : Red Menace");
    }

    void amountOfWormsLogs()
    {
        QFETCH(int, from);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        GameImage game = TestSupport::offlineGame();
        game.setByte(1390, from); // team 0's worm count
        openOffline(game);
        chooseTeam(*w, 0);
        TestSupport::typeInto(control<SpinBox>(w, "amountw"), typed);
        // The change is logged only when focus leaves the box, so focus is moved before the last
        // line is read.
        TestSupport::focusTo(control<QListWidget>(w, "Worms"));
        QCOMPARE(lastLine(*w), line);
        QCOMPARE(w->session().gameData().byte(1390), typed.toInt());
        QCOMPARE(control<QListWidget>(w, "Worms")->count(), typed.toInt());
    }

    void addComputerTeam()
    {
        GameImage game = TestSupport::offlineGame();
        // With two teams there is room, so the computer team becomes the third.
        game.setByte(1127, 2); // the team count
        openOffline(game);
        control<QAction>(w, "MakeComputerTeam1")->trigger();
        // Triggering the action only opens the strength panel; nothing is added until SpeedButton5
        // is clicked.
        QVERIFY(control<QFrame>(w, "compstrengthpan")->isVisible());
        control<QLineEdit>(w, "stred")->setText(QStringLiteral("100"));
        control<QPushButton>(w, "SpeedButton5")->click();
        // Both strength tests read byte 1656. The expected values fit 155 plus the strength: 100
        // gives 255 here, and 1 gives 156 in editComputerStrength.
        QCOMPARE(w->session().gameData().byte(1656), 255);
        QCOMPARE(w->session().gameData().byte(1127), 3);
        QCOMPARE(control<QComboBox>(w, "teams")->count(), 3);
        // The teams box then holds three entries and shows the team-count line as its current
        // text.
        QCOMPARE(control<QComboBox>(w, "teams")->currentText(), QStringLiteral("3 Teams :"));
        QCOMPARE(lastLine(*w), QStringLiteral(">>>You added computer team, strength 100"));
        QVERIFY(!control<QFrame>(w, "compstrengthpan")->isVisible());
    }

    void strengthOutOfRangeKeepsThePanelOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Strength must be 1 to 100, and each bound is tested one step outside. Non-numeric text
        // gets the integer message instead.
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("Between 1 - 100");
        QTest::newRow("101") << QStringLiteral("101") << QStringLiteral("Between 1 - 100");
        QTest::newRow("text") << QStringLiteral("x") << QStringLiteral("'x' is not a valid integer value.");
    }

    void strengthOutOfRangeKeepsThePanelOpen()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        openOffline();
        const GameImage before = w->session().gameData();
        control<QAction>(w, "MakeComputerTeam1")->trigger();
        control<QLineEdit>(w, "stred")->setText(typed);
        control<QPushButton>(w, "SpeedButton5")->click();
        QCOMPARE(Dialogs::shown(), QStringList{message});
        // A refusal writes nothing and leaves the panel open so the value can be typed again.
        QCOMPARE(w->session().gameData(), before);
        QVERIFY(control<QFrame>(w, "compstrengthpan")->isVisible());
    }

    void editComputerStrength()
    {
        openOffline();
        chooseTeam(*w, 2);
        control<QAction>(w, "editcomp")->trigger();
        // The panel opens holding the team's current strength, 40 in the offline game.
        QCOMPARE(control<QLineEdit>(w, "stred")->text(), QStringLiteral("40"));
        control<QLineEdit>(w, "stred")->setText(QStringLiteral("1"));
        control<QPushButton>(w, "SpeedButton5")->click();
        QCOMPARE(w->session().gameData().byte(1656), 156);
        // Editing strength leaves the team count at 4.
        QCOMPARE(w->session().gameData().byte(1127), 4);
        QCOMPARE(lastLine(*w), QStringLiteral(">>>You edited computer teams strength to 1"));
    }

    void seventhTeamIsRefused()
    {
        GameImage game = TestSupport::offlineGame();
        // With six teams already, the human-team action refuses at once with a box and writes
        // nothing.
        game.setByte(1127, 6); // the team count
        openOffline(game);
        const GameImage before = w->session().gameData();
        control<QAction>(w, "MakeHumanTeam1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList{QStringLiteral("Unable to add team , 6 teams max.")});
        QCOMPARE(w->session().gameData(), before);
    }

    void typingIntoTheTeamsBoxKeepsTheTeam()
    {
        openOffline();
        chooseTeam(*w, 3);
        // Keys typed into the box must not switch team; team 3, with its eight worms, stays shown.
        control<QComboBox>(w, "teams")->setFocus();
        QTest::keyClicks(control<QComboBox>(w, "teams"), QStringLiteral("zz"));
        QCOMPARE(control<QListWidget>(w, "Worms")->count(), 8); // team 3's worms
    }

    // ---- game options ----

    void optionsStoreOnEveryChange_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("stored");
        // Each row types into one box and reads the byte that box writes. An empty Gravity stores
        // 1 while an empty Friction stores 0, so the two boxes have different lower bounds.
        QTest::newRow("gravity 150") << QStringLiteral("Gravity") << QStringLiteral("150") << 2715 << 150;
        QTest::newRow("gravity empty") << QStringLiteral("Gravity") << QString() << 2715 << 1;
        QTest::newRow("friction empty") << QStringLiteral("Friction") << QString() << 2716 << 0;
        QTest::newRow("booby 7") << QStringLiteral("Boobys") << QStringLiteral("7") << 3144 << 7;
        QTest::newRow("rope 200") << QStringLiteral("Ropeswings") << QStringLiteral("200") << 3126 << 200;
        QTest::newRow("mine 9") << QStringLiteral("Mineac") << QStringLiteral("9") << 2933 << 9;
    }

    void optionsStoreOnEveryChange()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, offset);
        QFETCH(int, stored);
        openOffline();
        auto* edited = w->findChild<SpinBox*>(box);
        TestSupport::typeInto(edited, typed);
        QCOMPARE(w->session().gameData().byte(offset), stored);
        // While the box still has focus, the session flags a pending change; leaving the box
        // clears the flag.
        QVERIFY(w->session().valueChanged());
        const QString memo = control<QPlainTextEdit>(w, "Memo1")->toPlainText();
        TestSupport::focusTo(control<QComboBox>(w, "teams"));
        QVERIFY(!w->session().valueChanged());
        // Offline, the change is stored but no line is written to the chat view.
        QCOMPARE(control<QPlainTextEdit>(w, "Memo1")->toPlainText(), memo); // offline: nothing logged
    }

    void typedValueIsBroughtIntoRangeOnlyAfterLeaving()
    {
        openOffline();
        TestSupport::typeInto(control<SpinBox>(w, "Gravity"), QStringLiteral("300"));
        // While typing, 300 is stored as its low byte, 300 - 256 = 44. Only on leaving is it
        // bounded to 255.
        QCOMPARE(w->session().gameData().byte(2715), 44);
        TestSupport::focusTo(control<QComboBox>(w, "teams"));
        QCOMPARE(control<SpinBox>(w, "Gravity")->text(), QStringLiteral("255"));
        QCOMPARE(w->session().gameData().byte(2715), 255);
        QVERIFY(w->session().valueChanged()); // the bound is itself a change
    }

    void girderRestriction()
    {
        openOffline();
        TestSupport::typeInto(control<SpinBox>(w, "Girdres"), QStringLiteral("300"));
        // The girder restriction is two bytes, low then high: 300 is 256 + 44, giving 44 and 1.
        // 70000 is past 65535, so on leaving it becomes 65535 and both bytes become 255.
        QCOMPARE(w->session().gameData().byte(3156), 44);
        QCOMPARE(w->session().gameData().byte(3157), 1);
        TestSupport::typeInto(control<SpinBox>(w, "Girdres"), QStringLiteral("70000"));
        TestSupport::focusTo(control<QComboBox>(w, "teams"));
        QCOMPARE(control<SpinBox>(w, "Girdres")->text(), QStringLiteral("65535"));
        QCOMPARE(w->session().gameData().byte(3156), 255);
        QCOMPARE(w->session().gameData().byte(3157), 255);
    }

    void zeroGravityInTheFileShowsOne()
    {
        GameImage game = TestSupport::offlineGame();
        game.setByte(2715, 0); // gravity
        openOffline(game);
        // A 0 read from the file is shown as 1, the box's lower bound.
        QCOMPARE(control<SpinBox>(w, "Gravity")->text(), QStringLiteral("1"));
    }

    // ---- weapon stocks ----

    void sliderAndBoxMeetInTheStock()
    {
        openOffline();
        chooseTeam(*w, 0);
        pickWeapon(*w, 18); // Sheep
        QVERIFY(control<SpinBox>(w, "wepamount")->isEnabled());
        QCOMPARE(control<SpinBox>(w, "wepamount")->value(), w->session().gameData().weaponStock(0, 18));
        // Moving the slider writes the stock, and the list row and the box both show the same
        // value.
        control<QSlider>(w, "wepslide")->setValue(7);
        QCOMPARE(control<QListWidget>(w, "wepislist")->item(18)->text(), QStringLiteral("7"));
        // Team 0's stock 18 is at byte 1166.
        QCOMPARE(w->session().gameData().byte(1166), 7); // team 0, stock 18
        QCOMPARE(control<SpinBox>(w, "wepamount")->text(), QStringLiteral("7"));
        // Unlike the option boxes, the stock box bounds 300 to 255 while it still has focus, and
        // the slider follows.
        TestSupport::typeInto(control<SpinBox>(w, "wepamount"), QStringLiteral("300"));
        QCOMPARE(control<SpinBox>(w, "wepamount")->text(), QStringLiteral("255"));
        QCOMPARE(control<QSlider>(w, "wepslide")->value(), 255);
        QCOMPARE(control<QListWidget>(w, "wepislist")->item(18)->text(), QStringLiteral("255"));
        QCOMPARE(w->session().gameData().byte(1166), 255); // team 0, stock 18
        const QString memo = control<QPlainTextEdit>(w, "Memo1")->toPlainText();
        TestSupport::focusTo(control<QListWidget>(w, "Worms"));
        // Stock edits are not logged offline, even when focus leaves.
        QCOMPARE(control<QPlainTextEdit>(w, "Memo1")->toPlainText(), memo);
    }

    void extraWormQuestions_data()
    {
        QTest::addColumn<int>("worms");
        QTest::addColumn<int>("weapon");
        QTest::addColumn<QString>("question");
        const QString edit9 =
            QStringLiteral("Are you sure you want to edit this? Systems show that you have the secret 9th "
                           "worm code enabled. "
                           "Changing this value will also alter the health of the 9th worm.");
        const QString edit10 =
            QStringLiteral("Are you sure you want to edit this? Systems show that you have the secret 10th "
                           "worm code enabled. "
                           "Changing this value will also alter the health of the 10th worm.");
        const QString change9 =
            QStringLiteral("Are you sure you want to change this? Systems show that you have the secret 9th "
                           "worm code enabled. "
                           "Changing this value will also alter the health of the 9th worm.");
        // Stock 1 holds the ninth worm's health once a team has nine or more worms, and stock 29
        // holds the tenth worm's once it has ten. A question appears only when the picked weapon
        // is one of those stocks. With ten worms, stock 1 asks with "change" instead of "edit".
        QTest::newRow("9 worms, homing missile") << 9 << 1 << edit9;
        QTest::newRow("10 worms, bungee") << 10 << 29 << edit10;
        QTest::newRow("10 worms, homing missile") << 10 << 1 << change9;
        // Eight worms use no stocks, and with nine worms stock 29 is still a plain weapon, so
        // these rows expect no box.
        QTest::newRow("8 worms") << 8 << 1 << QString();
        QTest::newRow("9 worms, bungee") << 9 << 29 << QString();
    }

    void extraWormQuestions()
    {
        QFETCH(int, worms);
        QFETCH(int, weapon);
        QFETCH(QString, question);
        GameImage game = TestSupport::offlineGame();
        game.setByte(1390, worms); // team 0's worm count
        openOffline(game);
        chooseTeam(*w, 0);
        pickWeapon(*w, weapon);
        // The next question is answered No, and the stock must then stay as it is in the offline
        // game.
        Dialogs::setNextAnswer(false);
        auto* box = control<SpinBox>(w, "wepamount");
        // A click in the middle of the box already asks, before any typing.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(Dialogs::shown(), question.isEmpty() ? QStringList() : QStringList{question});
        // The arrows ask too, before they change anything.
        Dialogs::shown().clear();
        // The weapon is picked again because answering No moves both lists to row 0, as checked
        // below.
        pickWeapon(*w, weapon);
        Dialogs::setNextAnswer(false);
        // A point near the top right corner hits the box's up arrow.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, 4));
        QCOMPARE(Dialogs::shown(), question.isEmpty() ? QStringList() : QStringList{question});
        if (!question.isEmpty())
            QCOMPARE(w->session().gameData().weaponStock(0, weapon),
                     TestSupport::offlineGame().weaponStock(0, weapon));
        // With no question nothing was answered and the lists did not move, so the remaining
        // checks do not apply.
        if (question.isEmpty()) return;
        // No: both lists move to Bazooka together and the box shows its stock.
        QCOMPARE(control<QListWidget>(w, "wepsnames")->currentRow(), 0);
        QCOMPARE(control<QListWidget>(w, "wepislist")->currentRow(), 0);
        QCOMPARE(control<SpinBox>(w, "wepamount")->value(), w->session().gameData().weaponStock(0, 0));
        QCOMPARE(w->session().gameData().weaponStock(0, weapon),
                 TestSupport::offlineGame().weaponStock(0, weapon));
    }

    // ---- the host's sends ----

    void hostSendsEachChangeToThePlayersInOrder()
    {
        // The first address equals Local, so the window is the host and the two fake players are
        // players 1 and 2.
        const QStringList addresses = {QStringLiteral("127.0.2.1"), QStringLiteral("127.0.2.2"),
                                       QStringLiteral("127.0.2.3")};
        TestSupport::writeGameFolder(mDir.path(), TestSupport::networkGame(addresses, 0));
        // Each fake player listens on its own address and records every message it receives,
        // together with its port.
        TestSupport::FakePlayer first(addresses[1]);
        TestSupport::FakePlayer second(addresses[2]);
        QVERIFY(first.isListening() && second.isListening());
        w = TestSupport::openWindow(mDir.path(), Local);

        // As host, choosing a team sends that choice to the players, and the box stays enabled.
        chooseTeam(*w, 1);
        QVERIFY(control<QComboBox>(w, "teams")->isEnabled());
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));

        TestSupport::typeInto(control<SpinBox>(w, "Friction"), QStringLiteral("100"));
        TestSupport::focusTo(control<QComboBox>(w, "teams"));
        QCOMPARE(lastLine(*w), QStringLiteral(">>>>You Changed Friction to 100"));

        // The log and the message both carry 300 as typed, even though the stored gravity is
        // bounded to 255 when focus leaves.
        TestSupport::typeInto(control<SpinBox>(w, "Gravity"), QStringLiteral("300"));
        QCOMPARE(w->session().gameData().byte(2715), 44);
        TestSupport::focusTo(control<QComboBox>(w, "teams"));
        QVERIFY(memoLines(*w).contains(QStringLiteral(">>>>You Changed Gravity to 300")));
        QCOMPARE(w->session().gameData().byte(2715), 255);

        // The stock message carries the weapon index and the typed amount, and the log names the
        // weapon and the current team.
        pickWeapon(*w, 10); // Uzi
        TestSupport::typeInto(control<SpinBox>(w, "wepamount"), QStringLiteral("20"));
        TestSupport::focusTo(control<QComboBox>(w, "teams"));
        QCOMPARE(lastLine(*w), QStringLiteral(">>>>You Changed Uzi to 20 for team : Blue Lagoon"));

        chooseWorm(*w, 1);
        // "007" is logged and sent as typed, while the stored energy is its number, 7.
        control<QLineEdit>(w, "energy")->setText(QStringLiteral("007"));
        control<QPushButton>(w, "ce")->click();
        QCOMPARE(lastLine(*w), QStringLiteral(">>>>You changed worm Squelch to 007"));

        // Like the option boxes, the count message goes out only when focus leaves.
        TestSupport::typeInto(control<SpinBox>(w, "amountw"), QStringLiteral("5"));
        TestSupport::focusTo(control<QComboBox>(w, "teams"));

        // The computer team's strength is sent as one raw byte, 42, not as text.
        control<QAction>(w, "MakeComputerTeam1")->trigger();
        control<QLineEdit>(w, "stred")->setText(QStringLiteral("42"));
        control<QPushButton>(w, "SpeedButton5")->click();

        // The human-team action opens a list. The row clicked, 2, is what byte 2448 holds and what
        // the message carries.
        control<QAction>(w, "MakeHumanTeam1")->trigger();
        QCOMPARE(control<QListWidget>(w, "teamcontrol")->count(), 3);
        TestSupport::clickItem(control<QListWidget>(w, "teamcontrol"), 2);
        control<QPushButton>(w, "Button1")->click();
        QCOMPARE(w->session().gameData().byte(2448), 2);
        // Four teams plus the computer and human teams just added make six.
        QCOMPARE(w->session().gameData().byte(1127), 6);

        // Each player gets every change once, in the order the host made them, across the ports.
        const QList<TestSupport::FakePlayer::Message> expected{
            {6744, "T", "1"},
            {6712, "\x02", "100"},
            {6712, "\x01", "300"},
            {3077, "10", "20"},
            {9884, "1", "007"},
            {8696, "6", "5"},
            {6712, "Ca1", QByteArray(1, 42)},
            {6712, "Ha1", "2"},
        };
        // Both players must receive the same list, and the retry waits up to five seconds for
        // messages to arrive.
        QTRY_COMPARE_WITH_TIMEOUT(first.messages, expected, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(second.messages, expected, 5000);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // ---- a player that is gone ----

    // Player 1's copy is gone (nothing listens); player 2's takes everything.
    // Each edit is made on the host in full, nothing is left disabled or
    // open, no box opens, player 2 gets the message, and player 1 is named
    // once in the chat view.
    void aGonePlayerHoldsUpNobody_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("offset"); // a byte the edit changes, and its value after
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<TestSupport::FakePlayer::Message>>("received"); // by player 2
        using M = TestSupport::FakePlayer::Message;
        // Rows that pick a team first expect a team-choice message before the edit's own message.
        // The option row and the team-adding rows pick no team.
        QTest::newRow("option") << int(Edit::Option) << 2716 << 100 << QList<M>{{6712, "\x02", "100"}};
        QTest::newRow("computer team added (Ca1)")
            << int(Edit::AddComputerTeam) << 1127 << 5 << QList<M>{{6712, "Ca1", QByteArray(1, 42)}};
        // Editing strength needs team 2 selected, so T 2 comes before Ca0. The value 156 is
        // strength 1 as stored, and the message carries the raw byte 1.
        QTest::newRow("computer strength edited (Ca0)")
            << int(Edit::EditStrength) << 1656 << 156
            << QList<M>{{6744, "T", "2"}, {6712, "Ca0", QByteArray(1, 1)}};
        QTest::newRow("human team added (Ha1)")
            << int(Edit::AddHumanTeam) << 1127 << 5 << QList<M>{{6712, "Ha1", "1"}};
        // Byte 1422 is team 1's stock 10, nine bytes past stock 1 at 1413.
        QTest::newRow("weapon stock")
            << int(Edit::WeaponStock) << 1422 << 20 << QList<M>{{6744, "T", "1"}, {3077, "10", "20"}};
        // Byte 1654 is team 1's worm count, 264 bytes past team 0's at 1390.
        QTest::newRow("worm count") << int(Edit::WormCount) << 1654 << 5
                                    << QList<M>{{6744, "T", "1"}, {8696, "6", "5"}};
        // Byte 1514 holds the energy of team 1's worm in row 1; the worm in row 2 was at 1534, 20
        // bytes later.
        QTest::newRow("energy") << int(Edit::Energy) << 1514 << 7
                                << QList<M>{{6744, "T", "1"}, {9884, "1", "007"}};
        // A team choice writes no byte, so offset -1 skips the byte check.
        QTest::newRow("team choice (T)") << int(Edit::TeamChoice) << -1 << 0 << QList<M>{{6744, "T", "3"}};
    }

    void aGonePlayerHoldsUpNobody()
    {
        QFETCH(int, edit);
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(QList<TestSupport::FakePlayer::Message>, received);
        // Nothing listens on the second address, so connecting to player 1 is refused; only the
        // third address gets a fake player.
        const QStringList addresses = {QStringLiteral("127.0.2.1"), QStringLiteral("127.0.2.4"),
                                       QStringLiteral("127.0.2.5")};
        // The fake player is listening before the window opens, so the very first sends find it.
        TestSupport::FakePlayer third(addresses[2]);
        QVERIFY(third.isListening());
        TestSupport::writeGameFolder(mDir.path(), TestSupport::networkGame(addresses, 0));
        w = TestSupport::openWindow(mDir.path(), Local);
        const QStringList before = memoLines(*w);

        switch (Edit(edit)) {
        case Edit::Option:
            TestSupport::typeInto(control<SpinBox>(w, "Friction"), QStringLiteral("100"));
            TestSupport::focusTo(control<QComboBox>(w, "teams"));
            break;
        case Edit::AddComputerTeam:
            control<QAction>(w, "MakeComputerTeam1")->trigger();
            // Here the strength is typed rather than set, so the line edit's own input handling
            // runs before the click.
            TestSupport::typeInto(control<QLineEdit>(w, "stred"), QStringLiteral("42"));
            QTest::mouseClick(control<QPushButton>(w, "SpeedButton5"), Qt::LeftButton);
            break;
        case Edit::EditStrength:
            chooseTeam(*w, 2);
            control<QAction>(w, "editcomp")->trigger();
            TestSupport::typeInto(control<QLineEdit>(w, "stred"), QStringLiteral("1"));
            QTest::mouseClick(control<QPushButton>(w, "SpeedButton5"), Qt::LeftButton);
            break;
        case Edit::AddHumanTeam:
            control<QAction>(w, "MakeHumanTeam1")->trigger();
            TestSupport::clickItem(control<QListWidget>(w, "teamcontrol"), 1);
            QTest::mouseClick(control<QPushButton>(w, "Button1"), Qt::LeftButton);
            break;
        case Edit::WeaponStock:
            chooseTeam(*w, 1);
            pickWeapon(*w, 10); // Uzi
            TestSupport::typeInto(control<SpinBox>(w, "wepamount"), QStringLiteral("20"));
            TestSupport::focusTo(control<QComboBox>(w, "teams"));
            break;
        case Edit::WormCount:
            chooseTeam(*w, 1);
            TestSupport::typeInto(control<SpinBox>(w, "amountw"), QStringLiteral("5"));
            TestSupport::focusTo(control<QComboBox>(w, "teams"));
            break;
        case Edit::Energy:
            chooseTeam(*w, 1);
            chooseWorm(*w, 1);
            TestSupport::typeInto(control<QLineEdit>(w, "energy"), QStringLiteral("007"));
            QTest::mouseClick(control<QPushButton>(w, "ce"), Qt::LeftButton);
            break;
        case Edit::TeamChoice:
            chooseTeam(*w, 3);
            break;
        }

        // The host's own change is made whole, at once.
        if (offset >= 0) QCOMPARE(w->session().gameData().byte(offset), value);
        // The title stays as it was after the edit.
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
        // No change may be left pending once the edit is done.
        QVERIFY(!w->session().valueChanged());
        // Neither the strength panel nor the human-team panel may stay open.
        for (const char* name : {"compstrengthpan", "addhum"})
            QVERIFY2(!control<QFrame>(w, name)->isVisible(), name);
        QTRY_COMPARE_WITH_TIMEOUT(third.messages, received, 5000);
        // The refused connection is reported once, naming the player and its address, however many
        // messages were meant for it.
        const QString named = QStringLiteral("player1 (127.0.2.4) cannot be reached: Connection refused. The "
                                             "others go on; player1 gets the whole "
                                             "setup when it answers.");
        QTRY_VERIFY_WITH_TIMEOUT(memoLines(*w).contains(named), 5000);
        QCOMPARE(memoLines(*w).count(named), 1);
        // The teams box and ch must stay enabled in every row. Rows that picked a team also need
        // the worm, weapon and count controls, and the stock row needs its slider and box too.
        QStringList usable{QStringLiteral("teams"), QStringLiteral("ch")};
        if (Edit(edit) != Edit::Option && Edit(edit) != Edit::AddComputerTeam &&
            Edit(edit) != Edit::AddHumanTeam)
            usable << QStringLiteral("Worms") << QStringLiteral("wepsnames") << QStringLiteral("amountw");
        if (Edit(edit) == Edit::WeaponStock)
            usable << QStringLiteral("wepslide") << QStringLiteral("wepamount");
        for (const QString& name : usable)
            QVERIFY2(control<QWidget>(w, qPrintable(name))->isEnabled(), qPrintable(name));
        // No box may open for the refused connection.
        QCOMPARE(Dialogs::shown(), QStringList());
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order, with
// init and cleanup around each test.
QTEST_MAIN(TestEditors)
#include "test_editors.moc"
