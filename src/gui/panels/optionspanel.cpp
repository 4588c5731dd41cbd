// Game options: six boxes whose values go into the game on every change and,
// in a network game, to the other players when the box is left.
#include "gui/panels/optionspanel.h"

#include "core/rules/optionrules.h"
#include "core/rules/valuerules.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/spinbox.h"

#include <QLabel>
#include <QScopedValueRollback>

namespace {

struct OptionDesign
{
    const char* caption;
    int maxLength;
    const char* hint;
};

// By option code (1 to 6).
const std::array<OptionDesign, 6> Designs{{
    {"Gravity :", 3,
     "Gravity :  Percentage of normal. Affects the downward acceleration of anything that falls."},
    {"Friction :", 3, "Friction: 0=Sticky, 100=Slippy, >100=Accelerative."},
    {"Booby Crates :", 3,
     "Booby Trapped Crates: The percentage weapon crates that explode when you touch them."},
    {"Repeat Swings :", 3, "Repeat swings: A value greater than 127 is classed as infinite."},
    {"Mine Activation Delay :", 3,
     "Mine Activation Delay: The time in seconds between dropping a mine and the mine starting to tick."},
    {"Girder Restriction :", 5,
     "Girder Restriction: The maximum distance away that you can place a girder (in pixels)."},
}};

} // namespace

OptionsPanel::OptionsPanel(const PanelContext& context) : Panel(context)
{
    int y = 214;
    for (const OptionRules::Option& option : OptionRules::all()) {
        const size_t i = static_cast<size_t>(option.tag - 1);
        const OptionDesign& design = Designs[i];
        auto* caption = Controls::label(window(), "", QString::fromLatin1(design.caption), 198, y, 146, 22);
        caption->setObjectName(QString::fromLatin1(option.control) + QStringLiteral("Label"));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = Controls::place(new SpinBox(option.minimum, option.maximum, design.maxLength, window()),
                                    option.control, 346, y, 58, 22);
        box->setToolTip(QString::fromLatin1(design.hint));
        caption->setBuddy(box);
        mCaptions[i] = caption;
        mBoxes[i] = box;
        const int tag = option.tag;
        connect(box, &SpinBox::changed, this,
                [this, tag] { runHandler(window(), [&] { optionChange(tag); }); });
        connect(box, &SpinBox::exited, this, [this, tag] { runHandler(window(), [&] { optionExit(tag); }); });
        connect(box, &SpinBox::entered, this,
                [this, tag] { mValueOnEnter[static_cast<size_t>(tag - 1)] = this->box(tag)->value(); });
        connect(box, &SpinBox::committed, this, [this, tag] {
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

void OptionsPanel::optionChange(int tag)
{
    if (mUpdating) return;
    {
        const QScopedValueRollback<bool> updating(mUpdating, true);
        mSession.setOption(tag, box(tag)->value());
    }
    mSession.setValueChanged(true);
}

void OptionsPanel::optionExit(int tag)
{
    SpinBox* b = box(tag);
    if (tag == 6 && b->value() > 65535) b->setValue(65535);
    mSession.finishOptionEdit(tag, b->value());
}
