#pragma once

#include "gui/windows/listwindow.h"

#include <QTimer>

class GameSession;
class QAction;
class QLabel;
class QTreeWidget;

// The changes window: every difference between the game as loaded and the
// game as it is now (options, teams, worms, energies, weapon stocks), grouped
// by team with both values. It follows the working image while it is open,
// the user's own edits and the host's messages alike.
class ChangesView : public ListWindow
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Changes since the game was loaded");
    static inline const QString NoChanges = QStringLiteral("No changes since the game was loaded.");

    ChangesView(GameSession& session, QWidget* parent);

    /**
     * An action of window, "Show Changes" on Ctrl+D, that opens the changes
     * window (made on first use, shown and raised after); the action is added
     * to window so its key works anywhere in it.
     */
    static QAction* showAction(QWidget* window, GameSession& session);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    GameSession& mSession;
    // A burst of changes (a scheme, a whole setup) redraws once, on the next turn of the event loop.
    QTimer mRefresh;
};
