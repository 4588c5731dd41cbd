// The offline start under real Wine: a prefix made by Wine itself, W2Path and
// Logon written with `wine reg add`, a stand-in worms2.exe built with MinGW.
// The main window finds the game through WINEPREFIX alone; its start saves
// game.dat and runs the stand-in through wine, in the game folder.
//
// Reaches the main window only through its constructor, the control named
// "go" (findChild) and the setTerminate hook.
#include "core/game/gamefile.h"
#include "core/platform/winereg.h"
#include "support/testsupport.h"
#include "wine/winerun.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWineEndToEnd : public QObject
{
    Q_OBJECT

    // Kept in the build folder: made once (the slow part), reused by every later run.
    const QString mPrefix = QStringLiteral(QUILLMARK_BINARY_DIR "/tests/wine-prefix");
    const QString mGame = mPrefix + u"/drive_c/Games/Wörms 2"_s;
    const QString mRecord = mGame + u"/launched.txt"_s;

    void addValue(const QString& key, const QString& name, const QString& value)
    {
        const WineRun::Result added = WineRun::run(
            mPrefix, u"wine"_s, {u"reg"_s, u"add"_s, key, u"/v"_s, name, u"/d"_s, value, u"/f"_s}, 60000);
        QVERIFY2(added.finished && added.exitCode == 0, added.err.right(400).constData());
    }

    QStringList record() const
    {
        QFile file(mRecord);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void offlineStartRunsTheGameInItsFolder()
    {
        if (const QString why = WineRun::unusable(); !why.isEmpty()) QSKIP(qPrintable(why));
        const auto stopWine = qScopeGuard([this] { WineRun::stop(mPrefix); });
        if (!WinePrefix::isPrefix(mPrefix)) {
            const WineRun::Result made = WineRun::run(mPrefix, u"wineboot"_s, {u"-i"_s}, 300000);
            // The registry files appear when the server has ended.
            if (!made.finished || made.exitCode != 0 || !WineRun::flushRegistry(mPrefix) ||
                !WinePrefix::isPrefix(mPrefix))
                QSKIP(qPrintable(u"Wine could not make a prefix: "_s +
                                 QString::fromLocal8Bit(made.err.right(400))));
        }
        addValue(u"HKCU\\Software\\Team17SoftwareLTD\\Worms2"_s, u"W2Path"_s, u"C:\\Games\\Wörms 2\\"_s);
        addValue(u"HKCU\\Software\\Team17SoftwareLTD\\FRONTEND\\Worms2"_s, u"Logon"_s, u"Wine Tester"_s);
        QVERIFY(WineRun::flushRegistry(mPrefix)); // the program reads user.reg, which Wine writes on exit

        const GameImage game = TestSupport::offlineGame();
        TestSupport::writeGameFolder(mGame, game);
        QFile::remove(mGame + u"/worms2.exe"_s);
        QFile::remove(mRecord);
        QVERIFY(QFile::copy(WineRun::programs() + u"/standin.exe"_s, mGame + u"/worms2.exe"_s));

        // The program's own environment, which the start hands on to wine.
        const QProcessEnvironment wine = WineRun::environment(mPrefix);
        for (const QString& name : {u"WINEPREFIX"_s, u"WINEDEBUG"_s, u"WINEDLLOVERRIDES"_s, u"LC_ALL"_s})
            qputenv(name.toLatin1().constData(), wine.value(name).toUtf8());

        StartOptions options; // no --game-dir, no --logon
        options.listen = QHostAddress(u"127.0.41.1"_s);
        MainWindow window(options);
        bool ended = false;
        window.setTerminate([&ended] { ended = true; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 5000));

        // Another setup on disk now: only the start's save brings back the one the window holds.
        GameImage other = game;
        other.setByte(GameLayout::Friction, game.byte(GameLayout::Friction) + 1);
        GameFile::save(GameFile::pathFor(mGame), other);

        auto* go = window.findChild<QWidget*>(u"go"_s);
        QVERIFY(go);
        QTest::mouseClick(go, Qt::LeftButton);
        QVERIFY(ended);
        QCOMPARE(TestSupport::readGameFolder(mGame), game);

        QTRY_COMPARE_WITH_TIMEOUT(record().size(), 2, 60000);
        const QStringList lines = record();
        QVERIFY2(lines[0].contains(u"C:\\Games\\Wörms 2\\worms2.exe"_s, Qt::CaseInsensitive),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].compare(u"C:\\Games\\Wörms 2"_s, Qt::CaseInsensitive) == 0, qPrintable(lines[1]));
    }
};

QTEST_MAIN(TestWineEndToEnd)
#include "test_wine_e2e.moc"
