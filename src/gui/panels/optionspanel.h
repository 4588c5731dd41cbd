#pragma once

#include "core/session/gamesession.h"
#include "gui/panels/panel.h"

#include <array>

class QLabel;
class SpinBox;

// The six game options: each box's value goes into the game on every change
// and, in a network game, to the other players when the box is left.
class OptionsPanel : public Panel
{
    Q_OBJECT

public:
    explicit OptionsPanel(const PanelContext& context);

    /** Shows the session's values (each box brings its value into its range). */
    void showValues();
    void applyRole(GameSession::Role role);
    /** Runs a box's exit handling now when it holds an edit. */
    void commitPendingEdit();
    /** The box of an option code (1 to 6). */
    SpinBox* box(int tag) const;

signals:
    /** The user left a box whose value changed. */
    void edited(int tag, int before, int after);

private:
    void storeOption(int tag);
    void finishOptionEdit(int tag);

    std::array<QLabel*, 6> mCaptions{};
    std::array<SpinBox*, 6> mBoxes{};
    std::array<int, 6> mValueOnEnter{};
    bool mUpdating = false; // set while the boxes and the session exchange a value: no echo, no edit
};
