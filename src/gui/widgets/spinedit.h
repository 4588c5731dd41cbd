#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A numeric box with arrow buttons that follows the program's value rules,
// unlike QSpinBox: typing is not held to the range while the box has the
// focus; a text that is not a number reads as the minimum; a value set by the
// program is brought into range; on leaving, the exit handlers run first and
// only then is a value outside the range replaced by the nearest bound.
class SpinEdit : public QWidget
{
    Q_OBJECT

public:
    SpinEdit(int minValue, int maxValue, int maxLength, QWidget* parent = nullptr);

    int Tag = 0;

    int value() const;
    /** Sets a value brought into range; changed() follows when the text changes. */
    void setValue(int value);
    int minValue() const { return mMin; }
    int maxValue() const { return mMax; }
    void setMaxValue(int maxValue);

    QString text() const;
    QLineEdit* lineEdit() const { return mEdit; }

signals:
    void changed();
    void entered();
    void exited();
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int delta);
    void leave();

    QLineEdit* mEdit;
    QToolButton* mUp;
    QToolButton* mDown;
    int mMin;
    int mMax;
    bool mHasFocus = false;
};
