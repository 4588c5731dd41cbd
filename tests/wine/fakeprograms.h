#pragma once

// Stand-ins for the tests that need no real Wine: Windows program headers,
// shell scripts, and Wine installations laid out as the real ones are.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtEndian>

#include "support/testsupport.h"

namespace FakePrograms {

/** Writes a file that starts as a Windows program for machine (0x14c 32-bit, 0x8664 64-bit). */
inline bool writeWindowsProgram(const QString& path, quint16 machine)
{
    QByteArray bytes(128, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    qToLittleEndian<quint32>(64, bytes.data() + 0x3c);
    bytes.replace(64, 4, QByteArray("PE\0\0", 4));
    qToLittleEndian<quint16>(machine, bytes.data() + 68);
    return TestSupport::writeFile(path, bytes);
}

/** Writes an executable shell script. */
inline bool writeScript(const QString& path, const QByteArray& body)
{
    if (!TestSupport::writeFile(path, "#!/bin/sh\n" + body + '\n')) return false;
    QFile file(path);
    return file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

/**
 * A Wine installation under root as Debian lays it out: bin/wine answering
 * --version and doing body when run, the 64-bit parts, and the 32-bit parts
 * when with32.
 */
inline bool makeWine(const QString& root, bool with32, const QByteArray& body = QByteArray())
{
    const QByteArray script =
        "if [ \"$1\" = --version ]; then echo 'wine-9.0 (stand-in)'; exit 0; fi\n" + body;
    return writeScript(root + QStringLiteral("/bin/wine"), script) &&
           TestSupport::writeFile(
               root + QStringLiteral("/lib/x86_64-linux-gnu/wine/x86_64-windows/ntdll.dll"), "MZ") &&
           (!with32 || TestSupport::writeFile(
                           root + QStringLiteral("/lib/i386-linux-gnu/wine/i386-windows/ntdll.dll"), "MZ"));
}

} // namespace FakePrograms
