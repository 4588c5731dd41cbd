/*
 * ChangesView lists SetupDiff::compare of the session's pristine game against its current game
 * data in a three-column tree: one bold row per group, and under it one row per difference. A data
 * change only starts a zero-interval single-shot timer, and only while the window is visible.
 * showEvent refreshes directly, so a window that was hidden catches up when it opens. Each refresh
 * rebuilds the whole tree, but it carries the folded groups and the scroll position across the
 * rebuild.
 */
#include "gui/windows/changesview.h"

#include "core/rules/setupdiff.h"
#include "core/session/gamesession.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>

namespace {

enum Column { NameColumn, LoadedColumn, NowColumn };

// Names are shown in quotes, so an empty name is seen as one.
QString shown(const SetupDiff::Difference& d, const QString& value)
{
    // An emptied name shows as two quote marks, and " Bob" keeps its visible leading space.
    const bool isName = d.field == SetupDiff::Field::TeamName || d.field == SetupDiff::Field::WormName;
    return isName ? u'"' + value + u'"' : value;
}

QString summary(qsizetype count)
{
    // For example, 1 gives "1 change since the game was loaded." and 3 gives "3 changes since the
    // game was loaded."
    if (count == 0) return ChangesView::NoChanges;
    return count == 1 ? QStringLiteral("1 change since the game was loaded.")
                      : QStringLiteral("%1 changes since the game was loaded.").arg(count);
}

} // namespace

ChangesView::ChangesView(GameSession& session, QWidget* parent)
    : ListWindow(
          parent, QStringLiteral("changesview"), Caption, QStringLiteral("Changes"),
          QStringLiteral("Every value that differs from the game as loaded, by team: its name, the value "
                         "as loaded and the value now")),
      mSession(session)
{
    mTree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Loaded"), QStringLiteral("Now")});
    mTree->setColumnCount(3);
    mTree->setAlternatingRowColors(true);
    mTree->setIndentation(14);
    mTree->header()->setStretchLastSection(false);
    mTree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    mTree->header()->setSectionResizeMode(LoadedColumn, QHeaderView::ResizeToContents);
    mTree->header()->setSectionResizeMode(NowColumn, QHeaderView::ResizeToContents);
    resize(420, 360);

    mRefresh.setSingleShot(true);
    mRefresh.setInterval(0);
    connect(&mRefresh, &QTimer::timeout, this, &ChangesView::refresh);
    // Hidden, the window does no work: it is brought up to date when it is shown.
    connect(&mSession, &GameSession::gameDataChanged, this, [this] {
        // Restarting a running single-shot timer does not queue a second timeout, so a burst of
        // signals redraws once.
        if (isVisible()) mRefresh.start();
    });
}

QAction* ChangesView::showAction(QWidget* window, GameSession& session)
{
    return ListWindow::showAction(window, QStringLiteral("Show Changes"), QStringLiteral("showChanges"),
                                  QKeySequence(Qt::CTRL | Qt::Key_D),
                                  [window, &session] { return new ChangesView(session, window); });
}

void ChangesView::showEvent(QShowEvent* event)
{
    refresh();
    QDialog::showEvent(event);
}

void ChangesView::refresh()
{
    // Stopping the timer here keeps a timeout that is still pending from redrawing again right
    // after showEvent's direct call.
    mRefresh.stop();
    const QList<SetupDiff::Difference> differences =
        SetupDiff::compare(mSession.pristine(), mSession.gameData());
    mSummary->setText(summary(differences.size()));
    // With no differences only the summary line shows.
    mTree->setVisible(!differences.isEmpty());

    // The list is drawn afresh; the groups the user folded stay folded and the view keeps its place.
    QSet<QString> folded;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
        // Only folded groups are remembered, by their text, so a group that appears for the first
        // time opens expanded.
        if (!mTree->topLevelItem(i)->isExpanded()) folded.insert(mTree->topLevelItem(i)->text(NameColumn));
    }
    const int scrolled = mTree->verticalScrollBar()->value();
    // Repaints are off while the tree is rebuilt, so it is drawn once at the end.
    mTree->setUpdatesEnabled(false);
    mTree->clear();
    QTreeWidgetItem* group = nullptr;
    for (const SetupDiff::Difference& d : differences) {
        // A new group row starts only when the group text differs from the previous difference's,
        // so compare must return each group's differences together; a group that came back later
        // would get a second row.
        if (!group || group->text(NameColumn) != d.group) {
            group = new QTreeWidgetItem(mTree, {d.group});
            QFont bold = group->font(NameColumn);
            bold.setBold(true);
            group->setFont(NameColumn, bold);
            group->setFirstColumnSpanned(true);
            group->setExpanded(!folded.contains(d.group));
        }
        new QTreeWidgetItem(group, {d.name, shown(d, d.before), shown(d, d.after)});
    }
    mTree->setUpdatesEnabled(true);
    // If the list has grown shorter, the scroll bar keeps the old value within its new maximum.
    mTree->verticalScrollBar()->setValue(scrolled);
}
