// Launching the game: the start image, the game's executable, the emergency start.
#include "gui/thething.h"

#include "core/net/nmmsg.h"
#include "core/platform/platform.h"
#include "gui/widgets/imagebutton.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QSettings>
#include <QtEndian>
#include <cstring>

namespace {

// Today as the registry's date value: days since 30 December 1899 as an
// 8-byte IEEE double, little-endian, with a zero fraction.
QByteArray lastGameValue()
{
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    quint64 bits = 0;
    std::memcpy(&bits, &days, sizeof bits);
    bits = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char*>(&bits), sizeof bits);
}

} // namespace

void Tthething::openGameExecutable()
{
    Platform::openGame(GamePath + QStringLiteral("/worms2.exe"), Options.launcher);
}

void Tthething::StartGame()
{
    saveGame();
    openGameExecutable();
}

void Tthething::goClick()
{
    if (IsNetworkGame) Memo1->setFocus();
    Platform::ownSettings()->setValue(QStringLiteral("LastGame"), lastGameValue());
    if (!PlayerAddresses.at(0).isEmpty()) {
        setWindowTitle(CaptionSending);
        sendToPlayers(startmsg, 0, "Go", QByteArray());
    } else {
        StartGame();
        if (Terminate) Terminate();
    }
    setWindowTitle(CaptionDone);
    setWindowTitle(Caption);
}

void Tthething::goMouseDown()
{
    go->showDown();
}
void Tthething::goMouseUp()
{
    go->showUp();
}

void Tthething::SpeedButton1Click()
{
    openGameExecutable();
    close();
}
