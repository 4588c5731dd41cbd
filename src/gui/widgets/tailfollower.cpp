#include "gui/widgets/tailfollower.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

TailFollower::TailFollower(QAbstractScrollArea* view) : QObject(view), mBar(view->verticalScrollBar())
{
    // Emitted for the user's scrolling only, with the position it goes to.
    connect(mBar, &QScrollBar::actionTriggered, this,
            [this] { mFollowing = mBar->sliderPosition() >= mBar->maximum(); });
    connect(mBar, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (mFollowing) mBar->setValue(maximum);
    });
}
