// Reading the game's keys from a Wine prefix and mapping its drive letters.
#include "core/platform/gamefolder.h"
#include "core/platform/lastgame.h"
#include "core/platform/winereg.h"
#include "support/fixtureprefix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks, without running Wine, the reader for Wine's .reg text, prefix location and detection,
// drive-letter mapping, the LastGame date bytes and the lookup of the game folder from a prefix's
// registry. Some slots parse text with WineRegistry::parse, many of them the shared userReg
// sample. Others build a throwaway prefix in a QTemporaryDir: drive_c, a dosdevices/c: symlink to
// ../drive_c, and .reg files where needed. They then call WinePrefix, LastGame or GameFolder on
// it. Each slot builds its own state, so their order does not matter.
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
    // Lookups ignore case: the file spells W2PATH and the test asks for W2Path, and the second key
    // is asked for in lower case. The Logon line has spaces around '=', a str: type, an escaped
    // quote, a hex and an octal escape, so "Sc\"orch\x41\101" reads as Sc"orchAA.
    void readsStringValues()
    {
        const WineRegistry reg = WineRegistry::parse(userReg);
        QCOMPARE(
            reg.stringValue(QStringLiteral("Software\\Team17SoftwareLTD\\Worms2"), QStringLiteral("W2Path")),
            std::optional<QString>(QStringLiteral("C:\\Games\\Worms 2")));
        QCOMPARE(reg.stringValue(QStringLiteral("software\\team17softwareltd\\frontend\\worms2"),
                                 QStringLiteral("logon")),
                 std::optional<QString>(QStringLiteral("Sc\"orchAA")));
        // An empty value name reaches the @ default value of the key.
        QCOMPARE(reg.stringValue(QStringLiteral("Software\\Team17SoftwareLTD\\FRONTEND\\Worms2"), QString()),
                 std::optional<QString>(QStringLiteral("default")));
    }

    // A launcher's prefix holds megabytes of keys: only the game's are read.
    void onlyTheNamedKeysAreKept()
    {
        // Adds a key whose name only extends Worms2, and a hex value that goes on past a backslash
        // line end.
        const QByteArray text = userReg + "\r\n[Software\\\\Team17SoftwareLTD\\\\Worms2Extra] 1\r\n"
                                          "\"W2Path\"=\"C:\\\\Elsewhere\"\r\n"
                                          "[Software\\\\Other] 1\r\n"
                                          "\"Blob\"=hex:01,02,\\\r\n"
                                          "  03,04\r\n";
        const QString game = u"SOFTWARE\\team17softwareltd\\worms2"_s;
        // Given a list, only keys whose whole name matches one in the list (in any case) are kept.
        const WineRegistry reg = WineRegistry::parse(text, {game});
        QCOMPARE(reg.stringValue(game, u"W2Path"_s), std::optional<QString>(u"C:\\Games\\Worms 2"_s));
        QCOMPARE(reg.stringValue(u"Software\\Team17SoftwareLTD\\FRONTEND\\Worms2"_s, u"Logon"_s),
                 std::nullopt);
        // Worms2Extra shares the prefix Worms2 but is dropped, so the match is on the full key
        // name.
        QCOMPARE(reg.stringValue(u"Software\\Team17SoftwareLTD\\Worms2Extra"_s, u"W2Path"_s), std::nullopt);
        QCOMPARE(reg.binaryValue(u"Software\\Other"_s, u"Blob"_s), std::nullopt);
        // Without a list every key is kept, the hex list going on over its next line.
        const WineRegistry all = WineRegistry::parse(text);
        // With no list, both extra keys are kept and the continued hex line is joined into one
        // value.
        QCOMPARE(all.stringValue(u"Software\\Team17SoftwareLTD\\Worms2Extra"_s, u"W2Path"_s),
                 std::optional<QString>(u"C:\\Elsewhere"_s));
        QCOMPARE(all.binaryValue(u"Software\\Other"_s, u"Blob"_s),
                 std::optional<QByteArray>(QByteArray("\x01\x02\x03\x04")));
    }

    void missingOrNonStringValuesAreEmpty()
    {
        const WineRegistry reg = WineRegistry::parse(userReg);
        // Other is a dword, so it has no string value.
        QVERIFY(
            !reg.stringValue(QStringLiteral("Software\\Team17SoftwareLTD\\Worms2"), QStringLiteral("Other")));
        QVERIFY(!reg.stringValue(QStringLiteral("Software\\Nothing"), QStringLiteral("W2Path")));
        // A REGEDIT4 header instead of the Wine header yields no keys at all.
        QVERIFY(!WineRegistry::parse("REGEDIT4\n[Software\\\\A]\n\"X\"=\"y\"\n")
                     .stringValue(QStringLiteral("Software\\A"), QStringLiteral("X")));
    }

    void prefixComesFromTheEnvironment()
    {
        // A set WINEPREFIX wins; when it is empty the home folder plus "/.wine" is used.
        QCOMPARE(WinePrefix::locate(QStringLiteral("/opt/prefix"), QStringLiteral("/home/u")),
                 QStringLiteral("/opt/prefix"));
        QCOMPARE(WinePrefix::locate(QString(), QStringLiteral("/home/u")), QStringLiteral("/home/u/.wine"));
    }

    void drivePathsMapCaseInsensitively()
    {
        QTemporaryDir prefix;
        // The folders on disk are spelled "games/WORMS 2", unlike the Windows path, to show that
        // matching ignores case.
        QDir(prefix.path()).mkpath(QStringLiteral("drive_c/games/WORMS 2/data"));
        QDir(prefix.path()).mkpath(QStringLiteral("dosdevices"));
        // The drive is found through the dosdevices/c: symlink, as in a prefix made by Wine.
        QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix.filePath(QStringLiteral("dosdevices/c:"))));
        const QString mapped = WinePrefix::toUnixPath(prefix.path(), QStringLiteral("C:\\Games\\Worms 2"));
        // The result is built on the canonical drive_c path and keeps the spelling on disk, not
        // the one asked for.
        QCOMPARE(mapped, QDir(prefix.filePath(QStringLiteral("drive_c"))).canonicalPath() +
                             QStringLiteral("/games/WORMS 2"));
        // A drive with no dosdevices entry, or a path with no drive letter, maps to an empty
        // string.
        QVERIFY(WinePrefix::toUnixPath(prefix.path(), QStringLiteral("D:\\Games")).isEmpty());
        QVERIFY(WinePrefix::toUnixPath(prefix.path(), QStringLiteral("relative")).isEmpty());
    }

    void escapes_data()
    {
        QTest::addColumn<QByteArray>("escaped"); // as written between the quotes in the file
        QTest::addColumn<QString>("text");
        // \x takes up to four hex digits: \xf6 stops at the 'r', and \x00f6 uses all four, both
        // giving ö.
        QTest::newRow("hex, up to four digits") << QByteArray("W\\xf6rms \\x00f6\\x41") << u"Wörms öA"_s;
        // \101 is octal for A, and \0 gives a NUL character that is kept in the string.
        QTest::newRow("octal") << QByteArray("\\101\\0") << QString(u"A"_s + QChar(0));
        // \e stands for the escape character, 0x1b.
        QTest::newRow("controls") << QByteArray("\\t\\n\\e") << u"\t\n\x1b"_s;
        QTest::newRow("escaped quote and backslash") << QByteArray("\\\"\\\\") << u"\"\\"_s;
        // A byte above 127 after \x is no hex digit (and never passed to isxdigit as a negative char).
        QTest::newRow("latin-1 byte after \\x")
            << QByteArray("a\\x\xe9\xb2") << QString(u"a"_s + QChar(0) + u"é²"_s);
        // An escape the reader does not know drops the backslash and keeps the character.
        QTest::newRow("unknown escape stands for itself") << QByteArray("\\[\\q") << u"[q"_s;
    }
    void escapes()
    {
        QFETCH(QByteArray, escaped);
        QFETCH(QString, text);
        // Each row is wrapped in the least a Wine file needs: the header, one key, one quoted
        // value.
        const WineRegistry reg =
            WineRegistry::parse("WINE REGISTRY Version 2\n[Software\\\\A] 1\n\"V\"=\"" + escaped + "\"\n");
        QCOMPARE(reg.stringValue(u"Software\\A"_s, u"V"_s), std::optional<QString>(text));
    }

    void binaryValues()
    {
        // Long goes on over a backslash and CRLF. Typed has a hex(n) type, Broken has a non-hex
        // digit, and Hints is a dword.
        const WineRegistry reg = WineRegistry::parse("WINE REGISTRY Version 2\n"
                                                     "[Software\\\\Quelvanti\\\\vorn] 1700000000\n"
                                                     "\"LastGame\"=hex:00,00,00,00,80,1d,e6,40\n"
                                                     "\"Long\"=hex:01,02,\\\r\n"
                                                     "  03,FF\n"
                                                     "\"Typed\"=hex(3):01,02\n"
                                                     "\"Broken\"=hex:0g,01\n"
                                                     "\"Hints\"=dword:00000001\n");
        const QString key = u"Software\\Quelvanti\\vorn"_s;
        QCOMPARE(reg.binaryValue(key, u"lastgame"_s),
                 std::optional<QByteArray>(QByteArray::fromHex("00000000801de640")));
        QCOMPARE(reg.binaryValue(key, u"Long"_s), std::optional<QByteArray>(QByteArray::fromHex("010203ff")));
        // Only plain hex: values are binary, and one bad digit rejects the whole value rather than
        // part of it.
        QVERIFY(!reg.binaryValue(key, u"Typed"_s));
        QVERIFY(!reg.binaryValue(key, u"Broken"_s));
        QVERIFY(!reg.binaryValue(key, u"Hints"_s));
        // A binary value is never read back as a string.
        QVERIFY(!reg.stringValue(key, u"LastGame"_s));
    }

    void lastGameValue_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QByteArray>("bytes");
        // The value is the day count since 30 December 1899 as an 8-byte little-endian double, so
        // the zero day gives eight zero bytes and the day before gives -1.
        QTest::newRow("the zero day") << QDate(1899, 12, 30) << QByteArray::fromHex("0000000000000000");
        QTest::newRow("the day before") << QDate(1899, 12, 29) << QByteArray::fromHex("000000000000f0bf");
        // 1 March 1900 is day 61: 2 days to 1 January, 31 for January and 28 for February, with no
        // 29 February 1900 counted.
        QTest::newRow("1 March 1900") << QDate(1900, 3, 1) << QByteArray::fromHex("0000000000804e40");
        QTest::newRow("29 February 2000") << QDate(2000, 2, 29) << QByteArray::fromHex("0000000020dde140");
        QTest::newRow("1 January 2024") << QDate(2024, 1, 1) << QByteArray::fromHex("00000000801de640");
    }
    void lastGameValue()
    {
        QFETCH(QDate, date);
        QFETCH(QByteArray, bytes);
        using namespace std::chrono;
        // QDate is turned into a std::chrono date field by field, and the first eight bytes of the
        // result are compared.
        const LastGame::Value value = LastGame::valueFor(
            year_month_day(year(date.year()), month(unsigned(date.month())), day(unsigned(date.day()))));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(value.data()), 8), bytes);
    }

    void prefixes_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("isPrefix");
        // A prefix needs a dosdevices folder plus user.reg or system.reg as a file; either
        // registry file alone is enough.
        QTest::newRow("user.reg") << QStringList{u"user.reg"_s, u"dosdevices/"_s} << true;
        QTest::newRow("system.reg") << QStringList{u"system.reg"_s, u"dosdevices/"_s} << true;
        QTest::newRow("no drives") << QStringList{u"user.reg"_s, u"system.reg"_s} << false;
        QTest::newRow("no registry") << QStringList{u"dosdevices/"_s} << false;
        // A folder named user.reg does not count as the registry.
        QTest::newRow("registry a folder") << QStringList{u"user.reg/"_s, u"dosdevices/"_s} << false;
    }
    void prefixes()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, isPrefix);
        QTemporaryDir prefix;
        for (const QString& entry : entries) {
            // Entries ending in '/' become folders, and the others become empty files.
            if (entry.endsWith(u'/'))
                QVERIFY(QDir(prefix.path()).mkpath(entry));
            else
                QVERIFY(QFile(prefix.filePath(entry)).open(QIODevice::WriteOnly));
        }
        QCOMPARE(WinePrefix::isPrefix(prefix.path()), isPrefix);
    }

    // A folder inside a prefix runs in it; Steam's Proton prefixes are told apart.
    void prefixAroundAFolder()
    {
        // FixturePrefix builds a plain bottle and a Steam compatdata folder, the Proton one with
        // its prefix under pfx.
        QTemporaryDir dir;
        const QString bottle = dir.filePath(u"bottles/Worms2"_s);
        const QString compat = dir.filePath(u"Steam/steamapps/compatdata/2953621801"_s);
        QVERIFY(FixturePrefix::make(bottle, {}));
        QVERIFY(FixturePrefix::makeProton(compat, {}));
        QVERIFY(QDir().mkpath(FixturePrefix::gameIn(bottle)));
        // enclosing walks up from a folder inside a prefix to the prefix itself, returns the
        // prefix when given it, and returns empty above it.
        QCOMPARE(WinePrefix::enclosing(FixturePrefix::gameIn(bottle)), bottle);
        QCOMPARE(WinePrefix::enclosing(bottle), bottle);
        QCOMPARE(WinePrefix::enclosing(dir.filePath(u"bottles"_s)), QString());
        QVERIFY(!WinePrefix::isProton(bottle));
        QVERIFY(WinePrefix::isProton(compat + u"/pfx"_s));
        // Under compatdata even before Proton has written its version file.
        QVERIFY(QFile::remove(compat + u"/version"_s));
        // A pfx folder under compatdata counts as Proton even with a trailing slash and with no
        // version file.
        QVERIFY(WinePrefix::isProton(compat + u"/pfx/"_s));
        // A folder named pfx that is not under compatdata is no Proton prefix.
        QVERIFY(!WinePrefix::isProton(dir.filePath(u"games/pfx"_s)));
    }

    void gameFolderFromThePrefix_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("folder"); // below the prefix; "=" the working folder; "-" none found
        const QByteArray head = "WINE REGISTRY Version 2\n";
        const QByteArray gameKey = "[Software\\\\Team17SoftwareLTD\\\\Worms2] 1\n";
        // The drive letter is lower case, the folders are in capitals, ö is a Latin-1 \xf6 escape
        // and there is a trailing backslash. value keeps the registry text as written, and folder
        // is where it leads on disk.
        QTest::newRow("space, umlaut, capitals, trailing backslash")
            << head + gameKey + "\"W2Path\"=\"c:\\\\GAMES\\\\W\\xf6rms 2\\\\\"\n"
            << head << u"c:\\GAMES\\Wörms 2\\"_s << u"drive_c/Games/Wörms 2"_s;
        // A relative W2Path is resolved against the working folder passed in, which here holds the
        // game.
        QTest::newRow("relative, game there") << head + gameKey + "\"W2Path\"=\".\"\n"
                                              << head << u"."_s << u"="_s;
        // The machine registry's 32-bit view under Wow6432Node is read when user.reg has no key.
        QTest::newRow("machine key in 32-bit view")
            << head
            << head + "[Software\\\\Wow6432Node\\\\Team17SoftwareLTD\\\\Worms2] "
                      "1\n\"W2Path\"=\"C:\\\\Games\\\\W\\xf6rms 2\"\n"
            << u"C:\\Games\\Wörms 2"_s << u"drive_c/Games/Wörms 2"_s;
        // The DirectPlay lobby registration's Path value also leads to the game.
        QTest::newRow("lobby registration") << head
                                            << head + "[Software\\\\Microsoft\\\\DirectPlay\\\\Applications\\"
                                                      "\\worms2] 1\n\"Path\"=\"C:\\\\Games\\\\W\\xf6rms 2\"\n"
                                            << u"C:\\Games\\Wörms 2"_s << u"drive_c/Games/Wörms 2"_s;
        // When both registries name a folder, user.reg's value is the one returned.
        QTest::newRow("user's value wins") << head + gameKey + "\"W2Path\"=\"C:\\\\Games\\\\W\\xf6rms 2\"\n"
                                           << head + gameKey + "\"W2Path\"=\"C:\\\\Elsewhere\"\n"
                                           << u"C:\\Games\\Wörms 2"_s << u"drive_c/Games/Wörms 2"_s;
        QTest::newRow("nowhere") << head << head << QString() << u"-"_s;
    }
    void gameFolderFromThePrefix()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, machine);
        QFETCH(QString, value);
        QFETCH(QString, folder);
        QTemporaryDir prefix;
        QDir(prefix.path()).mkpath(u"drive_c/Games/Wörms 2/data"_s);
        QDir(prefix.path()).mkpath(u"dosdevices"_s);
        QVERIFY(QFile::link(u"../drive_c"_s, prefix.filePath(u"dosdevices/c:"_s)));
        // Each row's game folder holds an empty data/game.dat.
        QFile(prefix.filePath(u"drive_c/Games/Wörms 2/data/game.dat"_s)).open(QIODevice::WriteOnly);
        // user.reg and system.reg are written whole; a short write fails the row.
        for (const auto& [name, text] :
             {std::pair{u"user.reg"_s, user}, std::pair{u"system.reg"_s, machine}}) {
            QFile file(prefix.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        }
        const QString working = prefix.filePath(u"drive_c/Games/Wörms 2"_s);
        const auto found = GameFolder::fromWinePrefix(prefix.path(), working);
        if (folder == u"-"_s) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(found->value, value);
        const QString canonical = QDir(prefix.path()).canonicalPath();
        // The expected path uses the canonical prefix, since mapping goes through the resolved
        // drive_c link.
        QCOMPARE(found->folder, folder == u"="_s ? working : canonical + u'/' + folder);
    }
};

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestWineReg)
#include "test_winereg.moc"
