#pragma once

#include "core/game/gameimage.h"

#include <QString>

// Loading and saving game.dat as a whole.
namespace GameFile {

/** GamePath + "\data\game.dat", as a local path. */
QString pathFor(const QString& gamePath);

/** Reads the first 3,284 bytes of path. Raises QuillError with the file error's text. */
GameImage load(const QString& path);

/** Writes the whole image; the old file stays intact when the write fails. */
void save(const QString& path, const GameImage& image);

} // namespace GameFile
