// Launching the game: the start image, the game's executable, the emergency start.
#include "gui/thething.h"

#include "core/net/nmmsg.h"
#include "core/platform/platform.h"
#include "gui/widgets/imagebutton.h"

#include <QPlainTextEdit>

void Tthething::openGameExecutable()
{
    Platform::startGame(GamePath, Options.launcher);
}

void Tthething::StartGame()
{
    // Saves the game before opening the executable, not after.
    saveGame();
    openGameExecutable();
}

void Tthething::goClick()
{
    if (IsNetworkGame) Memo1->setFocus();
    Platform::writeLastGame();
    // An empty first player address means no network game: the game starts here and Terminate is
    // called when set; otherwise the start message goes to every player.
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
    // Unlike StartGame, this opens the executable without saving first, then closes the window.
    openGameExecutable();
    close();
}
