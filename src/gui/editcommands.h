#pragma once

#include "core/game/gameimage.h"

#include <QString>
#include <QUndoCommand>
#include <functional>

// The steps of the window's undo: one per edit as the user sees it. Each
// step takes an edit back (or makes it again) the way the user would make
// it, through the panels, so on the host it is sent and logged like any
// other edit of its kind. An edit that was already made when its step is
// pushed is not made a second time.
class EditCommand : public QUndoCommand
{
public:
    /** apply(true) makes the edit again, apply(false) takes it back; either may raise QuillError. */
    EditCommand(const QString& text, std::function<void(bool redo)> apply, bool undoableInNetworkGame = true);

    void undo() override;
    void redo() override;

    /** False for an edit that no message can take back on the players' copies (an added team). */
    bool undoableInNetworkGame() const { return mUndoableInNetworkGame; }
    /** The error of the last undo or redo (raised again by the caller), empty when it went through. */
    QString takeError();

private:
    void run(bool redo);

    std::function<void(bool)> mApply;
    bool mUndoableInNetworkGame;
    bool mPushed = false;
    QString mError;
};
