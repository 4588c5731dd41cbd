#pragma once

#include <QStringList>

// quillmark-cli's commands for the setup as text: export, import and diff.
// Each takes the arguments after its name and returns the exit status; a
// failure of export or import raises QuillError (status 1, one line).
namespace SetupCommands {

/** The lines these commands add to the program's usage text. */
extern const char* const Usage;

/** export GAME_DAT [-o FILE]: the game as a JSON document, on standard output or written to FILE. */
int exportGame(const QStringList& args);

/** import FILE GAME_DAT: applies the JSON document FILE to GAME_DAT, or writes nothing. */
int importGame(const QStringList& args);

/** diff A B: one line per setup difference; 0 when equal, 1 when they differ, 2 on any other error. */
int diff(const QStringList& args);

} // namespace SetupCommands
