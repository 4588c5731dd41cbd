#pragma once

#include "core/game/gameimage.h"

#include <QString>

// Loading and saving game.dat as a whole.
namespace GameFile {

/** GamePath + "\data\game.dat", as a local path. */
QString pathFor(const QString& gamePath);

/**
 * Reads the first 3,284 bytes of path, which must be a regular file that may
 * be written (the window writes it back). Raises QuillError with the file
 * error's text.
 */
GameImage load(const QString& path);

/** Reads the first 3,284 bytes of path, needing only read access (to look, not to write back). */
GameImage read(const QString& path);

/**
 * Writes the whole image: the file holds the old or the new 3,284 bytes
 * whenever the program stops, and stays intact when the write fails.
 */
void save(const QString& path, const GameImage& image);

} // namespace GameFile
