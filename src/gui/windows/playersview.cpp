#include "gui/windows/playersview.h"

#include "core/session/gamecopy.h"
#include "core/session/gamesession.h"
#include "gui/widgets/handler.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { NameColumn, AddressColumn, StateColumn };

} // namespace

PlayersView::PlayersView(GameCopy& copy, QWidget* parent) : QDialog(parent), mCopy(copy)
{
    setObjectName(QStringLiteral("playersview"));
    setWindowTitle(Caption);
    setModal(false);
    // A window does not take its parent's look by itself: the program's black and lime.
    if (parent) {
        setPalette(parent->window()->palette());
        setFont(parent->window()->font());
    }
    setAutoFillBackground(true);

    mSummary = new QLabel(this);
    mSummary->setObjectName(QStringLiteral("summary"));
    mSummary->setAccessibleName(QStringLiteral("Summary"));
    mSummary->setWordWrap(true);

    mTree = new QTreeWidget(this);
    mTree->setObjectName(QStringLiteral("players"));
    mTree->setAccessibleName(QStringLiteral("Players"));
    mTree->setAccessibleDescription(
        QStringLiteral("Each player of the game: its name, its address and whether it is in step"));
    mTree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("State")});
    mTree->setRootIsDecorated(false);
    mTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTree->setUniformRowHeights(true);
    mTree->header()->setStretchLastSection(true);
    mTree->header()->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    mTree->header()->setSectionResizeMode(AddressColumn, QHeaderView::ResizeToContents);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mSummary);
    layout->addWidget(mTree, 1);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(&mCopy, &GameCopy::playerStatusChanged, this, [this](int player) {
        if (isVisible()) refreshPlayer(player);
    });
}

QAction* PlayersView::showAction(QWidget* window, GameCopy& copy)
{
    auto* action = new QAction(QStringLiteral("Show Players"), window);
    action->setObjectName(QStringLiteral("showPlayers"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    connectHandler(action, &QAction::triggered, window,
                   [window, &copy, view = QPointer<PlayersView>()]() mutable {
                       if (!view) view = new PlayersView(copy, window);
                       view->show();
                       view->raise();
                       view->activateWindow();
                   });
    return action;
}

void PlayersView::showEvent(QShowEvent* event)
{
    refresh();
    QDialog::showEvent(event);
}

void PlayersView::refresh()
{
    const GameSession& session = mCopy.session();
    const int count = session.isNetworkGame() ? session.playerCount() : 0;
    mSummary->setText(count == 0 ? QStringLiteral("An offline game has no players to send to.")
                                 : QStringLiteral("%1 players; you are %2.")
                                       .arg(count)
                                       .arg(session.playerName(session.localPlayerIndex())));
    mTree->clear();
    for (int p = 0; p < count; ++p) {
        auto* item = new QTreeWidgetItem(mTree, {session.playerName(p), session.playerAddress(p), QString()});
        Q_UNUSED(item);
        refreshPlayer(p);
    }
}

void PlayersView::refreshPlayer(int player)
{
    QTreeWidgetItem* item = mTree->topLevelItem(player);
    if (!item) return;
    const QString state = mCopy.stateText(player);
    item->setText(StateColumn, state);
    item->setData(StateColumn, Qt::AccessibleTextRole, state);
    item->setData(NameColumn, Qt::AccessibleTextRole,
                  mCopy.session().playerName(player) + QStringLiteral(", ") +
                      mCopy.session().playerAddress(player) + QStringLiteral(", ") + state);
}
