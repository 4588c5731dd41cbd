#pragma once

class Arguments;

// quillmark-cli doctor: the setup check, printed one line per piece.
namespace Doctor {

/** Runs `doctor [--game-dir DIR] [--listen ADDRESS]`: exit 0 when all is ok, 1 when not, 2 on wrong usage. */
int run(const Arguments& args);

} // namespace Doctor
