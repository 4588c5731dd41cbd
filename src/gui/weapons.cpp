// Weapon stocks: the weapon list, the value list beside it, and the value
// box and slider that change the stock of the weapon picked.
#include "gui/thething.h"

#include "core/net/nmmsg.h"
#include "core/rules/valuerules.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/spinedit.h"

#include <QComboBox>
#include <QListWidget>
#include <QSlider>

using namespace GameLayout;
using ValueRules::number;

// The flag is true only while setCurrentRow runs, so handlers called from inside that call can
// tell the change came from code rather than from the user.
void Tthething::selectWeaponRow(int row)
{
    mProgramSelectsWeapon = true;
    wepsnames->setCurrentRow(row);
    mProgramSelectsWeapon = false;
}

void Tthething::wepsnamesClick()
{
    // In a network game only the host may edit; other players' clicks leave the value box and
    // slider disabled.
    if (IsNetworkGame && !IsHost()) return;
    wepslide->setEnabled(true);
    wepamount->setEnabled(true);
    const int row = wepsnames->currentRow();
    // Row −1 (no selection) or a row past the end of the value list leaves the value box and
    // slider as they were.
    if (row < 0 || row >= wepislist->count()) return;
    wepislist->setCurrentRow(row);
    // The stock shown in the value list is parsed, and 0 is used if the text is not a number.
    const int value = ValueRules::spinValue(wepislist->item(row)->text(), 0);
    wepamount->setValue(value);
    wepslide->setValue(value);
}

void Tthething::wepamountChange()
{
    CurrentWeaponValue = wepamount->value();
    // The slider is given the same value, so if it feeds back into the value box, the box receives
    // its current value again.
    wepslide->setValue(CurrentWeaponValue); // may come back through wepslideChange
    const int row = wepislist->currentRow();
    if (row >= 0 && row < wepislist->count()) wepislist->item(row)->setText(number(CurrentWeaponValue));
    // The stock byte is written only for a valid weapon row of the selected team. The display text
    // above is updated for any row present.
    if (GameImage::validWeapon(row)) GameData.setByte(weaponStock(SelectedTeam, row), CurrentWeaponValue);
    ValueChanged = true;
}

void Tthething::wepslideChange()
{
    CurrentWeaponValue = wepslide->value();
    wepamount->setValue(CurrentWeaponValue);
    wepslide->setValue(CurrentWeaponValue);
}

// Outside a network game this only clears the changed flag. In a network game the weapon controls
// are disabled while a changed value is sent, the change is logged (even when nothing changed),
// and the controls are re-enabled.
void Tthething::wepamountExit()
{
    if (!GameData.isNetworkGame()) {
        ValueChanged = false;
        return;
    }
    wepsnames->setEnabled(false);
    wepslide->setEnabled(false);
    wepamount->setEnabled(false);
    const int weapon = wepsnames->currentRow();
    if (ValueChanged) {
        setWindowTitle(CaptionSending);
        if (GameImage::validWeapon(weapon))
            sendToPlayers(wepchnge, 1, number(weapon).toLatin1(), number(wepamount->value()).toLatin1());
        setWindowTitle(CaptionDone);
    }
    // With no weapon selected (row −1) the log line names no weapon.
    log(QStringLiteral(">>>>You Changed ") + (weapon >= 0 ? wepsnames->item(weapon)->text() : QString()) +
        QStringLiteral(" to ") + number(wepamount->value()) + QStringLiteral(" for team : ") +
        selectedTeamText());
    wepsnames->setEnabled(true);
    wepslide->setEnabled(true);
    wepamount->setEnabled(true);
    setWindowTitle(Caption);
    ValueChanged = false;
}

// Puts back the stored stock of the guarded weapon, then moves to Bazooka (row 0).
void Tthething::refuseExtraWormEdit(int guardedWeapon)
{
    wepamount->setValue(GameData.weaponStock(SelectedTeam, guardedWeapon));
    // Both lists move to Bazooka together, so a following edit is stored, sent
    // and logged for the same weapon; the box and slider show its stock.
    selectWeaponRow(0);
    wepislist->setCurrentRow(0);
    const int value = GameData.weaponStock(SelectedTeam, 0);
    wepamount->setValue(value);
    wepslide->setValue(value);
}

namespace {

const QString NinthEdit = QStringLiteral("Are you sure you want to edit this? Systems show that you have the "
                                         "secret 9th worm code enabled. Changing this "
                                         "value will also alter the health of the 9th worm.");
const QString TenthEdit = QStringLiteral("Are you sure you want to edit this? Systems show that you have the "
                                         "secret 10th worm code enabled. Changing this "
                                         "value will also alter the health of the 10th worm.");
const QString NinthChange = QStringLiteral("Are you sure you want to change this? Systems show that you have "
                                           "the secret 9th worm code enabled. Changing "
                                           "this value will also alter the health of the 9th worm.");

// With 9 worms only the ninth-worm weapon asks for confirmation. With 10 worms both the tenth and
// ninth ask, using different wording. Any other count asks nothing. Declining restores the stock
// and moves to row 0. The row is read once, so later checks still test the row chosen before a
// refusal.
void extraWormWarnings(Tthething& w)
{
    const int worms = w.GameData.wormCount(w.SelectedTeam);
    const int row = w.wepislist->currentRow();
    if (worms == 9 && row == NinthWormWeapon && !Dialogs::ask(&w, NinthEdit))
        w.refuseExtraWormEdit(NinthWormWeapon);
    if (worms != 10) return;
    if (row == TenthWormWeapon && !Dialogs::ask(&w, TenthEdit)) w.refuseExtraWormEdit(TenthWormWeapon);
    if (row == NinthWormWeapon && !Dialogs::ask(&w, NinthChange)) w.refuseExtraWormEdit(NinthWormWeapon);
}

} // namespace

void Tthething::wepamountClick()
{
    // Clicking the value box and entering the slider run the same confirmation.
    extraWormWarnings(*this);
}
void Tthething::wepslideEnter()
{
    extraWormWarnings(*this);
}
