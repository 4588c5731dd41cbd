#pragma once

#include <QDialog>
#include <QKeySequence>
#include <functional>

class QAction;
class QLabel;
class QTreeWidget;

// A window of the main window that lists things: a summary line above a
// list, and a Close button; it has the main window's look and does not block
// it. The changes and players views are such windows.
class ListWindow : public QDialog
{
    Q_OBJECT

public:
    /** The list gets listName as objectName and accessible name, and description for screen readers. */
    ListWindow(QWidget* parent, const QString& objectName, const QString& caption, const QString& listName,
               const QString& description);

    /**
     * An action of window, text on shortcut, that opens the window made by
     * make (on first use; shown and raised after); the action is added to
     * window so its key works anywhere in it.
     */
    static QAction* showAction(QWidget* window, const QString& text, const QString& objectName,
                               const QKeySequence& shortcut, std::function<ListWindow*()> make);

protected:
    QLabel* mSummary;
    QTreeWidget* mTree;
};
