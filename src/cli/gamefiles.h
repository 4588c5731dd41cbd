#pragma once

#include "core/error.h"
#include "core/game/gameimage.h"

#include <QString>

// The files quillmark-cli reads and writes, with errors that name the whole
// path, and its guard for game.dat: a file that is not 3,284 bytes long is
// most likely not a game, so it is read with a warning and written only when
// asked to with --force.
namespace GameFiles {

/** The whole path of path (absolute, in the system's spelling), as errors name it. */
QString whole(const QString& path);

/** Runs f(); a QuillError it raises is raised again naming the whole path. */
template <typename F> auto at(const QString& path, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const QuillError& error) {
        const QString name = whole(path);
        if (error.text().startsWith(name)) throw;
        throw QuillError(name + QStringLiteral(": ") + error.text());
    }
}

/** A game to look at: one that is not 3,284 bytes is read all the same, with a warning on standard error. */
GameImage read(const QString& path);

/**
 * A game to change and write back: one that is not 3,284 bytes is refused,
 * naming its size, unless force; with force a longer file gives its first
 * 3,284 bytes and a shorter one its bytes followed by zeros.
 */
GameImage loadForWriting(const QString& path, bool force);

/** Writes the game whole (see GameFile::save). */
void save(const QString& path, const GameImage& image);

} // namespace GameFiles
