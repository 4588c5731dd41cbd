#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class GameCopy;
class GameSession;
class QWidget;

// What every panel of the main window works with.
struct PanelContext
{
    QWidget* window;
    GameSession& session;
    GameCopy& copy;
};

// A part of the main window that owns its controls and their handlers. Its
// controls are the window's children, placed where the window's design puts
// them; the panel redraws them from the session's signals.
class Panel : public QObject
{
    Q_OBJECT

public:
    explicit Panel(const PanelContext& context);

    /** The main window: the parent of the controls and of every message box. */
    QWidget* window() const { return mWindow; }

    static inline const QString Caption = QStringLiteral("Worms 2 Quillmark");

protected:
    void setCaption(const QString& caption);
    /** Where a button's pop-up menu opens: toward the button's lower right, from the window's outer corner.
     */
    QPoint popupPoint(const QWidget* button) const;

    GameSession& mSession;
    GameCopy& mCopy;

private:
    QWidget* mWindow;
};
