#pragma once

#include <QDateTime>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// Where the game folder is: named with --game-dir, chosen in the window and
// stored in the settings, recorded by the game's installer (W2Path) in the
// registry, or on Linux in a Wine prefix: $WINEPREFIX, else those of the
// launchers (Wine's default, Steam, Lutris, Bottles, Heroic, PlayOnLinux).
// Each place found says where it came from, for the window, the start and the
// setup check.
namespace GameSearch {

// Where the game folder was found.
enum class Source { GameDirOption, StoredFolder, Registry, WinePrefix };
// Why the game runs in its Wine prefix (not on Windows).
enum class PrefixFrom { Variable, Default, Launcher, GameFolder };

struct Candidate
{
    Source source = Source::Registry;
    QString folder; // the game folder as a local path; empty when none is known
    QString prefix; // the Wine prefix the game runs in; empty on Windows
    PrefixFrom prefixFrom = PrefixFrom::Default;
    QString launcher;  // PrefixFrom::Launcher: whose prefix it is ("Steam", "Lutris", ...)
    QString w2Path;    // W2Path as read ("C:\Games\Worms2"); empty when it is not set
    QString w2PathKey; // the key it was read from, for messages
    QDateTime written; // when data/game.dat was last written; invalid when the folder has none

    /**
     * What follows "the game folder" in a sentence: "was given with --game-dir",
     * "was chosen in the window", or is W2Path "C:\..." (<key>) "in the Wine
     * prefix <path> (Steam's)".
     */
    QString origin() const;
    /** W2Path "C:\Games\Worms2" (<key>); empty when it is not set. */
    QString recorded() const;
    /** "The game folder <folder> <origin>." */
    QString sentence() const;
    bool holdsGame() const { return written.isValid(); }
};

struct Inputs
{
    std::optional<QString> gameDir; // --game-dir
    QString storedFolder;           // chosen in the window; empty when none is stored
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(); // HOME, WINEPREFIX, XDG_*
    QString workingFolder;                                                      // for a relative W2Path
};

struct Result
{
    Candidate chosen;  // chosen.folder is empty when no folder is known at all
    QStringList notes; // a stored folder that was passed over
    /** Where the game was looked for, when no folder is known: for the sentence "No game folder is known:
     * ..." */
    QString lookedIn;
};

/**
 * The game folder to use, looking no further than needed: --game-dir; else the
 * stored folder when it holds data/game.dat (one that no longer does is passed
 * over with a note); else, on Windows, W2Path in the registry; on Linux
 * W2Path in $WINEPREFIX when that leads to data/game.dat, else the launchers'
 * prefix whose game.dat was written last, else W2Path in $WINEPREFIX or
 * ~/.wine as it is (so a failed load names what was tried). On Linux the game
 * runs in the prefix it was found in; a folder given or stored runs in the
 * prefix it lies in, else in $WINEPREFIX or ~/.wine.
 */
Result locate(const Inputs& inputs);

/**
 * For the setup check: every game folder found (each folder once), the one
 * locate() chose first, then every other place that holds data/game.dat,
 * in the order they are looked through.
 */
QList<Candidate> everyCandidate(const Inputs& inputs, const Result& located);

#ifndef Q_OS_WIN
/**
 * The launchers' prefixes of home (see LauncherPrefixes) whose W2Path leads
 * to a folder holding data/game.dat, the one whose game.dat was written last
 * first (the front end writes it just before it starts this program).
 */
QList<Candidate> scanLaunchers(const QString& home, const QProcessEnvironment& environment,
                               const QString& workingFolder);
#endif

} // namespace GameSearch
