// The changes window, driven as a user does: its key and menu entry in every
// role, edits through the real boxes and a host's message listed live with
// both values, and the empty text once every value is back as loaded.
#include "gui/widgets/dialogs.h"
#include "gui/widgets/spinbox.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using TestSupport::control;

namespace {

const QString NoChanges = QStringLiteral("No changes since the game was loaded.");

void chooseTeam(MainWindow& w, int k)
{
    control<QComboBox>(&w, "teams")->setCurrentIndex(k);
    emit control<QComboBox>(&w, "teams")->activated(k);
}

void chooseWorm(MainWindow& w, int row)
{
    control<QListWidget>(&w, "Worms")->setCurrentRow(row);
    emit control<QListWidget>(&w, "Worms")->itemClicked(control<QListWidget>(&w, "Worms")->item(row));
}

void pickWeapon(MainWindow& w, int i)
{
    control<QListWidget>(&w, "wepsnames")->setFocus();
    control<QListWidget>(&w, "wepsnames")->setCurrentRow(i);
    emit control<QListWidget>(&w, "wepsnames")->itemClicked(control<QListWidget>(&w, "wepsnames")->item(i));
}

void setEnergy(MainWindow& w, int team, int row, const QString& typed)
{
    chooseTeam(w, team);
    chooseWorm(w, row);
    control<QLineEdit>(&w, "energy")->setText(typed);
    QTest::mouseClick(control<QPushButton>(&w, "ce"), Qt::LeftButton);
}

void setStock(MainWindow& w, int weapon, const QString& typed)
{
    pickWeapon(w, weapon);
    TestSupport::typeInto(control<SpinBox>(&w, "wepamount"), typed);
    TestSupport::focusTo(control<QComboBox>(&w, "teams"));
}

void setGravity(MainWindow& w, const QString& typed)
{
    TestSupport::typeInto(control<SpinBox>(&w, "Gravity"), typed);
    TestSupport::focusTo(control<QComboBox>(&w, "teams"));
}

// Presses the window's key and finds the changes window; the main window is
// then made active again, as a user clicking back into it would.
QDialog* openChanges(MainWindow& w)
{
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    auto* view = w.findChild<QDialog*>(QStringLiteral("changesview"));
    if (view) {
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w, 5000)) qWarning("main window not active again");
    }
    return view;
}

// Every listed row as "group: name loaded -> now", in the window's order.
QStringList rows(QDialog* view)
{
    auto* tree = control<QTreeWidget>(view, "changes");
    QStringList out;
    if (tree->isHidden()) return out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = tree->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j) {
            const QTreeWidgetItem* row = group->child(j);
            out.append(group->text(0) + QStringLiteral(": ") + row->text(0) + u' ' + row->text(1) +
                       QStringLiteral(" -> ") + row->text(2));
        }
    }
    return out;
}

QString summary(QDialog* view)
{
    return control<QLabel>(view, "summary")->text();
}

} // namespace

class TestChangesView : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    std::unique_ptr<MainWindow> w;

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init()
    {
        Dialogs::shown().clear();
        QVERIFY(mDir.isValid());
    }
    void cleanup() { w.reset(); }

    void everyRoleOpensOneWindowByKeyAndMenu_data()
    {
        QTest::addColumn<int>("local"); // -1: offline
        QTest::newRow("offline") << -1;
        QTest::newRow("host") << 0;
        QTest::newRow("player") << 1;
    }

    void everyRoleOpensOneWindowByKeyAndMenu()
    {
        QFETCH(int, local);
        const QStringList addresses = {QStringLiteral("127.0.113.1"), QStringLiteral("127.0.113.2")};
        TestSupport::writeGameFolder(mDir.path(), local < 0 ? TestSupport::offlineGame()
                                                            : TestSupport::networkGame(addresses, local));
        w = TestSupport::openWindow(mDir.path(), QHostAddress(local < 0 ? addresses[0] : addresses[local]));

        auto* action = control<QAction>(w, "showChanges");
        QCOMPARE(action->text(), QStringLiteral("Show Changes"));
        QVERIFY(control<QMenu>(w, "regpop")->actions().contains(action));
        QVERIFY(action->isEnabled());

        // The key works with the focus in a box of the window.
        control<SpinBox>(w, "Gravity")->setFocus();
        QDialog* view = openChanges(*w);
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QVERIFY(!view->isModal());
        QCOMPARE(view->windowTitle(), QStringLiteral("Changes since the game was loaded"));
        QCOMPARE(summary(view), NoChanges);
        QVERIFY(control<QTreeWidget>(view, "changes")->isHidden());
        QCOMPARE(control<QTreeWidget>(view, "changes")->accessibleName(), QStringLiteral("Changes"));

        // Closed and asked for again, from the menu this time: the same window.
        QTest::mouseClick(control<QPushButton>(view, "close"), Qt::LeftButton);
        QVERIFY(!view->isVisible());
        action->trigger();
        QVERIFY(view->isVisible());
        QCOMPARE(w->findChildren<QDialog*>(QStringLiteral("changesview")).size(), 1);
    }

    void editsAreListedLiveAndTakenBackToEmpty()
    {
        TestSupport::writeGameFolder(mDir.path(), TestSupport::offlineGame());
        w = TestSupport::openWindow(mDir.path(), QHostAddress(QStringLiteral("127.0.113.3")));
        QDialog* view = openChanges(*w);
        QVERIFY(view);

        setGravity(*w, QStringLiteral("150"));
        QTRY_COMPARE(rows(view), QStringList{QStringLiteral("Options: Gravity 100 -> 150")});
        QCOMPARE(summary(view), QStringLiteral("1 change since the game was loaded."));

        setEnergy(*w, 1, 2, QStringLiteral("250")); // Blue Lagoon's Dinky
        setStock(*w, 18, QStringLiteral("9"));      // Blue Lagoon's Sheep
        const QStringList three = {
            QStringLiteral("Options: Gravity 100 -> 150"),
            QStringLiteral("Team 2 (Blue Lagoon): worm 3 (Dinky) energy 100 -> 250"),
            QStringLiteral("Team 2 (Blue Lagoon): Sheep 3 -> 9"),
        };
        QTRY_COMPARE(rows(view), three);
        QCOMPARE(summary(view), QStringLiteral("3 changes since the game was loaded."));
        QCOMPARE(control<QTreeWidget>(view, "changes")->topLevelItemCount(), 2);

        // A value changed twice is one row with the first and the last value.
        setStock(*w, 18, QStringLiteral("12"));
        QTRY_COMPARE(rows(view).last(), QStringLiteral("Team 2 (Blue Lagoon): Sheep 3 -> 12"));

        // The window's undo takes every step back, to no change at all.
        while (w->undoStack()->canUndo())
            QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(summary(view), NoChanges);
        QCOMPARE(rows(view), QStringList());

        // Made again, then back to the loaded values through the same boxes.
        setGravity(*w, QStringLiteral("150"));
        QTRY_COMPARE(rows(view), QStringList{QStringLiteral("Options: Gravity 100 -> 150")});
        setGravity(*w, QStringLiteral("100"));
        QTRY_COMPARE(summary(view), NoChanges);
    }

    void aHostsMessageIsListedOnAPlayersCopy()
    {
        const QStringList addresses = {QStringLiteral("127.0.113.4"), QStringLiteral("127.0.113.5")};
        TestSupport::writeGameFolder(mDir.path(), TestSupport::networkGame(addresses, 1));
        w = TestSupport::openWindow(mDir.path(), QHostAddress(addresses[1]));
        QVERIFY(w->session().isPlayer());
        QDialog* view = openChanges(*w);
        QVERIFY(view);

        Receivers::applyWeaponStock(w->session(), "18", "7"); // the host's team: Red Menace
        QTRY_COMPARE(rows(view), QStringList{QStringLiteral("Team 1 (Red Menace): Sheep 2 -> 7")});
        Receivers::applyWeaponStock(w->session(), "18", "2");
        QTRY_COMPARE(summary(view), NoChanges);

        // A change while the window is closed is there as soon as it opens again.
        view->close();
        Receivers::applyWeaponStock(w->session(), "0", "40");
        QCOMPARE(openChanges(*w), view);
        QCOMPARE(rows(view), QStringList{QStringLiteral("Team 1 (Red Menace): Bazooka 255 -> 40")});
    }
};

QTEST_MAIN(TestChangesView)
#include "test_changesview.moc"
