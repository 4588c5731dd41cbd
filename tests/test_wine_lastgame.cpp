// The Windows registry code under real Wine: a Windows program built from the
// program's own Win32 file stores "LastGame" and reads W2Path; the prefix's
// user.reg, read back with the program's own reader, holds exactly the bytes.
#include "core/platform/winereg.h"
#include "wine/winerun.h"

#include <QDate>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Today as days since 30 December 1899, as the test computes it.
QByteArray todaysBytes()
{
    const double days = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    QByteArray bytes(8, '\0');
    std::memcpy(bytes.data(), &days, 8); // the test machine is little-endian, as the value is
    return bytes;
}

} // namespace

class TestWineLastGame : public QObject
{
    Q_OBJECT

private slots:
    void lastGameIsEightBinaryBytesOfToday()
    {
        if (const QString why = WineRun::unusable(); !why.isEmpty()) QSKIP(qPrintable(why));
        QTemporaryDir scratch; // a throwaway prefix, made by Wine on first use
        const QString prefix = scratch.filePath(u"prefix"_s);
        const QString w2Path = u"C:\\Games\\Wörms 2\\"_s;
        // Nothing of the throwaway prefix may go on running, however the test ends.
        const auto stopWine = qScopeGuard([&prefix] { WineRun::stop(prefix); });

        const WineRun::Result added =
            WineRun::run(prefix, u"wine"_s,
                         {u"reg"_s, u"add"_s, u"HKCU\\Software\\Team17SoftwareLTD\\Worms2"_s, u"/v"_s,
                          u"W2Path"_s, u"/d"_s, w2Path, u"/f"_s},
                         300000);
        if (!added.finished || added.exitCode != 0)
            QSKIP(qPrintable(u"Wine could not make a prefix: "_s +
                             QString::fromLocal8Bit(added.err.right(400))));

        const QByteArray before = todaysBytes();
        const WineRun::Result probe =
            WineRun::run(prefix, u"wine"_s, {WineRun::programs() + u"/registryprobe.exe"_s}, 60000);
        const QByteArray after = todaysBytes();
        QVERIFY2(probe.finished, "the registry program did not end within 60 s");
        QCOMPARE(probe.exitCode, 0);
        const QStringList printed =
            QString::fromUtf8(probe.out).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(printed, (QStringList{u"W2Path="_s + w2Path, u"NoSuchValue=(missing)"_s}));

        QVERIFY(WineRun::flushRegistry(prefix));
        const WineRegistry user = WineRegistry::fromFile(prefix + u"/user.reg"_s);
        const std::optional<QByteArray> lastGame =
            user.binaryValue(u"Software\\Quelvanti\\vorn"_s, u"LastGame"_s);
        QVERIFY2(lastGame, "no LastGame written as hex: in user.reg");
        QCOMPARE(lastGame->size(), 8);
        QVERIFY2(*lastGame == before || *lastGame == after, lastGame->toHex(',').constData());
        // Wine's own spelling of the same value, as the game's tools would see it.
        QCOMPARE(user.stringValue(u"Software\\Team17SoftwareLTD\\Worms2"_s, u"W2Path"_s),
                 std::optional<QString>(w2Path));
    }
};

QTEST_GUILESS_MAIN(TestWineLastGame)
#include "test_wine_lastgame.moc"
