#pragma once

#include "gui/windows/listwindow.h"

class GameCopy;
class QAction;

// The players at a glance: each player's name, address and state (in step,
// sending, behind since when, not reachable and why, no answer on port 6713),
// kept up to date while the window is open.
class PlayersView : public ListWindow
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Players");

    PlayersView(GameCopy& copy, QWidget* parent);

    /**
     * An action of window, "Show Players" on Ctrl+L, that opens the players
     * window (made on first use, shown and raised after); the action is added
     * to window so its key works anywhere in it.
     */
    static QAction* showAction(QWidget* window, GameCopy& copy);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshPlayer(int player);

    GameCopy& mCopy;
};
