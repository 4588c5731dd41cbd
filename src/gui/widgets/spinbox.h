#pragma once

#include <QAbstractSpinBox>
#include <functional>

class FocusTracker;

// The program's numeric box, on Qt's spin box, with the value rules its
// handlers rely on: typing is not held to the range while the box is being
// edited (up to its maximum number of characters); a text that is not a
// number reads as the minimum; a value set by the program is brought into
// the range; when the box is left, the exit handlers run first and only then
// is a value outside the range replaced by the nearest bound. The arrows,
// Up/Down, Page Up/Down and the wheel step within the range and count as
// typing; clicking an arrow enters the box as a click into its text does.
class SpinBox : public QAbstractSpinBox
{
    Q_OBJECT

public:
    SpinBox(int minimum, int maximum, int maxLength, QWidget* parent = nullptr);

    int value() const;
    /** Sets a value brought into range; changed() follows when the text changes. */
    void setValue(int value);
    int minimum() const { return mMinimum; }
    int maximum() const { return mMaximum; }
    void setMaximum(int maximum);

    /** Runs the exit handling now, as if the box were left, when it holds an edit. */
    void commit();
    /** Typing in the box not yet left that its own undo (Ctrl+Z) takes back. */
    bool canUndoTyping() const;
    bool canRedoTyping() const;

    /**
     * Asked before the user changes the value with the mouse, a key or the
     * wheel (byMouse: a mouse press); false drops that press or key.
     */
    void setEditGuard(std::function<bool(bool byMouse)> guard) { mGuard = std::move(guard); }

    void stepBy(int steps) override;

signals:
    void changed();
    void entered(Qt::FocusReason reason);
    void exited();
    /** After the exit handling and the range: the edit's final value stands. */
    void committed();
    void clicked();

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    StepEnabled stepEnabled() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave();
    bool allowed(bool byMouse);

    int mMinimum;
    int mMaximum;
    int mMaxLength;
    FocusTracker* mFocus;
    std::function<bool(bool)> mGuard;
};
