// The chat channel on port 6711 and the chat view.
#include "gui/panels/chatpanel.h"

#include "core/session/gamecopy.h"
#include "core/session/gamesession.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/tailfollower.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using Controls::place;

// The frame sits at x 404, just right of the 404-wide about panel, and stays hidden until a
// network game shows it.
ChatPanel::ChatPanel(const PanelContext& context, std::function<void()> emergencyStart)
    : Panel(context), mEmergencyStart(std::move(emergencyStart))
{
    mFrame = place(new QFrame(window()), "Panel1", 404, 0, 258, 376);
    mView = place(new QPlainTextEdit(mFrame), "Memo1", 4, 4, 250, 272);
    mView->setReadOnly(true);
    mView->setUndoRedoEnabled(false); // a log only grows: no undo history to keep
    // Once the view holds MaxLines (5000) lines, each new line drops the oldest one.
    mView->setMaximumBlockCount(MaxLines);
    mView->setToolTip(QStringLiteral("Chat Viewer"));
    new TailFollower(mView);
    mInputCaption = Controls::label(mFrame, "Label18", QStringLiteral("Type Here:"), 4, 280, 64, 22);
    mInput = place(new QLineEdit(mFrame), "Edit1", 70, 280, 184, 22);
    mInput->setToolTip(QStringLiteral("Type Here to send your message"));
    mInputCaption->setBuddy(mInput);
    mLongNotice = place(new QCheckBox(QStringLiteral("Show helpful connection failed message"), mFrame),
                        "CheckBox1", 4, 306, 250, 20);
    // Checked from the start, so the full list of reasons follows each unreachable player until
    // the user turns it off.
    mLongNotice->setChecked(true);
    mLongNotice->setToolTip(QStringLiteral("Turn off to reduce the size of the connection failed message"));
    mEmergencyStartButton =
        Controls::flatButton(mFrame, "SpeedButton1",
                             QStringLiteral("Emergency Start ( see hint for description)"), 4, 330, 250, 40);
    mEmergencyStartButton->setToolTip(
        QStringLiteral("Only use this when you know or have a strong suspision that one "
                       "or more of the users doesn't have the "
                       "quillmark. This is especially useful if you are not the host, "
                       "as most controls are disabled when you are a "
                       "player."));
    mFrame->hide();

    connectHandler(mInput, &QLineEdit::returnPressed, this, &ChatPanel::sendLine);
    // The click runs the function handed to the constructor, so the panel itself never decides how
    // the game starts.
    connectHandler(mEmergencyStartButton, &QPushButton::clicked, this, [this] { mEmergencyStart(); });
    // Every line the session logs lands in the view, whether it is chat, a sent option or the
    // unreachable reasons below.
    connect(&mSession, &GameSession::logged, this, &ChatPanel::append);
    connect(&mCopy, &GameCopy::playerUnreachable, this, &ChatPanel::explainUnreachable);
}

void ChatPanel::focusInput()
{
    mInput->setFocus();
}

void ChatPanel::focusView()
{
    mView->setFocus();
}

void ChatPanel::append(const QString& line)
{
    mView->appendPlainText(line);
}

void ChatPanel::sendLine()
{
    // Queued for every player at once; a line too long stays in the box with the error.
    mCopy.sendChat(mInput->text());
    mInput->clear();
    // The focus goes back to the input line so the next line can be typed at once.
    mInput->setFocus();
}

void ChatPanel::explainUnreachable()
{
    // The line naming the player is already there; the rest only when wanted.
    if (!mLongNotice->isChecked()) return;
    // These go through the session log rather than straight into the view, so they reach the view
    // by the same logged signal as every other line.
    mSession.log(QStringLiteral("Possible reasons:"));
    mSession.log(QStringLiteral("1) The player does not have vorn on their system"));
    mSession.log(QStringLiteral("2) The player has not yet connected"));
    mSession.log(QStringLiteral("3) You are having network problems"));
    mSession.log(QStringLiteral("4) The player is having network problems"));
    mSession.log(
        QStringLiteral("To disable the above message uncheck \"Show helpful connection failed message\""));
}
