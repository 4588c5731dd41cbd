// Scheme files in the window: the 330-byte layout, loading block by block,
// refused files, cancelled dialogs and the button's role.
#include "core/game/gamefile.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/spinbox.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::control;

namespace {

// Every window binds its six servers: each gets its own address.
QHostAddress nextAddress()
{
    static int last = 0;
    return QHostAddress(QStringLiteral("127.0.6.%1").arg(++last));
}

QList<int> boxes(const MainWindow& w)
{
    // Reads the six option spin boxes in this fixed order: gravity, friction, rope swings, mine
    // delay, booby crates, girders.
    return {control<SpinBox>(&w, "Gravity")->value(),    control<SpinBox>(&w, "Friction")->value(),
            control<SpinBox>(&w, "Ropeswings")->value(), control<SpinBox>(&w, "Mineac")->value(),
            control<SpinBox>(&w, "Boobys")->value(),     control<SpinBox>(&w, "Girdres")->value()};
}

// A game whose six slots all have stocks of their own, and options that differ from each other.
GameImage distinctGame()
{
    GameImage game = TestSupport::offlineGame();
    for (int b = 0; b < 6; ++b) {
        for (int i = 0; i < 48; ++i)
            game.setByte(1148 + 264 * b + i, b * 41 + i * 3 + 1); // slot b, stock i
    }
    game.setByte(2715, 77);     // gravity
    game.setByte(2716, 12);     // friction
    game.setByte(3126, 130);    // rope swings
    game.setByte(2933, 4);      // mine delay
    game.setByte(3144, 33);     // booby crates
    // The girder restriction is a word, and 0x012C is 300.
    game.setWord(3156, 0x012C); // girder restriction
    return game;
}

} // namespace

class TestSchemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { Dialogs::shown().clear(); }

    // A saved scheme is six 55-byte blocks, each 48 stocks followed by 7 option bytes; loading
    // that file again leaves the game and the boxes as they were.
    void saveWritesSixBlocksAndLoadsBackUnchanged()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), distinctGame());
        auto w = TestSupport::openWindow(dir.path(), nextAddress());
        const QString path = w->session().schemeFolder() + QStringLiteral("/mine.QMS");

        Dialogs::setNextFileName(path);
        control<QAction>(w, "SaveScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList());
        const QByteArray data = TestSupport::readFile(path);
        QCOMPARE(data.size(), 330);
        // One byte each for gravity 77, friction 12, rope swings 130, mine delay 4 and booby
        // crates 33, then the girder word 300 with its low byte first.
        const QByteArray options("\x4D\x0C\x82\x04\x21\x2C\x01",
                                 7); // gravity, friction, rope, mine, booby, girder
        for (int b = 0; b < 6; ++b) {
            for (int i = 0; i < 48; ++i)
                QCOMPARE(static_cast<quint8>(data.at(55 * b + i)), static_cast<quint8>(b * 41 + i * 3 + 1));
            QCOMPARE(data.mid(55 * b + 48, 7), options);
        }

        const GameImage before = w->session().gameData();
        const QList<int> shown = boxes(*w);
        // A successful load resets the title, so the marker shows whether the load went through.
        w->setWindowTitle(QStringLiteral("marker"));
        Dialogs::setNextFileName(path);
        control<QAction>(w, "LoadScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList());
        QVERIFY(w->session().gameData() == before);
        QCOMPARE(boxes(*w), shown);
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
    }

    // The stocks of all six blocks are loaded, but only the last block's seven option bytes are
    // used.
    void loadTakesEverySlotAndTheLastBlocksOptions()
    {
        QTemporaryDir dir;
        GameImage game = TestSupport::offlineGame();
        game.setWord(3156, 5); // girder restriction
        TestSupport::writeGameFolder(dir.path(), game);
        auto w = TestSupport::openWindow(dir.path(), nextAddress());
        // Team 1 chosen and its weapon 3 picked: the value list and box show its stocks.
        TestSupport::chooseItem(control<QComboBox>(w, "teams"), 1);
        TestSupport::clickItem(control<QListWidget>(w, "wepsnames"), 3);
        // 1415 = 1148 + 264 + 3, team 1's stock 3.
        QCOMPARE(control<SpinBox>(w, "wepamount")->value(), game.byte(1415)); // team 1, stock 3

        // Each block carries options of its own; block 5's girder restriction is 0x2C, 0x01.
        QByteArray scheme;
        for (int b = 0; b < 6; ++b) {
            for (int i = 0; i < 48; ++i)
                scheme.append(static_cast<char>(200 + b * 7 + i));
            const QList<int> options{10 + b,           20 + b, 30 + b, 40 + b, 50 + b, b == 5 ? 0x2C : b,
                                     b == 5 ? 0x01 : 0};
            for (int v : options)
                scheme.append(static_cast<char>(v));
        }
        const QString path = dir.filePath(QStringLiteral("blocks.QMS"));
        QVERIFY(TestSupport::writeFile(
            path, scheme + QByteArray(70, '\xEE'))); // a longer file uses its first 330 bytes
        Dialogs::setNextFileName(path);
        control<QAction>(w, "LoadScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList());

        // Loading six slots does not change the team count of 4.
        QCOMPARE(w->session().gameData().byte(1127), 4); // the team count
        for (int b = 0; b < 6; ++b) {
            for (int i = 0; i < 48; ++i)
                QCOMPARE(w->session().gameData().byte(1148 + 264 * b + i), (200 + b * 7 + i) & 0xFF);
        }
        QCOMPARE(w->session().gameData().byte(2715), 15);  // gravity
        QCOMPARE(w->session().gameData().byte(2716), 25);  // friction
        QCOMPARE(w->session().gameData().byte(3126), 35);  // rope swings
        QCOMPARE(w->session().gameData().byte(2933), 45);  // mine delay
        QCOMPARE(w->session().gameData().byte(3144), 55);  // booby crates
        // The girder bytes 0x2C and 0x01 from block 5 give 300.
        QCOMPARE(w->session().gameData().word(3156), 300); // girder restriction
        QCOMPARE(boxes(*w), (QList<int>{15, 25, 35, 45, 55, 300}));

        // The value list follows the load, so picking weapons writes no old value back.
        for (int i = 0; i < 48; ++i)
            QCOMPARE(control<QListWidget>(w, "wepislist")->item(i)->text(),
                     QString::number((200 + 7 + i) & 0xFF));
        QCOMPARE(control<SpinBox>(w, "wepamount")->value(), (200 + 7 + 3) & 0xFF);
        TestSupport::clickItem(control<QListWidget>(w, "wepsnames"), 5);
        TestSupport::clickItem(control<QListWidget>(w, "wepsnames"), 3);
        // Clicking weapons 5 and 3 writes back the shown values, which already equal the loaded
        // ones, so nothing changes.
        QCOMPARE(w->session().gameData().byte(1415), (200 + 7 + 3) & 0xFF);
        QCOMPARE(w->session().gameData().byte(1417), (200 + 7 + 5) & 0xFF);
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("error");
        // One byte short of 330 is refused in the same way as an empty file.
        QTest::newRow("329 bytes") << 329 << QStringLiteral("Read beyond end of file.");
        QTest::newRow("empty") << 0 << QStringLiteral("Read beyond end of file.");
        QTest::newRow("missing") << -1 << QStringLiteral("File not found.");
    }

    void refusedFileChangesNothing()
    {
        QFETCH(int, size);
        QFETCH(QString, error);
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), distinctGame());
        auto w = TestSupport::openWindow(dir.path(), nextAddress());
        const QString path = dir.filePath(QStringLiteral("short.QMS"));
        if (size >= 0) QVERIFY(TestSupport::writeFile(path, QByteArray(size, '\x07')));
        const GameImage before = w->session().gameData();
        const QList<int> shown = boxes(*w);
        w->setWindowTitle(QStringLiteral("marker"));

        Dialogs::setNextFileName(path);
        control<QAction>(w, "LoadScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList{error});
        // A refused load leaves the game, the boxes and the title exactly as they were.
        QVERIFY(w->session().gameData() == before);
        QCOMPARE(boxes(*w), shown);
        QCOMPARE(w->windowTitle(), QStringLiteral("marker"));
    }

    void cancelledDialogsChangeNothing()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), distinctGame());
        auto w = TestSupport::openWindow(dir.path(), nextAddress());
        const GameImage before = w->session().gameData();
        // No file name is queued, so both dialogs are cancelled.
        control<QAction>(w, "SaveScheme1")->trigger(); // no file name queued: the dialog is cancelled
        control<QAction>(w, "LoadScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList());
        QVERIFY(w->session().gameData() == before);
        // A cancelled save leaves no file in the scheme folder.
        QCOMPARE(QDir(w->session().schemeFolder()).entryList(QDir::Files), QStringList());
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
    }

    void schemeButtonOfflineOnly_data()
    {
        QTest::addColumn<int>("local");
        QTest::newRow("host") << 0;
        QTest::newRow("player") << 1;
    }

    // The scheme button is disabled in a network game, for the host as well as for a player.
    void schemeButtonOfflineOnly()
    {
        QFETCH(int, local);
        QTemporaryDir dir;
        const QHostAddress a = nextAddress();
        const QHostAddress b = nextAddress();
        TestSupport::writeGameFolder(dir.path(),
                                     TestSupport::networkGame({a.toString(), b.toString()}, local));
        // The window binds the address of the player it runs as.
        auto w = TestSupport::openWindow(dir.path(), local == 0 ? a : b);
        QVERIFY(w->session().isNetworkGame());
        QVERIFY(!control<ImageButton>(w, "scheme")->isEnabled());
    }
};

QTEST_MAIN(TestSchemes)
#include "test_schemes.moc"
