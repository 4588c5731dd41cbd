/*
 * A label that works as a picture button. It keeps a released and a pressed pixmap and swaps them
 * on left presses and releases, emitting mouseDown, then mouseUp, and clicked when the release is
 * inside. The pressed pixmap may come from a loader, which runs on showDown() whenever that pixmap
 * is still null.
 */
#include "gui/widgets/imagebutton.h"

#include "gui/widgets/pictures.h"

#include <QMouseEvent>

ImageButton::ImageButton(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ImageButton::setPictures(const QPixmap& up, const QPixmap& down)
{
    mUp = up;
    mDown = down;
    // Re-shows the current state, so new pictures take effect at once.
    mShowsDown ? showDown() : showUp();
}

void ImageButton::setPictures(const QPixmap& up, std::function<QPixmap()> down)
{
    mDownLoader = std::move(down);
    // The pressed picture starts null, so the first showDown() calls the loader.
    setPictures(up, QPixmap());
}

void ImageButton::setPictures(const QLabel* up, QLabel* downHolder, const QString& downName)
{
    // The size is taken now, so the pressed picture is made at the size the button has at this
    // call, not at the press.
    const QSize shown = size();
    setPictures(up->pixmap(), [downHolder, downName, shown] {
        if (downHolder->pixmap().isNull()) downHolder->setPixmap(Pictures::get(downName, shown));
        return downHolder->pixmap();
    });
}

void ImageButton::showUp()
{
    mShowsDown = false;
    setPixmap(mUp);
}

void ImageButton::showDown()
{
    mShowsDown = true;
    if (mDown.isNull() && mDownLoader) mDown = mDownLoader();
    setPixmap(mDown);
}

// Only the left button presses, releases and clicks.
void ImageButton::mousePressEvent(QMouseEvent* event)
{
    // Accepted even when nothing else happens, so the press is not passed on to the parent.
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    showDown();
    emit mouseDown();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    showUp();
    emit mouseUp();
    // A release outside the button still raises the picture and emits mouseUp, but gives no click.
    if (rect().contains(event->position().toPoint())) emit clicked();
}
