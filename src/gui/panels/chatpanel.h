#pragma once

#include "gui/panels/panel.h"

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The chat panel at the window's right: the chat view (the program's log),
// the input line, the connection-failed notice's switch and the emergency
// start. A line typed goes to every player, this copy included.
class ChatPanel : public Panel
{
    Q_OBJECT

public:
    /** The chat view keeps this many of its newest lines (the transcript keeps every line). */
    static constexpr int MaxLines = 5000;

    /** emergencyStart starts the game on this machine alone. */
    ChatPanel(const PanelContext& context, std::function<void()> emergencyStart);

    /** The panel itself (shown in a network game). */
    QFrame* frame() const { return mFrame; }
    /** Puts the keyboard focus in the input line. */
    void focusInput();
    /** Puts the keyboard focus in the chat view. */
    void focusView();

private:
    void append(const QString& line);
    /** Return in the input line: the line goes to every player. */
    void sendLine();
    /** After the line naming a player that cannot be reached: the reasons, when the user wants them. */
    void explainUnreachable();

    QFrame* mFrame;
    QPlainTextEdit* mView;
    QLabel* mInputCaption;
    QLineEdit* mInput;
    QCheckBox* mLongNotice;
    QPushButton* mEmergencyStartButton;
    std::function<void()> mEmergencyStart;
};
