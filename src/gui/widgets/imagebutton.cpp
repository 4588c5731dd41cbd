#include "gui/widgets/imagebutton.h"

#include <QMouseEvent>

ImageButton::ImageButton(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ImageButton::setPictures(const QPixmap& up, const QPixmap& down)
{
    mUp = up;
    mDown = down;
    mShowsDown ? showDown() : showUp();
}

void ImageButton::setPictures(const QPixmap& up, std::function<QPixmap()> down)
{
    mDownLoader = std::move(down);
    setPictures(up, QPixmap());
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

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled()) return;
    emit mouseDown();
    event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled()) return;
    emit mouseUp();
    if (rect().contains(event->position().toPoint())) emit clicked();
    event->accept();
}
