#pragma once

#include <QString>
#include <memory>

class QSettings;

// The one place that knows the operating system: the registry (or Wine's
// registry files), the program's own settings and the shell.
namespace Platform {

/** The game folder recorded by the game's installer (W2Path), as a local path; empty when missing. */
QString gamePath();
/** The game front end's log-on name (Logon); empty when missing. */
QString logon();

/** The program's own key, Software\Quelvanti\vorn ("Hints", "LastGame"). */
std::unique_ptr<QSettings> ownSettings();

/** Stores today as "LastGame": days since 30 December 1899 as an 8-byte double, zero fraction. */
void writeLastGame();

/** Starts worms2.exe without waiting: through launcher when given, else the platform's way. */
void openGame(const QString& exePath, const QString& launcher);
/** Opens a web page in the user's browser. */
void openUrl(const QString& url);

} // namespace Platform
