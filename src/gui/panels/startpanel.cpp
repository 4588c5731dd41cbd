// Launching the game from the start image.
#include "gui/panels/startpanel.h"

#include "core/error.h"
#include "core/platform/platform.h"
#include "core/session/gamecopy.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/pictures.h"

#include <QLabel>

StartPanel::StartPanel(const PanelContext& context, std::function<void()> commitPendingEdits,
                       std::function<void()> focusChat, std::function<void()> terminate)
    : Panel(context), mCommitPendingEdits(std::move(commitPendingEdits)), mFocusChat(std::move(focusChat)),
      mTerminate(std::move(terminate))
{
    QWidget* w = window();
    mButton = Controls::place(new ImageButton(w), "go", 4, 290, 64, 80);
    mButton->setToolTip(QStringLiteral("Start the game"));
    mButton->setAccessibleName(QStringLiteral("Start"));
    mUpPicture = Controls::hiddenPicture(w, "up", Pictures::get(QStringLiteral("go-up"), {64, 80}));
    mDownPicture = Controls::hiddenPicture(w, "down", QPixmap());
    connectHandler(mButton, &ImageButton::clicked, this, &StartPanel::startGame);
}

void StartPanel::showPictures()
{
    mButton->setPictures(mUpPicture, mDownPicture, QStringLiteral("go-down"));
}

void StartPanel::applyRole(GameSession::Role role)
{
    if (role == GameSession::Role::Player) mButton->setEnabled(false);
}

void StartPanel::openGameOrTell()
{
    try {
        mSession.openGame();
    } catch (const QuillError& error) {
        Dialogs::error(window(), error.text());
    }
}

void StartPanel::startGame()
{
    if (mSession.isNetworkGame()) mFocusChat();
    // Whatever triggered the start, a box still holding an edit sends it first.
    mCommitPendingEdits();
    Platform::writeLastGame();
    if (!mSession.playerAddress(0).isEmpty()) {
        // Every copy, this one first, saves and starts on its "Go"; nothing here waits for them.
        mCopy.startNetworkGame();
    } else {
        mSession.save(); // a failed save ends the start here
        // So does a game that cannot start: its reason is shown and the window stays, edits and all.
        mSession.openGame();
        mTerminate();
    }
}
