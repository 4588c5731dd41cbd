// Weapon stocks: the weapon list, the value list beside it, and the value
// box and slider that change the stock of the weapon picked.
#include "gui/panels/weaponspanel.h"

#include "core/game/weaponnames.h"
#include "core/rules/valuerules.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/focustracker.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/spinbox.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSlider>

using namespace GameLayout;
using Controls::place;
using ValueRules::number;

namespace {

// These are the questions askExtraWormQuestions asks. NinthChange is used only when the team has
// ten worms and the ninth-worm weapon row is picked.
const QString NinthEdit = QStringLiteral("Are you sure you want to edit this? Systems show that you have the "
                                         "secret 9th worm code enabled. Changing this "
                                         "value will also alter the health of the 9th worm.");
const QString TenthEdit = QStringLiteral("Are you sure you want to edit this? Systems show that you have the "
                                         "secret 10th worm code enabled. Changing this "
                                         "value will also alter the health of the 10th worm.");
const QString NinthChange = QStringLiteral("Are you sure you want to change this? Systems show that you have "
                                           "the secret 9th worm code enabled. Changing "
                                           "this value will also alter the health of the 9th worm.");

} // namespace

WeaponsPanel::WeaponsPanel(const PanelContext& context) : Panel(context)
{
    QWidget* w = window();
    mNames = place(new QListWidget(w), "wepsnames", 198, 8, 124, 176);
    mNames->addItems(WeaponNames());
    mNames->setToolTip(QStringLiteral("Weapons: Select a weapon to view the amount that the selected team "
                                      "begins with. (Secret Weapons at Bottom)"));
    // The weapon list, the box and the slider start disabled. showTeam enables the list, and
    // chooseWeapon or showWeapon enables the box and slider.
    mNames->setEnabled(false);
    mNames->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows of one height: the list lays out without measuring every row.
    mNames->setUniformItemSizes(true);
    // This list is filled lazily by showTeam with one row per weapon. Until then, code that reads
    // it checks its count first.
    mValues = place(new QListWidget(w), "wepislist", 324, 8, 34, 176);
    // The value list scrolls with the weapon list.
    mValues->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mValues->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mValues->setUniformItemSizes(true);
    mValues->setToolTip(QStringLiteral("Weapon Value Viewer "));
    // The box's range of 0 to 255 matches the slider's, so a value passed between the two keeps
    // the same bounds.
    mValueBox = place(new SpinBox(0, 255, 3, w), "wepamount", 360, 8, 44, 22);
    mValueBox->setToolTip(QStringLiteral("Weapon Value Box"));
    mValueBox->setEnabled(false);
    mSlider = place(new QSlider(Qt::Horizontal, w), "wepslide", 198, 188, 206, 20);
    mSlider->setRange(0, 255);
    mSlider->setTickPosition(QSlider::NoTicks);
    mSlider->setToolTip(QStringLiteral("Weapon Value Slider"));
    mSlider->setEnabled(false);
    mSliderFocus = new FocusTracker(mSlider);

    connectHandler(mNames, &QListWidget::itemClicked, this, &WeaponsPanel::chooseWeapon);
    // currentRowChanged also fires for rows the program selects. mProgramSelectsWeapon, set by
    // selectWeaponRow, keeps those picks from resetting mAsked and re-enabling editing.
    connectHandler(mNames, &QListWidget::currentRowChanged, this, [this] {
        if (!mProgramSelectsWeapon) chooseWeapon();
    });
    // Each scroll bar drives the other. The loop ends because a scroll bar emits valueChanged only
    // when its value really changes.
    connect(mNames->verticalScrollBar(), &QScrollBar::valueChanged, mValues->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(mValues->verticalScrollBar(), &QScrollBar::valueChanged, mNames->verticalScrollBar(),
            &QScrollBar::setValue);
    mNames->installEventFilter(this);
    mValues->viewport()->installEventFilter(this);
    mSlider->installEventFilter(this);

    // allowed starts true, so the box refuses the edit only when mayEdit runs and returns false.
    mValueBox->setEditGuard([this](bool byMouse) {
        bool allowed = true;
        runHandler(window(), [&] { allowed = mayEdit(byMouse); });
        return allowed;
    });
    connectHandler(mValueBox, &SpinBox::changed, this, &WeaponsPanel::storeWeaponStock);
    connectHandler(mValueBox, &SpinBox::exited, this, &WeaponsPanel::finishWeaponEdit);
    connectHandler(mValueBox, &SpinBox::entered, this, &WeaponsPanel::editEntered);
    connectHandler(mValueBox, &SpinBox::committed, this, &WeaponsPanel::editLeft);
    // Qt calls slots in the order they were connected. On entry the stock is recorded before a
    // question can move the row, and on leaving finishWeaponEdit runs before editLeft compares
    // stocks.
    connectHandler(mSliderFocus, &FocusTracker::entered, this, &WeaponsPanel::editEntered);
    connectHandler(mSlider, &QSlider::valueChanged, this, &WeaponsPanel::followSlider);
    connectHandler(mSliderFocus, &FocusTracker::entered, this, &WeaponsPanel::askOnSliderEntry);
    connectHandler(mSliderFocus, &FocusTracker::left, this, &WeaponsPanel::finishWeaponEdit);
    connectHandler(mSliderFocus, &FocusTracker::left, this, &WeaponsPanel::editLeft);

    connect(&mSession, &GameSession::stockChanged, this, [this](int team, int weapon) {
        const int value = mSession.gameData().weaponStock(team, weapon);
        // The value list follows the team shown in the team list even while this copy only
        // watches. The count check covers a list that showTeam has not filled yet.
        if (team == mShownTeam && weapon < mValues->count()) mValues->item(weapon)->setText(number(value));
        if (mUpdating || mSession.isPlayer()) return;
        // Changed from outside (an undo): the box shows it, and a following edit starts from it.
        if (team == mEditTeam && weapon == mEditWeapon) mStockOnEnter = value;
        if (team == mSession.selectedTeam() && weapon == mValues->currentRow()) {
            // mUpdating makes storeWeaponStock ignore the box's change signal, so an outside
            // change is not stored back or taken as the user's edit.
            const QScopedValueRollback<bool> updating(mUpdating, true);
            mValueBox->setValue(value);
            mSlider->setValue(mValueBox->value());
        }
    });
    connect(&mSession, &GameSession::setupReplaced, this, &WeaponsPanel::refreshStocks);
}

bool WeaponsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mNames && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The key is forwarded and the list still handles it, because this branch does not return
        // true.
        emit weaponListKey(key->key(), key->modifiers());
    } else if (watched == mValues->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The value list follows the weapon list: a click on a value picks that weapon.
        const int row = mValues->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
        if (row >= 0 && mNames->isEnabled()) mNames->setCurrentRow(row);
        // Every press on the value list is eaten, so that list never picks a row itself. A press
        // on empty space gives row -1 and changes nothing.
        return true;
    } else if (watched == mSlider) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        // A wheel turn counts as a key, not a press. Once the question is answered Yes, it goes
        // on, while a mouse press is eaten even after a Yes (see mayEdit).
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel;
        if ((press || key) && mSlider->isEnabled()) {
            bool refused = false;
            runHandler(window(), [&] { refused = !mayEdit(press); });
            if (refused) return true;
        }
    }
    return Panel::eventFilter(watched, event);
}

void WeaponsPanel::selectWeaponRow(int row)
{
    // The flag is set around the call because currentRowChanged is delivered during setCurrentRow,
    // while the flag is still true.
    mProgramSelectsWeapon = true;
    mNames->setCurrentRow(row);
    mProgramSelectsWeapon = false;
}

void WeaponsPanel::showTeam(int team)
{
    // The rows are created once, with WeaponCount empty items, and only rebuilt if the count ever
    // differs; after that only their texts change.
    if (mValues->count() != WeaponCount) {
        mValues->clear();
        for (int i = 0; i < WeaponCount; ++i)
            mValues->addItem(QString());
    }
    for (int i = 0; i < WeaponCount; ++i)
        mValues->item(i)->setText(number(mSession.gameData().weaponStock(team, i)));
    mNames->setEnabled(true);
}

void WeaponsPanel::showPickedValue()
{
    const int row = mNames->currentRow();
    // Nothing changes when no weapon is picked or the value list is not filled yet.
    if (row < 0 || row >= mValues->count()) return;
    const int shown = ValueRules::spinValue(mValues->item(row)->text(), 0);
    mValueBox->setValue(shown);
    mSlider->setValue(shown);
}

void WeaponsPanel::setNamesEnabled(bool enabled)
{
    mNames->setEnabled(enabled);
}

void WeaponsPanel::lockEditing()
{
    mNames->setEnabled(false);
    mSlider->setEnabled(false);
    mValueBox->setEnabled(false);
}

void WeaponsPanel::applyRole(GameSession::Role role)
{
    // In a network game the list waits for a team to be chosen.
    if (role != GameSession::Role::Offline) mNames->setEnabled(false);
    if (role == GameSession::Role::Player) {
        mValueBox->setEnabled(false);
        mSlider->setEnabled(false);
    }
}

void WeaponsPanel::commitPendingEdit()
{
    mValueBox->commit();
    mSliderFocus->commit();
}

void WeaponsPanel::refreshStocks()
{
    // The value list shows the stocks of the selected team: refill it, or
    // picking a weapon would copy an old value back over a loaded stock.
    if (mValues->count() != WeaponCount) return;
    const int team = mSession.selectedTeam();
    for (int i = 0; i < WeaponCount; ++i)
        mValues->item(i)->setText(number(mSession.gameData().weaponStock(team, i)));
    const int row = mValues->currentRow();
    // The box is refreshed only when it is enabled, that is once a weapon has been picked for
    // editing.
    if (row >= 0 && row < WeaponCount && mValueBox->isEnabled()) {
        mValueBox->setValue(mSession.gameData().weaponStock(team, row));
        mSlider->setValue(mValueBox->value());
    }
}

void WeaponsPanel::chooseWeapon()
{
    // A player in a network game returns before anything is enabled, so the box and slider stay
    // locked.
    if (mSession.isNetworkGame() && !mSession.isHost()) return;
    // Picking a weapon starts a new edit, so the extra-worm question may be asked again. The box
    // and slider are enabled even if the row check below then returns.
    mAsked = false;
    mSlider->setEnabled(true);
    mValueBox->setEnabled(true);
    const int row = mNames->currentRow();
    if (row < 0 || row >= mValues->count()) return;
    mValues->setCurrentRow(row);
    // The value comes from the value list's text, not from the game data. This is why
    // refreshStocks and showTeam keep that text current.
    const int value = ValueRules::spinValue(mValues->item(row)->text(), 0);
    mValueBox->setValue(value);
    mSlider->setValue(value);
}

void WeaponsPanel::storeWeaponStock()
{
    // Setting the slider triggers followSlider, which sets the box, whose changed signal would
    // call this again. The mUpdating guard stops that re-entry. For example, typing 12 sets the
    // slider to 12, the row text to 12 and stock 12 for the selected team.
    if (mUpdating) return;
    const QScopedValueRollback<bool> updating(mUpdating, true);
    mCurrentValue = mValueBox->value();
    mSlider->setValue(mCurrentValue); // may come back through followSlider
    const int row = mValues->currentRow();
    if (row >= 0 && row < mValues->count()) mValues->item(row)->setText(number(mCurrentValue));
    mSession.setWeaponStock(mSession.selectedTeam(), row, mCurrentValue);
    mSession.setValueChanged(true);
}

void WeaponsPanel::followSlider()
{
    // The box then reports the change, and storeWeaponStock stores it. Setting the slider to the
    // value it already has emits nothing more.
    mCurrentValue = mSlider->value();
    mValueBox->setValue(mCurrentValue);
    mSlider->setValue(mCurrentValue);
}

void WeaponsPanel::finishWeaponEdit()
{
    mAsked = false;
    // The network flag is read before the session call. Only a network game enables the list, box
    // and slider again afterwards.
    const bool networkGame = mSession.isNetworkGame();
    mSession.finishWeaponEdit(mNames->currentRow(), mValueBox->value());
    if (!networkGame) return;
    mNames->setEnabled(true);
    mSlider->setEnabled(true);
    mValueBox->setEnabled(true);
}

void WeaponsPanel::editEntered()
{
    mEditTeam = mSession.selectedTeam();
    mEditWeapon = mValues->currentRow();
    // These three fields are what editLeft compares against. The stockChanged handler also updates
    // mStockOnEnter for outside changes.
    mStockOnEnter = mSession.gameData().weaponStock(mEditTeam, mEditWeapon);
}

void WeaponsPanel::editLeft()
{
    // Before any entry mEditWeapon is -1, so leaving then reports nothing.
    if (!GameImage::validWeapon(mEditWeapon)) return;
    const int after = mSession.gameData().weaponStock(mEditTeam, mEditWeapon);
    const int before = mStockOnEnter;
    // The stock now counts as the starting point, so a second leave without a new change emits
    // nothing. For example, entering at 5 and storing 12 emits (5, 12) once.
    mStockOnEnter = after;
    if (before != after) emit stockEdited(mEditTeam, mEditWeapon, before, after);
}

void WeaponsPanel::showWeapon(int weapon)
{
    selectWeaponRow(weapon);
    mValues->setCurrentRow(weapon);
    mValueBox->setEnabled(true);
    mSlider->setEnabled(true);
    // Under mUpdating, the values set here are neither stored nor reported as the user's edit. The
    // slider takes the box's value after the box has applied its range.
    const QScopedValueRollback<bool> updating(mUpdating, true);
    const int value = mSession.gameData().weaponStock(mSession.selectedTeam(), weapon);
    mValueBox->setValue(value);
    mSlider->setValue(mValueBox->value());
    // An edit still open in the box now starts from here.
    editEntered();
}

void WeaponsPanel::askOnSliderEntry(Qt::FocusReason reason)
{
    // Entered with the mouse, the press that follows asks (see mayEdit): a
    // question asked here would swallow that press's release.
    if (reason != Qt::MouseFocusReason) mayEdit(false);
}

bool WeaponsPanel::mayEdit(bool byMouse)
{
    // The question is asked at most once per edit; chooseWeapon and finishWeaponEdit clear mAsked
    // again.
    if (mAsked) return true;
    const int worms = mSession.gameData().wormCount(mSession.selectedTeam());
    const int row = mValues->currentRow();
    // Only two cases are due: the ninth-worm weapon row with nine worms, or the ninth- or
    // tenth-worm weapon row with ten worms. Any other row edits freely.
    const bool due = (worms == 9 && row == NinthWormWeapon) ||
                     (worms == 10 && (row == NinthWormWeapon || row == TenthWormWeapon));
    if (!due) return true;
    mAsked = true;
    const bool refused = askExtraWormQuestions();
    // After a question the mouse button is up again: the press that asked acts no more.
    return !refused && !byMouse;
}

bool WeaponsPanel::askExtraWormQuestions()
{
    // With nine worms only NinthEdit can be asked. With ten worms the tenth row gets TenthEdit and
    // the ninth row gets NinthChange. Each check uses the row as it was on entry, even after a
    // refusal moves the lists.
    const int worms = mSession.gameData().wormCount(mSession.selectedTeam());
    const int row = mValues->currentRow();
    bool refused = false;
    if (worms == 9 && row == NinthWormWeapon && !Dialogs::ask(window(), NinthEdit)) {
        refuseExtraWormEdit(NinthWormWeapon);
        refused = true;
    }
    if (worms != 10) return refused;
    if (row == TenthWormWeapon && !Dialogs::ask(window(), TenthEdit)) {
        refuseExtraWormEdit(TenthWormWeapon);
        refused = true;
    }
    if (row == NinthWormWeapon && !Dialogs::ask(window(), NinthChange)) {
        refuseExtraWormEdit(NinthWormWeapon);
        refused = true;
    }
    return refused;
}

void WeaponsPanel::refuseExtraWormEdit(int guardedWeapon)
{
    const int team = mSession.selectedTeam();
    // The box first shows the guarded weapon's own stock, and then the lists move and the box
    // shows row 0's stock.
    mValueBox->setValue(mSession.gameData().weaponStock(team, guardedWeapon));
    // Both lists move to Bazooka together, so a following edit is stored, sent
    // and logged for the same weapon; the box and slider show its stock.
    selectWeaponRow(0);
    mValues->setCurrentRow(0);
    const int value = mSession.gameData().weaponStock(team, 0);
    mValueBox->setValue(value);
    mSlider->setValue(value);
}
