// Game options: six boxes whose values go into the game on every change and,
// in a network game, to the other players when the box is left.
#include "gui/panels/optionspanel.h"

#include "core/rules/optionrules.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/spinbox.h"

#include <QLabel>
#include <QScopedValueRollback>

OptionsPanel::OptionsPanel(const PanelContext& context) : Panel(context)
{
    int y = 214;
    for (const OptionRules::Option& option : OptionRules::all()) {
        const size_t i = static_cast<size_t>(option.tag - 1);
        // A box is named as in the window design, which is the name the log lines use.
        auto* caption = Controls::label(window(), "", QString::fromLatin1(option.caption), 198, y, 146, 22);
        caption->setObjectName(QString::fromLatin1(option.logName) + QStringLiteral("Label"));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = Controls::place(new SpinBox(option.minimum, option.maximum, option.maxChars, window()),
                                    option.logName, 346, y, 58, 22);
        box->setToolTip(QString::fromLatin1(option.hint));
        caption->setBuddy(box);
        mCaptions[i] = caption;
        mBoxes[i] = box;
        const int tag = option.tag;
        connectHandler(box, &SpinBox::changed, this, [this, tag] { storeOption(tag); });
        connectHandler(box, &SpinBox::exited, this, [this, tag] { finishOptionEdit(tag); });
        connectHandler(box, &SpinBox::entered, this, [this, tag] {
            mValueOnEnter[static_cast<size_t>(tag - 1)] = this->box(tag)->value();
        });
        connectHandler(box, &SpinBox::committed, this, [this, tag] {
            const int before = mValueOnEnter[static_cast<size_t>(tag - 1)];
            const int after = this->box(tag)->value();
            mValueOnEnter[static_cast<size_t>(tag - 1)] = after;
            if (before != after) emit edited(tag, before, after);
        });
        y += 26;
    }
    // A value from outside (the host's, an undo) is only shown: it is no edit of this copy's user.
    connect(&mSession, &GameSession::optionChanged, this, [this](int tag) {
        if (mUpdating) return;
        const QScopedValueRollback<bool> updating(mUpdating, true);
        box(tag)->setValue(mSession.option(tag));
        mValueOnEnter[static_cast<size_t>(tag - 1)] = box(tag)->value();
    });
    connect(&mSession, &GameSession::setupReplaced, this, &OptionsPanel::showValues);
}

SpinBox* OptionsPanel::box(int tag) const
{
    return mBoxes[static_cast<size_t>(tag - 1)];
}

void OptionsPanel::showValues()
{
    const QScopedValueRollback<bool> updating(mUpdating, true);
    // In the order the window always set them.
    for (int tag : {1, 3, 2, 4, 6, 5})
        box(tag)->setValue(mSession.option(tag));
}

void OptionsPanel::applyRole(GameSession::Role role)
{
    if (role != GameSession::Role::Player) return;
    for (SpinBox* b : mBoxes)
        b->setEnabled(false);
}

void OptionsPanel::commitPendingEdit()
{
    for (SpinBox* b : mBoxes)
        b->commit();
}

void OptionsPanel::storeOption(int tag)
{
    if (mUpdating) return;
    {
        const QScopedValueRollback<bool> updating(mUpdating, true);
        mSession.setOption(tag, box(tag)->value());
    }
    mSession.setValueChanged(true);
}

void OptionsPanel::finishOptionEdit(int tag)
{
    SpinBox* b = box(tag);
    // A two-byte option (the girder restriction) goes out within its range; the others as typed.
    const OptionRules::Option* option = OptionRules::byTag(tag);
    if (option && option->twoBytes && b->value() > option->maximum) b->setValue(option->maximum);
    mSession.finishOptionEdit(tag, b->value());
}
