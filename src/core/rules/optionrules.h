#pragma once

#include "core/game/gameimage.h"

#include <QString>
#include <QStringList>
#include <array>

// The six game options, one row each. Everything the program stores or says
// about an option comes from its row: the file's bytes, the command line and
// the JSON document, the report and the differences, the option boxes and the
// log lines.
namespace OptionRules {

struct Option
{
    int tag;             // the option's code in the option change message, 1 to 6
    const char* key;     // on the command line and in JSON: "rope_swings"
    const char* name;    // for people (show, diff, the changes view): "Repeat Swings"
    const char* caption; // beside its box: "Repeat Swings :"
    const char* logName; // in the log lines (">>>>You Changed Ropeswings to 5"), as its box is named
    int offset;          // game.dat offset (the low byte for a two-byte option)
    bool twoBytes;       // stored as low byte, then high byte
    int minimum;
    int maximum;
    int maxChars; // the most characters its box takes
    const char* hint;
};

/** The six options in the order of their tags (1 to 6). */
const std::array<Option, 6>& all();

/** The option of that key ("rope_swings"), or nullptr. */
const Option* find(const QString& key);

/** The option of that code (1 to 6), or nullptr. */
const Option* byTag(int tag);

/** The keys, in tag order. */
QStringList keys();

/** The option's value as stored in the image. */
int read(const GameImage& image, const Option& option);

/**
 * Stores value as the option's field holds it: the low 8 bits of a one-byte
 * option, the low 16 bits of the girder restriction. This is the one write of
 * an option; what range a value must have first is the caller's (see clamp).
 */
void write(GameImage& image, const Option& option, int value);

/** value brought into the option's range, as its box brings a value. */
int clamp(const Option& option, qint64 value);

/** value is within the option's range. */
bool inRange(const Option& option, int value);

} // namespace OptionRules
