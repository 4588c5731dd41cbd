#include "core/rules/optionrules.h"

#include <algorithm>

namespace OptionRules {

const std::array<Option, 6>& all()
{
    using namespace GameLayout;
    static const std::array<Option, 6> options{{
        {"gravity", "Gravity", 1, Gravity, 1, 255, false},
        {"friction", "Friction", 2, Friction, 0, 255, false},
        {"booby_crates", "Boobys", 3, BoobyCrates, 0, 255, false},
        {"rope_swings", "Ropeswings", 4, RopeSwings, 0, 255, false},
        {"mine_delay", "Mineac", 5, MineDelay, 0, 255, false},
        {"girder_restriction", "Girdres", 6, GirderRestriction, 0, 65535, true},
    }};
    return options;
}

const Option* find(const QString& name)
{
    for (const Option& option : all()) {
        if (name == QLatin1String(option.name)) return &option;
    }
    return nullptr;
}

const Option* byTag(int tag)
{
    return tag >= 1 && tag <= static_cast<int>(all().size()) ? &all()[static_cast<size_t>(tag - 1)] : nullptr;
}

QStringList names()
{
    QStringList list;
    for (const Option& option : all())
        list.append(QString::fromLatin1(option.name));
    return list;
}

int read(const GameImage& image, const Option& option)
{
    return option.twoBytes ? image.word(option.offset) : image.byte(option.offset);
}

int write(GameImage& image, const Option& option, qint64 value)
{
    const int v = static_cast<int>(std::clamp<qint64>(value, option.minimum, option.maximum));
    if (option.twoBytes)
        image.setWord(option.offset, v);
    else
        image.setByte(option.offset, v);
    return v;
}

} // namespace OptionRules
