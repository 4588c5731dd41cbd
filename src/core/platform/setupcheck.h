#pragma once

#include <QHostAddress>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <optional>

// The setup check behind `quillmark-cli doctor`: every piece the program and
// the game need, in the order they depend on each other, each found ok or
// named as a problem with what to do about it.
namespace SetupCheck {

struct Finding
{
    bool ok = false;
    QString text; // what was found
    QString fix;  // what to do; empty when ok
};

struct Inputs
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(); // WINEPREFIX, HOME, PATH
    std::optional<QString> gameDir; // as with quillmark --game-dir: W2Path is then not needed
    QString storedFolder;           // the game folder chosen in the window; empty when none is
    QString workingFolder;          // for a relative W2Path
    QHostAddress listen = QHostAddress(QHostAddress::AnyIPv4);
    QList<quint16> ports; // the message ports to try
};

struct Report
{
    /** The stored game folder, then every game folder found with where it came from, the chosen one first. */
    QList<Finding> search;
    /**
     * The chosen game, in order: its Wine prefix and why it is used, W2Path as
     * read and as a local folder, the game folder, data/game.dat, worms2.exe,
     * wine and its version, 32-bit support, and the ports. One finding each; on
     * Windows the Wine steps are left out.
     */
    QList<Finding> checks;
};

/** Looks for the game as the program does, then checks what it chose. */
Report run(const Inputs& inputs);

} // namespace SetupCheck
