// The program's own spin box and its value rules, without the window.
#include "core/rules/valuerules.h"
#include "gui/widgets/spinbox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// A box of 0 to 255 beside a line edit, in a shown and active window.
struct Window
{
    // Shows the window and waits until it is active, since the key, mouse and focus tests need
    // real focus to move; if the wait fails it only warns.
    Window()
    {
        // The box is owned by widget; the 3 is the character limit that makes the typed "9999"
        // stop at "999" below.
        box = new SpinBox(0, 255, 3, &widget);
        other = new QLineEdit(&widget);
        // Moved down so the line edit does not cover the box's arrow corner.
        other->move(0, 40);
        widget.show();
        widget.activateWindow();
        if (!QTest::qWaitForWindowActive(&widget)) qWarning("window not active");
    }
    QWidget widget;
    SpinBox* box;
    QLineEdit* other;
};

} // namespace

class TestSpinBox : public QObject
{
    Q_OBJECT

private slots:
    // Empty text and letters give the minimum, a number outside the 0 to 255 range is kept
    // unclamped, and a text too long for an int gives 0 here.
    void valueOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << QStringLiteral("42") << 1 << 42;
        QTest::newRow("empty reads as the minimum") << QString() << 1 << 1;
        QTest::newRow("letters read as the minimum") << QStringLiteral("abc") << 0 << 0;
        QTest::newRow("minus alone") << QStringLiteral("-") << 0 << 0;
        QTest::newRow("negative") << QStringLiteral("-5") << 0 << -5;
        QTest::newRow("above the range is kept") << QStringLiteral("300") << 1 << 300;
        QTest::newRow("too long for an int") << QStringLiteral("99999999999") << 0 << 0;
    }

    void valueOfAText()
    {
        QFETCH(QString, text);
        QFETCH(int, minimum);
        QFETCH(int, value);
        QCOMPARE(ValueRules::spinValue(text, minimum), value);
    }

    // No window is needed: setValue clamps at once, 300 to 255 and 0 to the minimum 1, each
    // emitting changed; setting the shown 1 again emits nothing.
    void programSetValuesAreBroughtIntoRange()
    {
        SpinBox box(1, 255, 3);
        QSignalSpy changed(&box, &SpinBox::changed);
        box.setValue(300);
        QCOMPARE(box.text(), QStringLiteral("255"));
        box.setValue(0);
        QCOMPARE(box.text(), QStringLiteral("1"));
        QCOMPARE(changed.count(), 2);
        box.setValue(1); // the value it already shows: no change event
        QCOMPARE(changed.count(), 2);
    }

    // The exited handler must still see the typed "999"; only after the exit handlers does the
    // text become 255, and typing itself never clamps.
    void typedValuesAreBroughtIntoRangeAfterTheExitHandlers()
    {
        Window window;
        QString seenAtExit;
        connect(window.box, &SpinBox::exited, window.box, [&] { seenAtExit = window.box->text(); });
        window.box->setFocus(Qt::TabFocusReason);
        window.box->selectAll();
        QTest::keyClicks(window.box, QStringLiteral("9999"));
        QCOMPARE(window.box->text(), QStringLiteral("999")); // at most 3 characters, not clamped while typing
        QCOMPARE(window.box->value(), 999);
        window.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(seenAtExit, QStringLiteral("999"));
        QCOMPARE(window.box->text(), QStringLiteral("255"));
    }

    void stepsAreChangesWithinTheRange_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // A step is 1 and a page is 10, clamped at the ends: 250 plus 10 would be 260 and stops at
        // 255, 25 minus 10 is 15, and at 255 or 0 nothing moves.
        QTest::newRow("up") << 9 << int(Qt::Key_Up) << 10;
        QTest::newRow("up at the top") << 255 << int(Qt::Key_Up) << 255;
        QTest::newRow("down at the bottom") << 0 << int(Qt::Key_Down) << 0;
        QTest::newRow("page up") << 250 << int(Qt::Key_PageUp) << 255;
        QTest::newRow("page down") << 25 << int(Qt::Key_PageDown) << 15;
    }

    void stepsAreChangesWithinTheRange()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        Window window;
        window.box->setValue(start);
        window.box->setFocus(Qt::TabFocusReason);
        // Made after setValue, so only the key's change counts: one if the value moved, none at an
        // end.
        QSignalSpy changed(window.box, &SpinBox::changed);
        QTest::keyClick(window.box, Qt::Key(key));
        QCOMPARE(window.box->value(), expected);
        QCOMPARE(changed.count(), start == expected ? 0 : 1);
    }

    // Focus starts on the line edit; the click must step 0 to 1, give the box focus and emit
    // entered once, and leaving must then emit exited once.
    void clickingAnArrowEntersTheBox()
    {
        Window window;
        window.other->setFocus(Qt::TabFocusReason);
        QSignalSpy entered(window.box, &SpinBox::entered);
        QSignalSpy exited(window.box, &SpinBox::exited);
        // The up arrow sits at the top right of the box.
        QTest::mouseClick(window.box, Qt::LeftButton, {}, QPoint(window.box->width() - 4, 4));
        QCOMPARE(window.box->value(), 1);
        QVERIFY(window.box->hasFocus());
        QCOMPARE(entered.count(), 1);
        window.other->setFocus(Qt::MouseFocusReason);
        QCOMPARE(exited.count(), 1);
    }

    // Deactivating the window or opening a popup moves focus without leaving the control, so for
    // those reasons neither signal may fire.
    void onlyMovesBetweenControlsEnterAndLeave_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("counts");
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << true;
        QTest::newRow("program") << int(Qt::OtherFocusReason) << true;
        QTest::newRow("window deactivated") << int(Qt::ActiveWindowFocusReason) << false;
        QTest::newRow("menu or message box") << int(Qt::PopupFocusReason) << false;
    }

    void onlyMovesBetweenControlsEnterAndLeave()
    {
        QFETCH(int, reason);
        QFETCH(bool, counts);
        Window window;
        window.box->setFocus(Qt::TabFocusReason);
        QSignalSpy entered(window.box, &SpinBox::entered);
        QSignalSpy exited(window.box, &SpinBox::exited);
        // The events are sent straight to the box instead of moving real focus, so only the reason
        // decides whether the signals fire.
        QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
        QApplication::sendEvent(window.box, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::FocusReason(reason));
        QApplication::sendEvent(window.box, &in);
        QCOMPARE(exited.count(), counts ? 1 : 0);
        QCOMPARE(entered.count(), counts ? 1 : 0);
    }

    // commit leaves and enters again while focus stays, clamping 300 to 255; after focus has
    // really left, a further commit emits nothing.
    void commitLeavesOnceAndEntersAgain()
    {
        Window window;
        window.box->setFocus(Qt::TabFocusReason);
        QSignalSpy entered(window.box, &SpinBox::entered);
        QSignalSpy exited(window.box, &SpinBox::exited);
        window.box->selectAll();
        QTest::keyClicks(window.box, QStringLiteral("300"));
        window.box->commit();
        QCOMPARE(exited.count(), 1);
        QCOMPARE(entered.count(), 1); // it still has the focus
        QCOMPARE(window.box->value(), 255);
        window.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(exited.count(), 2);
        window.box->commit(); // not entered: nothing
        QCOMPARE(exited.count(), 2);
    }

    // The raised maximum must widen the clamp, so 10 is kept rather than stopping at the old 8.
    void raisedMaximumTakesEffect()
    {
        SpinBox box(0, 8, 3);
        box.setMaximum(10);
        box.setValue(10);
        QCOMPARE(box.value(), 10);
    }
};

QTEST_MAIN(TestSpinBox)
#include "test_spinbox.moc"
