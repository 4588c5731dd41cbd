/*
 * Turns a GameImage into a JSON object or a text table, reading players, teams, worms, weapon
 * stocks and the six options through GameImage accessors and OptionRules. Both walk the same data
 * but keep different parts of it. JSON lists every player slot, every worm record of each team and
 * every weapon stock. The table lists players only for a network game and only the used ones,
 * worms only up to the team's worm count, and only weapons with a non-zero stock. In both, option
 * values come from OptionRules::read, keyed by option.key in JSON and labelled with option.name in
 * the table.
 */
#include "core/rules/gamereport.h"

#include "core/game/weaponnames.h"
#include "core/rules/optionrules.h"

#include <QJsonArray>

using namespace GameLayout;

namespace GameReport {

QJsonObject toJson(const GameImage& image)
{
    QJsonObject root;
    root[QStringLiteral("network_game")] = image.isNetworkGame();
    root[QStringLiteral("local_player")] = image.localPlayerIndex();
    root[QStringLiteral("player_count")] = image.playerCount();
    QJsonArray players;
    // Every slot up to MaxPlayers is written, used or not, so the array always has the same
    // length.
    for (int j = 0; j < MaxPlayers; ++j)
        players.append(QJsonObject{{QStringLiteral("name"), image.playerName(j)},
                                   {QStringLiteral("address"), image.playerAddress(j)}});
    root[QStringLiteral("players")] = players;

    QJsonArray teams;
    // Only the used teams are listed, not teamCount.
    for (int k = 0; k < image.usedTeamCount(); ++k) {
        const int controller = image.teamController(k);
        const bool computer = GameImage::isComputerController(controller);
        QJsonObject team;
        team[QStringLiteral("name")] = image.teamName(k);
        team[QStringLiteral("controller")] = controller;
        team[QStringLiteral("kind")] = computer ? QStringLiteral("computer") : QStringLiteral("human");
        // A human team gets JSON null, so every team object has a strength field.
        team[QStringLiteral("strength")] =
            computer ? QJsonValue(controller - ComputerStrengthBase) : QJsonValue();
        team[QStringLiteral("worm_count")] = image.wormCount(k);
        QJsonArray worms;
        // All WormRecords slots are written, whatever worm_count says.
        for (int w = 0; w < WormRecords; ++w)
            worms.append(QJsonObject{{QStringLiteral("name"), image.wormName(k, w)},
                                     {QStringLiteral("energy"), image.wormEnergy(k, w)}});
        team[QStringLiteral("worms")] = worms;
        QJsonObject weapons;
        for (int i = 0; i < WeaponCount; ++i)
            weapons[WeaponNames().at(i)] = image.weaponStock(k, i);
        team[QStringLiteral("weapons")] = weapons;
        teams.append(team);
    }
    root[QStringLiteral("teams")] = teams;

    QJsonObject options;
    for (const OptionRules::Option& option : OptionRules::all())
        options[QString::fromLatin1(option.key)] = OptionRules::read(image, option);
    root[QStringLiteral("options")] = options;
    return root;
}

QString toTable(const GameImage& image)
{
    QString out;
    out += QStringLiteral("Game: %1\n")
               .arg(image.isNetworkGame() ? QStringLiteral("network") : QStringLiteral("offline"));
    if (image.isNetworkGame()) {
        out += QStringLiteral("Players (%1, this machine is player %2):\n")
                   .arg(image.playerCount())
                   .arg(image.localPlayerIndex());
        // The heading shows playerCount, but the rows stop at usedPlayerCount.
        for (int j = 0; j < image.usedPlayerCount(); ++j)
            out += QStringLiteral("  %1  %2  %3\n")
                       .arg(j, 2)
                       .arg(image.playerName(j), -17)
                       .arg(image.playerAddress(j));
    }
    out += QStringLiteral("Teams (%1):\n").arg(image.teamCount());
    for (int k = 0; k < image.usedTeamCount(); ++k) {
        const int controller = image.teamController(k);
        const QString who =
            GameImage::isComputerController(controller)
                ? QStringLiteral("computer, strength %1").arg(controller - ComputerStrengthBase)
                : QStringLiteral("human, player %1").arg(controller);
        out += QStringLiteral("  %1  %2  (%3), %4 worms\n")
                   .arg(k)
                   .arg(image.teamName(k), -15)
                   .arg(who)
                   .arg(image.wormCount(k));
        // The min keeps a worm count above WormRecords from asking for records past the last one.
        for (int w = 0; w < std::min(image.wormCount(k), int(WormRecords)); ++w)
            out +=
                QStringLiteral("      %1 %2\n").arg(image.wormName(k, w), -16).arg(image.wormEnergy(k, w), 5);
        QStringList stocks;
        for (int i = 0; i < WeaponCount; ++i) {
            // Zero stocks are left out, and "none" stands in when every stock is zero.
            if (image.weaponStock(k, i) != 0)
                stocks.append(QStringLiteral("%1 %2").arg(WeaponNames().at(i)).arg(image.weaponStock(k, i)));
        }
        out += QStringLiteral("      weapons: %1\n")
                   .arg(stocks.isEmpty() ? QStringLiteral("none") : stocks.join(QStringLiteral(", ")));
    }
    out += QStringLiteral("Options:\n");
    for (const OptionRules::Option& option : OptionRules::all())
        out += QStringLiteral("  %1 %2\n")
                   .arg(QString::fromLatin1(option.name) + u':', -23)
                   .arg(OptionRules::read(image, option));
    return out;
}

} // namespace GameReport
