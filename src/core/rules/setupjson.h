#pragma once

#include "core/game/gameimage.h"

#include <QByteArray>

// game.dat as a JSON document: the object of `quillmark-cli show --json`
// extended with every field a user can edit, all six team slots and a
// "format" key; keys always in the same order. Importing checks every value
// against what its field can hold and applies only the keys present.
namespace SetupJson {

/** The version written as "format" and the only one read. */
constexpr int Format = 1;

/** image as an indented UTF-8 JSON document, keys in a fixed order, ending in a newline. */
QByteArray exportText(const GameImage& image);

/**
 * target with the values of the JSON document applied; keys left out keep
 * target's values, and a name equal to its field's text leaves the field's
 * bytes as they are, so importing an export into the same game changes no
 * byte. Raises QuillError with one line, e.g.
 * "teams[2].weapons.Sheep: 300 is above 255", for text that is not JSON, an
 * unknown key, a value of the wrong type or out of its field's range, a name
 * too long or not Latin-1, and for "kind", "strength" or "network_game"
 * contradicting the stored values they describe.
 */
GameImage importText(const QByteArray& text, const GameImage& target);

} // namespace SetupJson
