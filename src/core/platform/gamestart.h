#pragma once

#include <QProcessEnvironment>
#include <QString>

// Starting worms2.exe: in the game folder, through a launcher when one is
// given, else directly on Windows and through Wine elsewhere. A start that
// cannot happen is refused with its reason before anything runs.
namespace GameStart {

struct Request
{
    QString gameFolder;
    QString launcher;                // empty: the platform's way
    QProcessEnvironment environment; // PATH, HOME, WINEPREFIX ... as the program has them
    QString winePrefix;              // the prefix the game was found in; empty: WINEPREFIX, else ~/.wine
};

/**
 * Why the game is not started with a plain wine in prefix, a prefix of Steam's
 * Proton; the same words for the start and the setup check.
 */
QString protonRefusal(const QString& prefix);

/** worms2.exe in folder; on systems with case-sensitive names also WORMS2.EXE and other spellings. */
QString executableIn(const QString& folder);

/**
 * Starts the game without waiting for it, its working folder the game folder,
 * and returns the started process's id. Raises QuillError naming the cause
 * when it cannot: no game folder, no worms2.exe or one that cannot run, no
 * launcher, no wine, a prefix of Steam's Proton without a launcher, a Wine
 * without 32-bit support for a 32-bit game, or a process that did not start.
 */
qint64 start(const Request& request);

} // namespace GameStart
