#pragma once

#include <QStringList>

/** The 48 weapons in the order of a team's stocks in game.dat. */
const QStringList& WeaponNames();
