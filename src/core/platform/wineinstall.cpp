/*
 * Finds the wine program on a PATH list, runs it with --version, and judges whether its
 * installation can run 32-bit Windows programs. bitness follows the wine program through links,
 * goes up two folders to the installation root, and walks that root's lib folders looking for
 * ntdll files. A 32-bit ntdll settles the answer as yes at once. A 64-bit one is only remembered,
 * and becomes the answer no when no 32-bit one turns up.
 */
#include "core/platform/wineinstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace WineInstall {
namespace {

// version waits this long for wine to finish before killing it.
constexpr int VersionTimeoutMs = 10000;

// The library folders a Wine installation under root may use: lib, lib32,
// lib64 and Debian's multiarch folders (lib/x86_64-linux-gnu, lib/i386-linux-gnu).
QStringList libraryFolders(const QString& root)
{
    QStringList folders;
    for (const QString& lib : {QStringLiteral("lib"), QStringLiteral("lib32"), QStringLiteral("lib64")}) {
        const QString folder = root + u'/' + lib;
        if (!QFileInfo(folder).isDir()) continue;
        folders.append(folder);
        const QStringList subfolders =
            QDir(folder).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& sub : subfolders)
            folders.append(folder + u'/' + sub);
    }
    return folders;
}

// The ELF class byte of a shared object: 1 for 32-bit, 2 for 64-bit, 0 when it is no ELF file.
int elfClass(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(5);
    // The fifth byte of an ELF header is its class, and it is returned as it stands.
    return head.size() == 5 && head.startsWith("\x7f"
                                               "ELF")
               ? head.at(4)
               : 0;
}

} // namespace

QString find(const QString& pathVariable)
{
    const QStringList folders = pathVariable.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // With an empty folder list, findExecutable would search this process's own PATH instead, so
    // nothing is looked up.
    if (folders.isEmpty()) return {};
    return QStandardPaths::findExecutable(QStringLiteral("wine"), folders);
}

QString version(const QString& wine, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Input comes from the null device, so wine reads end of input instead of waiting on this
    // program's input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(wine, {QStringLiteral("--version")});
    if (!process.waitForFinished(VersionTimeoutMs)) {
        // The killed process gets a short wait so it is reaped before the QProcess is destroyed.
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // A crash or a non-zero exit code both count as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

Bitness bitness(const QString& wine)
{
    // bin/wine (or a link to it) sits beside the installation's lib folders.
    const QString target = QFileInfo(wine).canonicalFilePath();
    // For example, /usr/bin/wine gives /usr/bin and then the root /usr. An empty canonical path
    // (the file is missing or a link is broken) falls back to the path as given.
    const QString root = QFileInfo(QFileInfo(target.isEmpty() ? wine : target).absolutePath()).absolutePath();
    QString only64;
    for (const QString& folder : libraryFolders(root)) {
        const QString i386 = folder + QStringLiteral("/wine/i386-windows/ntdll.dll");
        // This is the Wine 6 and later layout: a 32-bit PE ntdll answers yes at once, ahead of
        // anything 64-bit found earlier.
        if (QFileInfo(i386).isFile()) return {Support::Yes, i386};
        const QString x64 = folder + QStringLiteral("/wine/x86_64-windows/ntdll.dll");
        // Only the first 64-bit file found is kept as evidence.
        if (QFileInfo(x64).isFile() && only64.isEmpty()) only64 = x64;
        const QString old = folder + QStringLiteral("/wine/ntdll.dll.so");
        const int elf = elfClass(old);
        // This is the older layout, where ntdll.dll.so is an ELF library; class 1 means 32-bit.
        if (elf == 1) return {Support::Yes, old};
        if (elf == 2 && only64.isEmpty()) only64 = old;
    }
    if (!only64.isEmpty()) return {Support::No, only64};
    // With nothing found, the searched root is the evidence.
    return {Support::Unknown, root};
}

} // namespace WineInstall
