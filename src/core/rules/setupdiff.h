#pragma once

#include "core/game/gameimage.h"

#include <QList>
#include <QString>
#include <QStringList>

// The differences between the setups of two games (see core/game/setup.h),
// field by field, in the words of the main window: options by their names,
// weapons by name, teams numbered from 1 with their name. Per-team fields count
// only for the team slots in use in either game (below the larger TeamCount);
// the player table and LocalPlayerIndex are not part of a setup.
namespace SetupDiff {

enum class Field {
    Option,      // index: the option, 0..5 in the order of OptionRules::all()
    TeamCount,   // TeamCount
    TeamInUse,   // a slot in use in one game only: before/after are "no"/"yes"
    Controller,  // "player 1" or "computer strength 40"
    TeamName,    // the whole 16-byte field
    WormCount,   //
    WormEnergy,  // index: the worm record, 0..7
    WormName,    // index: the worm record, 0..7
    WeaponStock, // index: the weapon, 0..47
};

struct Difference
{
    Field field;
    int team = -1;  // the team slot 0..5; -1 for options and the team count
    int index = -1; // see Field; -1 where it has none
    QString group;  // "Options", "Teams" or the team, e.g. "Team 2 (Blue Lagoon)"
    QString name;   // e.g. "Gravity", "controller", "worm 3 (Chuck) energy", "Sheep"
    QString before; // the value in the first game, as text
    QString after;  // the value in the second game, as text

    bool operator==(const Difference&) const = default;
};

/** Every difference from a's setup to b's: options, team count, then team by team. */
QList<Difference> compare(const GameImage& a, const GameImage& b);

/** One line for a difference, e.g. "Team 2 (Blue Lagoon): Sheep 3 -> 5" or "Gravity: 100 -> 150". */
QString line(const Difference& difference);

/** One line each, in order. */
QStringList lines(const QList<Difference>& differences);

} // namespace SetupDiff
