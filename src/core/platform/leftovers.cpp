// What the game's installer leaves behind, and whether a started game still runs.
#include "core/platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#endif

namespace {

void removeRegularFile(const QString& path)
{
    const QFileInfo file(path);
    // A link may point anywhere: it is left alone, and so is what it points to.
    if (file.isSymLink() || !file.isFile()) return;
    QFile::remove(path);
}

} // namespace

namespace Platform {

void removeInstallerLeftovers(const QString& gameFolder)
{
    if (gameFolder.isEmpty()) return;
    const QFileInfo folder(gameFolder);
    if (!folder.isDir() || folder.isSymLink()) return;
    const QDir dir(folder.absoluteFilePath());
    for (const QString& name : {QStringLiteral("Install.exe"), QStringLiteral("UnInstall.exe")})
        removeRegularFile(dir.filePath(name));
#ifdef Q_OS_WIN
    // The root of the game folder's drive ("C:/").
    const QString path = dir.absolutePath();
    if (path.size() >= 2 && path.at(1) == u':') removeRegularFile(path.left(2) + QStringLiteral("/wee.wee"));
#endif
}

bool isRunning(qint64 processId)
{
    if (processId <= 0) return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (!process) return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
#endif
}

} // namespace Platform
