/*
 * Decides which game folder the program uses and lists the other folders found, each as a
 * Candidate recording where it came from and which Wine prefix it runs in. locate tries a
 * --game-dir folder, then the stored folder if it still holds the game. After that it uses either
 * the Windows registry or, elsewhere, WINEPREFIX when set and holding the game, then the
 * launchers' prefixes newest game.dat first. everyCandidate repeats those sources to offer every
 * folder holding the game once. The sentence and lookedIn texts explain the choice or its failure.
 */
#include "core/platform/gamesearch.h"

#include "core/game/gamefile.h"
#include "core/platform/gamefolder.h"
#include "core/platform/winereg.h"
#ifndef Q_OS_WIN
#include "core/platform/launcherprefixes.h"
#endif

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace GameSearch {
namespace {

// An invalid QDateTime stands for no game.dat file; scanLaunchers sorts on this time.
QDateTime gameWritten(const QString& folder)
{
    if (folder.isEmpty()) return {};
    const QFileInfo info(GameFile::pathFor(folder));
    return info.isFile() ? info.lastModified() : QDateTime();
}

// A folder given or stored: it runs in the prefix it lies in, else in the usual one.
Candidate folderCandidate(Source source, const QString& folder, [[maybe_unused]] const Inputs& inputs)
{
    Candidate candidate;
    candidate.source = source;
    candidate.folder = folder;
    candidate.written = gameWritten(folder);
#ifndef Q_OS_WIN
    // The prefix whose tree contains the folder is used first; only when there is none does
    // WINEPREFIX, or the default prefix under HOME, take over, and prefixFrom records which.
    candidate.prefix = WinePrefix::enclosing(folder);
    candidate.prefixFrom = PrefixFrom::GameFolder;
    if (candidate.prefix.isEmpty()) {
        const QString variable = inputs.environment.value(QStringLiteral("WINEPREFIX"));
        const QString home = inputs.environment.value(QStringLiteral("HOME"), QDir::homePath());
        candidate.prefix = WinePrefix::locate(variable, home);
        candidate.prefixFrom = variable.isEmpty() ? PrefixFrom::Default : PrefixFrom::Variable;
    }
#endif
    return candidate;
}

#ifdef Q_OS_WIN
// When the registry records nothing, the candidate keeps only its source, with empty folder and
// w2Path, which lookedIn reports as "W2Path is not set".
Candidate registryCandidate(const Inputs& inputs)
{
    Candidate candidate;
    candidate.source = Source::Registry;
    if (const auto recorded = GameFolder::fromWindowsRegistry(inputs.workingFolder)) {
        candidate.w2Path = recorded->value;
        candidate.w2PathKey = recorded->where;
        candidate.folder = recorded->folder;
        candidate.written = gameWritten(candidate.folder);
    }
    return candidate;
}
#else
Candidate prefixCandidate(const QString& prefix, PrefixFrom from, const QString& launcher,
                          const QString& workingFolder)
{
    Candidate candidate;
    candidate.source = Source::WinePrefix;
    candidate.prefix = prefix;
    candidate.prefixFrom = from;
    candidate.launcher = launcher;
    if (const auto recorded = GameFolder::fromWinePrefix(prefix, workingFolder)) {
        // "." means the folder the game runs in: unknown for a launcher's prefix.
        const bool relative = recorded->value.size() < 2 || recorded->value.at(1) != u':';
        // A launcher's relative value is dropped entirely, leaving folder and w2Path empty, while
        // the default or WINEPREFIX prefix keeps it, resolved against workingFolder.
        if (from == PrefixFrom::Launcher && relative) return candidate;
        candidate.w2Path = recorded->value;
        candidate.w2PathKey = recorded->where;
        candidate.folder = recorded->folder;
        candidate.written = gameWritten(candidate.folder);
    }
    return candidate;
}

// W2Path in $WINEPREFIX, or in ~/.wine when it is not set.
Candidate namedPrefix(const Inputs& inputs)
{
    const QString variable = inputs.environment.value(QStringLiteral("WINEPREFIX"));
    const QString home = inputs.environment.value(QStringLiteral("HOME"), QDir::homePath());
    return prefixCandidate(WinePrefix::locate(variable, home),
                           variable.isEmpty() ? PrefixFrom::Default : PrefixFrom::Variable, QString(),
                           inputs.workingFolder);
}
#endif

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Where nothing was found, for "No game folder is known: ...".
QString lookedIn(const Candidate& named)
{
#ifdef Q_OS_WIN
    const QString in = QStringLiteral("the registry");
    const QString launchers;
#else
    const QString in = QStringLiteral("the Wine prefix ") + native(named.prefix);
    const QString launchers =
        QStringLiteral(", and no launcher's Wine prefix (Steam, Lutris, Bottles, Heroic, "
                       "PlayOnLinux) holds the game");
#endif
    // An empty W2Path reads as not set; a recorded value that still produced no folder is reported
    // as naming a drive the prefix or registry lacks.
    if (named.w2Path.isEmpty()) return QStringLiteral("W2Path is not set in ") + in + launchers;
    return named.recorded() + QStringLiteral(" names a drive that ") + in + QStringLiteral(" does not have") +
           launchers;
}

} // namespace

// Quotes the value and where it was found, e.g. W2Path "C:\Games\Worms2"
// (HKEY_CURRENT_USER\...\Worms2 in user.reg); empty when nothing was recorded.
QString Candidate::recorded() const
{
    if (w2Path.isEmpty()) return {};
    return QStringLiteral("W2Path \"") + w2Path + QStringLiteral("\" (") + w2PathKey + u')';
}

QString Candidate::origin() const
{
    switch (source) {
    case Source::GameDirOption:
        return QStringLiteral("was given with --game-dir");
    case Source::StoredFolder:
        return QStringLiteral("was chosen in the window");
    case Source::Registry:
        return QStringLiteral("is ") + recorded();
    case Source::WinePrefix:
        break;
    }
    // The launcher's name is the default; a prefix from WINEPREFIX or Wine's default is named as
    // such instead.
    QString whose = launcher;
    if (prefixFrom == PrefixFrom::Variable) whose = QStringLiteral("WINEPREFIX");
    if (prefixFrom == PrefixFrom::Default) whose = QStringLiteral("Wine's default");
    return QStringLiteral("is ") + recorded() + QStringLiteral(" in the Wine prefix ") + native(prefix) +
           QStringLiteral(" (") + whose + u')';
}

// For example "The game folder C:\Games\Worms2 was given with --game-dir.", with separators in the
// platform's form.
QString Candidate::sentence() const
{
    return QStringLiteral("The game folder ") + native(folder) + u' ' + origin() + u'.';
}

Result locate(const Inputs& inputs)
{
    Result result;
    // Returns with no notes and no lookedIn, even when the given folder is empty or holds no game.
    if (inputs.gameDir) {
        result.chosen = folderCandidate(Source::GameDirOption, *inputs.gameDir, inputs);
        return result;
    }
    if (!inputs.storedFolder.isEmpty()) {
        const Candidate stored = folderCandidate(Source::StoredFolder, inputs.storedFolder, inputs);
        if (stored.holdsGame()) {
            result.chosen = stored;
            return result;
        }
        // The stale stored folder is noted, and the search goes on as if none were stored.
        result.notes.append(QStringLiteral("The stored game folder ") + native(inputs.storedFolder) +
                            QStringLiteral(" no longer holds data") + QDir::separator() +
                            QStringLiteral("game.dat, so it was passed over."));
    }
#ifdef Q_OS_WIN
    result.chosen = registryCandidate(inputs);
#else
    // Looking through the launchers' prefixes is the slow part: only when nothing names the game.
    const Candidate named = namedPrefix(inputs);
    // Only a prefix named by WINEPREFIX skips the launcher scan; the default prefix does not, even
    // when it holds the game.
    if (named.prefixFrom == PrefixFrom::Variable && named.holdsGame()) {
        result.chosen = named;
        return result;
    }
    const QList<Candidate> found =
        scanLaunchers(inputs.environment.value(QStringLiteral("HOME"), QDir::homePath()), inputs.environment,
                      inputs.workingFolder);
    // The scan's list is sorted newest game.dat first, so its first entry is the most recently
    // written; with none found, the named prefix is kept, and if it has no folder lookedIn
    // explains what it recorded.
    result.chosen = found.isEmpty() ? named : found.first();
#endif
    if (result.chosen.folder.isEmpty()) result.lookedIn = lookedIn(result.chosen);
    return result;
}

// The chosen candidate comes first even if it holds no game, as long as it has a folder; every
// other source is added only when it holds the game.
QList<Candidate> everyCandidate(const Inputs& inputs, const Result& located)
{
    QList<Candidate> all;
    QSet<QString> seen;
    const auto add = [&](const Candidate& candidate) {
        if (candidate.folder.isEmpty()) return;
        const QString canonical = QFileInfo(candidate.folder).canonicalFilePath();
        // canonicalFilePath is empty for a folder that does not exist, so the cleaned path is the
        // key then; symlinked or differently spelled paths to one folder count once, and the first
        // source is kept.
        const QString key = canonical.isEmpty() ? QDir::cleanPath(candidate.folder) : canonical;
        if (seen.contains(key)) return;
        seen.insert(key);
        all.append(candidate);
    };
    add(located.chosen);
    if (!inputs.storedFolder.isEmpty()) {
        const Candidate stored = folderCandidate(Source::StoredFolder, inputs.storedFolder, inputs);
        if (stored.holdsGame()) add(stored);
    }
#ifdef Q_OS_WIN
    if (const Candidate registry = registryCandidate(inputs); registry.holdsGame()) add(registry);
#else
    if (const Candidate named = namedPrefix(inputs); named.holdsGame()) add(named);
    const QList<Candidate> found =
        scanLaunchers(inputs.environment.value(QStringLiteral("HOME"), QDir::homePath()), inputs.environment,
                      inputs.workingFolder);
    for (const Candidate& candidate : found)
        add(candidate);
#endif
    return all;
}

#ifndef Q_OS_WIN
QList<Candidate> scanLaunchers(const QString& home, const QProcessEnvironment& environment,
                               const QString& workingFolder)
{
    QList<Candidate> found;
    for (const LauncherPrefixes::Prefix& prefix : LauncherPrefixes::list(home, environment)) {
        // ~/.wine is the first of them, and Wine's default.
        const PrefixFrom from =
            prefix.path == WinePrefix::locate({}, home) ? PrefixFrom::Default : PrefixFrom::Launcher;
        const Candidate candidate = prefixCandidate(prefix.path, from, prefix.launcher, workingFolder);
        if (candidate.holdsGame()) found.append(candidate);
    }
    // The front end writes game.dat just before it starts this program: the newest is the game of now.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.written > b.written; });
    return found;
}
#endif

} // namespace GameSearch
