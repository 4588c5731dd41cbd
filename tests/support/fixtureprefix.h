#pragma once

// Wine prefixes laid out as Wine makes them, for the tests that look for the
// game: the registry files, the C: drive link, and the game in it.
#include "core/game/demogame.h"
#include "core/game/gamelayout.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

namespace FixturePrefix {

/** The game folder of a prefix made by make(): C:\Games\Worms 2. */
inline QString gameIn(const QString& prefix)
{
    return prefix + QStringLiteral("/drive_c/Games/Worms 2");
}

/**
 * A prefix at folder whose user.reg records W2Path "C:\Games\Worms 2" and Logon
 * logon; the game is there (its game.dat written at written) when written is
 * valid, else W2Path leads nowhere.
 */
inline bool make(const QString& folder, const QDateTime& written, const QByteArray& logon = "Scorch")
{
    const QByteArray userReg = "WINE REGISTRY Version 2\n"
                               ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
                               "#arch=win32\n\n"
                               "[Software\\\\Team17SoftwareLTD\\\\FRONTEND\\\\Worms2] 1700000000\n"
                               "#time=1da0b2c3d4e5f60\n"
                               "\"Logon\"=\"" +
                               logon +
                               "\"\n\n"
                               "[Software\\\\Team17SoftwareLTD\\\\Worms2] 1700000000\n"
                               "#time=1da0b2c3d4e5f60\n"
                               "\"W2Path\"=\"C:\\\\Games\\\\Worms 2\"\n\n"
                               "[Software\\\\Wine\\\\Fonts] 1700000000\n"
                               "\"Codepages\"=\"1252,437\"\n";
    if (!TestSupport::writeFile(folder + QStringLiteral("/user.reg"), userReg) ||
        !TestSupport::writeFile(folder + QStringLiteral("/system.reg"), "WINE REGISTRY Version 2\n") ||
        !QDir().mkpath(folder + QStringLiteral("/dosdevices")) ||
        !QDir().mkpath(folder + QStringLiteral("/drive_c")) ||
        !QFile::link(QStringLiteral("../drive_c"), folder + QStringLiteral("/dosdevices/c:")))
        return false;
    if (!written.isValid()) return true;
    // Written plainly: the program's own save syncs, which many fixtures would wait for.
    const GameImage image = DemoGame::make();
    const QString path = gameIn(folder) + QStringLiteral("/data/game.dat");
    if (!TestSupport::writeFile(
            path, QByteArray(reinterpret_cast<const char*>(image.bytes().data()), GameLayout::FileSize)))
        return false;
    QFile game(path);
    return game.open(QIODevice::ReadWrite) && game.setFileTime(written, QFileDevice::FileModificationTime);
}

/** A prefix of Steam's Proton: compat/pfx beside Proton's version file. */
inline bool makeProton(const QString& compat, const QDateTime& written)
{
    return TestSupport::writeFile(compat + QStringLiteral("/version"), "8.0-104\n") &&
           make(compat + QStringLiteral("/pfx"), written);
}

} // namespace FixturePrefix
