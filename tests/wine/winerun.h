#pragma once

// Running real Wine from the tests: a quiet environment for one prefix, every
// run bounded, and the reason when Wine cannot be used here (the test then
// skips rather than passes).
#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace WineRun {

/** The folder of the Windows programs built with MinGW for these tests. */
inline QString programs()
{
    return QStringLiteral(QUILLMARK_WINE_PROGRAMS);
}

/** Why the Wine tests cannot run here; empty when they can. */
inline QString unusable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        return QStringLiteral("wine is not on PATH (scripts/install-deps installs it)");
    if (QStandardPaths::findExecutable(QStringLiteral("wineserver")).isEmpty())
        return QStringLiteral("wineserver is not on PATH (scripts/install-deps installs it)");
    if (!QFileInfo::exists(programs() + QStringLiteral("/standin.exe")))
        return QStringLiteral(
            "the test programs were not built: x86_64-w64-mingw32-g++ was not found when the "
            "build was configured (scripts/install-deps installs it)");
    return {};
}

/**
 * The environment for prefix: small and quiet (no Mono or Gecko installer,
 * no debug channels), file names as UTF-8, and no display to open.
 */
inline QProcessEnvironment environment(const QString& prefix)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

struct Result
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err; // Wine's first-run notes land here and are not judged
};

/** Runs program (wine, wineboot, wineserver) with args in prefix; kills it after timeoutMs. */
inline Result run(const QString& prefix, const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment(prefix));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    Result result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

/** Waits until the prefix's server has ended, which writes the registry files. */
inline bool flushRegistry(const QString& prefix)
{
    return run(prefix, QStringLiteral("wineserver"), {QStringLiteral("-w")}, 60000).finished;
}

/** Ends the prefix's server and whatever still runs in it. */
inline void stop(const QString& prefix)
{
    run(prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30000);
}

} // namespace WineRun
