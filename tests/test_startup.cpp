// Start-up: the roles shape the window, the greeting, hints, the scheme
// folder, a missing game.dat, and the command line.
#include "core/platform/platform.h"
#include "core/session/commandline.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/spinedit.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

    QStringList memoLines(const Tthething& w) { return w.Memo1->toPlainText().split(u'\n'); }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init()
    {
        Platform::ownSettings()->clear();
        Dialogs::shown().clear();
    }

    void offlineWindow()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QCOMPARE(w->width(), 411);
        QVERIFY(!w->Panel1->isVisible());
        QVERIFY(!w->IsNetworkGame);
        QCOMPARE(w->RoleText, QString());
        QVERIFY(w->scheme->isEnabled());
        QVERIFY(w->go->isEnabled());
        QCOMPARE(
            memoLines(*w).mid(0, 5),
            (QStringList{QStringLiteral("Welcome to vorn chat, your ip is "), QStringLiteral("and you are "),
                         QStringLiteral("You might have to wait a bit for everyone to get here."),
                         QStringLiteral("Thanks for using vorn :)."), QStringLiteral("Marro and Pellow.")}));
        QCOMPARE(w->teams->count(), 4);
        QCOMPARE(w->teams->currentText(), QStringLiteral("4 Teams :"));
        QCOMPARE(w->Gravity->value(), 100);
        QCOMPARE(w->Girdres->value(), 300);
        QVERIFY(QDir(w->SchemeFolder).exists());
        QVERIFY(!w->ValueChanged);
    }

    void hostWindow()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(
            dir.path(),
            TestSupport::networkGame({QStringLiteral("127.0.1.1"), QStringLiteral("127.0.1.2")}, 0));
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QCOMPARE(w->width(), 669);
        QVERIFY(w->Panel1->isVisible());
        QCOMPARE(w->Panel1->x(), 669 - 258);
        QCOMPARE(w->RoleText, Tthething::HostRole);
        QVERIFY(!w->scheme->isEnabled());
        QVERIFY(!w->wepsnames->isEnabled());
        QVERIFY(w->Gravity->isEnabled());
        const QStringList lines = memoLines(*w);
        QCOMPARE(lines.value(0), QStringLiteral("VORN Chat V1.0"));
        QCOMPARE(lines.value(1), QStringLiteral("Welcome to vorn chat, your ip is 127.0.1.1"));
        QCOMPARE(lines.value(2), QStringLiteral("and you are the Host (You do all the editing :))"));
    }

    void playerWindow()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(
            dir.path(),
            TestSupport::networkGame(
                {QStringLiteral("127.0.1.1"), QStringLiteral("127.0.1.2"), QStringLiteral("127.0.1.3")}, 2));
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.3")));
        QCOMPARE(w->RoleText, Tthething::PlayerRole);
        QVERIFY(w->IsPlayer());
        const QList<QWidget*> disabled = {w->Gravity, w->Mineac, w->Friction, w->Girdres,   w->Ropeswings,
                                          w->Boobys,  w->go,     w->scheme,   w->wepamount, w->wepslide,
                                          w->ch,      w->energy, w->amountw,  w->ce};
        for (QWidget* control : disabled)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        QCOMPARE(memoLines(*w).value(1), QStringLiteral("Welcome to vorn chat, your ip is 127.0.1.3"));
        QCOMPARE(memoLines(*w).value(2),
                 QStringLiteral("and you are a Player (The controls are disabled, only host may edit)"));
    }

    void hintsAreKeptAtClosing()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        {
            auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
            QVERIFY(w->enahnt->isChecked()); // no value yet: hints on
            w->enahnt->click();
            w->close();
        }
        QCOMPARE(Platform::ownSettings()->value(QStringLiteral("Hints")).toInt(), 0);
        auto again = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QVERIFY(!again->enahnt->isChecked());
    }

    void networkGameIsSavedAtClosing()
    {
        QTemporaryDir dir;
        GameImage game = TestSupport::networkGame({QStringLiteral("127.0.1.1")}, 0);
        TestSupport::writeGameFolder(dir.path(), game);
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        w->GameData.setByte(GameLayout::Friction, 7);
        w->close();
        QCOMPARE(TestSupport::readGameFolder(dir.path()).byte(GameLayout::Friction), 7);
    }

    void damagedCountsStayInTheTables()
    {
        QTemporaryDir dir;
        GameImage game =
            TestSupport::networkGame({QStringLiteral("127.0.1.1"), QStringLiteral("127.0.1.2")}, 0);
        game.setByte(GameLayout::TeamCount, 200);
        game.setByte(GameLayout::PlayerCount, 250);
        game.setByte(GameLayout::LocalPlayerIndex, 99);
        TestSupport::writeGameFolder(dir.path(), game);
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QCOMPARE(w->teams->count(), 6);
        QCOMPARE(w->RoleText, Tthething::PlayerRole);
        QCOMPARE(memoLines(*w).value(1), QStringLiteral("Welcome to vorn chat, your ip is "));
    }

    void missingGameDatOpensTheWindowWithTheError()
    {
        QTemporaryDir dir;
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.1.1")));
        QVERIFY(w->isVisible());
        QCOMPARE(Dialogs::shown(), QStringList{QStringLiteral("Path not found.")});
        QCOMPARE(w->teams->count(), 0);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("exitNow");
        QTest::newRow("plain") << QStringList{} << 0 << false;
        QTest::newRow("all options")
            << QStringList{QStringLiteral("--game-dir"),   QStringLiteral("/g"),
                           QStringLiteral("--logon"),      QStringLiteral("me"),
                           QStringLiteral("--listen"),     QStringLiteral("127.0.1.2"),
                           QStringLiteral("--launcher"),   QStringLiteral("/bin/true"),
                           QStringLiteral("--transcript"), QStringLiteral("/tmp/t")}
            << 0 << false;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frob")} << 2 << true;
        QTest::newRow("missing value") << QStringList{QStringLiteral("--game-dir")} << 2 << true;
        QTest::newRow("bad address") << QStringList{QStringLiteral("--listen"), QStringLiteral("nowhere")}
                                     << 2 << true;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << true;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(bool, exitNow);
        const CommandLine::Result result =
            CommandLine::parse(QStringList{QStringLiteral("quillmark")} + args);
        QCOMPARE(result.exitNow, exitNow);
        QCOMPARE(result.exitCode, exitCode);
        if (exitCode != 0) QVERIFY(!result.output.contains(u'\n'));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
