/*
 * SpinEdit pairs a QLineEdit, which holds the text, with two auto-repeating arrow buttons. value()
 * parses the text, and setValue() clamps and writes only a changed text. The buttons and the
 * Up/Down keys both call step(). The event filter on the line edit tracks the focus in mHasFocus,
 * so entered is emitted once and leave() runs once per visit. leave() emits exited and only then
 * clamps a value that lies outside the range.
 */
#include "gui/widgets/spinedit.h"

#include "core/rules/valuerules.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

SpinEdit::SpinEdit(int minValue, int maxValue, int maxLength, QWidget* parent)
    : QWidget(parent), mEdit(new QLineEdit(this)), mUp(new QToolButton(this)), mDown(new QToolButton(this)),
      mMin(minValue), mMax(maxValue)
{
    mEdit->setMaxLength(maxLength);
    // The pattern also lets through an empty text or a lone "-", and it does not check the range.
    mEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), mEdit));
    mEdit->setText(QString::number(minValue));
    mUp->setArrowType(Qt::UpArrow);
    mDown->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {mUp, mDown}) {
        // With no focus, clicking an arrow does not take the focus from the line edit, so pressing
        // an arrow never runs leave().
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setFixedWidth(14);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(mUp);
    arrows->addWidget(mDown);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mEdit);
    layout->addLayout(arrows);
    // Focus given to this widget goes to the line edit, where the filter sees it.
    setFocusProxy(mEdit);

    connect(mEdit, &QLineEdit::textChanged, this, &SpinEdit::changed);
    connect(mUp, &QToolButton::clicked, this, [this] { step(1); });
    connect(mDown, &QToolButton::clicked, this, [this] { step(-1); });
    mEdit->installEventFilter(this);
}

int SpinEdit::value() const
{
    return ValueRules::spinValue(mEdit->text(), mMin);
}

void SpinEdit::setValue(int value)
{
    const QString text = QString::number(ValueRules::clamp(value, mMin, mMax));
    if (text != mEdit->text()) mEdit->setText(text); // textChanged -> changed()
}

void SpinEdit::setMaxValue(int maxValue)
{
    mMax = maxValue;
}

QString SpinEdit::text() const
{
    return mEdit->text();
}

void SpinEdit::step(int delta)
{
    // Auto-repeat keeps clicking while an arrow is held, so this check is made on every repeat.
    if (!isEnabled()) return;
    // With the value clamped first, a typed -7 in 0..50 steps up to 1, not to -6.
    setValue(ValueRules::clamp(value(), mMin, mMax) + delta);
}

void SpinEdit::leave()
{
    emit exited();
    // The range is enforced only after the exit handling has run.
    const int v = value();
    if (v < mMin || v > mMax) setValue(v);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mEdit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!mHasFocus) {
                mHasFocus = true;
                emit entered();
            }
            break;
        case QEvent::FocusOut:
            // Focus lost to a popup, such as the line edit's context menu, does not count as
            // leaving the box.
            if (mHasFocus && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                mHasFocus = false;
                leave();
            }
            break;
        case QEvent::MouseButtonRelease:
            // clicked is emitted on every release in the text, with no check of where the button
            // was let go.
            emit clicked();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                step(key == Qt::Key_Up ? 1 : -1);
                // Consuming these keys keeps the line edit from handling them; Page Up and Page
                // Down are left to the line edit.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
