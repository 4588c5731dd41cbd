// The chat: three copies of the window in this process talk over loopback;
// the connection-failed notice; a game without players.
#include "core/net/nmmsg.h"
#include "core/session/channels.h"
#include "gui/widgets/dialogs.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
            QVERIFY(w->channels().server(ChannelSet::Chat)->isListening());

        sendLine(*copies.windows[0], QStringLiteral("hello from the host"));
        sendLine(*copies.windows[1], QStringLiteral("hi"));
        sendLine(*copies.windows[2], QString());

        // No local echo: each copy shows its own line because it is one of the recipients.
        const QStringList expected{QStringLiteral("[alice] hello from the host"), QStringLiteral("[bob] hi"),
                                   QStringLiteral("[] ")};
        for (const auto& w : copies.windows)
            QTRY_COMPARE_WITH_TIMEOUT(chatLines(*w), expected, 5000);
        QTest::qWait(50);
        for (const auto& w : copies.windows) {
            QCOMPARE(chatLines(*w), expected);
            QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
            QVERIFY(control<QLineEdit>(w, "Edit1")->isEnabled());
            QVERIFY(control<QLineEdit>(w, "Edit1")->text().isEmpty());
        }
        QCOMPARE(Dialogs::shown(), QStringList());
    }

    void unreachablePlayer_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("helpful");
        QTest::addColumn<QStringList>("notice");
        QTest::addColumn<QString>("error");
        const QString nowhere = QStringLiteral("127.0.4.9");
        QTest::newRow("long notice")
            << nowhere << true
            << QStringList{QStringLiteral("Connection Failed to ip 127.0.4.9"),
                           QStringLiteral("Possible reasons:"),
                           QStringLiteral("1) The player does not have vorn on their system"),
                           QStringLiteral("2) The player has not yet connected"),
                           QStringLiteral("3) You are having network problems"),
                           QStringLiteral("4) The player is having network problems"),
                           QString(),
                           QStringLiteral("Wait a bit then try and send again"),
                           QStringLiteral("To disable the above message uncheck \"Show "
                                          "helpful connection failed message\"")}
            << QStringLiteral("Connection Failed.");
        QTest::newRow("short notice")
            << nowhere << false << QStringList{QStringLiteral("Connection Failed to user 127.0.4.9")}
            << QStringLiteral("Connection Failed.");
        // No notice for a missing address; the input is given back all the same.
        QTest::newRow("empty address")
            << QString() << true << QStringList() << QStringLiteral("Null Remote Address.");
    }
    void unreachablePlayer()
    {
        QFETCH(QString, second);
        QFETCH(bool, helpful);
        QFETCH(QStringList, notice);
        QFETCH(QString, error);
        const QStringList addresses{QStringLiteral("127.0.3.1"), second, QStringLiteral("127.0.3.3")};
        Copies copies(addresses, {QStringLiteral("alice"), QString(), QStringLiteral("carol")}, {0, 2});
        MainWindow& host = *copies.windows[0];
        MainWindow& third = *copies.windows[1];
        control<QCheckBox>(&host, "CheckBox1")->setChecked(helpful);
        const QStringList before = memoLines(host);

        sendLine(host, QStringLiteral("anyone there?"));

        QCOMPARE(Dialogs::shown(), QStringList{error});
        // The notice is written during the send; our own line is shown once the send is over.
        QTRY_COMPARE_WITH_TIMEOUT(
            memoLines(host), before + notice + QStringList{QStringLiteral("[alice] anyone there?")}, 5000);
        QCOMPARE(control<QLineEdit>(&host, "Edit1")->text(), QStringLiteral("anyone there?"));
        QVERIFY(control<QLineEdit>(&host, "Edit1")->isEnabled());
        QCOMPARE(host.windowTitle(), QStringLiteral("Worms 2 Quillmark"));
        QTest::qWait(50);
        QCOMPARE(chatLines(third), QStringList()); // the players after the failed one get nothing
    }

    void noPlayers()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), TestSupport::offlineGame());
        auto w = TestSupport::openWindow(dir.path(), QHostAddress(QStringLiteral("127.0.3.1")));
        const QString memo = control<QPlainTextEdit>(w, "Memo1")->toPlainText();
        QSignalSpy titles(w.get(), &QWidget::windowTitleChanged);
        control<QLineEdit>(w, "Edit1")->setText(QStringLiteral("nobody hears this"));
        QTest::keyClick(control<QLineEdit>(w, "Edit1"), Qt::Key_Return);
        QCOMPARE(titles.size(), 3);
        QCOMPARE(titles.at(0).at(0).toString(),
                 QStringLiteral("Worms 2 Quillmark - Sending Information Please Wait"));
        QCOMPARE(titles.at(1).at(0).toString(), QStringLiteral("Worms 2 Quillmark - Done"));
        QCOMPARE(titles.at(2).at(0).toString(), QStringLiteral("Worms 2 Quillmark"));
        QVERIFY(control<QLineEdit>(w, "Edit1")->text().isEmpty());
        QVERIFY(control<QLineEdit>(w, "Edit1")->isEnabled());
        QTest::qWait(50);
        QCOMPARE(control<QPlainTextEdit>(w, "Memo1")->toPlainText(), memo);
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
