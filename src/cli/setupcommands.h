#pragma once

class Arguments;

// quillmark-cli's commands for the setup as text: export, import and diff.
// Each takes its command's arguments and returns the exit status; a failure
// of export or import raises QuillError (status 1, one line), wrong usage
// UsageError.
namespace SetupCommands {

/** export GAME_DAT [-o FILE]: the game as a JSON document, on standard output or written to FILE. */
int exportGame(const Arguments& args);

/** import FILE GAME_DAT [--force]: applies the JSON document FILE to GAME_DAT, or writes nothing. */
int importGame(const Arguments& args);

/** diff A B: one line per setup difference; 0 when equal, 1 when they differ, 2 on any other error. */
int diff(const Arguments& args);

} // namespace SetupCommands
