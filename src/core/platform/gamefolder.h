#pragma once

#include <QString>
#include <optional>

// Where the game's installer recorded the game folder (W2Path) and the front
// end's log-on name, and how that folder is found on this system.
namespace GameFolder {

inline const QString GameKey = QStringLiteral("Software\\Team17SoftwareLTD\\Worms2");
inline const QString FrontEndKey = QStringLiteral("Software\\Team17SoftwareLTD\\FRONTEND\\Worms2");

struct Recorded
{
    QString value;  // as recorded: C:\Games\Worms2, or "." on some patched installations
    QString where;  // the registry and key it was found in, for the setup check
    QString folder; // as a local path; empty when the value cannot be mapped
};

/**
 * W2Path from the Wine prefix: the user's key first, then the machine's keys
 * (the game's own, its 32-bit view, the network lobby's registration) when the
 * user's is missing or relative and holds no game. A relative value is taken
 * relative to workingFolder. nullopt when no key holds it.
 */
std::optional<Recorded> fromWinePrefix(const QString& prefix, const QString& workingFolder);

/** The front end's Logon from the Wine prefix; empty when missing. */
QString logonFromWinePrefix(const QString& prefix);

#ifdef Q_OS_WIN
/** The same from the Windows registry. */
std::optional<Recorded> fromWindowsRegistry(const QString& workingFolder);
/** The front end's Logon from the Windows registry; empty when missing. */
QString logonFromWindowsRegistry();
#endif

} // namespace GameFolder
