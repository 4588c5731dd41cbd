/*
 * Gives the fixed list of weapon names, built once and then shared by reference. The header ties
 * its order to a team's stocks, so index i names stock i and callers index it directly.
 */
#include "core/game/weaponnames.h"

#include "core/game/gamelayout.h"

// The returned reference stays valid for the rest of the program, because the list is a
// function-local static; callers need not copy it.
const QStringList& WeaponNames()
{
    // Initialised only on the first call, and C++ makes that first initialisation thread-safe, so
    // first callers on different threads all see the same complete list. Inserting or moving an
    // entry renames every later stock.
    static const QStringList names = {
        QStringLiteral("Bazooka"),
        QStringLiteral("Homing Missile"),
        QStringLiteral("Mortar Bomb"),
        QStringLiteral("Homing Pigeon"),
        QStringLiteral("Grenade"),
        QStringLiteral("Cluster Bomb"),
        QStringLiteral("Banana Bomb"),
        QStringLiteral("Homing Cluster"),
        QStringLiteral("Shotgun"),
        QStringLiteral("Handgun"),
        QStringLiteral("Uzi"),
        QStringLiteral("Minigun"),
        QStringLiteral("Fire Punch"),
        QStringLiteral("Dragon Ball"),
        QStringLiteral("Kamikaze"),
        QStringLiteral("Prod"),
        QStringLiteral("Dynamite"),
        QStringLiteral("Mine"),
        QStringLiteral("Sheep"),
        QStringLiteral("Super Sheep"),
        QStringLiteral("Air Strike"),
        QStringLiteral("Homing Strike"),
        QStringLiteral("Napalm Strike"),
        QStringLiteral("Mail Strike"),
        QStringLiteral("Blow Torch"),
        QStringLiteral("Drill"),
        QStringLiteral("Girder"),
        QStringLiteral("Baseball Bat"),
        QStringLiteral("Ninja Rope"),
        QStringLiteral("Bungee"),
        QStringLiteral("Parachute"),
        QStringLiteral("Teleport"),
        QStringLiteral("Super Banana Bomb"),
        QStringLiteral("Holy Grenade"),
        QStringLiteral("Salvation Army"),
        QStringLiteral("MB Bomb"),
        QStringLiteral("Petrol Bomb"),
        QStringLiteral("Ming Vase"),
        QStringLiteral("Sheep Strike"),
        QStringLiteral("Carpet Bomb"),
        QStringLiteral("Mad Cow"),
        QStringLiteral("Old Woman"),
        QStringLiteral("Cloned Sheep"),
        QStringLiteral("Concrete Donkey"),
        QStringLiteral("Skip Go"),
        QStringLiteral("Surrender"),
        QStringLiteral("Nuclear Bomb"),
        QStringLiteral("Magic Bullet"),
    };
    // Checked only in debug builds: adding or dropping a name without changing
    // GameLayout::WeaponCount stops here, while a release build returns the list as it is.
    Q_ASSERT(names.size() == GameLayout::WeaponCount);
    return names;
}
