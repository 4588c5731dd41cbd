#include "gui/windows/changesview.h"

#include "core/rules/setupdiff.h"
#include "core/session/gamesession.h"
#include "gui/widgets/handler.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { NameColumn, LoadedColumn, NowColumn };

// Names are shown in quotes, so an empty name is seen as one.
QString shown(const SetupDiff::Difference& d, const QString& value)
{
    const bool isName = d.field == SetupDiff::Field::TeamName || d.field == SetupDiff::Field::WormName;
    return isName ? u'"' + value + u'"' : value;
}

QString summary(qsizetype count)
{
    if (count == 0) return ChangesView::NoChanges;
    return count == 1 ? QStringLiteral("1 change since the game was loaded.")
                      : QStringLiteral("%1 changes since the game was loaded.").arg(count);
}

} // namespace

ChangesView::ChangesView(GameSession& session, QWidget* parent) : QDialog(parent), mSession(session)
{
    setObjectName(QStringLiteral("changesview"));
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
    mTree->setObjectName(QStringLiteral("changes"));
    mTree->setAccessibleName(QStringLiteral("Changes"));
    mTree->setAccessibleDescription(QStringLiteral(
        "Every value that differs from the game as loaded, by team: its name, the value as loaded "
        "and the value now"));
    mTree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Loaded"), QStringLiteral("Now")});
    mTree->setColumnCount(3);
    mTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTree->setAlternatingRowColors(true);
    mTree->setUniformRowHeights(true);
    mTree->setIndentation(14);
    mTree->header()->setStretchLastSection(false);
    mTree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    mTree->header()->setSectionResizeMode(LoadedColumn, QHeaderView::ResizeToContents);
    mTree->header()->setSectionResizeMode(NowColumn, QHeaderView::ResizeToContents);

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
    resize(420, 360);

    mRefresh.setSingleShot(true);
    mRefresh.setInterval(0);
    connect(&mRefresh, &QTimer::timeout, this, &ChangesView::refresh);
    // Hidden, the window does no work: it is brought up to date when it is shown.
    connect(&mSession, &GameSession::gameDataChanged, this, [this] {
        if (isVisible()) mRefresh.start();
    });
}

QAction* ChangesView::showAction(QWidget* window, GameSession& session)
{
    auto* action = new QAction(QStringLiteral("Show Changes"), window);
    action->setObjectName(QStringLiteral("showChanges"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    connectHandler(action, &QAction::triggered, window,
                   [window, &session, view = QPointer<ChangesView>()]() mutable {
                       if (!view) view = new ChangesView(session, window);
                       view->show();
                       view->raise();
                       view->activateWindow();
                   });
    return action;
}

void ChangesView::showEvent(QShowEvent* event)
{
    refresh();
    QDialog::showEvent(event);
}

void ChangesView::refresh()
{
    mRefresh.stop();
    const QList<SetupDiff::Difference> differences =
        SetupDiff::compare(mSession.pristine(), mSession.gameData());
    mSummary->setText(summary(differences.size()));
    mTree->setVisible(!differences.isEmpty());

    // The list is drawn afresh; the groups the user folded stay folded and the view keeps its place.
    QSet<QString> folded;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
        if (!mTree->topLevelItem(i)->isExpanded()) folded.insert(mTree->topLevelItem(i)->text(NameColumn));
    }
    const int scrolled = mTree->verticalScrollBar()->value();
    mTree->setUpdatesEnabled(false);
    mTree->clear();
    QTreeWidgetItem* group = nullptr;
    for (const SetupDiff::Difference& d : differences) {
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
    mTree->verticalScrollBar()->setValue(scrolled);
}
