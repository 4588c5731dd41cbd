/*
 * Builds a non-modal list window: a word-wrapped summary label over a tree that takes the spare
 * height, with a Close button at the right. showAction ties such a window to a keyed action of its
 * parent window, making the window on first use and reusing it after.
 */
#include "gui/windows/listwindow.h"

#include "gui/widgets/handler.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ListWindow::ListWindow(QWidget* parent, const QString& objectName, const QString& caption,
                       const QString& listName, const QString& description)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(false);
    // A window does not take its parent's look by itself: the program's black and lime.
    if (parent) {
        // This happens only when a parent is given; with nullptr the window keeps the default
        // palette and font.
        setPalette(parent->window()->palette());
        setFont(parent->window()->font());
    }
    setAutoFillBackground(true);

    mSummary = new QLabel(this);
    mSummary->setObjectName(QStringLiteral("summary"));
    mSummary->setAccessibleName(QStringLiteral("Summary"));
    mSummary->setWordWrap(true);

    mTree = new QTreeWidget(this);
    // The tree's objectName is listName in lower case: "Players" gives "players".
    mTree->setObjectName(listName.toLower());
    mTree->setAccessibleName(listName);
    mTree->setAccessibleDescription(description);
    mTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTree->setUniformRowHeights(true);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAccessibleName(QStringLiteral("Close"));
    // QDialog::close hides the window without deleting it, so the QPointer in showAction still
    // points at it and the next trigger shows the same window.
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mSummary);
    layout->addWidget(mTree, 1);
    layout->addLayout(buttons);
}

QAction* ListWindow::showAction(QWidget* window, const QString& text, const QString& objectName,
                                const QKeySequence& shortcut, std::function<ListWindow*()> make)
{
    auto* action = new QAction(text, window);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    connectHandler(action, &QAction::triggered, window,
                   [make = std::move(make), view = QPointer<ListWindow>()]() mutable {
                       if (!view) view = make();
                       view->show();
                       view->raise();
                       view->activateWindow();
                   });
    return action;
}
