#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

// The Wine prefixes that the common launchers keep in a home folder: Wine's
// default, Steam's Proton, Lutris, Bottles, Heroic and PlayOnLinux. Only the
// few files that name them are read; nothing is changed.
namespace LauncherPrefixes {

struct Prefix
{
    QString path;     // a folder that is a Wine prefix
    QString launcher; // whose it is, for messages: "Steam", "Lutris", ...
};

/**
 * The prefixes of home, in this order: ~/.wine; Steam's compatdata/<id>/pfx in
 * every library of ~/.local/share/Steam, ~/.steam/steam and the Flatpak Steam
 * (with the libraries their libraryfolders.vdf names); each Lutris game file's
 * prefix; the bottles of Bottles and of the Flatpak Bottles; each Heroic game's
 * winePrefix, then ~/Games/Heroic/Prefixes/<kind>/<game>; PlayOnLinux's
 * ~/.PlayOnLinux/wineprefix/<name>. XDG_DATA_HOME and XDG_CONFIG_HOME of
 * environment stand for ~/.local/share and ~/.config where the launchers
 * follow them. A folder that holds a Proton prefix in "pfx" stands for it.
 * Each prefix is listed once, at its first place.
 */
QList<Prefix> list(const QString& home, const QProcessEnvironment& environment);

} // namespace LauncherPrefixes
