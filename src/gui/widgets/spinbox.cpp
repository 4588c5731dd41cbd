/*
 * SpinBox keeps its value as the line edit's text: value() parses that text, and setValue() clamps
 * first and writes only a text that differs, so changed() comes from textChanged. A FocusTracker
 * reports entering and leaving the box. leave() emits exited, then clamps an out-of-range value,
 * then resets the text, then emits committed. Mouse presses, keys that carry text, the arrow and
 * page keys and the wheel first ask the optional guard through allowed(); a refused event is
 * accepted and dropped. validate() checks only the form and the length, so typed values may lie
 * outside the range until the box is left.
 */
#include "gui/widgets/spinbox.h"

#include "core/rules/valuerules.h"
#include "gui/widgets/focustracker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

SpinBox::SpinBox(int minimum, int maximum, int maxLength, QWidget* parent)
    : QAbstractSpinBox(parent), mMinimum(minimum), mMaximum(maximum), mMaxLength(maxLength),
      mFocus(new FocusTracker(this))
{
    lineEdit()->setMaxLength(maxLength);
    lineEdit()->setText(QString::number(minimum));
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinBox::changed);
    connect(mFocus, &FocusTracker::entered, this, &SpinBox::entered);
    connect(mFocus, &FocusTracker::left, this, &SpinBox::leave);
    // A click into the text reaches the line edit, one on the arrows this box.
    lineEdit()->installEventFilter(this);
}

int SpinBox::value() const
{
    // The result can lie outside the range: with maxLength 3, "250" typed in a 0..100 box reads as
    // 250.
    return ValueRules::spinValue(lineEdit()->text(), mMinimum);
}

void SpinBox::setValue(int value)
{
    // setValue(150) in 0..100 writes "100"; a typed "0100" is rewritten as "100" even though its
    // value is unchanged.
    const QString text = QString::number(ValueRules::clamp(value, mMinimum, mMaximum));
    if (text != lineEdit()->text()) lineEdit()->setText(text); // textChanged -> changed()
}

void SpinBox::setMaximum(int maximum)
{
    // The current text is not touched, so a value above the new maximum stays until a step or
    // leave() clamps it.
    mMaximum = maximum;
}

void SpinBox::commit()
{
    mFocus->commit();
}

void SpinBox::stepBy(int steps)
{
    // The value is clamped both before and after adding the steps: a typed 250 in 0..100 steps up
    // to 101, which clamps to 100, and steps down to 99.
    setValue(ValueRules::clamp(value(), mMinimum, mMaximum) + steps);
}

void SpinBox::leave()
{
    emit exited();
    // The range is enforced only after the exit handling has run.
    const int v = value();
    if (v < mMinimum || v > mMaximum) setValue(v);
    // The typing is committed: the box's own undo no longer holds it (the window's does).
    lineEdit()->setText(lineEdit()->text());
    // This signal comes last, so its receivers see the clamped text.
    emit committed();
}

bool SpinBox::canUndoTyping() const
{
    // This is only the line edit's own history, which the reset in leave() empties.
    return lineEdit()->isUndoAvailable();
}

bool SpinBox::canRedoTyping() const
{
    return lineEdit()->isRedoAvailable();
}

QValidator::State SpinBox::validate(QString& input, int&) const
{
    // A minus sign at most at the front, digits after it (a pattern would be compiled at the first paint).
    const QStringView digits = QStringView(input).mid(input.startsWith(u'-') ? 1 : 0);
    // An empty input or a lone "-" is Acceptable, because all_of over no characters is true;
    // value() then has to make sense of it.
    const bool number =
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The minus sign counts toward the length: maxLength 3 allows "-99" but not "-100".
    return input.size() <= mMaxLength && number ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled SpinBox::stepEnabled() const
{
    // The checks use the unclamped value: a typed 250 in 0..100 enables only Down, and a typed -5
    // enables only Up.
    if (!isEnabled() || isReadOnly()) return StepNone;
    const int v = value();
    StepEnabled enabled = StepNone;
    if (v < mMaximum) enabled |= StepUpEnabled;
    if (v > mMinimum) enabled |= StepDownEnabled;
    return enabled;
}

bool SpinBox::allowed(bool byMouse)
{
    // With no guard set, every edit is allowed.
    return !mGuard || mGuard(byMouse);
}

bool SpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        // Returning true keeps a refused press from ever reaching the line edit, so neither the
        // cursor nor the focus moves.
        if (event->type() == QEvent::MouseButtonPress && !allowed(true)) return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (lineEdit()->rect().contains(mouse->position().toPoint())) emit clicked();
        }
    }
    return QAbstractSpinBox::eventFilter(watched, event);
}

void SpinBox::mousePressEvent(QMouseEvent* event)
{
    // This handles presses on the box itself, which here means the arrows.
    if (!allowed(true)) {
        event->accept();
        return;
    }
    QAbstractSpinBox::mousePressEvent(event);
}

void SpinBox::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractSpinBox::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) emit clicked();
}

void SpinBox::keyPressEvent(QKeyEvent* event)
{
    // Tab and Backtab always pass, so a refusing guard never traps the focus in the box.
    const bool moves = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!moves && !event->text().isEmpty() && !allowed(false)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // These keys carry no text, so the check above does not catch them.
        if (!allowed(false)) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinBox::wheelEvent(QWheelEvent* event)
{
    // A refused wheel event is accepted, so it does not scroll a parent instead.
    if (!allowed(false)) {
        event->accept();
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}
