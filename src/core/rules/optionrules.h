#pragma once

#include "core/game/gameimage.h"

#include <QString>
#include <QStringList>
#include <array>

// The six game options: their command-line names, the names of their boxes,
// where they live in game.dat and the range each box holds them to.
namespace OptionRules {

struct Option
{
    const char* name;    // command-line name, e.g. "rope_swings"
    const char* control; // the box of the main window, e.g. "Ropeswings"
    int tag;             // the option's code in the option change message
    int offset;          // game.dat offset (the low byte for a two-byte option)
    int minimum;
    int maximum;
    bool twoBytes; // stored as low byte, then high byte
};

/** The six options in the order of their tags (1 to 6). */
const std::array<Option, 6>& all();

/** The option of that command-line name, or nullptr. */
const Option* find(const QString& name);

/** The option of that code (1 to 6), or nullptr. */
const Option* byTag(int tag);
/** The command-line names, in tag order. */
QStringList names();

/** The option's value as stored in the image. */
int read(const GameImage& image, const Option& option);

/** Brings value into the option's range and stores it; returns the stored value. */
int write(GameImage& image, const Option& option, qint64 value);

} // namespace OptionRules
