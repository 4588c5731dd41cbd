// The program's own spin box and its value rules, without the window.
#include "core/rules/valuerules.h"
#include "gui/widgets/spinedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestSpinEdit : public QObject
{
    Q_OBJECT

private slots:
    // The same rules as for the spin box: empty text or letters give the minimum, and 300 is kept
    // unclamped.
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

    void programSetValuesAreBroughtIntoRange()
    {
        // setValue clamps 300 to 255 and 0 to the minimum 1, each emitting changed; repeating the
        // shown 1 emits nothing.
        SpinEdit box(1, 255, 3);
        QSignalSpy changed(&box, &SpinEdit::changed);
        box.setValue(300);
        QCOMPARE(box.text(), QStringLiteral("255"));
        box.setValue(0);
        QCOMPARE(box.text(), QStringLiteral("1"));
        QCOMPARE(changed.count(), 2);
        box.setValue(1); // the value it already shows: no change event
        QCOMPARE(changed.count(), 2);
    }

    // Text and value are reached through lineEdit(); the exit handler must see the typed "999",
    // and only afterwards does the text become 255.
    void typedValuesAreBroughtIntoRangeAfterTheExitHandlers()
    {
        QWidget window;
        auto* box = new SpinEdit(0, 255, 3, &window);
        auto* other = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        // Here a window that never becomes active fails the test, since the focus change to other
        // is what emits exited.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QString seenAtExit;
        connect(box, &SpinEdit::exited, box, [&] { seenAtExit = box->text(); });
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("9999"));
        QCOMPARE(box->text(), QStringLiteral("999")); // at most 3 characters, not clamped while typing
        QCOMPARE(box->value(), 999);
        other->setFocus();
        QCOMPARE(seenAtExit, QStringLiteral("999"));
        QCOMPARE(box->text(), QStringLiteral("255"));
    }

    // Keys go straight to the line edit, so the window need not be active: 9 steps to 10, a second
    // up stays at 10, and down from 0 stays at 0.
    void arrowsStepWithinTheRange()
    {
        QWidget window;
        auto* box = new SpinEdit(0, 10, 2, &window);
        window.show();
        box->setValue(9);
        QTest::keyClick(box->lineEdit(), Qt::Key_Up);
        QTest::keyClick(box->lineEdit(), Qt::Key_Up);
        QCOMPARE(box->value(), 10);
        box->setValue(0);
        QTest::keyClick(box->lineEdit(), Qt::Key_Down);
        QCOMPARE(box->value(), 0);
    }

    void raisedMaximumTakesEffect()
    {
        SpinEdit box(0, 8, 3);
        // setMaxValue must widen the clamp after construction, so 10 is kept rather than the old
        // maximum 8.
        box.setMaxValue(10);
        box.setValue(10);
        QCOMPARE(box.value(), 10);
    }
};

QTEST_MAIN(TestSpinEdit)
#include "test_spinedit.moc"
