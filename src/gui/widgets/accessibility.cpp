/*
 * Names a window's controls for screen readers in two passes. The first maps each label's buddy to
 * that label's caption. The second visits every focusable control and every label. It copies the
 * tooltip into an empty description, and fills an empty accessible name from the caption, the
 * control's own text or its tooltip, in that order.
 */
#include "gui/widgets/accessibility.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace Accessibility {

void describeControls(QWidget* window)
{
    // The captions of labels that name another control.
    QHash<QWidget*, QString> captions;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy())
            captions.insert(label->buddy(), label->text().remove(u'&').remove(u':').trimmed());
    }
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Labels take no focus but still pass, so a plain label gets its own text as its name.
        if (control->focusPolicy() == Qt::NoFocus && !qobject_cast<QLabel*>(control)) continue;
        if (!control->toolTip().isEmpty() && control->accessibleDescription().isEmpty())
            control->setAccessibleDescription(control->toolTip());
        // An existing name is never replaced, but the description above was already filled in.
        if (!control->accessibleName().isEmpty()) continue;
        QString name = captions.value(control);
        if (name.isEmpty()) {
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                name = button->text().remove(u'&');
            else if (auto* label = qobject_cast<QLabel*>(control))
                name = label->text();
        }
        if (name.isEmpty()) name = control->toolTip();
        if (!name.isEmpty()) control->setAccessibleName(name);
    }
}

} // namespace Accessibility
