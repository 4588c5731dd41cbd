#pragma once

#include "core/session/gamesession.h"
#include "gui/panels/panel.h"

class FocusTracker;
class QListWidget;
class QSlider;
class SpinBox;

// Weapon stocks: the weapon list, the value list beside it, and the value box
// and slider that change the stock of the weapon picked.
class WeaponsPanel : public Panel
{
    Q_OBJECT

public:
    explicit WeaponsPanel(const PanelContext& context);

    /** Shows team's stocks in the value list and makes the weapon list usable. */
    void showTeam(int team);
    /** Before another team is shown: the box and slider take the value the list shows for the picked weapon.
     */
    void showPickedValue();
    void setNamesEnabled(bool enabled);
    /** A player's copy after choosing a team: only the lists can be looked at. */
    void lockEditing();
    void applyRole(GameSession::Role role);
    /** Runs the value box's or the slider's exit handling now when either holds an edit. */
    void commitPendingEdit();
    /** Picks weapon in both lists as the program's choice (an undo shows what it changes). */
    void showWeapon(int weapon);
    /** The team selected in the team list, whose stock changes the value list follows; -1 when none is. */
    void setShownTeam(int team) { mShownTeam = team; }

signals:
    /** The user left the value box or the slider with a stock changed. */
    void stockEdited(int team, int weapon, int before, int after);
    /** A key pressed in the weapon list (the secret panel listens). */
    void weaponListKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseWeapon();
    void storeWeaponStock();
    void finishWeaponEdit();
    void followSlider();
    void askOnSliderEntry(Qt::FocusReason reason);
    void editEntered();
    void editLeft();

    /** Asks the extra-worm questions once per edit; false when the edit must not go on. */
    bool mayEdit(bool byMouse);
    /** Asks the questions that apply to the picked weapon; true when the user answered No. */
    bool askExtraWormQuestions();
    void refuseExtraWormEdit(int guardedWeapon);
    /** Selects a row of the weapon list without it counting as the user's pick. */
    void selectWeaponRow(int row);
    void refreshStocks();

    QListWidget* mNames;
    QListWidget* mValues;
    SpinBox* mValueBox;
    QSlider* mSlider;
    FocusTracker* mSliderFocus;
    int mCurrentValue = 0;
    int mShownTeam = -1;
    bool mProgramSelectsWeapon = false;
    bool mAsked = false;    // the extra-worm question was asked for this edit
    bool mUpdating = false; // the box shows a stock changed from outside: no edit of the user's
    // The stock being edited, as it was when the box or slider was entered.
    int mEditTeam = -1;
    int mEditWeapon = -1;
    int mStockOnEnter = 0;
};
