/*
 * Holds the session, game copy and window that every panel shares, with the window as QObject
 * parent so each panel is deleted with it.
 */
#include "gui/panels/panel.h"

#include <QWidget>

Panel::Panel(const PanelContext& context)
    : QObject(context.window), mSession(context.session), mCopy(context.copy), mWindow(context.window)
{
}

void Panel::setCaption(const QString& caption)
{
    mWindow->setWindowTitle(caption);
}

QPoint Panel::popupPoint(const QWidget* button) const
{
    const QRect frame = mWindow->frameGeometry();
    // A point four fifths across and halfway down the button, offset from the window frame's
    // corner; a 60 by 76 button at (136, 290) gives frame corner plus (184, 328).
    return {frame.left() + button->x() + button->width() - button->width() / 5,
            frame.top() + button->y() + button->height() - button->height() / 2};
}
