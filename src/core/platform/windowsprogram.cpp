/*
 * Classifies a file as a 32-bit, 64-bit or other Windows program. It reads the DOS header, follows
 * its offset at 0x3c to the PE signature, and reads the machine field that comes right after that
 * signature.
 */
#include "core/platform/windowsprogram.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace WindowsProgram {

Kind inspect(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return Kind::Missing;
    if (!info.isFile()) return Kind::NotAFile; // checked before opening: a pipe would block the read
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Kind::Unreadable;

    const QByteArray dos = file.read(64);
    if (dos.size() < 64 || !dos.startsWith("MZ")) return Kind::NotWindows;
    // Bytes 0x3c to 0x3f of the DOS header hold the file offset of the PE header, little-endian.
    const quint32 peOffset = qFromLittleEndian<quint32>(dos.constData() + 0x3c);
    // The signature and the machine field take 6 bytes from peOffset, so an offset past size minus
    // 6 cannot hold them.
    if (peOffset > file.size() - 6 || !file.seek(peOffset)) return Kind::NotWindows;
    const QByteArray pe = file.read(6);
    if (pe.size() < 6 || !pe.startsWith(QByteArray("PE\0\0", 4))) return Kind::NotWindows;
    // 0x014c is the i386 machine code and 0x8664 is AMD64.
    switch (qFromLittleEndian<quint16>(pe.constData() + 4)) {
    case 0x014c:
        return Kind::X86;
    case 0x8664:
        return Kind::X64;
    default:
        return Kind::OtherCpu;
    }
}

} // namespace WindowsProgram
