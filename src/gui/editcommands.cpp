#include "gui/editcommands.h"

#include "core/error.h"

EditCommand::EditCommand(const QString& text, std::function<void(bool)> apply, bool undoableInNetworkGame)
    : mApply(std::move(apply)), mUndoableInNetworkGame(undoableInNetworkGame)
{
    setText(text);
}

void EditCommand::undo()
{
    run(false);
}

void EditCommand::redo()
{
    // The stack makes a pushed step at once; the edit is already made.
    if (!mPushed) {
        mPushed = true;
        return;
    }
    run(true);
}

void EditCommand::run(bool redo)
{
    // Nothing may be thrown through the stack: the error is kept for the caller.
    try {
        mApply(redo);
    } catch (const QuillError& error) {
        mError = error.text();
    }
}

QString EditCommand::takeError()
{
    return std::exchange(mError, QString());
}
