#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the Wine launchers' own files say about where their prefixes are.
// Each reader takes the file's bytes and gives what it names, as written
// there; a file it cannot read names nothing.
namespace LauncherFiles {

/** The Steam libraries named by a libraryfolders.vdf: the folders that hold a steamapps folder. */
QStringList steamLibraries(const QByteArray& vdf);

/** The prefix of a Lutris game file (the "prefix" of its "game" section); empty when it names none. */
QString lutrisPrefix(const QByteArray& yaml);

/** The prefixes of a Heroic GamesConfig file: the "winePrefix" of each game it configures. */
QStringList heroicPrefixes(const QByteArray& json);

} // namespace LauncherFiles
