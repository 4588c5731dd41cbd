// Reading the game's keys from a Wine prefix and mapping its drive letters.
#include "core/platform/winereg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestWineReg : public QObject
{
    Q_OBJECT

    const QByteArray userReg = "WINE REGISTRY Version 2\r\n"
                               ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\r\n"
                               "\r\n"
                               "#arch=win32\r\n"
                               "\r\n"
                               "[Software\\\\Team17SoftwareLTD\\\\Worms2] 1700000000\r\n"
                               "#time=1da0b2c3d4e5f60\r\n"
                               "\"W2PATH\"=\"C:\\\\Games\\\\Worms 2\"\r\n"
                               "\"Other\"=dword:0000001e\r\n"
                               "\r\n"
                               "[Software\\\\Team17SoftwareLTD\\\\FRONTEND\\\\Worms2] 1700000000\r\n"
                               "  \"Logon\" = str:\"Sc\\\"orch\\x41\\101\"\r\n"
                               "@=\"default\"\r\n";

private slots:
    void readsStringValues()
    {
        const WineRegistry reg = WineRegistry::parse(userReg);
        QCOMPARE(
            reg.stringValue(QStringLiteral("Software\\Team17SoftwareLTD\\Worms2"), QStringLiteral("W2Path")),
            std::optional<QString>(QStringLiteral("C:\\Games\\Worms 2")));
        QCOMPARE(reg.stringValue(QStringLiteral("software\\team17softwareltd\\frontend\\worms2"),
                                 QStringLiteral("logon")),
                 std::optional<QString>(QStringLiteral("Sc\"orchAA")));
        QCOMPARE(reg.stringValue(QStringLiteral("Software\\Team17SoftwareLTD\\FRONTEND\\Worms2"), QString()),
                 std::optional<QString>(QStringLiteral("default")));
    }

    void missingOrNonStringValuesAreEmpty()
    {
        const WineRegistry reg = WineRegistry::parse(userReg);
        QVERIFY(
            !reg.stringValue(QStringLiteral("Software\\Team17SoftwareLTD\\Worms2"), QStringLiteral("Other")));
        QVERIFY(!reg.stringValue(QStringLiteral("Software\\Nothing"), QStringLiteral("W2Path")));
        QVERIFY(!WineRegistry::parse("REGEDIT4\n[Software\\\\A]\n\"X\"=\"y\"\n")
                     .stringValue(QStringLiteral("Software\\A"), QStringLiteral("X")));
    }

    void prefixComesFromTheEnvironment()
    {
        QCOMPARE(WinePrefix::locate(QStringLiteral("/opt/prefix"), QStringLiteral("/home/u")),
                 QStringLiteral("/opt/prefix"));
        QCOMPARE(WinePrefix::locate(QString(), QStringLiteral("/home/u")), QStringLiteral("/home/u/.wine"));
    }

    void drivePathsMapCaseInsensitively()
    {
        QTemporaryDir prefix;
        QDir(prefix.path()).mkpath(QStringLiteral("drive_c/games/WORMS 2/data"));
        QDir(prefix.path()).mkpath(QStringLiteral("dosdevices"));
        QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix.filePath(QStringLiteral("dosdevices/c:"))));
        const QString mapped = WinePrefix::toUnixPath(prefix.path(), QStringLiteral("C:\\Games\\Worms 2"));
        QCOMPARE(mapped, QDir(prefix.filePath(QStringLiteral("drive_c"))).canonicalPath() +
                             QStringLiteral("/games/WORMS 2"));
        QVERIFY(WinePrefix::toUnixPath(prefix.path(), QStringLiteral("D:\\Games")).isEmpty());
        QVERIFY(WinePrefix::toUnixPath(prefix.path(), QStringLiteral("relative")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWineReg)
#include "test_winereg.moc"
