#pragma once

#include "core/game/gameimage.h"

#include <QString>
#include <QStringList>

namespace DemoGame {

/** An offline game of four teams with varied worms, weapons and options. */
GameImage make();

/** The demo game as a network game: player j is names[j] at addresses[j]; this machine is player local. */
GameImage makeNetwork(const QStringList& names, const QStringList& addresses, int local);

/** Creates <folder>/data/game.dat from make() when missing; returns the game folder. */
QString ensure(const QString& folder);

} // namespace DemoGame
