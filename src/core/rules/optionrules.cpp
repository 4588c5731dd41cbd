/*
 * Holds the table of the six game options, and looks them up, reads them, writes them and checks
 * their ranges. The table is a function-local static built on the first call, so the pointers that
 * find and byTag return stay valid for the rest of the program. read and write choose between the
 * image's byte and word access by the row's twoBytes flag. clamp and inRange test against the
 * row's minimum and maximum, both inclusive.
 */
#include "core/rules/optionrules.h"

#include <algorithm>

namespace OptionRules {

const std::array<Option, 6>& all()
{
    using namespace GameLayout;
    // clang-format off
    static const std::array<Option, 6> options{{
        {1, "gravity", "Gravity", "Gravity :", "Gravity", Gravity, false, 1, 255, 3,
         "Gravity :  Percentage of normal. Affects the downward acceleration of anything that falls."},
        {2, "friction", "Friction", "Friction :", "Friction", Friction, false, 0, 255, 3,
         "Friction: 0=Sticky, 100=Slippy, >100=Accelerative."},
        {3, "booby_crates", "Booby Crates", "Booby Crates :", "Boobys", BoobyCrates, false, 0, 255, 3,
         "Booby Trapped Crates: The percentage weapon crates that explode when you touch them."},
        {4, "rope_swings", "Repeat Swings", "Repeat Swings :", "Ropeswings", RopeSwings, false, 0, 255, 3,
         "Repeat swings: A value greater than 127 is classed as infinite."},
        {5, "mine_delay", "Mine Activation Delay", "Mine Activation Delay :", "Mineac", MineDelay, false, 0,
         255, 3,
         "Mine Activation Delay: The time in seconds between dropping a mine and the mine starting to tick."},
        {6, "girder_restriction", "Girder Restriction", "Girder Restriction :", "Girdres", GirderRestriction,
         true, 0, 65535, 5,
         "Girder Restriction: The maximum distance away that you can place a girder (in pixels)."},
    }};
    // clang-format on
    return options;
}

const Option* find(const QString& key)
{
    for (const Option& option : all()) {
        // The key comparison is exact and case-sensitive.
        if (key == QLatin1String(option.key)) return &option;
    }
    return nullptr;
}

const Option* byTag(int tag)
{
    // Tag 4 gives index 3, which is rope_swings; tag 0 or 7 gives nullptr.
    return tag >= 1 && tag <= static_cast<int>(all().size()) ? &all()[static_cast<size_t>(tag - 1)] : nullptr;
}

QStringList keys()
{
    QStringList list;
    for (const Option& option : all())
        list.append(QString::fromLatin1(option.key));
    return list;
}

int read(const GameImage& image, const Option& option)
{
    return option.twoBytes ? image.word(option.offset) : image.byte(option.offset);
}

void write(GameImage& image, const Option& option, int value)
{
    if (option.twoBytes)
        image.setWord(option.offset, value);
    else
        image.setByte(option.offset, value);
}

int clamp(const Option& option, qint64 value)
{
    // Clamping in qint64 happens before the cast to int, so an out-of-range input cannot wrap. For
    // example, 70000 for the girder restriction gives 65535, and -5 for gravity gives 1.
    return static_cast<int>(std::clamp<qint64>(value, option.minimum, option.maximum));
}

bool inRange(const Option& option, int value)
{
    return value >= option.minimum && value <= option.maximum;
}

} // namespace OptionRules
