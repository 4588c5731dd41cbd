#pragma once

#include "app/gameimage.h"
#include "app/thething.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Fixtures shared by the tests: game images, game folders and windows.
namespace TestSupport {

/** Test mode for settings and recording dialogs; call from initTestCase(). */
void isolate();

/** The demo game: offline, four teams. */
GameImage offlineGame();

/** A network game: addresses[j] for player j (name "player<j>"), this machine is player local. */
GameImage networkGame(const QStringList& addresses, int local);

/** Writes image as <folder>/data/game.dat (creating the folders). */
QString writeGameFolder(const QString& folder, const GameImage& image);

/** Reads <folder>/data/game.dat. */
GameImage readGameFolder(const QString& folder);

/** Opens the main window on the game in folder, shown (and so activated), listening on listen. */
std::unique_ptr<Tthething> openWindow(const QString& folder, const QHostAddress& listen,
                                      const QString& logon = QStringLiteral("tester"));

/** The path of a built program of the project (quillmark, quillmark-cli). */
QString program(const QString& name);

} // namespace TestSupport
