#pragma once

#include <QString>

// What kind of program a file is, read from its headers (MZ, then PE):
// enough to tell whether it can run at all and whether it needs 32-bit Wine.
namespace WindowsProgram {

enum class Kind {
    Missing,    // nothing at the path
    NotAFile,   // a folder, a device, a pipe ...
    Unreadable, // no read access
    NotWindows, // not a 32- or 64-bit Windows program (text, a DOS program, a Linux program ...)
    X86,        // 32-bit (the game)
    X64,        // 64-bit
    OtherCpu,   // a Windows program for another processor
};

/** The kind of the file at path; reads at most its headers. */
Kind inspect(const QString& path);

} // namespace WindowsProgram
