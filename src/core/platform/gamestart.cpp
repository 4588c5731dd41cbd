/*
 * Starts worms2.exe detached in its game folder, refusing with a QuillError before anything runs
 * when the start cannot work. start makes the folder absolute and finds the executable. A launcher
 * gets that path as its only argument, with no further checks. Without one the executable is
 * checked, then run directly on Windows or through wine elsewhere. Off Windows the prefix is fixed
 * once, refused for plain wine when it is Proton's, and exported as WINEPREFIX to whatever program
 * runs.
 */
#include "core/platform/gamestart.h"

#include "core/error.h"
#include "core/platform/windowsprogram.h"
#include "core/platform/wineinstall.h"
#include "core/platform/winereg.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace GameStart {
namespace {

const QString ExeName = QStringLiteral("worms2.exe");
// Appended right after a message's last words, hence the leading semicolon.
const QString SeeDoctor = QStringLiteral("; quillmark-cli doctor checks the whole setup");

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Refuses a worms2.exe that is missing or that no system could run.
void checkExecutable(const QString& exe, const QString& folder)
{
    // Only X86 and X64 pass; Missing names the folder searched, the other refusals name the file
    // itself.
    switch (WindowsProgram::inspect(exe)) {
    case WindowsProgram::Kind::Missing:
        throw QuillError(ExeName + QStringLiteral(" was not found in ") + QDir::toNativeSeparators(folder) +
                         SeeDoctor);
    case WindowsProgram::Kind::NotAFile:
    case WindowsProgram::Kind::Unreadable:
        throw QuillError(QDir::toNativeSeparators(exe) +
                         QStringLiteral(" cannot be run: it is not a readable file"));
    case WindowsProgram::Kind::NotWindows:
    case WindowsProgram::Kind::OtherCpu:
        throw QuillError(QDir::toNativeSeparators(exe) +
                         QStringLiteral(" cannot be run: it is not a Windows program for this computer"));
    case WindowsProgram::Kind::X86:
    case WindowsProgram::Kind::X64:
        break;
    }
}

// The launcher as given on the search path or as a path of its own.
QString resolveLauncher(const QString& launcher, const QProcessEnvironment& environment)
{
    QString program;
    // A name with either separator is a path, relative to this process's working folder, and must
    // be an executable file; a bare name is sought only in the given environment's PATH, and an
    // empty PATH means not found.
    if (launcher.contains(u'/') || launcher.contains(u'\\')) {
        const QFileInfo info(launcher);
        if (info.isFile() && info.isExecutable()) program = info.absoluteFilePath();
    } else {
        const QStringList folders =
            environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
        if (!folders.isEmpty()) program = QStandardPaths::findExecutable(launcher, folders);
    }
    if (program.isEmpty())
        throw QuillError(QStringLiteral("The launcher ") + quoted(launcher) +
                         QStringLiteral(" was not found or cannot be run (see --launcher)"));
    return program;
}

#ifndef Q_OS_WIN
QString winePrefix(const Request& request)
{
    if (!request.winePrefix.isEmpty()) return request.winePrefix;
    // HOME comes from the request's environment, else this process's home; WINEPREFIX and HOME
    // then go to WinePrefix::locate.
    const QString home = request.environment.value(QStringLiteral("HOME"), QDir::homePath());
    return WinePrefix::locate(request.environment.value(QStringLiteral("WINEPREFIX")), home);
}

// Wine from the search path, refused when the game needs 32-bit support it lacks.
QString resolveWine(const QString& exe, const QProcessEnvironment& environment)
{
    const QString wine = WineInstall::find(environment.value(QStringLiteral("PATH")));
    if (wine.isEmpty())
        throw QuillError(
            QStringLiteral("Wine is needed to run ") + ExeName +
            QStringLiteral(", but no \"wine\" was found on PATH. Install Wine, or name the program "
                           "that runs it with --launcher") +
            SeeDoctor);
    // Only a 32-bit executable with a Wine whose 32-bit support is a definite No is refused; an
    // X64 game or any other answer goes ahead.
    if (WindowsProgram::inspect(exe) == WindowsProgram::Kind::X86 &&
        WineInstall::bitness(wine).support32 == WineInstall::Support::No)
        throw QuillError(ExeName + QStringLiteral(" is a 32-bit Windows program, but the Wine at ") + wine +
                         QStringLiteral(" cannot run 32-bit programs. Install 32-bit Wine (on Debian: "
                                        "dpkg --add-architecture i386, apt-get update, apt-get install "
                                        "wine32:i386)") +
                         SeeDoctor);
    return wine;
}
#endif

} // namespace

QString protonRefusal(const QString& prefix)
{
    return QStringLiteral("The game is in ") + QDir::toNativeSeparators(prefix) +
           QStringLiteral(
               ", a Wine prefix of Steam's Proton, which no other Wine may run: it would convert the "
               "prefix to its own version and can break it for Steam. Start the game from Steam, "
               "or start Quillmark with --launcher naming a program that runs worms2.exe with "
               "Proton");
}

QString executableIn(const QString& folder)
{
    const QString exact = folder + u'/' + ExeName;
#ifndef Q_OS_WIN
    // Installers copied from a CD may have written WORMS2.EXE; Windows would not mind.
    if (!QFileInfo::exists(exact)) {
        // Entries, hidden and system files included, are compared without case and the first match
        // wins: a folder holding WORMS2.EXE gives folder/WORMS2.EXE. With no match the exact path
        // is returned, so checkExecutable reports it missing.
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QString& entry : entries) {
            if (entry.compare(ExeName, Qt::CaseInsensitive) == 0) return folder + u'/' + entry;
        }
    }
#endif
    return exact;
}

qint64 start(const Request& request)
{
    if (request.gameFolder.isEmpty())
        throw QuillError(QStringLiteral("The game folder is not known: no --game-dir was given, none was "
                                        "chosen in the window, and no W2Path leads to the game") +
                         SeeDoctor);
    // Absolute, as the working folder changes for the game.
    const QString folder = QDir(request.gameFolder).absolutePath();
    const QString exe = executableIn(folder);
    QProcessEnvironment environment = request.environment;
#ifndef Q_OS_WIN
    // Fixed before the branch so the Proton check and the exported WINEPREFIX name the same
    // prefix, with a launcher or without one.
    const QString prefix = winePrefix(request);
#endif
    QProcess process;
    if (!request.launcher.isEmpty()) {
        // The launcher decides how (and whether) the game runs; it gets the full path.
        process.setProgram(resolveLauncher(request.launcher, environment));
        process.setArguments({exe});
    } else {
        checkExecutable(exe, folder);
#ifdef Q_OS_WIN
        process.setProgram(exe);
#else
        if (WinePrefix::isProton(prefix)) throw QuillError(protonRefusal(prefix));
        process.setProgram(resolveWine(exe, environment));
        process.setArguments({exe});
#endif
    }
#ifndef Q_OS_WIN
    // The game's DLL settings live in the prefix its registry was read from. A
    // launcher for Proton finds the prefix's folder as Steam names it too.
    environment.insert(QStringLiteral("WINEPREFIX"), prefix);
    if (WinePrefix::isProton(prefix))
        environment.insert(QStringLiteral("STEAM_COMPAT_DATA_PATH"), QFileInfo(prefix).path());
#endif
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::toNativeSeparators(folder));
    // The game gets no input from this program's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 id = 0;
    // id stays 0 unless the start succeeds; a failure names the program tried, which is the
    // launcher or wine when one was used.
    if (!process.startDetached(&id))
        throw QuillError(ExeName + QStringLiteral(" could not be started (") +
                         QDir::toNativeSeparators(process.program()) + QStringLiteral(": ") +
                         process.errorString() + u')');
    return id;
}

} // namespace GameStart
