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

using namespace GameLayout;
using TestSupport::control;

namespace {

// Every window binds its six servers: each gets its own address.
QHostAddress nextAddress()
{
    static int last = 0;
    return QHostAddress(QStringLiteral("127.0.6.%1").arg(++last));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

QList<int> boxes(const MainWindow& w)
{
    return {control<SpinBox>(&w, "Gravity")->value(), control<SpinBox>(&w, "Friction")->value(), control<SpinBox>(&w, "Ropeswings")->value(),
            control<SpinBox>(&w, "Mineac")->value(),  control<SpinBox>(&w, "Boobys")->value(),   control<SpinBox>(&w, "Girdres")->value()};
}

// A game whose six slots all have stocks of their own, and options that differ from each other.
GameImage distinctGame()
{
    GameImage game = TestSupport::offlineGame();
    for (int b = 0; b < MaxTeams; ++b) {
        for (int i = 0; i < WeaponCount; ++i)
            game.setByte(weaponStock(b, i), b * 41 + i * 3 + 1);
    }
    game.setByte(Gravity, 77);
    game.setByte(Friction, 12);
    game.setByte(RopeSwings, 130);
    game.setByte(MineDelay, 4);
    game.setByte(BoobyCrates, 33);
    game.setWord(GirderRestriction, 0x012C);
    return game;
}

} // namespace

class TestSchemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { Dialogs::shown().clear(); }

    void saveWritesSixBlocksAndLoadsBackUnchanged()
    {
        QTemporaryDir dir;
        TestSupport::writeGameFolder(dir.path(), distinctGame());
        auto w = TestSupport::openWindow(dir.path(), nextAddress());
        const QString path = w->session().schemeFolder() + QStringLiteral("/mine.QMS");

        Dialogs::setNextFileName(path);
        control<QAction>(w, "SaveScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList());
        const QByteArray data = readFile(path);
        QCOMPARE(data.size(), 330);
        const QByteArray options("\x4D\x0C\x82\x04\x21\x2C\x01",
                                 7); // gravity, friction, rope, mine, booby, girder
        for (int b = 0; b < 6; ++b) {
            for (int i = 0; i < 48; ++i)
                QCOMPARE(static_cast<quint8>(data.at(55 * b + i)), static_cast<quint8>(b * 41 + i * 3 + 1));
            QCOMPARE(data.mid(55 * b + 48, 7), options);
        }

        const GameImage before = w->session().gameData();
        const QList<int> shown = boxes(*w);
        w->setWindowTitle(QStringLiteral("marker"));
        Dialogs::setNextFileName(path);
        control<QAction>(w, "LoadScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList());
        QVERIFY(w->session().gameData() == before);
        QCOMPARE(boxes(*w), shown);
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
    }

    void loadTakesEverySlotAndTheLastBlocksOptions()
    {
        QTemporaryDir dir;
        GameImage game = TestSupport::offlineGame();
        game.setWord(GirderRestriction, 5);
        TestSupport::writeGameFolder(dir.path(), game);
        auto w = TestSupport::openWindow(dir.path(), nextAddress());
        // Team 1 chosen and its weapon 3 picked: the value list and box show its stocks.
        control<QComboBox>(w, "teams")->setCurrentIndex(1);
        emit control<QComboBox>(w, "teams")->activated(1);
        control<QListWidget>(w, "wepsnames")->setCurrentRow(3);
        QCOMPARE(control<SpinBox>(w, "wepamount")->value(), game.weaponStock(1, 3));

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
        writeFile(path, scheme + QByteArray(70, '\xEE')); // a longer file uses its first 330 bytes
        Dialogs::setNextFileName(path);
        control<QAction>(w, "LoadScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList());

        QCOMPARE(w->session().gameData().teamCount(), 4);
        for (int b = 0; b < 6; ++b) {
            for (int i = 0; i < 48; ++i)
                QCOMPARE(w->session().gameData().weaponStock(b, i), (200 + b * 7 + i) & 0xFF);
        }
        QCOMPARE(w->session().gameData().byte(Gravity), 15);
        QCOMPARE(w->session().gameData().byte(Friction), 25);
        QCOMPARE(w->session().gameData().byte(RopeSwings), 35);
        QCOMPARE(w->session().gameData().byte(MineDelay), 45);
        QCOMPARE(w->session().gameData().byte(BoobyCrates), 55);
        QCOMPARE(w->session().gameData().word(GirderRestriction), 300);
        QCOMPARE(boxes(*w), (QList<int>{15, 25, 35, 45, 55, 300}));

        // The value list follows the load, so picking weapons writes no old value back.
        for (int i = 0; i < 48; ++i)
            QCOMPARE(control<QListWidget>(w, "wepislist")->item(i)->text(), QString::number((200 + 7 + i) & 0xFF));
        QCOMPARE(control<SpinBox>(w, "wepamount")->value(), (200 + 7 + 3) & 0xFF);
        control<QListWidget>(w, "wepsnames")->setCurrentRow(5);
        control<QListWidget>(w, "wepsnames")->setCurrentRow(3);
        QCOMPARE(w->session().gameData().weaponStock(1, 3), (200 + 7 + 3) & 0xFF);
        QCOMPARE(w->session().gameData().weaponStock(1, 5), (200 + 7 + 5) & 0xFF);
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("error");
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
        if (size >= 0) writeFile(path, QByteArray(size, '\x07'));
        const GameImage before = w->session().gameData();
        const QList<int> shown = boxes(*w);
        w->setWindowTitle(QStringLiteral("marker"));

        Dialogs::setNextFileName(path);
        control<QAction>(w, "LoadScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList{error});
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
        control<QAction>(w, "SaveScheme1")->trigger(); // no file name queued: the dialog is cancelled
        control<QAction>(w, "LoadScheme1")->trigger();
        QCOMPARE(Dialogs::shown(), QStringList());
        QVERIFY(w->session().gameData() == before);
        QCOMPARE(QDir(w->session().schemeFolder()).entryList(QDir::Files), QStringList());
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
    }

    void schemeButtonOfflineOnly_data()
    {
        QTest::addColumn<int>("local");
        QTest::newRow("host") << 0;
        QTest::newRow("player") << 1;
    }

    void schemeButtonOfflineOnly()
    {
        QFETCH(int, local);
        QTemporaryDir dir;
        const QHostAddress a = nextAddress();
        const QHostAddress b = nextAddress();
        TestSupport::writeGameFolder(dir.path(),
                                     TestSupport::networkGame({a.toString(), b.toString()}, local));
        auto w = TestSupport::openWindow(dir.path(), local == 0 ? a : b);
        QVERIFY(w->session().isNetworkGame());
        QVERIFY(!control<ImageButton>(w, "scheme")->isEnabled());
    }
};

QTEST_MAIN(TestSchemes)
#include "test_schemes.moc"
