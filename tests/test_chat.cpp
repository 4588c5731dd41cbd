// The chat: three copies of the window in this process talk over loopback;
// a player that cannot be reached; a game without players.
#include "support/messageclient.h"
#include "core/net/messageserver.h"
#include "core/session/channels.h"
#include "core/session/gamecopy.h"
#include "gui/widgets/dialogs.h"
#include "support/fakeplayer.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using TestSupport::control;

namespace {

QStringList memoLines(const MainWindow& w)
{
    return control<QPlainTextEdit>(&w, "Memo1")->toPlainText().split(u'\n');
}

QStringList chatLines(const MainWindow& w)
{
    QStringList lines;
    for (const QString& line : memoLines(w)) {
        if (line.startsWith(u'[')) lines << line;
    }
    return lines;
}

void sendLine(MainWindow& w, const QString& text)
{
    control<QLineEdit>(&w, "Edit1")->setText(text);
    QTest::keyClick(control<QLineEdit>(&w, "Edit1"), Qt::Key_Return);
}

// Copies of the program, one per address, each with its own game folder.
struct Copies
{
    Copies(const QStringList& addresses, const QStringList& logons, const QList<int>& opened)
    {
        for (const int local : opened) {
            auto dir = std::make_unique<QTemporaryDir>();
            TestSupport::writeGameFolder(dir->path(), TestSupport::networkGame(addresses, local));
            windows.push_back(
                TestSupport::openWindow(dir->path(), QHostAddress(addresses.at(local)), logons.at(local)));
            dirs.push_back(std::move(dir));
        }
    }
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<std::unique_ptr<MainWindow>> windows;
};

} // namespace

class TestChat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { Dialogs::shown().clear(); }

    void threeCopiesSeeEveryLineOnce()
    {
        const QStringList addresses{QStringLiteral("127.0.3.1"), QStringLiteral("127.0.3.2"),
                                    QStringLiteral("127.0.3.3")};
        Copies copies(addresses, {QStringLiteral("alice"), QStringLiteral("bob"), QString()}, {0, 1, 2});
        for (const auto& w : copies.windows)
            QVERIFY(w->copy().channels().server(Catalogue::Chat)->isListening());

        // No local echo: each copy shows its own line because it is one of the recipients.
        // Each line is sent once the one before is everywhere, so every copy shows them in one order.
        const QStringList expected{QStringLiteral("[alice] hello from the host"), QStringLiteral("[bob] hi"),
                                   QStringLiteral("[] ")};
        const QStringList texts{QStringLiteral("hello from the host"), QStringLiteral("hi"), QString()};
        for (int i = 0; i < 3; ++i) {
            sendLine(*copies.windows[static_cast<size_t>(i)], texts[i]);
            for (const auto& w : copies.windows)
                QTRY_COMPARE_WITH_TIMEOUT(chatLines(*w), expected.mid(0, i + 1), 5000);
        }
        // A last line: once every copy shows it, a line shown twice would have shown before it.
        sendLine(*copies.windows[0], QStringLiteral("marker"));
        for (const auto& w : copies.windows)
            QTRY_COMPARE_WITH_TIMEOUT(chatLines(*w).size(), expected.size() + 1, 5000);
        for (const auto& w : copies.windows) {
            QCOMPARE(chatLines(*w), expected + QStringList{QStringLiteral("[alice] marker")});
            QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
            QVERIFY(control<QLineEdit>(w, "Edit1")->isEnabled());
            QVERIFY(control<QLineEdit>(w, "Edit1")->text().isEmpty());
        }
        QCOMPARE(Dialogs::shown(), QStringList());
    }

    // The line reaches every player that answers at once; the one that does
    // not is named once, with the reasons when wanted, and no box opens.
    void unreachablePlayer_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("helpful");
        QTest::addColumn<QStringList>("notice");
        const QStringList reasons{QStringLiteral("Possible reasons:"),
                                  QStringLiteral("1) The player does not have vorn on their system"),
                                  QStringLiteral("2) The player has not yet connected"),
                                  QStringLiteral("3) You are having network problems"),
                                  QStringLiteral("4) The player is having network problems"),
                                  QStringLiteral("To disable the above message uncheck \"Show "
                                                 "helpful connection failed message\"")};
        const QString refused = QStringLiteral(
            "player1 (127.0.4.9) cannot be reached: Connection refused. The others go on; player1 gets the "
            "whole setup when it answers.");
        QTest::newRow("long notice") << QStringLiteral("127.0.4.9") << true << QStringList{refused} + reasons;
        QTest::newRow("short notice") << QStringLiteral("127.0.4.9") << false << QStringList{refused};
        QTest::newRow("empty address")
            << QString() << false
            << QStringList{
                   QStringLiteral("player1 () cannot be reached: its address could not be resolved. The "
                                  "others go on; player1 gets the whole setup when it answers.")};
    }
    void unreachablePlayer()
    {
        QFETCH(QString, second);
        QFETCH(bool, helpful);
        QFETCH(QStringList, notice);
        const QStringList addresses{QStringLiteral("127.0.3.1"), second, QStringLiteral("127.0.3.3")};
        Copies copies(addresses, {QStringLiteral("alice"), QString(), QStringLiteral("carol")}, {0, 2});
        MainWindow& host = *copies.windows[0];
        MainWindow& third = *copies.windows[1];
        control<QCheckBox>(&host, "CheckBox1")->setChecked(helpful);
        const QStringList before = memoLines(host);

        sendLine(host, QStringLiteral("anyone there?"));
        QVERIFY(control<QLineEdit>(&host, "Edit1")->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(chatLines(third), QStringList{QStringLiteral("[alice] anyone there?")},
                                  5000);
        QTRY_VERIFY_WITH_TIMEOUT(memoLines(host).size() == before.size() + notice.size() + 1, 5000);
        QStringList added = memoLines(host).mid(before.size());
        QVERIFY(added.removeOne(QStringLiteral("[alice] anyone there?")));
        QCOMPARE(added, notice);

        // The same outage is not named again; the others keep getting every line, once.
        sendLine(host, QStringLiteral("still there?"));
        QTRY_COMPARE_WITH_TIMEOUT(
            chatLines(third),
            (QStringList{QStringLiteral("[alice] anyone there?"), QStringLiteral("[alice] still there?")}),
            5000);
        QTRY_VERIFY_WITH_TIMEOUT(chatLines(host).size() == 2, 5000);
        QCOMPARE(memoLines(host).size(), before.size() + notice.size() + 2);
        QVERIFY(control<QLineEdit>(&host, "Edit1")->isEnabled());
        QCOMPARE(host.windowTitle(), QStringLiteral("Worms 2 Quillmark"));
        QCOMPARE(Dialogs::shown(), QStringList());
    }

    // The Players view follows each player's state live, for people and screen readers alike.
    void thePlayersViewShowsEachPlayer()
    {
        const QStringList addresses{QStringLiteral("127.0.3.1"), QStringLiteral("127.0.3.9"),
                                    QStringLiteral("127.0.3.3")};
        TestSupport::FakePlayer third(addresses[2]);
        Copies copies(addresses, {QStringLiteral("alice"), QString(), QString()}, {0});
        MainWindow& host = *copies.windows[0];
        QTest::keyClick(&host, Qt::Key_L, Qt::ControlModifier);
        auto* view = host.findChild<QDialog*>(QStringLiteral("playersview"));
        QVERIFY(view && view->isVisible());
        auto* players = control<QTreeWidget>(view, "players");
        QCOMPARE(players->topLevelItemCount(), 3);
        QCOMPARE(players->topLevelItem(0)->text(2), QStringLiteral("this copy"));
        // "in step" is earned: nothing has gone to the players yet.
        QCOMPARE(players->topLevelItem(2)->text(2), QStringLiteral("not heard from yet"));

        sendLine(host, QStringLiteral("hello"));
        QTRY_VERIFY_WITH_TIMEOUT(players->topLevelItem(1)->text(2).startsWith(u"not reachable since "_qs),
                                 5000);
        QVERIFY(players->topLevelItem(1)->text(2).contains(u"Connection refused; behind, trying again"_qs));
        QCOMPARE(players->topLevelItem(1)->text(1), addresses[1]);
        QVERIFY(players->topLevelItem(1)
                    ->data(0, Qt::AccessibleTextRole)
                    .toString()
                    .contains(u"not reachable"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(third.messages.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(players->topLevelItem(2)->text(2), QStringLiteral("in step"), 5000);
    }

    void noPlayers()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.3.1")));
        const QString memo = control<QPlainTextEdit>(w, "Memo1")->toPlainText();
        control<QLineEdit>(w, "Edit1")->setText(QStringLiteral("nobody hears this"));
        QTest::keyClick(control<QLineEdit>(w, "Edit1"), Qt::Key_Return);
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
        QVERIFY(control<QLineEdit>(w, "Edit1")->text().isEmpty());
        QVERIFY(control<QLineEdit>(w, "Edit1")->isEnabled());
        // A later message from elsewhere is refused with a line; a line of this copy's own would stand before
        // it.
        MessageClient stranger;
        stranger.setLocalAddress(QHostAddress(QStringLiteral("127.0.3.2")));
        stranger.setHost(QStringLiteral("127.0.3.1"));
        stranger.setTimeOut(5000);
        stranger.setSenderField("marker");
        QCOMPARE(stranger.send("marker"), QByteArray("OK              "));
        const QString refused =
            QStringLiteral("Ignored a message from 127.0.3.2 on port 6711: this copy runs an offline game.");
        QTRY_VERIFY_WITH_TIMEOUT(control<QPlainTextEdit>(w, "Memo1")->toPlainText().endsWith(refused), 5000);
        QCOMPARE(control<QPlainTextEdit>(w, "Memo1")->toPlainText(), memo + u'\n' + refused);
        QCOMPARE(Dialogs::shown(), QStringList());
    }

    // The view follows new lines while it shows the end; a user who scrolled
    // up keeps reading where they are until they scroll back down.
    void viewFollowsUnlessScrolledUp()
    {
        Copies copies({u"127.0.4.31"_qs}, {u"reader"_qs}, {0});
        MainWindow& w = *copies.windows[0];
        auto* view = control<QPlainTextEdit>(&w, "Memo1");
        QScrollBar* bar = view->verticalScrollBar();
        const auto lines = [&](int count) {
            for (int i = 0; i < count; ++i)
                w.session().log(u"line "_qs + QString::number(i));
            QCoreApplication::processEvents(); // the view lays out what came
        };
        lines(100);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        bar->triggerAction(QAbstractSlider::SliderPageStepSub); // as the wheel or Page Up does
        const int reading = bar->value();
        QVERIFY(reading < bar->maximum());
        lines(20);
        QCOMPARE(bar->value(), reading);

        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        lines(20);
        QCOMPARE(bar->value(), bar->maximum());
        // A message box on the way changes nothing of that.
        w.session().tell(u"a box"_qs);
        lines(20);
        QCOMPARE(bar->value(), bar->maximum());
    }
};

QTEST_MAIN(TestChat)
#include "test_chat.moc"
