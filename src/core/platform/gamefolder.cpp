/*
 * Reads where the installer recorded the game folder, either from a Wine prefix's user.reg and
 * system.reg or from the Windows registry, and turns that value into a local folder. Both readers
 * follow one order. The user's W2Path wins when it is an absolute drive path or, if relative, when
 * its folder holds data/game.dat. Otherwise the machine keys are tried in their listed order, and
 * the first non-empty one wins unchecked. Failing that, a relative user value that holds no game
 * is still returned.
 */
#include "core/platform/gamefolder.h"

#include "core/platform/winereg.h"

#ifdef Q_OS_WIN
#include "core/platform/win32registry.h"
#endif

#include <QDir>
#include <QFileInfo>

namespace GameFolder {
namespace {

struct MachineKey
{
    QString key;
    QString value;
};

// Keys some installations fill instead of the user's: the game's own, as a
// 64-bit Windows shows it to 32-bit programs, and the lobby registration.
const MachineKey MachineKeys[] = {
    {GameKey, QStringLiteral("W2Path")},
    {QStringLiteral("Software\\Wow6432Node\\Team17SoftwareLTD\\Worms2"), QStringLiteral("W2Path")},
    {QStringLiteral("Software\\Microsoft\\DirectPlay\\Applications\\worms2"), QStringLiteral("Path")},
    {QStringLiteral("Software\\Wow6432Node\\Microsoft\\DirectPlay\\Applications\\worms2"),
     QStringLiteral("Path")},
};

// Only a drive-letter form counts as absolute: "C:\Games" does, while ".", "Worms2" and a
// "\\server\share" path are all taken relative to the working folder.
bool isAbsoluteWindowsPath(const QString& value)
{
    return value.size() >= 2 && value.at(1) == u':';
}

// Backslashes become slashes before resolving, so with workingFolder "/home/u/run" the value
// "..\W2" becomes "/home/u/W2".
QString relativeFolder(const QString& value, const QString& workingFolder)
{
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(QString(value).replace(u'\\', u'/')));
}

bool holdsGame(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/data/game.dat")).exists();
}

} // namespace

std::optional<Recorded> fromWinePrefix(const QString& prefix, const QString& workingFolder)
{
    const auto mapped = [&](const QString& value, const QString& where) {
        const QString folder = isAbsoluteWindowsPath(value) ? WinePrefix::toUnixPath(prefix, value)
                                                            : relativeFolder(value, workingFolder);
        return Recorded{value, where, folder};
    };
    std::optional<Recorded> user;
    // Only the game's keys are kept: a launcher's prefix can hold megabytes of others.
    const WineRegistry userReg = WineRegistry::fromFile(prefix + QStringLiteral("/user.reg"), {GameKey});
    // An empty value counts as missing, so the machine keys are tried.
    if (auto value = userReg.stringValue(GameKey, QStringLiteral("W2Path")); value && !value->isEmpty()) {
        user =
            mapped(*value, QStringLiteral("HKEY_CURRENT_USER\\") + GameKey + QStringLiteral(" in user.reg"));
        // An absolute value is returned even if its folder holds no game, so the machine keys are
        // not consulted then.
        if (isAbsoluteWindowsPath(*value) || holdsGame(user->folder)) return user;
    }
    QStringList machineKeys;
    for (const MachineKey& k : MachineKeys)
        machineKeys.append(k.key);
    const WineRegistry machineReg =
        WineRegistry::fromFile(prefix + QStringLiteral("/system.reg"), machineKeys);
    for (const MachineKey& k : MachineKeys) {
        // Neither the absolute form nor data/game.dat is checked here: the first key with a
        // non-empty value ends the search.
        if (auto value = machineReg.stringValue(k.key, k.value); value && !value->isEmpty())
            return mapped(*value,
                          QStringLiteral("HKEY_LOCAL_MACHINE\\") + k.key + QStringLiteral(" in system.reg"));
    }
    // Either nullopt or the relative user value that holds no game, kept as the last resort.
    return user;
}

QString logonFromWinePrefix(const QString& prefix)
{
    return WineRegistry::fromFile(prefix + QStringLiteral("/user.reg"), {FrontEndKey})
        .stringValue(FrontEndKey, QStringLiteral("Logon"))
        .value_or(QString());
}

#ifdef Q_OS_WIN
namespace {

std::optional<QString> readWindows(Win32Registry::Root root, const QString& key, const QString& name)
{
    const auto value = Win32Registry::readString(root, key.toStdWString(), name.toStdWString());
    // An empty string is treated like a missing value, so the callers move on to the next key.
    if (!value || value->empty()) return std::nullopt;
    return QString::fromStdWString(*value);
}

} // namespace

std::optional<Recorded> fromWindowsRegistry(const QString& workingFolder)
{
    const auto mapped = [&](const QString& value, const QString& where) {
        const QString folder = isAbsoluteWindowsPath(value) ? QDir::fromNativeSeparators(value)
                                                            : relativeFolder(value, workingFolder);
        return Recorded{value, where, folder};
    };
    std::optional<Recorded> user;
    if (auto value = readWindows(Win32Registry::Root::CurrentUser, GameKey, QStringLiteral("W2Path"))) {
        user = mapped(*value, QStringLiteral("HKEY_CURRENT_USER\\") + GameKey);
        if (isAbsoluteWindowsPath(*value) || holdsGame(user->folder)) return user;
    }
    // The machine's keys are read in the 32-bit view, so the Wow6432Node spellings are not needed.
    for (const MachineKey& k : MachineKeys) {
        if (k.key.contains(QStringLiteral("Wow6432Node"))) continue;
        if (auto value = readWindows(Win32Registry::Root::LocalMachine, k.key, k.value))
            return mapped(*value, QStringLiteral("HKEY_LOCAL_MACHINE\\") + k.key);
    }
    return user;
}

QString logonFromWindowsRegistry()
{
    return readWindows(Win32Registry::Root::CurrentUser, FrontEndKey, QStringLiteral("Logon"))
        .value_or(QString());
}
#endif

} // namespace GameFolder
