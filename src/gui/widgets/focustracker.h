#pragma once

#include <QObject>

class QWidget;

// Tells when the user enters and leaves a control. Leaving is the focus
// moving to another control of the same window (Tab, a click, the program's
// own focus moves); a window losing or regaining the activation, or a menu
// or message box opening and closing, neither leaves nor enters again.
class FocusTracker : public QObject
{
    Q_OBJECT

public:
    /** Watches watched's focus events; the tracker is watched's child. */
    explicit FocusTracker(QWidget* watched);

    /**
     * Runs the leave now, as if the control had been left, when it is
     * entered; a control that still has the focus is entered again at once.
     */
    void commit();

    /** Whether a focus change of this reason counts as entering or leaving. */
    static bool movesBetweenControls(Qt::FocusReason reason);

signals:
    void entered(Qt::FocusReason reason);
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* mWatched;
    bool mEntered = false;
};
