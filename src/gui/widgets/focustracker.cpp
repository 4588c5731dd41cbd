#include "gui/widgets/focustracker.h"

#include <QFocusEvent>
#include <QWidget>

FocusTracker::FocusTracker(QWidget* watched) : QObject(watched), mWatched(watched)
{
    watched->installEventFilter(this);
}

bool FocusTracker::movesBetweenControls(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void FocusTracker::commit()
{
    if (!mEntered) return;
    mEntered = false;
    emit left();
    if (mWatched->hasFocus()) {
        mEntered = true;
        emit entered(Qt::OtherFocusReason);
    }
}

bool FocusTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWatched) {
        if (event->type() == QEvent::FocusIn) {
            // Any focus arriving enters (also the first focus of a window being
            // activated); only a move between controls leaves, so a window
            // losing and regaining the activation stays entered throughout.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (!mEntered) {
                mEntered = true;
                emit entered(reason);
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (mEntered && movesBetweenControls(static_cast<QFocusEvent*>(event)->reason())) {
                mEntered = false;
                emit left();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
