#pragma once

#include "gameimage.h"

#include <QString>

namespace DemoGame {

/** An offline game of four teams with varied worms, weapons and options. */
GameImage make();

/** Creates <folder>/data/game.dat from make() when missing; returns the game folder. */
QString ensure(const QString& folder);

} // namespace DemoGame
