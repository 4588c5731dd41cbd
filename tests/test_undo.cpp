// Undo and redo of the window: each kind of edit taken back and made again
// (the game's bytes compared), a box's own typing first, the host's undo sent
// like any edit, and what a network game cannot take back.
#include "core/rules/schemefile.h"
#include "gui/widgets/dialogs.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace GameLayout;
using TestSupport::control;
using Message = TestSupport::RecordingPeer::Message;

namespace {

const QHostAddress Local(QStringLiteral("127.0.15.1"));

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so it is
// emitted by hand; handlers bound to activated would otherwise never run.
void chooseTeam(MainWindow& w, int k)
{
    control<QComboBox>(&w, "teams")->setCurrentIndex(k);
    emit control<QComboBox>(&w, "teams")->activated(k);
}

// Tab takes focus out of the box, which commits its typed text; the tests rely on that commit
// being the moment an edit becomes a step on the window's stack.
void leave(QWidget* box)
{
    QTest::keyClick(box, Qt::Key_Tab);
}

// The window's keys, pressed wherever the focus is.
void press(MainWindow& w, QKeyCombination key)
{
    // A focused box gets the keys first, so it can take back its own uncommitted typing; with
    // nothing focused the window itself receives them.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

// Undo is Ctrl+Z; redo is checked under both Ctrl+Shift+Z and Ctrl+Y.
const QKeyCombination Undo(Qt::CTRL, Qt::Key_Z);
const QKeyCombination Redo(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
const QKeyCombination RedoY(Qt::CTRL, Qt::Key_Y);

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Reset in cleanup, so every test and data row starts from a freshly opened window.
    std::unique_ptr<MainWindow> w;

    // The temporary folder is shared by all tests, so each open writes its game into the same path
    // before the window reads it.
    void open(const GameImage& game, const QHostAddress& listen = Local)
    {
        TestSupport::writeGameFolder(mDir.path(), game);
        w = TestSupport::openWindow(mDir.path(), listen);
    }

    // Makes one edit of a kind through the widgets, as a user would.
    void edit(const QString& kind)
    {
        // The kinds must match the rows of eachEditIsOneStep_data; an unknown kind makes no edit,
        // and the test's check that the game changed then fails.
        if (kind == u"typed option"_qs) {
            TestSupport::typeInto(control<SpinBox>(w, "Gravity"), QStringLiteral("150"));
            leave(control<SpinBox>(w, "Gravity"));
        } else if (kind == u"option arrow"_qs) {
            auto* box = control<SpinBox>(w, "Friction");
            // Aims 4 pixels in from the top-right corner, where the step arrow sits, so Friction
            // changes without any typing.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, 4));
            leave(box);
        } else if (kind == u"weapon stock"_qs) {
            chooseTeam(*w, 1);
            auto* names = control<QListWidget>(w, "wepsnames");
            // setCurrentRow does not emit itemClicked, so the click on row 18 is emitted by hand
            // for the weapon's stock to load into wepamount.
            names->setCurrentRow(18);
            emit names->itemClicked(names->item(18));
            TestSupport::typeInto(control<SpinBox>(w, "wepamount"), QStringLiteral("7"));
            leave(control<SpinBox>(w, "wepamount"));
        } else if (kind == u"worm count"_qs) {
            chooseTeam(*w, 1);
            auto* count = control<SpinBox>(w, "amountw");
            // One more than the shown count, so the typed value differs from the current one
            // whatever the game holds.
            TestSupport::typeInto(count, QString::number(count->value() + 1));
            leave(control<SpinBox>(w, "amountw"));
        } else if (kind == u"energy"_qs) {
            chooseTeam(*w, 1);
            auto* worms = control<QListWidget>(w, "Worms");
            worms->setCurrentRow(2);
            emit worms->itemClicked(worms->item(2));
            // setText alone is not an edit; the energy reaches the game only when the ce button is
            // clicked.
            control<QLineEdit>(w, "energy")->setText(QStringLiteral("321"));
            QTest::mouseClick(control<QPushButton>(w, "ce"), Qt::LeftButton);
        } else if (kind == u"computer team added"_qs) {
            control<QAction>(w, "MakeComputerTeam1")->trigger();
            control<QLineEdit>(w, "stred")->setText(QStringLiteral("40"));
            // The strength typed into stred is confirmed with SpeedButton5; the network test below
            // expects this 40 in the message the players receive.
            QTest::mouseClick(control<QPushButton>(w, "SpeedButton5"), Qt::LeftButton);
        } else if (kind == u"human team added"_qs) {
            control<QAction>(w, "MakeHumanTeam1")->trigger();
        } else if (kind == u"strength"_qs) {
            chooseTeam(*w, 2); // a computer team of the demo game
            control<QAction>(w, "editcomp")->trigger();
            control<QLineEdit>(w, "stred")->setText(QStringLiteral("77"));
            QTest::mouseClick(control<QPushButton>(w, "SpeedButton5"), Qt::LeftButton);
        } else if (kind == u"scheme"_qs) {
            // Six stock bytes are set to 42 through 47 and Gravity to 33, so loading this scheme
            // changes the game's bytes; the saved path is handed to Dialogs as the next file name,
            // so triggering LoadScheme1 loads it with no one picking a file.
            GameImage other = TestSupport::offlineGame();
            for (int k = 0; k < 6; ++k)
                other.setByte(weaponStock(k, 5), 42 + k);
            other.setByte(Gravity, 33);
            const QString scheme = mDir.filePath(QStringLiteral("other.QMS"));
            SchemeFile::save(scheme, other);
            Dialogs::setNextFileName(scheme);
            control<QAction>(w, "LoadScheme1")->trigger();
        }
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { Dialogs::shown().clear(); }
    void cleanup() { w.reset(); }

    // One row for each kind of edit handled in edit().
    void eachEditIsOneStep_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"typed option", "option arrow", "weapon stock", "worm count", "energy",
                                 "computer team added", "human team added", "strength", "scheme"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void eachEditIsOneStep()
    {
        QFETCH(QString, kind);
        open(TestSupport::offlineGame());
        chooseTeam(*w, 0);
        const GameImage before = w->session().gameData();
        edit(kind);
        const GameImage after = w->session().gameData();
        QVERIFY(!(after == before));
        // An edit that passes through several widgets (a team chosen, a row clicked, a value
        // typed) must still make exactly one step.
        QCOMPARE(w->undoStack()->count(), 1);

        press(*w, Undo);
        QVERIFY(w->session().gameData() == before);
        press(*w, Redo);
        QVERIFY(w->session().gameData() == after);
        // Undo first, so the Ctrl+Y that follows has a step to redo and must land on the same
        // bytes as Ctrl+Shift+Z.
        press(*w, Undo);
        press(*w, RedoY);
        QVERIFY(w->session().gameData() == after);
        // No message box may appear for any kind, neither for the edit nor for its undo or redo.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void aBoxTakesBackItsOwnTypingFirst()
    {
        open(TestSupport::offlineGame());
        edit(u"option arrow"_qs); // one step on the window's stack
        const int friction = w->session().gameData().byte(Friction);
        auto* gravity = control<SpinBox>(w, "Gravity");
        const int gravityBefore = gravity->value();
        TestSupport::typeInto(gravity, QStringLiteral("150"));
        // The typing is not yet committed and the box holds the focus, so the Ctrl+Z that follows
        // reaches the box's own undo rather than the window's.
        QVERIFY(gravity->hasFocus());
        press(*w, Undo);
        // The typing went back; the window's step is untouched.
        QVERIFY(gravity->text() != u"150"_qs);
        // The stack still holds only the Friction step at index 1, and that byte is unchanged.
        QCOMPARE(w->undoStack()->index(), 1);
        QCOMPARE(w->session().gameData().byte(Friction), friction);

        // Committed, the window's undo takes the edit back, wherever the focus is.
        TestSupport::typeInto(gravity, QStringLiteral("150"));
        leave(gravity);
        QCOMPARE(w->undoStack()->index(), 2);
        // Focus returns to the box after the commit; with no typing of its own left, the Ctrl+Z
        // now undoes the window's Gravity step.
        gravity->setFocus(Qt::TabFocusReason);
        press(*w, Undo);
        QCOMPARE(gravity->value(), gravityBefore);
        // The Gravity byte equals the box's value, so both are compared with the value read before
        // typing.
        QCOMPARE(w->session().gameData().byte(Gravity), gravityBefore);
        QCOMPARE(w->undoStack()->index(), 1);
    }

    void theHostsUndoIsSentAndLogged()
    {
        const QStringList addresses{Local.toString(), QStringLiteral("127.0.15.2")};
        // A peer on the second address, port 6712, records what the host sends to that player.
        TestSupport::RecordingPeer player(QHostAddress(addresses[1]), 6712);
        open(TestSupport::networkGame(addresses, 0));
        auto* gravity = control<SpinBox>(w, "Gravity");
        const QByteArray before = QByteArray::number(gravity->value());
        TestSupport::typeInto(gravity, QStringLiteral("150"));
        leave(gravity);
        press(*w, Undo);
        press(*w, Redo);
        // Undo and redo go out like ordinary edits: 150, then the earlier value as text, then 150
        // again; the wait allows for the sends being asynchronous.
        QTRY_COMPARE_WITH_TIMEOUT(player.messages,
                                  (QList<Message>{{"\x01", "150"}, {"\x01", before}, {"\x01", "150"}}), 5000);
        // Only the Gravity lines of the Memo1 log are kept, so other log lines cannot upset the
        // comparison; each of the three sends is logged as a change by the host.
        const QStringList lines = control<QPlainTextEdit>(w, "Memo1")
                                      ->toPlainText()
                                      .split(u'\n')
                                      .filter(u">>>>You Changed Gravity"_qs);
        QCOMPARE(lines, (QStringList{u">>>>You Changed Gravity to 150"_qs,
                                     u">>>>You Changed Gravity to "_qs + QString::fromLatin1(before),
                                     u">>>>You Changed Gravity to 150"_qs}));
    }

    void anAddedTeamCannotBeUndoneInANetworkGame()
    {
        const QStringList addresses{Local.toString(), QStringLiteral("127.0.15.3")};
        TestSupport::RecordingPeer player(QHostAddress(addresses[1]), 6712);
        open(TestSupport::networkGame(addresses, 0));
        // Adds a computer team with strength 40 and confirms it, as in eachEditIsOneStep.
        edit(u"computer team added"_qs);
        const GameImage added = w->session().gameData();
        // The entry is disabled and says why, in its status tip and in the status label.
        const QString why = u"An added team cannot be taken away on the players' copies, so "
                            u"it cannot be undone in a network game."_qs;
        auto* undo = control<QAction>(w, "undo");
        QVERIFY(!undo->isEnabled());
        // The entry still names the step it would take back, even though it is disabled.
        QCOMPARE(undo->text(), u"Undo added team"_qs);
        QCOMPARE(undo->statusTip(), why);
        // Pushes the status tip to the window, whose stat label must then show the same reason.
        undo->showStatusText();
        QCOMPARE(control<QLabel>(w, "stat")->text(), why);
        // Ctrl+Z on the disabled entry does nothing: no dialog appears and the game keeps the
        // added team.
        press(*w, Undo);
        QCOMPARE(Dialogs::shown(), QStringList());
        QVERIFY(w->session().gameData() == added);
        // The player receives only the team addition, Ca1 with the strength 40 as one byte;
        // nothing follows it for the undo.
        QTRY_COMPARE_WITH_TIMEOUT(player.messages, (QList<Message>{{"Ca1", QByteArray(1, 40)}}), 5000);
    }

    void playersHaveNoUndo()
    {
        const QStringList addresses{QStringLiteral("127.0.15.4"), QStringLiteral("127.0.15.5")};
        // The window opens on the second address of a game hosted at the first, so it runs as a
        // player.
        open(TestSupport::networkGame(addresses, 1), QHostAddress(addresses[1]));
        QVERIFY(!w->undoStack());
        QVERIFY(!w->findChild<QAction*>(u"undo"_qs));
    }
};

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
