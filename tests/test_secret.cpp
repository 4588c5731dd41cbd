// The hidden panel: the access code typed with Ctrl into the weapon list,
// the worm codes by role, the picture code, and Cancel.
#include "gui/widgets/dialogs.h"
#include "gui/widgets/spinbox.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::control;

namespace {

// The panel codes (the program keeps them only scrambled).
const QString NineCode = QStringLiteral("NineLives");
// The codes are kept readable here so each can be typed into Edit2 and searched for, as written,
// in the built program.
const QString TenCode = QStringLiteral("TenPins");
const QString PictureCode = QStringLiteral("Chimera");

const QString HostOnly = QStringLiteral("Correct code but must be host or offline game");
const QString NineText =
    QStringLiteral("This will allow you to give up to 9 worms to each team. Note : The 9th worms "
                   "health is set with HOMING MISSILE Initial Stock");
const QString TenText =
    QStringLiteral("This will allow you to give up to 10 worms to each team! Note : The 10th "
                   "worms health is set with BUNGEE Initial Stock");

enum Role { Offline, Host, Player };

// Each call returns the next loopback address, starting at 127.0.6.101. The counter is static, so
// every window opened during the run gets addresses that no earlier test used.
QHostAddress nextAddress()
{
    static int last = 100;
    return QHostAddress(QStringLiteral("127.0.6.%1").arg(++last));
}

// A window in the given role, active, with team 1 (six worms) chosen.
std::unique_ptr<MainWindow> openEditor(const QTemporaryDir& dir, Role role)
{
    // Both addresses are always taken. The window's own address is a for Offline and Host, and b
    // for Player.
    const QHostAddress a = nextAddress();
    const QHostAddress b = nextAddress();
    GameImage game = TestSupport::offlineGame();
    // Host is a network game whose only player, at index 0, is this window. Player is a two-player
    // game opened at b, the player at index 1, so the window is not the host.
    if (role == Host)
        game = TestSupport::networkGame({a.toString()}, 0); // nobody else to tell of the team choice
    else if (role == Player)
        game = TestSupport::networkGame({a.toString(), b.toString()}, 1);
    TestSupport::writeGameFolder(dir.path(), game);
    auto w = TestSupport::openWindow(dir.path(), role == Player ? b : a);
    w->activateWindow();
    // Only a warning is given. The focus checks that follow need an active window and would fail
    // there instead.
    if (!QTest::qWaitForWindowActive(w.get(), 5000)) qWarning("window not active");
    // Index 1 selects team 1, which the later worm-count checks compare against.
    TestSupport::chooseItem(control<QComboBox>(w, "teams"), 1);
    // The access-code sequence is read by the weapon list, so it must have focus before any key is
    // pressed.
    control<QListWidget>(w, "wepsnames")->setFocus();
    return w;
}

// Keys pressed on the weapon list; '^' is a press of the Ctrl key itself.
void press(MainWindow& w, const QString& keys, bool ctrl)
{
    for (const QChar c : keys) {
        // A character's unicode value is used as the key code, which matches Qt's key codes for
        // upper-case letters such as 'A'. The Ctrl key press itself never carries ControlModifier.
        const int key = c == u'^' ? int(Qt::Key_Control) : c.unicode();
        QKeyEvent event(QEvent::KeyPress, key,
                        ctrl && key != Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier);
        // sendEvent delivers each key to the list directly, without going through the focus chain.
        QApplication::sendEvent(control<QListWidget>(&w, "wepsnames"), &event);
    }
}

} // namespace

class TestSecret : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { Dialogs::shown().clear(); }

    // The position column is the 1-based letter of OPENSESAMEWORM that the sequence expects next
    // after the keys. For example, "13 letters" leaves it at 14, the final M. A wrong letter or a
    // fresh Ctrl press brings it back to 1.
    void accessCode_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("position");
        QTest::newRow("with ctrl") << QStringLiteral("^OPENSESAMEWORM") << true << true << 1;
        QTest::newRow("without ctrl") << QStringLiteral("OPENSESAMEWORM") << false << false << 1;
        QTest::newRow("13 letters") << QStringLiteral("^OPENSESAMEWOR") << true << false << 14;
        QTest::newRow("wrong 14th, then the last")
            << QStringLiteral("^OPENSESAMEWORXM") << true << false << 1;
        // A single '^' is pressed here. After the wrong X, the full code typed with the modifier
        // still opens the panel, so a restart needs no new Ctrl press.
        QTest::newRow("wrong 14th, then all again")
            << QStringLiteral("^OPENSESAMEWORXOPENSESAMEWORM") << true << true << 1;
        QTest::newRow("ctrl pressed again midway")
            << QStringLiteral("^OPEN^SESAMEWORM") << true << false << 1;
    }

    void accessCode()
    {
        QFETCH(QString, keys);
        QFETCH(bool, ctrl);
        QFETCH(bool, opens);
        QFETCH(int, position);
        QTemporaryDir dir;
        auto w = openEditor(dir, Offline);
        QVERIFY(control<QListWidget>(w, "wepsnames")->hasFocus());
        press(*w, keys, ctrl);
        QCOMPARE(control<QFrame>(w, "hiddenpan")->isVisible(), opens);
        // Opening the panel moves focus to its code field.
        if (opens) QVERIFY(control<QLineEdit>(w, "Edit2")->hasFocus());
        QCOMPARE(Dialogs::shown(), QStringList());
        if (opens) return;
        // Where the sequence stands: the rest of the code from there opens the panel, one letter less does
        // not.
        const QString rest = QStringLiteral("OPENSESAMEWORM").mid(position - 1);
        press(*w, rest.chopped(1), true);
        QVERIFY(!control<QFrame>(w, "hiddenpan")->isVisible());
        press(*w, rest.right(1), true);
        QVERIFY(control<QFrame>(w, "hiddenpan")->isVisible());
    }

    void wormCodes_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("worms"); // 0: refused
        QTest::newRow("9 offline") << int(Offline) << NineCode << NineText << 9;
        QTest::newRow("9 host") << int(Host) << NineCode << NineText << 9;
        QTest::newRow("9 player") << int(Player) << NineCode << HostOnly << 0;
        QTest::newRow("10 offline") << int(Offline) << TenCode << TenText << 10;
        QTest::newRow("10 host") << int(Host) << TenCode << TenText << 10;
        QTest::newRow("10 player") << int(Player) << TenCode << HostOnly << 0;
    }

    void wormCodes()
    {
        QFETCH(int, role);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(int, worms);
        QTemporaryDir dir;
        auto w = openEditor(dir, Role(role));
        // The count is taken first so a refusal can be shown to leave team 1 unchanged.
        const int before = w->session().gameData().wormCount(1);
        // The panel is shown directly; the key sequence is tested in accessCode.
        control<QFrame>(w, "hiddenpan")->show();
        control<QLineEdit>(w, "Edit2")->setText(code);
        control<QPushButton>(w, "SpeedButton3")->click();

        // Accepted and refused codes alike show exactly one dialog.
        QCOMPARE(Dialogs::shown(), QStringList{message});
        QCOMPARE(control<QLineEdit>(w, "Edit2")->text(), QString());
        // For a refusal, the panel stays open and the amount box keeps its maximum of 255.
        if (worms == 0) {
            QVERIFY(control<QFrame>(w, "hiddenpan")->isVisible());
            QCOMPARE(control<SpinBox>(w, "amountw")->maximum(), 255);
            QCOMPARE(w->session().gameData().wormCount(1), before);
        } else {
            QVERIFY(!control<QFrame>(w, "hiddenpan")->isVisible());
            QCOMPARE(control<SpinBox>(w, "amountw")->maximum(), worms);
            QCOMPARE(control<SpinBox>(w, "amountw")->value(), worms);
            QVERIFY(control<SpinBox>(w, "amountw")->hasFocus());
            QCOMPARE(w->session().gameData().wormCount(1), worms);
            QCOMPARE(control<QListWidget>(w, "Worms")->count(), worms);
        }
    }

    // The panel is never shown here, yet SpeedButton3 applies each code. Nine after Ten lowers the
    // maximum, the value and team 1's count back to 9.
    void laterCodesMoveTheMaximum()
    {
        QTemporaryDir dir;
        auto w = openEditor(dir, Offline);
        for (const auto& [code, worms] :
             {std::pair{NineCode, 9}, std::pair{TenCode, 10}, std::pair{NineCode, 9}}) {
            control<QLineEdit>(w, "Edit2")->setText(code);
            control<QPushButton>(w, "SpeedButton3")->click();
            QCOMPARE(control<SpinBox>(w, "amountw")->maximum(), worms);
            QCOMPARE(control<SpinBox>(w, "amountw")->value(), worms);
            QCOMPARE(w->session().gameData().wormCount(1), worms);
        }
    }

    void pictureCodeEverywhere_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("offline") << int(Offline);
        QTest::newRow("host") << int(Host);
        QTest::newRow("player") << int(Player);
    }

    // The picture code is accepted in every role, including Player, where the worm codes are
    // refused.
    void pictureCodeEverywhere()
    {
        QFETCH(int, role);
        QTemporaryDir dir;
        auto w = openEditor(dir, Role(role));
        control<QFrame>(w, "hiddenpan")->show();
        control<QLineEdit>(w, "Edit2")->setText(PictureCode);
        control<QPushButton>(w, "SpeedButton3")->click();
        QCOMPARE(Dialogs::shown(), QStringList{QStringLiteral("Roar")});
        QVERIFY(!control<QFrame>(w, "hiddenpan")->isVisible());
        QVERIFY(control<QFrame>(w, "bsl")->isVisible());
        // bsl must be at least tall enough to contain SpeedButton7, so both the picture and its
        // Close button are visible.
        QVERIFY(control<QFrame>(w, "bsl")->height() >=
                control<QPushButton>(w, "SpeedButton7")->geometry().bottom()); // the picture and Close show
        QVERIFY(!control<QLabel>(w, "bigscar")->pixmap().isNull());
        QCOMPARE(control<QLineEdit>(w, "Edit2")->text(), QString());
        control<QPushButton>(w, "SpeedButton7")->click();
        QVERIFY(!control<QFrame>(w, "bsl")->isVisible());
    }

    // The wrong codes are a case change of a real code, the access sequence itself and an empty
    // string. Each one clears the field without a dialog and leaves the panel and the maximum as
    // they were.
    void wrongCodeAndCancel()
    {
        QTemporaryDir dir;
        auto w = openEditor(dir, Offline);
        control<QFrame>(w, "hiddenpan")->show();
        for (const QString& wrong :
             {QStringLiteral("ninelives"), QStringLiteral("OPENSESAMEWORM"), QString()}) {
            control<QLineEdit>(w, "Edit2")->setText(wrong);
            control<QPushButton>(w, "SpeedButton3")->click();
            QCOMPARE(control<QLineEdit>(w, "Edit2")->text(), QString());
        }
        QCOMPARE(Dialogs::shown(), QStringList());
        QVERIFY(control<QFrame>(w, "hiddenpan")->isVisible());
        QCOMPARE(control<SpinBox>(w, "amountw")->maximum(), 255);

        control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("half typed"));
        // Cancel hides the panel but leaves the typed text in the field.
        control<QPushButton>(w, "SpeedButton2")->click();
        QVERIFY(!control<QFrame>(w, "hiddenpan")->isVisible());
        QCOMPARE(control<QLineEdit>(w, "Edit2")->text(), QStringLiteral("half typed"));
    }

    // Each code is looked for both as Latin-1 bytes and as the raw UTF-16 units of a QString, two
    // bytes per character in host byte order.
    void codesAreNotKeptAsPlainText()
    {
        // The program as users get it, with everything linked in.
        QFile program(TestSupport::program(QStringLiteral("quillmark")));
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray bytes = program.readAll();
        for (const QString& code : {NineCode, TenCode, PictureCode}) {
            QVERIFY2(!bytes.contains(code.toLatin1()), qPrintable(code));
            const QByteArray utf16(reinterpret_cast<const char*>(code.utf16()), code.size() * 2);
            QVERIFY2(!bytes.contains(utf16), qPrintable(code));
        }
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestSecret)
#include "test_secret.moc"
