/*
 * Builds a fixed demo game image and saves it to a game folder that lacks one. make() sets team,
 * worm, weapon and option bytes at GameLayout offsets, makeNetwork() adds a player table to that
 * image, and ensure() writes make() only when game.dat is missing.
 */
#include "core/game/demogame.h"

#include "core/error.h"
#include "core/game/gamefile.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

using namespace GameLayout;

namespace {

// Writes exactly width bytes: up to width characters of text, then zeros. A text of width
// characters or more is cut to width and keeps no zero byte.
void putText(GameImage& image, int offset, int width, const char* text)
{
    const int n = std::min<int>(width, static_cast<int>(std::strlen(text)));
    for (int i = 0; i < width; ++i)
        image.setByte(offset + i, i < n ? text[i] : 0);
}

struct DemoTeam
{
    const char* name;
    int controller;
    int wormCount;
    const char* worms[8];
    int energy[8];
};

} // namespace

namespace DemoGame {

GameImage make()
{
    GameImage image;
    // Controller 0 names player 0, while 155 + 40 and 155 + 90 are computer teams of strength 40
    // and 90.
    const DemoTeam teams[] = {
        {"Red Menace", 0, 4, {"Boggy", "Spadge", "Chuck", "Nibbles"}, {100, 150, 80, 200}},
        {"Blue Lagoon",
         0,
         6,
         {"Pebble", "Squelch", "Dinky", "Wobble", "Flick", "Gusset"},
         {100, 100, 100, 100, 100, 100}},
        {"The Clankers", 155 + 40, 3, {"Rusty", "Bolt", "Sprocket"}, {300, 250, 275}},
        {"Sheep Shearers",
         155 + 90,
         8,
         {"Woolly", "Baa", "Shaun", "Lamb", "Ewe", "Ram", "Fleece", "Tup"},
         {50, 60, 70, 80, 90, 100, 110, 120}},
    };
    image.setByte(TeamCount, 4);
    for (int k = 0; k < 4; ++k) {
        const DemoTeam& t = teams[k];
        image.setByte(teamController(k), t.controller);
        putText(image, teamName(k), TeamNameSize, t.name);
        image.setByte(wormCount(k), t.wormCount);
        for (int w = 0; w < WormRecords; ++w) {
            putText(image, wormName(k, w), WormNameSize, w < t.wormCount ? t.worms[w] : "");
            image.setWord(wormEnergy(k, w), w < t.wormCount ? t.energy[w] : 0);
        }
        for (int i = 0; i < WeaponCount; ++i) {
            // Plenty of the basics, a varied handful of the rest, no super weapons.
            const int stock = i < 12 ? (i * 7 + k * 3) % 10 + 1 : (i < 32 ? (i + k) % 4 : 0);
            // Weapon 0 gets 255. Weapons below 12 get 1..10 (i = 3, k = 1: 24 % 10 + 1 = 5),
            // weapons 12..31 get 0..3, and the rest get 0.
            image.setByte(weaponStock(k, i), i == 0 ? 255 : stock);
        }
    }
    // Two spare slots hold plausible teams too, so adding a team shows names.
    putText(image, teamName(4), TeamNameSize, "Spare Ribs");
    putText(image, teamName(5), TeamNameSize, "Last Resort");
    // TeamCount stays 4, so these two slots are unused, and their controllers and weapon stocks
    // stay 0.
    for (int k = 4; k < 6; ++k) {
        image.setByte(wormCount(k), 4);
        for (int w = 0; w < 4; ++w) {
            const char* names[] = {"Able", "Baker", "Charlie", "Dog"};
            putText(image, wormName(k, w), WormNameSize, names[w]);
            image.setWord(wormEnergy(k, w), 100);
        }
    }
    image.setByte(Gravity, 100);
    image.setByte(Friction, 96);
    image.setByte(MineDelay, 3);
    image.setByte(RopeSwings, 5);
    image.setByte(BoobyCrates, 10);
    // Stored as a word, bytes 44 and 1, since 300 = 256 + 44.
    image.setWord(GirderRestriction, 300);
    return image;
}

GameImage makeNetwork(const QStringList& names, const QStringList& addresses, int local)
{
    GameImage image = make();
    // The addresses set the count, capped at 12, and a missing name is left blank. Player 0's
    // address lies at HostAddress, so a non-empty one makes isNetworkGame() true.
    const int count = std::min<int>(static_cast<int>(addresses.size()), MaxPlayers);
    image.setByte(PlayerCount, count);
    for (int j = 0; j < count; ++j) {
        putText(image, playerName(j), PlayerNameSize, names.value(j).toLatin1().constData());
        putText(image, playerAddress(j), PlayerAddressSize, addresses.at(j).toLatin1().constData());
    }
    image.setByte(LocalPlayerIndex, local);
    return image;
}

QString ensure(const QString& folder)
{
    const QString path = GameFile::pathFor(folder);
    // An existing game.dat is never overwritten. The value returned is the folder, not the file
    // path.
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(folder + QStringLiteral("/data")))
            throw QuillError(QStringLiteral("Path not found"));
        GameFile::save(path, make());
    }
    return folder;
}

} // namespace DemoGame
