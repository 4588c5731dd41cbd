/*
 * Builds the catalogue's messages. Each encoder picks the channel and fills the sender and message
 * fields, with numbers as decimal text and option tags and computer strengths as one character
 * whose code is the value. replay chains these encoders into the message sequence that rebuilds a
 * game's setup on another copy.
 */
#include "core/session/catalogue.h"

#include "core/rules/optionrules.h"

#include <algorithm>
#include <array>

using namespace GameLayout;

namespace Catalogue {

namespace {

QByteArray number(int value)
{
    return QByteArray::number(value);
}

QByteArray character(int code)
{
    // Only codes 0 to 255 keep their value through the cast to one byte.
    return QByteArray(1, static_cast<char>(code));
}

} // namespace

quint16 port(Channel channel)
{
    // Indexed by Channel, so the entries must stay in the enum's order.
    static constexpr std::array<quint16, ChannelCount> ports{6711, 6712, 6744, 3077, 8696, 9884, 6713};
    return ports[static_cast<size_t>(channel)];
}

Message option(int tag, int value)
{
    return {Changes, character(tag), number(value)};
}

Message computerTeamAdded(int strength)
{
    // The strength travels as the character with that code, e.g. 65 is sent as 'A'.
    return {Changes, ComputerTeamAdded, character(strength)};
}

Message computerStrengthEdited(int strength)
{
    return {Changes, ComputerStrengthEdited, character(strength)};
}

Message humanTeamAdded(int player)
{
    return {Changes, HumanTeamAdded, number(player)};
}

Message weaponStock(int weapon, int value)
{
    return {Weapons, number(weapon), number(value)};
}

Message wormCount(int before, int after)
{
    return {WormCounts, number(before), number(after)};
}

Message wormEnergy(int row, const QByteArray& typed)
{
    return {Energies, number(row), typed};
}

Message teamChosen(int team)
{
    return {Start, TeamChosen, number(team)};
}

Message start()
{
    return {Start, StartGame, QByteArray()};
}

QList<Message> replay(const GameImage& game, int team)
{
    QList<Message> messages;
    for (int k = 0; k < game.usedTeamCount(); ++k) {
        messages.append(teamChosen(k));
        for (int i = 0; i < WeaponCount; ++i)
            messages.append(weaponStock(i, game.weaponStock(k, i)));
        const int worms = game.wormCount(k);
        // Before equals after, so the receiver takes the count as it stands.
        messages.append(wormCount(worms, worms));
        // The receiver takes a row only below the worm count: the count goes first.
        for (int row = 0; row < std::min(worms, WormRecords + 2); ++row) {
            const int value = row < WormRecords ? game.wormEnergy(k, row)
                                                : game.weaponStock(k, row == WormRecords ? NinthWormWeapon
                                                                                         : TenthWormWeapon);
            messages.append(wormEnergy(row, number(value)));
        }
        if (GameImage::isComputerController(game.teamController(k)))
            messages.append(computerStrengthEdited(game.teamController(k) - ComputerStrengthBase));
    }
    for (const OptionRules::Option& opt : OptionRules::all())
        messages.append(option(opt.tag, OptionRules::read(game, opt)));
    // The closing team message leaves receivers set to team, so later changes apply there.
    messages.append(teamChosen(team));
    return messages;
}

} // namespace Catalogue
