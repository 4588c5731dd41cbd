// Looking for the game: the launchers' own files (Steam's libraryfolders.vdf,
// Lutris' YAML, Heroic's JSON), the prefixes of a home laid out as each
// launcher lays it out, the newest game.dat among them, and the order of
// --game-dir, the stored folder, $WINEPREFIX and the launchers.
#include "core/platform/gamesearch.h"
#include "core/platform/launcherfiles.h"
#include "core/platform/launcherprefixes.h"
#include "core/platform/platform.h"
#include "core/platform/vdf.h"
#include "support/fixtureprefix.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// As Steam writes it since 2021: each library a block with its path.
const QByteArray LibraryFolders = "\"libraryfolders\"\n"
                                  "{\n"
                                  "\t\"0\"\n"
                                  "\t{\n"
                                  "\t\t\"path\"\t\t\"%HOME%/.local/share/Steam\"\n"
                                  "\t\t\"label\"\t\t\"\"\n"
                                  "\t\t\"contentid\"\t\t\"4718352096612563845\"\n"
                                  "\t\t\"totalsize\"\t\t\"0\"\n"
                                  "\t\t\"update_clean_bytes_tally\"\t\t\"2417093046\"\n"
                                  "\t\t\"time_last_update_corruption\"\t\t\"0\"\n"
                                  "\t\t\"apps\"\n"
                                  "\t\t{\n"
                                  "\t\t\t\"228980\"\t\t\"0\"\n"
                                  "\t\t\t\"1493710\"\t\t\"15729\"\n"
                                  "\t\t}\n"
                                  "\t}\n"
                                  "\t\"1\"\n"
                                  "\t{\n"
                                  "\t\t\"path\"\t\t\"%LIBRARY%\"\n"
                                  "\t\t\"label\"\t\t\"Games \\\"HDD\\\"\"\n"
                                  "\t\t\"contentid\"\t\t\"1120399416434612345\"\n"
                                  "\t\t\"totalsize\"\t\t\"1000204886016\"\n"
                                  "\t\t\"apps\"\n"
                                  "\t\t{\n"
                                  "\t\t\t\"1245620\"\t\t\"52000124991\"\n"
                                  "\t\t}\n"
                                  "\t}\n"
                                  "}\n";

// As Lutris writes a game's file.
const QByteArray LutrisGame = "game:\n"
                              "  args: ''\n"
                              "  exe: %PREFIX%/drive_c/Games/Worms 2/FRONTEND.EXE\n"
                              "  prefix: %PREFIX%\n"
                              "  working_dir: %PREFIX%/drive_c/Games/Worms 2\n"
                              "system:\n"
                              "  env:\n"
                              "    DXVK_HUD: '0'\n"
                              "  prelaunch_wait: false\n"
                              "wine:\n"
                              "  dxvk: true\n"
                              "  esync: true\n"
                              "  version: lutris-GE-Proton8-26-x86_64\n";

// As Heroic writes a game's settings.
const QByteArray HeroicGame =
    "{\n"
    "  \"Worms2\": {\n"
    "    \"autoInstallDxvk\": true,\n"
    "    \"enableEsync\": true,\n"
    "    \"enviromentOptions\": [],\n"
    "    \"language\": \"\",\n"
    "    \"nvidiaPrime\": false,\n"
    "    \"showFps\": false,\n"
    "    \"winePrefix\": \"%PREFIX%\",\n"
    "    \"wineVersion\": {\n"
    "      \"bin\": \"/home/user/.config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine\",\n"
    "      \"name\": \"Wine - Wine-GE-Proton8-26\",\n"
    "      \"type\": \"wine\"\n"
    "    },\n"
    "    \"wrapperOptions\": []\n"
    "  },\n"
    "  \"version\": \"v0\",\n"
    "  \"explicit\": true\n"
    "}\n";

// Replaces every occurrence of each placeholder with its value in UTF-8, one pair after another,
// so a later pair also sees text put in by an earlier one. For example, {"%HOME%", "/h"} turns
// "%HOME%/.local/share/Steam" into "/h/.local/share/Steam".
QByteArray filled(QByteArray text, const QList<std::pair<QByteArray, QString>>& values)
{
    for (const auto& [name, value] : values)
        text.replace(name, value.toUtf8());
    return text;
}

// The places of a home that launchers keep prefixes in (see places()).
const QStringList PlaceNames = {u"bottles"_s,     u"flatpak bottles"_s, u"flatpak steam"_s,
                                u"heroic"_s,      u"heroic prefixes"_s, u"lutris"_s,
                                u"playonlinux"_s, u"steam"_s,           u"steam library"_s};

// A fixed day at 12:minute. The minute must lie in 0..59, or QTime is invalid. makeHome gives 59
// to the newest place and at most 9 to the rest, so the newest is always strictly later.
QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 5, 1), QTime(12, minute));
}

} // namespace

// Each test builds its home in a fresh QTemporaryDir held by mDir. home(), library() and places()
// all derive from mDir, so they are only meaningful after mDir has been set.
class TestGameSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;
    // The HOME handed to the code under test through environment(). Nothing outside the temporary
    // folder is looked at as a home.
    QString home() const { return mDir->filePath(u"home"_s); }
    // The second library outside the home. It reaches the search only through the %LIBRARY% entry
    // in libraryfolders.vdf.
    QString library() const { return mDir->filePath(u"mnt/SteamLibrary"_s); }

    // Every place of a home that launchers keep prefixes in, by its name in PlaceNames.
    QMap<QString, QString> places() const
    {
        // QMap keeps its keys sorted, so keys() comes out alphabetically. That is why PlaceNames
        // is written in that order, and why makeHome's minutes rise in this order too.
        const QMap<QString, QString> places{
            {u"steam"_s, home() + u"/.local/share/Steam/steamapps/compatdata/2953621801/pfx"_s},
            {u"steam library"_s, library() + u"/steamapps/compatdata/1245620/pfx"_s},
            {u"flatpak steam"_s,
             home() + u"/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/777/pfx"_s},
            {u"lutris"_s, home() + u"/Games/worms-2"_s},
            {u"bottles"_s, home() + u"/.local/share/bottles/bottles/Worms-2"_s},
            {u"flatpak bottles"_s,
             home() + u"/.var/app/com.usebottles.bottles/data/bottles/bottles/Worms2"_s},
            {u"heroic"_s, home() + u"/Wine/worms2-heroic"_s},
            {u"heroic prefixes"_s, home() + u"/Games/Heroic/Prefixes/default/Worms 2"_s},
            {u"playonlinux"_s, home() + u"/.PlayOnLinux/wineprefix/Worms2"_s},
        };
        // Q_ASSERT is checked only in debug builds. It keeps PlaceNames, which names the rows of
        // newestGameDatIsChosen, in step with this map.
        Q_ASSERT(places.keys() == PlaceNames);
        return places;
    }

    /**
     * A home with ~/.wine (W2Path leading nowhere) and a prefix of each
     * launcher holding the game, game.dat written a minute apart in the order
     * of places() but newest for the place named newest. Steam has a second
     * library outside the home and ~/.steam/steam links to its folder, as
     * Steam makes it.
     */
    void makeHome(const QString& newest, const QString& data = {}, const QString& config = {})
    {
        // Replacing mDir deletes the previous temporary folder, so each data row starts from an
        // empty home.
        mDir = std::make_unique<QTemporaryDir>();
        // With no data or config folder given, the XDG defaults under the home are used, as a
        // launcher would use them with XDG_DATA_HOME or XDG_CONFIG_HOME unset.
        const QString dataHome = data.isEmpty() ? home() + u"/.local/share"_s : data;
        const QString configHome = config.isEmpty() ? home() + u"/.config"_s : config;
        // ~/.wine gets an empty QDateTime, and the test relies on its W2Path pointing to no
        // existing folder, so it never counts as a candidate.
        QVERIFY(FixturePrefix::make(home() + u"/.wine"_s, {}));
        // The minute rises only for places that are not the newest. If "bottles" is newest,
        // "flatpak bottles" gets minute 1, "flatpak steam" gets 2, and so on up to 8.
        int minute = 0;
        // Only the steam and bottles places move with a custom data folder, because those are the
        // launchers looked for under XDG_DATA_HOME. The other places stay inside the home.
        QMap<QString, QString> where = places();
        if (!data.isEmpty()) {
            where[u"steam"_s].replace(home() + u"/.local/share"_s, data);
            where[u"bottles"_s].replace(home() + u"/.local/share"_s, data);
        }
        // The loop runs in sorted key order, so apart from the newest, game.dat times rise
        // alphabetically by place name.
        for (auto it = where.cbegin(); it != where.cend(); ++it) {
            const QDateTime written = it.key() == newest ? at(59) : at(++minute);
            // Places ending in /pfx are made with makeProton from their parent compatdata folder,
            // and the prefix is then that folder's pfx. This layout is also what
            // protonPrefixIsStartedOnlyByALauncher builds.
            const bool steam = it.value().endsWith(u"/pfx"_s);
            QVERIFY(steam ? FixturePrefix::makeProton(QFileInfo(it.value()).path(), written)
                          : FixturePrefix::make(it.value(), written));
        }
        // Written under the data folder with both the home library and the outside library filled
        // in. The "steam library" prefix can only be found by reading this file.
        QVERIFY(
            TestSupport::writeFile(dataHome + u"/Steam/steamapps/libraryfolders.vdf"_s,
                                   filled(LibraryFolders, {{"%HOME%", home()}, {"%LIBRARY%", library()}})));
        // ~/.steam/steam is a link back to the same Steam folder. prefixesOfEveryLauncherInOrder
        // expects each prefix just once, so following this link must not add duplicates.
        QVERIFY(QDir().mkpath(home() + u"/.steam"_s));
        QVERIFY(QFile::link(dataHome + u"/Steam"_s, home() + u"/.steam/steam"_s));
        // The Flatpak copy lists no libraries at all, yet its own compatdata prefix (777) is still
        // expected to be found.
        QVERIFY(TestSupport::writeFile(
            home() + u"/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/libraryfolders.vdf"_s,
            "\"libraryfolders\"\n{\n}\n"));
        // The prefix is written with a leading "~", so it matches the lutris place only if it is
        // expanded against HOME from environment().
        QVERIFY(TestSupport::writeFile(configHome + u"/lutris/games/worms-2-1714560000.yml"_s,
                                       filled(LutrisGame, {{"%PREFIX%", u"~/Games/worms-2"_s}})));
        // Here the heroic prefix is named by its full path. The "heroic prefixes" place is not
        // listed in this file.
        QVERIFY(TestSupport::writeFile(configHome + u"/heroic/GamesConfig/Worms2.json"_s,
                                       filled(HeroicGame, {{"%PREFIX%", where[u"heroic"_s]}})));
    }

    // Only HOME is set. PATH, WINEPREFIX and the XDG variables of the machine running the tests
    // cannot reach the search unless a test inserts them.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(u"HOME"_s, home());
        return env;
    }

private slots:
    // Runs once, before any test function.
    void initTestCase() { TestSupport::isolate(); }

    // Each row gives the raw file bytes and the library paths expected from them, in file order.
    void readsSteamLibraryFolders_data()
    {
        QTest::addColumn<QByteArray>("vdf");
        QTest::addColumn<QStringList>("libraries");
        // The library path contains a space, and the label contains escaped quotes, which must not
        // upset the parse.
        QTest::newRow("blocks, as since 2021")
            << filled(LibraryFolders,
                      {{"%HOME%", u"/home/ann"_s}, {"%LIBRARY%", u"/mnt/Spiele Bibliothek"_s}})
            << QStringList{u"/home/ann/.local/share/Steam"_s, u"/mnt/Spiele Bibliothek"_s};
        // Older layout where numbered keys hold the paths directly. Keys that are not numbers,
        // such as TimeNextStatsReport, are not libraries even though their values are strings.
        QTest::newRow("paths as values, as before")
            << QByteArray("\"LibraryFolders\"\n{\n"
                          "\t\"TimeNextStatsReport\"\t\t\"1561832478\"\n"
                          "\t\"ContentStatsID\"\t\t\"-1583374111\"\n"
                          "\t\"1\"\t\t\"/mnt/games/SteamLibrary\"\n}\n")
            << QStringList{u"/mnt/games/SteamLibrary"_s};
        QTest::newRow("comments, bare words, conditions, escapes")
            << QByteArray("// made by hand\nlibraryfolders { 0 { path \"/a \\\"b\\\"\\\\c\" [$LINUX] } }\n")
            << QStringList{u"/a \"b\"\\c"_s};
        // Broken input gives an empty list, not the paths read before the error.
        QTest::newRow("block not closed")
            << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"/x\" }") << QStringList{};
        QTest::newRow("string not closed")
            << QByteArray("\"libraryfolders\" { \"0\" \"/x }") << QStringList{};
        // 40 nested braces must exceed the parser's depth limit, so this gives an empty list.
        QTest::newRow("nested too deep")
            << QByteArray("a ") + QByteArray(40, '{') + QByteArray(40, '}') << QStringList{};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void readsSteamLibraryFolders()
    {
        QFETCH(QByteArray, vdf);
        QFETCH(QStringList, libraries);
        // steamLibraries works on bytes alone and touches no file.
        QCOMPARE(LauncherFiles::steamLibraries(vdf), libraries);
    }

    // The general parser keeps keys that steamLibraries ignores, such as labels and app lists.
    void vdfKeepsEveryEntry()
    {
        const auto entries =
            Vdf::parse(filled(LibraryFolders, {{"%HOME%", u"/h"_s}, {"%LIBRARY%", u"/l"_s}}));
        // parse gives an empty result on failure, so this checks that the filled text parsed.
        QVERIFY(entries);
        // The whole file is one top-level "libraryfolders" block.
        QCOMPARE(entries->size(), size_t(1));
        const Vdf::Entry* second = entries->front().child(u"1"_s);
        QVERIFY(second && second->isBlock);
        // Looking up "LABEL" finds the key written as "label", so child() ignores case. The value
        // has its escapes already decoded.
        QCOMPARE(second->child(u"LABEL"_s)->value, u"Games \"HDD\""_s);
        // Children keep file order: the first app of library "1" is 1245620.
        QCOMPARE(second->child(u"apps"_s)->children.front().key, u"1245620"_s);
    }

    // Each row gives a game file and the prefix expected from it. An empty QString means no
    // prefix.
    void readsLutrisGameFiles_data()
    {
        QTest::addColumn<QByteArray>("yaml");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("as Lutris writes it")
            << filled(LutrisGame, {{"%PREFIX%", u"/home/ann/Games/worms-2"_s}})
            << u"/home/ann/Games/worms-2"_s;
        // Flow mappings and quoted scalars must be read like block style.
        QTest::newRow("quoted, flow style")
            << QByteArray("game: {exe: w.exe, prefix: \"/g/w 2\"}\n") << u"/g/w 2"_s;
        // A game without a prefix key yields an empty string rather than an error.
        QTest::newRow("no prefix (a native game)")
            << QByteArray("game:\n  exe: /usr/games/foo\nsystem: {}\n") << QString();
        // A prefix that is a list, not a scalar, is ignored.
        QTest::newRow("prefix not a text") << QByteArray("game:\n  prefix: [a, b]\n") << QString();
        QTest::newRow("no game section") << QByteArray("wine:\n  version: x\n") << QString();
        // Malformed YAML yields an empty string instead of throwing.
        QTest::newRow("not YAML") << QByteArray("game: [\n  prefix: : :\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void readsLutrisGameFiles()
    {
        QFETCH(QByteArray, yaml);
        QFETCH(QString, prefix);
        QCOMPARE(LauncherFiles::lutrisPrefix(yaml), prefix);
    }

    // Each row gives a GamesConfig file and the winePrefix values expected from it.
    void readsHeroicGamesConfig_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("prefixes");
        // A non-ASCII path must come through the UTF-8 decode unchanged.
        QTest::newRow("as Heroic writes it")
            << filled(HeroicGame, {{"%PREFIX%", u"/home/ann/Wörms"_s}}) << QStringList{u"/home/ann/Wörms"_s};
        // Entries without winePrefix, and the top-level "version" string, add nothing.
        QTest::newRow("a native game")
            << QByteArray("{\"Foo\": {\"language\": \"\"}, \"version\": \"v0\"}") << QStringList{};
        // Truncated JSON gives an empty list.
        QTest::newRow("not JSON") << QByteArray("{\"Worms2\": {\"winePrefix\": ") << QStringList{};
    }
    void readsHeroicGamesConfig()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, prefixes);
        QCOMPARE(LauncherFiles::heroicPrefixes(json), prefixes);
    }

    // Every launcher's prefix, each once (~/.steam/steam is Steam's own folder
    // again), in the order they are looked through.
    void prefixesOfEveryLauncherInOrder()
    {
        // No place is newest here. The game.dat times do not matter to list(), only the layout
        // does.
        makeHome(QString());
        QStringList found;
        for (const LauncherPrefixes::Prefix& prefix : LauncherPrefixes::list(home(), environment()))
            found.append(prefix.launcher + u": "_s + prefix.path);
        // In this test, at is the map of places, hiding the time helper at().
        const QMap<QString, QString> at = places();
        // The order is not that of places(): the default ~/.wine comes first, then the Steam
        // libraries in libraryfolders.vdf order followed by the Flatpak one, then the other
        // launchers.
        QCOMPARE(found, (QStringList{
                            u"Wine's default: "_s + home() + u"/.wine"_s,
                            u"Steam: "_s + at[u"steam"_s],
                            u"Steam: "_s + at[u"steam library"_s],
                            u"Steam: "_s + at[u"flatpak steam"_s],
                            u"Lutris: "_s + at[u"lutris"_s],
                            u"Bottles: "_s + at[u"bottles"_s],
                            u"Bottles: "_s + at[u"flatpak bottles"_s],
                            u"Heroic: "_s + at[u"heroic"_s],
                            u"Heroic: "_s + at[u"heroic prefixes"_s],
                            u"PlayOnLinux: "_s + at[u"playonlinux"_s],
                        }));
    }

    // The launchers that follow XDG_DATA_HOME and XDG_CONFIG_HOME are looked for there.
    void xdgFoldersAreFollowed()
    {
        mDir = std::make_unique<QTemporaryDir>();
        const QString data = mDir->filePath(u"data"_s);
        const QString config = mDir->filePath(u"config"_s);
        // makeHome moves the steam and bottles places under data and writes the Lutris and Heroic
        // game files under config.
        makeHome(QString(), data, config);
        QProcessEnvironment env = environment();
        // Both values are absolute paths, so they are taken as XDG folders.
        env.insert(u"XDG_DATA_HOME"_s, data);
        env.insert(u"XDG_CONFIG_HOME"_s, config);
        QStringList launchers;
        for (const LauncherPrefixes::Prefix& prefix : LauncherPrefixes::list(home(), env))
            launchers.append(prefix.launcher);
        // The data Steam folder, the outside library and the Flatpak one. ~/.steam/steam still
        // points to the first, so it is not counted again.
        QCOMPARE(launchers.count(u"Steam"_s), 3);
        QCOMPARE(launchers.count(u"Lutris"_s), 1);
        QCOMPARE(launchers.count(u"Bottles"_s), 2);
        QCOMPARE(launchers.count(u"Heroic"_s), 2);
        // Relative ones are no XDG folders: the defaults, where nothing is now, are used.
        env.insert(u"XDG_DATA_HOME"_s, u"data"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, u"config"_s);
        launchers.clear();
        for (const LauncherPrefixes::Prefix& prefix : LauncherPrefixes::list(home(), env))
            launchers.append(prefix.launcher);
        // The ~/Games/worms-2 prefix still exists, but with the game file unread it is not found.
        // Lutris prefixes therefore come only from its game files.
        QCOMPARE(launchers.count(u"Lutris"_s), 0);
        QCOMPARE(launchers.count(u"Bottles"_s), 1); // the Flatpak one
    }

    // The front end writes game.dat just before it starts the program: the newest is the game.
    void newestGameDatIsChosen_data()
    {
        // One row per place, named after it. Each row makes that place the newest.
        QTest::addColumn<QString>("newest");
        for (const QString& place : PlaceNames)
            QTest::newRow(qPrintable(place)) << place;
    }
    void newestGameDatIsChosen()
    {
        QFETCH(QString, newest);
        makeHome(newest);
        // Every candidate is returned, not just the best one.
        const QList<GameSearch::Candidate> found = GameSearch::scanLaunchers(home(), environment(), home());
        // ~/.wine records a game folder that does not exist: it is no candidate.
        QCOMPARE(found.size(), PlaceNames.size());
        // The first candidate is the one whose game.dat was written at minute 59.
        QCOMPARE(found.first().prefix, places().value(newest));
        QCOMPARE(found.first().written, at(59));
        // The remaining candidates follow in non-increasing game.dat time.
        for (qsizetype i = 1; i < found.size(); ++i)
            QVERIFY(found[i - 1].written >= found[i].written);
        // Both sides are canonical paths, so links in the temporary path, such as ~/.steam/steam,
        // do not affect the comparison.
        const QString folder = QDir(FixturePrefix::gameIn(found.first().prefix)).canonicalPath();
        QCOMPARE(found.first().folder, folder);
        // The sentence combines the canonical folder, the W2Path value as stored in user.reg, the
        // prefix and the launcher name.
        QCOMPARE(
            found.first().sentence(),
            u"The game folder "_s + folder +
                u" is W2Path \"C:\\Games\\Worms 2\" (HKEY_CURRENT_USER\\Software\\Team17SoftwareLTD\\Worms2 "
                "in user.reg) in the Wine prefix "_s +
                found.first().prefix + u" ("_s + found.first().launcher + u")."_s);
    }

    // --game-dir, then the stored folder, then $WINEPREFIX when it holds the
    // game, then the launchers' newest; a stored folder without the game is
    // passed over with a note.
    void locateLooksNoFurtherThanNeeded_data()
    {
        QTest::addColumn<QString>("given");    // dir: --game-dir names the Bottles game
        QTest::addColumn<QString>("stored");   // bottles, stale or none
        QTest::addColumn<QString>("variable"); // WINEPREFIX: lutris, wine (no game) or none
        // Source is stored as an int so the column needs no enum registered with QMetaType.
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("chosen"); // the place whose game is chosen; none: no folder
        QTest::addColumn<bool>("note");
        using S = GameSearch::Source;
        // The Heroic game is newest throughout.
        // clang-format off
        QTest::newRow("--game-dir first")       << u"dir"_s << u"stale"_s << u"lutris"_s << int(S::GameDirOption) << u"bottles"_s << false;
        // A stored folder that holds the game wins over $WINEPREFIX and over the newer Heroic
        // game.
        QTest::newRow("then the stored folder") << u""_s << u"bottles"_s << u"lutris"_s << int(S::StoredFolder) << u"bottles"_s << false;
        // The stale stored folder is skipped with one note, and the Lutris prefix named by
        // WINEPREFIX holds the game.
        QTest::newRow("then WINEPREFIX")        << u""_s << u"stale"_s << u"lutris"_s << int(S::WinePrefix) << u"lutris"_s << true;
        // WINEPREFIX points to ~/.wine, which has no game, so the newest launcher prefix, heroic,
        // supplies the folder.
        QTest::newRow("then the launchers")     << u""_s << u"none"_s << u"wine"_s << int(S::WinePrefix) << u"heroic"_s << false;
        // With WINEPREFIX unset, the default ~/.wine is tried first and fails the same way.
        QTest::newRow("no WINEPREFIX")          << u""_s << u"none"_s << u"none"_s << int(S::WinePrefix) << u"heroic"_s << false;
        // Every game folder is removed further down, so nothing holds the game and the stale
        // folder still leaves its note.
        QTest::newRow("nothing anywhere")       << u""_s << u"stale"_s << u"wine"_s << int(S::WinePrefix) << u"none"_s << true;
        // clang-format on
    }
    void locateLooksNoFurtherThanNeeded()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        QFETCH(QString, variable);
        QFETCH(int, source);
        QFETCH(QString, chosen);
        QFETCH(bool, note);
        // Heroic is the newest in every row, so any other chosen place shows that an earlier step
        // decided.
        makeHome(u"heroic"_s);
        const QMap<QString, QString> at = places();
        GameSearch::Inputs inputs;
        inputs.environment = environment();
        inputs.workingFolder = home();
        // Removing the game folder of every launcher prefix leaves only ~/.wine, whose W2Path
        // points to a missing folder.
        if (chosen == u"none"_s) {
            // Nothing but ~/.wine, whose W2Path leads nowhere.
            for (const QString& place : at)
                QVERIFY(QDir(FixturePrefix::gameIn(place)).removeRecursively());
        }
        // The Bottles game folder serves as --game-dir and as the good stored folder, so those
        // rows expect "bottles" as the chosen place.
        const QString bottlesGame = FixturePrefix::gameIn(at[u"bottles"_s]);
        if (given == u"dir"_s) inputs.gameDir = bottlesGame;
        if (stored == u"bottles"_s) inputs.storedFolder = bottlesGame;
        // This path is never created inside the temporary folder, so it stands for a folder moved
        // away.
        if (stored == u"stale"_s) inputs.storedFolder = mDir->filePath(u"moved away"_s);
        if (variable == u"lutris"_s) inputs.environment.insert(u"WINEPREFIX"_s, at[u"lutris"_s]);
        if (variable == u"wine"_s) inputs.environment.insert(u"WINEPREFIX"_s, home() + u"/.wine"_s);

        const GameSearch::Result result = GameSearch::locate(inputs);
        QCOMPARE(int(result.chosen.source), source);
        // Only rows 362 and 365 give a note. In row 360 the stored folder is also stale, but
        // --game-dir is taken first, so the stored folder is never checked.
        QCOMPARE(result.notes.size(), note ? 1 : 0);
        if (note)
            QCOMPARE(result.notes.first(), u"The stored game folder "_s + inputs.storedFolder +
                                               u" no longer holds data/game.dat, so it was passed over."_s);
        if (chosen == u"none"_s) {
            // W2Path is read as it is, so the failed load names the path it tried.
            QCOMPARE(result.chosen.folder, QDir(home()).canonicalPath() + u"/.wine/drive_c/Games/Worms 2"_s);
            QVERIFY(!result.chosen.holdsGame());
            return;
        }
        // In every other row the chosen folder really holds data/game.dat.
        QVERIFY(result.chosen.holdsGame());
        QCOMPARE(QDir(result.chosen.folder).canonicalPath(),
                 QDir(FixturePrefix::gameIn(at[chosen])).canonicalPath());
        // The game runs in the prefix it is in, a folder given or stored too.
        QCOMPARE(result.chosen.prefix, at[chosen]);
        // logon is read through the chosen candidate, and every fixture prefix is expected to give
        // this same value.
        QCOMPARE(Platform::logon(result.chosen), u"Scorch"_s);
    }

    // An empty home: no stored folder, no --game-dir, no WINEPREFIX and no launcher folders.
    void noFolderKnownSaysWhereItLooked()
    {
        mDir = std::make_unique<QTemporaryDir>();
        GameSearch::Inputs inputs;
        inputs.environment = environment();
        const GameSearch::Result result = GameSearch::locate(inputs);
        QVERIFY(result.chosen.folder.isEmpty());
        // lookedIn names the default prefix, taken from HOME, and every launcher that was
        // searched, in search order.
        QCOMPARE(result.lookedIn, u"W2Path is not set in the Wine prefix "_s + home() +
                                      u"/.wine, and no launcher's Wine prefix (Steam, Lutris, Bottles, "
                                      "Heroic, PlayOnLinux) holds the game"_s);
    }

    // A folder that lies in no prefix runs in $WINEPREFIX, else in ~/.wine.
    void folderOutsideAnyPrefixRunsInTheUsualOne()
    {
        mDir = std::make_unique<QTemporaryDir>();
        // The game folder is written outside every prefix, so no prefix can be inferred from its
        // location.
        const QString game =
            TestSupport::writeGameFolder(mDir->filePath(u"games/Worms 2"_s), TestSupport::offlineGame());
        GameSearch::Inputs inputs;
        inputs.environment = environment();
        inputs.storedFolder = game;
        // With WINEPREFIX unset, the prefix is HOME/.wine, even though that folder was never
        // created here.
        QCOMPARE(GameSearch::locate(inputs).chosen.prefix, home() + u"/.wine"_s);
        // The WINEPREFIX value is used as given. It need not exist for a folder chosen in the
        // window.
        inputs.environment.insert(u"WINEPREFIX"_s, u"/opt/wine/worms"_s);
        QCOMPARE(GameSearch::locate(inputs).chosen.prefix, u"/opt/wine/worms"_s);
        // A folder outside any prefix gets the short sentence, with no W2Path or launcher named.
        QCOMPARE(GameSearch::locate(inputs).chosen.sentence(),
                 u"The game folder "_s + game + u" was chosen in the window."_s);
    }
};

// Runs the tests with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestGameSearch)
#include "test_gamesearch.moc"
