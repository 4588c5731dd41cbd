// Hints on and off, and the status label.
#include "gui/panels/hintspanel.h"

#include "core/platform/platform.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/handler.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QSettings>
#include <QStatusTipEvent>

HintsPanel::HintsPanel(const PanelContext& context) : Panel(context)
{
    QWidget* w = window();
    mStatus = Controls::label(w, "stat", QString(), 8, 232, 140, 18);
    mHints = Controls::place(new QCheckBox(QStringLiteral("Enable Hints"), w), "enahnt", 8, 252, 140, 20);
    mHints->setChecked(true);
    connectHandler(mHints, &QCheckBox::clicked, this, &HintsPanel::followHintsBox);
    w->setMouseTracking(true);
    // Every hint of the window passes here, to be shown or not.
    qApp->installEventFilter(this);
}

void HintsPanel::readSetting()
{
    const auto settings = Platform::ownSettings();
    const QVariant hints = settings->value(QStringLiteral("Hints"));
    mHintsOn = !hints.isValid() || hints.toInt() != 0;
    mHints->setChecked(mHintsOn);
}

void HintsPanel::storeSetting()
{
    Platform::ownSettings()->setValue(QStringLiteral("Hints"), mHints->isChecked() ? 1 : 0);
}

void HintsPanel::setStatus(const QString& text)
{
    mStatus->setText(text);
}

void HintsPanel::followHintsBox()
{
    mHintsOn = mHints->isChecked();
}

bool HintsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A menu entry's status tip (why it is disabled, say) shows in the status label.
    if (event->type() == QEvent::StatusTip && watched == window())
        mStatus->setText(static_cast<QStatusTipEvent*>(event)->tip());
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::MouseMove) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool mine = widget && (widget == window() || window()->isAncestorOf(widget));
        if (mine && event->type() == QEvent::ToolTip && !mHintsOn) return true;
        // Over the bare window the status label is emptied.
        if (mine && event->type() == QEvent::MouseMove && widget == window()) mStatus->clear();
    }
    return Panel::eventFilter(watched, event);
}
