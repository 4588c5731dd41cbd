/*
 * Fills the list window with one row per player of a network game, read from the session that
 * GameCopy holds. The copy's playerStatusChanged signal keeps each row's state column current.
 * Showing the window rebuilds every row, and status changes that arrive while it is hidden are
 * skipped.
 */
#include "gui/windows/playersview.h"

#include "core/session/gamecopy.h"
#include "core/session/gamesession.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

enum Column { NameColumn, AddressColumn, StateColumn };

} // namespace

PlayersView::PlayersView(GameCopy& copy, QWidget* parent)
    : ListWindow(parent, QStringLiteral("playersview"), Caption, QStringLiteral("Players"),
                 QStringLiteral("Each player of the game: its name, its address and whether it is in step")),
      mCopy(copy)
{
    mTree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("State")});
    mTree->setRootIsDecorated(false);
    mTree->header()->setStretchLastSection(true);
    mTree->header()->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    mTree->header()->setSectionResizeMode(AddressColumn, QHeaderView::ResizeToContents);
    resize(520, 300);

    connect(&mCopy, &GameCopy::playerStatusChanged, this, [this](int player) {
        // A hidden window can ignore changes because showEvent rebuilds the whole list anyway.
        if (isVisible()) refreshPlayer(player);
    });
}

QAction* PlayersView::showAction(QWidget* window, GameCopy& copy)
{
    return ListWindow::showAction(window, QStringLiteral("Show Players"), QStringLiteral("showPlayers"),
                                  QKeySequence(Qt::CTRL | Qt::Key_L),
                                  [window, &copy] { return new PlayersView(copy, window); });
}

void PlayersView::showEvent(QShowEvent* event)
{
    refresh();
    QDialog::showEvent(event);
}

void PlayersView::refresh()
{
    const GameSession& session = mCopy.session();
    // An offline game counts as zero players: the summary says so and the tree stays empty. With 3
    // players and local index 1 named B, the summary reads "3 players; you are B."
    const int count = session.isNetworkGame() ? session.playerCount() : 0;
    mSummary->setText(count == 0 ? QStringLiteral("An offline game has no players to send to.")
                                 : QStringLiteral("%1 players; you are %2.")
                                       .arg(count)
                                       .arg(session.playerName(session.localPlayerIndex())));
    mTree->clear();
    for (int p = 0; p < count; ++p) {
        // Rows are added in player order, so row p is player p. refreshPlayer relies on this to
        // find a row by index, and it fills the empty state cell.
        auto* item = new QTreeWidgetItem(mTree, {session.playerName(p), session.playerAddress(p), QString()});
        Q_UNUSED(item);
        refreshPlayer(p);
    }
}

void PlayersView::refreshPlayer(int player)
{
    QTreeWidgetItem* item = mTree->topLevelItem(player);
    // A player index past the last row, or any change before the first showing, finds no item and
    // is dropped.
    if (!item) return;
    const QString state = mCopy.stateText(player);
    item->setText(StateColumn, state);
    item->setData(StateColumn, Qt::AccessibleTextRole, state);
    // The name cell's accessible text joins name, address and state, so a screen reader gets the
    // whole row from one cell.
    item->setData(NameColumn, Qt::AccessibleTextRole,
                  mCopy.session().playerName(player) + QStringLiteral(", ") +
                      mCopy.session().playerAddress(player) + QStringLiteral(", ") + state);
}
