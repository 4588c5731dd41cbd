/*
 * Collects the Wine prefixes of the launchers in a home folder by probing fixed folders and
 * reading the launchers' small files. list walks each launcher in turn and feeds every candidate
 * folder to a Collector. The Collector keeps only absolute folders that are prefixes themselves or
 * hold one in pfx, each once by canonical path. The order of the add calls is therefore the order
 * and priority of the result. Steam roots are first expanded into their libraries, which are also
 * kept once each.
 */
#include "core/platform/launcherprefixes.h"

#include "core/platform/launcherfiles.h"
#include "core/platform/winereg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace LauncherPrefixes {
namespace {

// The launchers' files are a few kilobytes; anything far larger is not theirs.
constexpr qint64 MaxFileSize = 1024 * 1024;

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    // Missing, non-regular or oversized files, and ones that cannot be opened, give empty bytes,
    // which each reader treats as naming nothing; the read is capped again in case the file grew.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > MaxFileSize) return {};
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(MaxFileSize);
}

QStringList subfolders(const QString& folder)
{
    QStringList paths;
    // Hidden folders are included and names are sorted, so the order is the same on every run.
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        paths.append(folder + u'/' + name);
    return paths;
}

QStringList filesIn(const QString& folder, const QString& pattern)
{
    QStringList paths;
    const QStringList names = QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        paths.append(folder + u'/' + name);
    return paths;
}

// An XDG base folder: the variable when it holds an absolute path (the
// specification ignores relative ones), else its default under home.
QString xdgFolder(const QProcessEnvironment& environment, const QString& variable, const QString& home,
                  const QString& fallback)
{
    const QString value = environment.value(variable);
    // A relative value is ignored: XDG_DATA_HOME=share gives home + /.local/share.
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : home + fallback;
}

// "~/Games/x" as Lutris writes it, relative to home.
QString expandHome(const QString& path, const QString& home)
{
    if (path == u"~") return home;
    // ~/Games/x becomes home/Games/x; other forms such as ~user/x stay as written, and add then
    // drops them as not absolute.
    if (path.startsWith(QStringLiteral("~/"))) return home + path.mid(1);
    return path;
}

class Collector
{
public:
    // Takes folder when it is a prefix, or holds a Proton prefix in pfx.
    void add(const QString& folder, const QString& launcher)
    {
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return;
        QString prefix = QDir::cleanPath(folder);
        // compatdata/1234 is not a prefix itself but compatdata/1234/pfx is, so the latter is
        // kept.
        if (!WinePrefix::isPrefix(prefix)) {
            prefix += QStringLiteral("/pfx");
            if (!WinePrefix::isPrefix(prefix)) return;
        }
        // Kept once by resolved path, so a second way to the same prefix, such as a symbolic link,
        // adds nothing; the cleaned path, not the resolved one, is recorded.
        const QString canonical = QFileInfo(prefix).canonicalFilePath();
        if (mSeen.contains(canonical)) return;
        mSeen.insert(canonical);
        mPrefixes.append({prefix, launcher});
    }

    QList<Prefix> prefixes() const { return mPrefixes; }

private:
    QList<Prefix> mPrefixes;
    QSet<QString> mSeen;
};

// Every library of the Steam installations at roots, each once.
QStringList steamLibraries(const QStringList& roots)
{
    QStringList libraries;
    QSet<QString> seen;
    const auto addLibrary = [&](const QString& library) {
        const QString canonical = QFileInfo(library).canonicalFilePath();
        // A library that does not exist has no canonical path and is dropped.
        if (canonical.isEmpty() || seen.contains(canonical)) return;
        seen.insert(canonical);
        libraries.append(QDir::cleanPath(library));
    };
    for (const QString& root : roots) {
        if (!QFileInfo(root + QStringLiteral("/steamapps")).isDir()) continue;
        // The root counts as a library itself, before those the vdf names, so a vdf naming it
        // again adds nothing.
        addLibrary(root);
        const QByteArray vdf = readSmallFile(root + QStringLiteral("/steamapps/libraryfolders.vdf"));
        for (const QString& library : LauncherFiles::steamLibraries(vdf))
            addLibrary(library);
    }
    return libraries;
}

} // namespace

QList<Prefix> list(const QString& home, const QProcessEnvironment& environment)
{
    const QString data =
        xdgFolder(environment, QStringLiteral("XDG_DATA_HOME"), home, QStringLiteral("/.local/share"));
    const QString config =
        xdgFolder(environment, QStringLiteral("XDG_CONFIG_HOME"), home, QStringLiteral("/.config"));
    Collector found;

    // First, so ~/.wine keeps its place ahead of any launcher naming the same folder.
    found.add(home + QStringLiteral("/.wine"), QStringLiteral("Wine's default"));

    const QStringList steamRoots = {
        data + QStringLiteral("/Steam"), home + QStringLiteral("/.steam/steam"),
        home + QStringLiteral("/.var/app/com.valvesoftware.Steam/.local/share/Steam")};
    for (const QString& library : steamLibraries(steamRoots)) {
        for (const QString& game : subfolders(library + QStringLiteral("/steamapps/compatdata")))
            found.add(game, QStringLiteral("Steam"));
    }

    for (const QString& games :
         {config + QStringLiteral("/lutris/games"), data + QStringLiteral("/lutris/games")}) {
        // A file naming no prefix gives an empty path, which add ignores.
        for (const QString& file : filesIn(games, QStringLiteral("*.yml")))
            found.add(expandHome(LauncherFiles::lutrisPrefix(readSmallFile(file)), home),
                      QStringLiteral("Lutris"));
    }

    for (const QString& bottles :
         {data + QStringLiteral("/bottles/bottles"),
          home + QStringLiteral("/.var/app/com.usebottles.bottles/data/bottles/bottles")}) {
        for (const QString& bottle : subfolders(bottles))
            found.add(bottle, QStringLiteral("Bottles"));
    }

    for (const QString& file :
         filesIn(config + QStringLiteral("/heroic/GamesConfig"), QStringLiteral("*.json"))) {
        for (const QString& prefix : LauncherFiles::heroicPrefixes(readSmallFile(file)))
            found.add(expandHome(prefix, home), QStringLiteral("Heroic"));
    }
    for (const QString& kind : subfolders(home + QStringLiteral("/Games/Heroic/Prefixes"))) {
        for (const QString& game : subfolders(kind))
            found.add(game, QStringLiteral("Heroic"));
    }

    for (const QString& prefix : subfolders(home + QStringLiteral("/.PlayOnLinux/wineprefix")))
        found.add(prefix, QStringLiteral("PlayOnLinux"));

    return found.prefixes();
}

} // namespace LauncherPrefixes
