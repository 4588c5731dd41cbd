/*
 * Builds the report behind the setup check. It runs the same game search the program uses and
 * lists every place the game was found. It then checks the chosen game step by step: the Wine
 * prefix (not on Windows), W2Path, the folder, data/game.dat, worms2.exe, wine and 32-bit support
 * (not on Windows), and the listening ports. Each step returns one Finding made by ok or problem,
 * and a problem carries the fix text shown to the user. Later steps use what earlier ones found:
 * checkExecutable passes the program's kind on to check32Bit. No step stops the run, so the report
 * holds a finding for every step.
 */
#include "core/platform/setupcheck.h"

#include "core/game/gamefile.h"
#include "core/game/gameimage.h"
#include "core/platform/gamefolder.h"
#include "core/platform/gamesearch.h"
#include "core/platform/gamestart.h"
#include "core/platform/windowsprogram.h"
#include "core/platform/wineinstall.h"
#include "core/platform/winereg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <cstring>

namespace SetupCheck {
namespace {

Finding ok(const QString& text)
{
    return {true, text, {}};
}

Finding problem(const QString& text, const QString& fix)
{
    return {false, text, fix};
}

#ifndef Q_OS_WIN
QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}
#endif

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/** "a, b and c" */
QString listed(const QStringList& items)
{
    // No items give an empty string and one item gives itself. Otherwise all but the last are
    // joined by commas, then " and " and the last: 6000, 6001, 6002 gives "6000, 6001 and 6002".
    if (items.size() < 2) return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// Copies the fields the two structs share; listen and ports belong only to the setup check and
// never reach the search.
GameSearch::Inputs searchInputs(const Inputs& inputs)
{
    GameSearch::Inputs search;
    search.gameDir = inputs.gameDir;
    search.storedFolder = inputs.storedFolder;
    search.environment = inputs.environment;
    search.workingFolder = inputs.workingFolder;
    return search;
}

QString forgetHint()
{
    return QStringLiteral("quillmark --forget-game-folder forgets it");
}

// Every case is ok: a stored folder that no longer holds data/game.dat is only noted as passed
// over, with the hint for forgetting it.
Finding checkStored(const QString& stored)
{
    if (stored.isEmpty())
        return ok(QStringLiteral("no game folder is stored (\"Choose the Game Folder...\" in the window "
                                 "stores one)"));
    if (!QFileInfo(GameFile::pathFor(stored)).isFile())
        return ok(QStringLiteral("the stored game folder ") + native(stored) +
                  QStringLiteral(" no longer holds data/game.dat, so it is passed over (") + forgetHint() +
                  u')');
    return ok(QStringLiteral("stored game folder ") + native(stored) +
              QStringLiteral(", chosen in the window (") + forgetHint() + u')');
}

// A candidate without data/game.dat says so instead of showing a time; holdsGame decides which.
QString writtenText(const GameSearch::Candidate& candidate)
{
    if (!candidate.holdsGame()) return QStringLiteral("no data/game.dat");
    return QStringLiteral("data/game.dat written ") +
           candidate.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The labels rest on order: the first candidate gets "chosen: " and every later one "also found:
// ". An empty list becomes the single problem naming where the search looked.
QList<Finding> listCandidates(const QList<GameSearch::Candidate>& candidates,
                              const GameSearch::Result& located)
{
    QList<Finding> found;
    if (candidates.isEmpty()) {
        found.append(problem(QStringLiteral("no game folder was found: ") + located.lookedIn,
                             QStringLiteral("install the game, choose its folder in the window (\"Choose the "
                                            "Game Folder...\"), or start quillmark with --game-dir")));
        return found;
    }
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const GameSearch::Candidate& candidate = candidates[i];
        found.append(ok((i == 0 ? QStringLiteral("chosen: ") : QStringLiteral("also found: ")) +
                        QStringLiteral("the game folder ") + native(candidate.folder) + u' ' +
                        candidate.origin() + QStringLiteral(" (") + writtenText(candidate) + u')'));
    }
    return found;
}

#ifndef Q_OS_WIN
// First explains where the prefix came from. Then it checks, in order, that a WINEPREFIX-given
// path is absolute, that the path is a Wine prefix, and that WinePrefix::isProton does not match
// it. The first failure becomes the finding.
Finding checkPrefix(const GameSearch::Candidate& game, const QProcessEnvironment& env)
{
    const QString path = game.prefix;
    QString why;
    switch (game.prefixFrom) {
    case GameSearch::PrefixFrom::Variable:
        why = QStringLiteral("from WINEPREFIX");
        break;
    case GameSearch::PrefixFrom::Default:
        why = QStringLiteral("Wine's default, as WINEPREFIX is not set");
        // With WINEPREFIX set but the default prefix used anyway, the text says the game was found
        // there instead of claiming the variable is unset.
        if (!env.value(QStringLiteral("WINEPREFIX")).isEmpty())
            why = QStringLiteral("Wine's default, where the game was found");
        break;
    case GameSearch::PrefixFrom::Launcher:
        why = game.launcher + QStringLiteral("'s, where the game was found");
        break;
    case GameSearch::PrefixFrom::GameFolder:
        why = QStringLiteral("the game folder lies in it");
        break;
    }
    const QString variable = env.value(QStringLiteral("WINEPREFIX"));
    // Checked only when the prefix came from the variable: a relative value such as "games/w2" is
    // refused before the prefix itself is examined.
    if (game.prefixFrom == GameSearch::PrefixFrom::Variable && QDir::isRelativePath(variable))
        return problem(QStringLiteral("WINEPREFIX is ") + quoted(variable) +
                           QStringLiteral(", not an absolute path, which Wine refuses"),
                       QStringLiteral("set WINEPREFIX to the full path of the prefix the game is in"));
    // The message tells an absent path apart from one that exists but lacks a prefix's files.
    if (!WinePrefix::isPrefix(path))
        return problem(QStringLiteral("Wine prefix ") + path + QStringLiteral(" (") + why +
                           (QFileInfo::exists(path) ? QStringLiteral(") is not a Wine prefix: it has no "
                                                                     "user.reg or system.reg and dosdevices/")
                                                    : QStringLiteral(") does not exist")),
                       QStringLiteral("set WINEPREFIX to the prefix the game is installed in, or make this "
                                      "one with `WINEPREFIX=") +
                           path + QStringLiteral(" wineboot -i` and install the game into it"));
    if (WinePrefix::isProton(path))
        return problem(
            GameStart::protonRefusal(path),
            QStringLiteral("start the game from Steam, or start quillmark with --launcher PROGRAM, "
                           "a program that runs worms2.exe with Proton"));
    return ok(QStringLiteral("Wine prefix ") + path + QStringLiteral(" (") + why + u')');
}
#endif

// W2Path matters only when the folder came from the registry or a Wine prefix; the two explicit
// sources return ok at once.
Finding checkW2Path(const GameSearch::Candidate& game)
{
    switch (game.source) {
    case GameSearch::Source::GameDirOption:
        return ok(QStringLiteral("game folder given with --game-dir (W2Path is not read)"));
    case GameSearch::Source::StoredFolder:
        return ok(QStringLiteral("game folder chosen in the window (W2Path is not read)"));
    case GameSearch::Source::Registry:
    case GameSearch::Source::WinePrefix:
        break;
    }
#ifdef Q_OS_WIN
    const QString lookedIn = QStringLiteral("HKEY_CURRENT_USER\\") + GameFolder::GameKey;
    const QString record = QStringLiteral("reinstall the game, choose its folder in the window, or start "
                                          "quillmark with --game-dir");
#else
    const QString prefix = game.prefix;
    const QString lookedIn = QStringLiteral("HKEY_CURRENT_USER\\") + GameFolder::GameKey +
                             QStringLiteral(" in ") + prefix +
                             QStringLiteral("/user.reg, nor in system.reg; nor in a launcher's Wine prefix");
    const QString record =
        QStringLiteral("install the game into this prefix, or record its folder with `WINEPREFIX=") + prefix +
        QStringLiteral(" wine reg add 'HKCU\\Software\\Team17SoftwareLTD\\Worms2' /v W2Path "
                       "/d 'C:\\Games\\Worms2' /f`, or choose its folder in the window, or start quillmark "
                       "with --game-dir");
#endif
    if (game.w2Path.isEmpty())
        return problem(QStringLiteral("W2Path is not set (not in ") + lookedIn + u')', record);
    // W2Path is set but produced no folder, so its drive had no mapping. For W2Path "D:\Games\W2",
    // left(2).toLower() gives "d:", and the fix names dosdevices/d:.
    if (game.folder.isEmpty())
        return problem(game.recorded() + QStringLiteral(" names a drive the prefix does not have"),
                       QStringLiteral("add the drive with winecfg (Drives), or link dosdevices/") +
                           game.w2Path.left(2).toLower() +
                           QStringLiteral(" to its folder, or correct W2Path"));
    return ok(game.recorded() + QStringLiteral(" is the folder ") + native(game.folder));
}

// exists is tested before isDir, so a missing path and a file standing in its place get different
// fixes.
Finding checkFolder(const std::optional<QString>& folder)
{
    if (!folder)
        return problem(QStringLiteral("no game folder to check"),
                       QStringLiteral("record W2Path (see above), choose the game folder in the window, or "
                                      "start quillmark with --game-dir"));
    const QFileInfo info(*folder);
    if (!info.exists())
        return problem(QStringLiteral("game folder ") + native(*folder) + QStringLiteral(" does not exist"),
                       QStringLiteral("correct W2Path, or install the game there"));
    if (!info.isDir())
        return problem(QStringLiteral("game folder ") + native(*folder) + QStringLiteral(" is not a folder"),
                       QStringLiteral("correct W2Path"));
    return ok(QStringLiteral("game folder ") + native(*folder) + QStringLiteral(" exists"));
}

QString describeGame(const GameImage& game)
{
    if (!game.isNetworkGame()) return QStringLiteral("an offline game of %1 teams").arg(game.teamCount());
    // Index 0 is reported as the host and any other index as that player, so index 2 reads "player
    // 2".
    const int local = game.localPlayerIndex();
    const QString role = local == 0 ? QStringLiteral("the host") : QStringLiteral("player %1").arg(local);
    return QStringLiteral("a network game of %1 players in which this copy is %2")
        .arg(game.playerCount())
        .arg(role);
}

Finding checkGameFile(const std::optional<QString>& folder)
{
    if (!folder || !QFileInfo(*folder).isDir())
        return problem(QStringLiteral("data/game.dat not checked: no game folder"),
                       QStringLiteral("see above"));
    const QString path = GameFile::pathFor(*folder);
    const QString rewrite =
        QStringLiteral("start a game from the game's front end, which writes it (or write a "
                       "demo game with `quillmark-cli demo ") +
        native(*folder) + QStringLiteral("`)");
    const QFileInfo info(path);
    // The checks run from the most basic to the least basic (exists, regular file, size, readable,
    // whole, writable), so the user sees the fix for the first thing wrong.
    if (!info.exists()) return problem(native(path) + QStringLiteral(" is missing"), rewrite);
    // A pipe or device would block a read: only a regular file is opened.
    if (!info.isFile())
        return problem(native(path) + QStringLiteral(" is not a regular file"),
                       QStringLiteral("remove it, then ") + rewrite);
    // The size is compared before opening, so a wrong-sized file is never read.
    if (info.size() != GameLayout::FileSize)
        return problem(native(path) + QStringLiteral(" has %1 bytes, not 3,284").arg(info.size()),
                       QStringLiteral("replace it: ") + rewrite);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return problem(native(path) + QStringLiteral(" cannot be read (") + file.errorString() + u')',
                       QStringLiteral("give yourself read and write access (chmod u+rw)"));
    const QByteArray data = file.read(GameLayout::FileSize);
    // A short read catches a file that shrank or failed after the size check.
    if (data.size() != GameLayout::FileSize)
        return problem(native(path) + QStringLiteral(" cannot be read whole"),
                       QStringLiteral("replace it: ") + rewrite);
    if (!info.isWritable())
        return problem(native(path) + QStringLiteral(" is read-only, so the start cannot save it"),
                       QStringLiteral("give yourself write access (chmod u+w)"));
    // The bytes are copied into a GameImage only to describe the game; nothing is written back.
    GameImage game;
    std::memcpy(game.bytes().data(), data.constData(), GameLayout::FileSize);
    return ok(QStringLiteral("data/game.dat: 3,284 bytes, ") + describeGame(game));
}

// The inspected kind is written through kind even when it is a problem, so check32Bit can judge
// against it. With no folder, kind keeps the caller's value.
Finding checkExecutable(const std::optional<QString>& folder, WindowsProgram::Kind* kind)
{
    if (!folder || !QFileInfo(*folder).isDir())
        return problem(QStringLiteral("worms2.exe not checked: no game folder"), QStringLiteral("see above"));
    const QString exe = GameStart::executableIn(*folder);
    *kind = WindowsProgram::inspect(exe);
    switch (*kind) {
    case WindowsProgram::Kind::Missing:
        return problem(
            QStringLiteral("worms2.exe is missing in ") + native(*folder),
            QStringLiteral("correct W2Path to the folder that holds worms2.exe, or reinstall the game"));
    case WindowsProgram::Kind::NotAFile:
    case WindowsProgram::Kind::Unreadable:
        return problem(native(exe) + QStringLiteral(" is not a readable file"),
                       QStringLiteral("reinstall the game, or give yourself read access (chmod u+r)"));
    case WindowsProgram::Kind::NotWindows:
    case WindowsProgram::Kind::OtherCpu:
        return problem(native(exe) + QStringLiteral(" is not a Windows program for this computer"),
                       QStringLiteral("reinstall the game"));
    case WindowsProgram::Kind::X86:
        return ok(native(exe) + QStringLiteral(": a 32-bit Windows program"));
    case WindowsProgram::Kind::X64:
        break;
    }
    // X64 leaves the switch to reach this return.
    return ok(native(exe) + QStringLiteral(": a 64-bit Windows program"));
}

#ifndef Q_OS_WIN
const QString InstallWine =
    QStringLiteral("install Wine (on Debian: apt-get install wine wine64, and wine32:i386 "
                   "for 32-bit programs), or start quillmark with --launcher naming your Wine");

// The found path is written through wine even when the version query fails, so check32Bit still
// inspects that installation. It is empty when PATH has no wine.
Finding checkWine(const QProcessEnvironment& env, QString* wine)
{
    *wine = WineInstall::find(env.value(QStringLiteral("PATH")));
    if (wine->isEmpty()) return problem(QStringLiteral("no wine on PATH"), InstallWine);
    // WINEDEBUG=-all is set on a copy of the environment, which keeps Wine's debug output out of
    // the version text without changing the caller's environment.
    QProcessEnvironment quiet = env;
    quiet.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    const QString version = WineInstall::version(*wine, quiet);
    if (version.isEmpty())
        return problem(QStringLiteral("wine at ") + *wine +
                           QStringLiteral(" does not answer `wine --version`"),
                       QStringLiteral("repair the Wine installation, or ") + InstallWine);
    return ok(QStringLiteral("wine ") + version + QStringLiteral(" at ") + *wine);
}

// A Wine without 32-bit support is a problem only when worms2.exe is not 64-bit. A layout the
// check does not know is reported as ok but unverified, not as a problem.
Finding check32Bit(const QString& wine, WindowsProgram::Kind game)
{
    if (wine.isEmpty())
        return problem(QStringLiteral("32-bit support not checked: no wine"), QStringLiteral("see above"));
    const WineInstall::Bitness found = WineInstall::bitness(wine);
    switch (found.support32) {
    case WineInstall::Support::Yes:
        return ok(QStringLiteral("Wine runs 32-bit Windows programs (") + found.evidence + u')');
    case WineInstall::Support::No:
        if (game == WindowsProgram::Kind::X64)
            return ok(QStringLiteral("this Wine runs only 64-bit Windows programs (only ") + found.evidence +
                      QStringLiteral("), enough for this 64-bit worms2.exe"));
        return problem(
            QStringLiteral("this Wine runs only 64-bit Windows programs (only ") + found.evidence +
                QStringLiteral("), and the game is 32-bit"),
            QStringLiteral("install 32-bit Wine (on Debian: dpkg --add-architecture i386 && apt-get "
                           "update && apt-get install wine32:i386)"));
    case WineInstall::Support::Unknown:
        break;
    }
    return ok(
        QStringLiteral("Wine under ") + found.evidence +
        QStringLiteral(" is laid out in a way this check does not know; 32-bit support was not verified"));
}
#endif

// Each port is tried by really listening with a temporary QTcpServer, which closes when it goes
// out of scope at the end of that pass. Only the last failure's error text is kept for the
// message.
Finding checkPorts(const QHostAddress& address, const QList<quint16>& ports)
{
    QStringList free;
    QStringList taken;
    QString reason;
    for (const quint16 port : ports) {
        QTcpServer server;
        if (server.listen(address, port)) {
            free.append(QString::number(port));
        } else {
            taken.append(QString::number(port));
            reason = server.errorString();
        }
    }
    // AnyIPv4 is shown as "all addresses" and any other address as its text, such as 127.0.0.2.
    const QString where =
        address == QHostAddress(QHostAddress::AnyIPv4) ? QStringLiteral("all addresses") : address.toString();
    if (taken.isEmpty())
        return ok(QStringLiteral("ports ") + listed(free) + QStringLiteral(" are free to listen on (") +
                  where + u')');
    // Singular or plural by the count of taken ports: one taken port 6000 reads "port 6000", two
    // read "ports 6000 and 6001".
    return problem(
        (taken.size() == 1 ? QStringLiteral("port ") : QStringLiteral("ports ")) + listed(taken) +
            QStringLiteral(" cannot be listened on (") + where + QStringLiteral(": ") + reason + u')',
        QStringLiteral("close the program that holds them (another copy of Quillmark?); copies on one "
                       "machine each need their own --listen address (127.0.0.2, ...)"));
}

} // namespace

Report run(const Inputs& inputs)
{
    Report report;
    const GameSearch::Inputs search = searchInputs(inputs);
    // The search runs once and its result feeds both lists; everyCandidate gets the same inputs
    // and result, so the listing agrees with the choice.
    const GameSearch::Result located = GameSearch::locate(search);
    report.search.append(checkStored(inputs.storedFolder));
    report.search.append(listCandidates(GameSearch::everyCandidate(search, located), located));

    const GameSearch::Candidate& game = located.chosen;
    QList<Finding>& findings = report.checks;
#ifndef Q_OS_WIN
    findings.append(checkPrefix(game, inputs.environment));
#endif
    findings.append(checkW2Path(game));
    // An empty folder from the search becomes nullopt, so the later checks report "no game folder"
    // instead of testing an empty path.
    const std::optional<QString> folder =
        game.folder.isEmpty() ? std::nullopt : std::optional<QString>(game.folder);
    findings.append(checkFolder(folder));
    findings.append(checkGameFile(folder));
    // Starts as Missing and stays so when there is no folder to inspect; check32Bit reads it to
    // judge whether a 64-bit-only Wine is enough.
    WindowsProgram::Kind kind = WindowsProgram::Kind::Missing;
    findings.append(checkExecutable(folder, &kind));
#ifndef Q_OS_WIN
    QString wine;
    findings.append(checkWine(inputs.environment, &wine));
    findings.append(check32Bit(wine, kind));
#endif
    findings.append(checkPorts(inputs.listen, inputs.ports));
    return report;
}

} // namespace SetupCheck
