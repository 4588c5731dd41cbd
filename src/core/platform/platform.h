#pragma once

#include "core/platform/gamesearch.h"

#include <QString>
#include <memory>
#include <optional>

class QSettings;

// The one place that knows the operating system: the registry (or Wine's
// registry files), the program's own settings and starting other programs.
namespace Platform {

/**
 * The game folder and where it came from: gameDir (--game-dir) when given,
 * else the stored folder, else the registry (on Linux the Wine prefixes); see
 * GameSearch::locate.
 */
GameSearch::Result locateGame(const std::optional<QString>& gameDir);
/** Every place that holds the game, for the setup check; see GameSearch::everyCandidate. */
GameSearch::Inputs gameSearchInputs(const std::optional<QString>& gameDir);

/** The game front end's log-on name (Logon) where the game was found; empty when missing. */
QString logon(const GameSearch::Candidate& game);
/** The same from the registry (on Linux $WINEPREFIX or ~/.wine). */
QString logon();

/** The game folder chosen in the window ("GameFolder" in the program's own key); empty when none is. */
QString storedGameFolder();
void storeGameFolder(const QString& folder);
/** Forgets the stored game folder; later starts look for the game as before it was chosen. */
void forgetGameFolder();

/** The program's own key, Software\Quelvanti\vorn ("Hints" and the web addresses). */
std::unique_ptr<QSettings> ownSettings();

/**
 * Windows: the program's own key under HKEY_CURRENT_USER (Software\Quelvanti\vorn
 * unless changed). Tests give each run a key of its own, as elsewhere each run
 * of the tests has settings files of its own.
 */
QString ownKey();
void setOwnKey(const QString& key);

/**
 * Notes today as "LastGame" in the program's own key: on Windows the 8-byte
 * REG_BINARY value, elsewhere the same bytes in the program's settings file.
 * A failure to write it never stops a start.
 */
void writeLastGame();

/**
 * Starts worms2.exe of gameFolder without waiting for it, in that folder:
 * through launcher when given, else directly on Windows and through wine
 * elsewhere (in winePrefix when given), and returns the started process's id.
 * Raises QuillError naming the cause when the start cannot happen.
 */
qint64 startGame(const QString& gameFolder, const QString& launcher, const QString& winePrefix = {});

/** Whether the process of that id (from startGame) still runs. */
bool isRunning(qint64 processId);

/**
 * Removes what the game's installer leaves behind: "Install.exe" and
 * "UnInstall.exe" in the game folder and, on Windows, "wee.wee" at the root
 * of its drive. Only regular files are removed, never through a link, and
 * nothing outside those places; failures are passed over.
 */
void removeInstallerLeftovers(const QString& gameFolder);

/**
 * Windows: a windowed program has no console of its own; when standard output
 * and error lead nowhere, they are joined to the console of the program that
 * started this one, if any, so --help and --version show there. Elsewhere nothing.
 */
void attachParentConsole();

/**
 * Windows: standard output and error carry the bytes printed as they are (UTF-8,
 * lines ending in LF, as elsewhere; no CR added), and a console shows UTF-8.
 * Elsewhere nothing.
 */
void setUpOutput();

} // namespace Platform
