#pragma once

#include "core/session/gamesession.h"
#include "gui/panels/panel.h"

#include <functional>

class ImageButton;
class QLabel;

// The start image: offline it saves the game, starts worms2.exe and ends the
// program; in a network game the host's start goes to every copy.
class StartPanel : public Panel
{
    Q_OBJECT

public:
    /**
     * commitPendingEdits sends an edit still held in a box, before the start;
     * focusChat moves the focus to the chat view; terminate ends the program.
     */
    StartPanel(const PanelContext& context, std::function<void()> commitPendingEdits,
               std::function<void()> focusChat, std::function<void()> terminate);

    void showPictures();
    void applyRole(GameSession::Role role);

    /** Opens worms2.exe; a start that cannot happen is told in the error box. */
    void openGameOrTell();

private:
    void startGame();

    ImageButton* mButton;
    QLabel* mUpPicture;
    QLabel* mDownPicture;
    std::function<void()> mCommitPendingEdits;
    std::function<void()> mFocusChat;
    std::function<void()> mTerminate;
};
