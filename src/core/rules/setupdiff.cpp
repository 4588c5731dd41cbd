/*
 * Compares two game images in a fixed order and records one Difference, already turned into
 * display text, for each field that changed. The order is options, then team count, then each team
 * slot used by either game. A Collector holds both images and the current team's group label;
 * compare drives it, and line and lines turn the records into text. Within a team every worm
 * record and every weapon is compared, not only those within the worm count.
 */
#include "core/rules/setupdiff.h"

#include "core/game/weaponnames.h"
#include "core/rules/optionrules.h"

#include <algorithm>

using namespace GameLayout;

namespace SetupDiff {
namespace {

QString controllerText(int controller)
{
    // A computer controller is shown as its strength above ComputerStrengthBase; any other value
    // is shown raw, so controller 1 reads "player 1".
    return GameImage::isComputerController(controller)
               ? QStringLiteral("computer strength %1").arg(controller - ComputerStrengthBase)
               : QStringLiteral("player %1").arg(controller);
}

QString wormLabel(const GameImage& image, int k, int w)
{
    const QString name = image.wormName(k, w);
    return name.isEmpty() ? QStringLiteral("worm %1").arg(w + 1)
                          : QStringLiteral("worm %1 (%2)").arg(w + 1).arg(name);
}

class Collector
{
public:
    Collector(const GameImage& a, const GameImage& b) : mA(a), mB(b) {}

    void options()
    {
        for (const OptionRules::Option& option : OptionRules::all()) {
            const int before = OptionRules::read(mA, option);
            const int after = OptionRules::read(mB, option);
            // The index is the option's tag less one, so tags are taken as counting from 1.
            if (before != after)
                add(Field::Option, -1, option.tag - 1, QStringLiteral("Options"),
                    QString::fromLatin1(option.name), QString::number(before), QString::number(after));
        }
    }

    void teamCount()
    {
        if (mA.teamCount() != mB.teamCount())
            add(Field::TeamCount, -1, -1, QStringLiteral("Teams"), QStringLiteral("Teams"),
                QString::number(mA.teamCount()), QString::number(mB.teamCount()));
    }

    void team(int k)
    {
        // A slot counts as used in a game when it lies below that game's usedTeamCount. With 2
        // used slots in a and 4 in b, slot 3 is used in b only and gives "in use" no -> yes.
        const bool inA = k < mA.usedTeamCount();
        const bool inB = k < mB.usedTeamCount();
        // Named as the game that uses the slot shows it, the first game first.
        const QString name = (inA ? mA : mB).teamName(k);
        mGroup = name.isEmpty() ? QStringLiteral("Team %1").arg(k + 1)
                                : QStringLiteral("Team %1 (%2)").arg(k + 1).arg(name);
        auto yesNo = [](bool used) { return used ? QStringLiteral("yes") : QStringLiteral("no"); };
        if (inA != inB)
            add(Field::TeamInUse, k, -1, mGroup, QStringLiteral("in use"), yesNo(inA), yesNo(inB));

        const int controllerA = mA.teamController(k);
        const int controllerB = mB.teamController(k);
        if (controllerA != controllerB)
            add(Field::Controller, k, -1, mGroup, QStringLiteral("controller"), controllerText(controllerA),
                controllerText(controllerB));
        // Names are compared over the full TeamNameSize width, which is what a TeamName record
        // describes.
        const QString nameA = mA.fieldText(teamName(k), TeamNameSize);
        const QString nameB = mB.fieldText(teamName(k), TeamNameSize);
        if (nameA != nameB) add(Field::TeamName, k, -1, mGroup, QStringLiteral("name"), nameA, nameB);
        number(Field::WormCount, k, -1, QStringLiteral("worms"), mA.wormCount(k), mB.wormCount(k));
        // Every worm record is compared, including those at or beyond the team's worm count.
        for (int w = 0; w < WormRecords; ++w)
            number(Field::WormEnergy, k, w, wormLabel(mA, k, w) + QStringLiteral(" energy"),
                   mA.wormEnergy(k, w), mB.wormEnergy(k, w));
        for (int w = 0; w < WormRecords; ++w) {
            const QString before = mA.wormName(k, w);
            const QString after = mB.wormName(k, w);
            if (before != after)
                add(Field::WormName, k, w, mGroup, QStringLiteral("worm %1 name").arg(w + 1), before, after);
        }
        for (int i = 0; i < WeaponCount; ++i)
            number(Field::WeaponStock, k, i, WeaponNames().at(i), mA.weaponStock(k, i), mB.weaponStock(k, i));
    }

    QList<Difference> result;

private:
    void add(Field field, int team, int index, const QString& group, const QString& name,
             const QString& before, const QString& after)
    {
        result.append({field, team, index, group, name, before, after});
    }

    // Uses mGroup, so it is only meaningful after team() has set the current slot's group; options
    // and teamCount call add directly with their own group.
    void number(Field field, int k, int index, const QString& name, int before, int after)
    {
        if (before != after)
            add(field, k, index, mGroup, name, QString::number(before), QString::number(after));
    }

    const GameImage& mA;
    const GameImage& mB;
    QString mGroup;
};

} // namespace

QList<Difference> compare(const GameImage& a, const GameImage& b)
{
    Collector collector(a, b);
    collector.options();
    collector.teamCount();
    // Going up to the larger used count lets a slot used in only one game still report all its
    // fields.
    const int usedSlots = std::max(a.usedTeamCount(), b.usedTeamCount());
    for (int k = 0; k < usedSlots; ++k)
        collector.team(k);
    return collector.result;
}

QString line(const Difference& d)
{
    switch (d.field) {
    case Field::Option:
    case Field::TeamCount:
        return d.name + QStringLiteral(": ") + d.before + QStringLiteral(" -> ") + d.after;
    case Field::TeamInUse:
        // TeamInUse records hold "yes" or "no", so "yes" in after means the slot came into use in
        // b.
        return d.group +
               (d.after == QStringLiteral("yes") ? QStringLiteral(": added") : QStringLiteral(": removed"));
    case Field::TeamName:
    case Field::WormName:
        return d.group + QStringLiteral(": ") + d.name + QStringLiteral(" \"") + d.before +
               QStringLiteral("\" -> \"") + d.after + u'"';
    case Field::Controller:
    case Field::WormCount:
    case Field::WormEnergy:
    case Field::WeaponStock:
        break;
    }
    // Controller, worm count, energy and stock differences take this unquoted form, e.g. "Team 1:
    // worms 4 -> 6".
    return d.group + QStringLiteral(": ") + d.name + u' ' + d.before + QStringLiteral(" -> ") + d.after;
}

QStringList lines(const QList<Difference>& differences)
{
    QStringList out;
    for (const Difference& d : differences)
        out.append(line(d));
    return out;
}

} // namespace SetupDiff
