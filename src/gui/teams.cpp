// Teams and worms: choosing a team, the worm list and energies, the amount
// of worms, and adding human and computer teams.
#include "gui/thething.h"

#include "core/error.h"
#include "core/net/nmmsg.h"
#include "core/rules/valuerules.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/spinedit.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

using namespace GameLayout;
using ValueRules::number;

namespace {

// Converts to Latin-1 bytes for the message channels; Qt replaces each character outside Latin-1
// with '?'.
QByteArray ansi(const QString& text)
{
    return text.toLatin1();
}

// Parses through ValueRules::toInt and throws QuillError, quoting the text, when parsing fails.
// Callers such as ceClick and SpeedButton5Click therefore stop before they touch the game image or
// send anything.
int toIntOrRaise(const QString& text)
{
    int value = 0;
    if (!ValueRules::toInt(text, &value))
        throw QuillError(u'\'' + text + QStringLiteral("' is not a valid integer value"));
    return value;
}

} // namespace

int Tthething::teamsItemIndex() const
{
    const int index = teams->currentIndex();
    // The index counts only while the edit text still equals that item's text. For example, item 2
    // "Red" with "Re" typed into the box gives -1, so typing alone never switches SelectedTeam.
    return index >= 0 && teams->currentText() == teams->itemText(index) ? index : -1;
}

QString Tthething::selectedTeamText() const
{
    // After a save the combo box has no selected item; the editors still work on SelectedTeam.
    const int index = teamsItemIndex();
    // Without a chosen item the name comes from the pristine image for SelectedTeam, so log lines
    // still name the team the editors act on.
    return index >= 0 ? teams->itemText(index) : PristineGameData.teamName(SelectedTeam);
}

void Tthething::rebuildTeamList()
{
    // Names come from PristineGameData, but the number of rows comes from GameData.usedTeamCount,
    // so a team that was just added shows up at once.
    teams->clear();
    for (int k = 0; k < GameData.usedTeamCount(); ++k)
        teams->addItem(PristineGameData.teamName(k));
    // No item stays chosen, so teamsItemIndex returns -1 until the user picks one. With 3 teams
    // the box reads "3 Teams :".
    teams->setCurrentIndex(-1);
    if (GameData.teamCount() != 0)
        teams->setEditText(number(GameData.teamCount()) + QStringLiteral(" Teams :"));
}

void Tthething::rebuildWormList(bool withController)
{
    // WormNames gets exactly one entry per list row, an empty one for each extra row. This lets
    // ceClick check a row against WormNames.size() and map it to the same slot.
    Worms->clear();
    WormNames.clear();
    // Rows 9 and 10 are the extra worms; a larger count has nothing more to show.
    const int rows = std::min(GameData.wormCount(SelectedTeam), WormRecords + 2);
    for (int w = 0; w < rows; ++w) {
        if (w < WormRecords) {
            const QString name = PristineGameData.wormName(SelectedTeam, w);
            WormNames.append(name);
            Worms->addItem(name + QStringLiteral(" : ") + number(GameData.wormEnergy(SelectedTeam, w)));
        } else {
            // The extra rows show a weapon stock, from NinthWormWeapon or TenthWormWeapon, instead
            // of an energy. They read "stock : " with no name in front.
            const int weapon = w == WormRecords ? NinthWormWeapon : TenthWormWeapon;
            WormNames.append(QString());
            Worms->addItem(number(GameData.weaponStock(SelectedTeam, weapon)) + QStringLiteral(" : "));
        }
        // The controller label is set while building row 0. With a worm count of 0 there is no
        // row, so percom and editcomp keep their previous state.
        if (w == 0 && withController) {
            const int controller = GameData.teamController(SelectedTeam);
            const bool computer = GameImage::isComputerController(controller);
            percom->setText(computer ? QStringLiteral("Computer") : QStringLiteral("Human"));
            editcomp->setEnabled(computer);
        }
    }
}

void Tthething::AddTeam(TeamKind kind, bool adding, int strength)
{
    const int count = GameData.teamCount();
    // The team limit is checked only when adding; editing the strength of an existing team still
    // works with MaxTeams teams.
    if (adding && count >= MaxTeams) {
        Dialogs::message(this, QStringLiteral("Unable to add team , 6 teams max."));
        return;
    }
    if (kind == TeamKind::Computer) {
        // A new team takes slot count, the first free one; an edit goes to SelectedTeam. The
        // stored byte is strength plus ComputerStrengthBase, and editcompClick subtracts the same
        // base again.
        const int slot = adding ? count : SelectedTeam;
        GameData.setByte(teamController(slot), strength + ComputerStrengthBase);
    }
    // The count is raised after the controller byte is written, so slot still points at the team
    // being added.
    if (adding) GameData.setByte(TeamCount, count + 1);
    rebuildTeamList();
}

void Tthething::teamsClick()
{
    // Clearing WormNames first leaves ceClick with no valid row until teamsChange rebuilds the
    // worm list.
    WormNames.clear();
}

void Tthething::teamsChange()
{
    // -1 when the user typed into the box: no team is chosen, SelectedTeam stays.
    const int chosen = teamsItemIndex();
    // Puts the value shown for the current weapon row back into wepamount and wepslide before the
    // team, and with it the value list, changes.
    const int wepRow = wepsnames->currentRow();
    if (wepRow >= 0 && wepRow < wepislist->count()) {
        const int shown = ValueRules::spinValue(wepislist->item(wepRow)->text(), 0);
        wepamount->setValue(shown);
        wepslide->setValue(shown);
    }

    if (IsNetworkGame && IsHost()) {
        teams->setEnabled(false);
        wepsnames->setEnabled(false);
        Worms->setEnabled(false);
        setWindowTitle(CaptionSending);
        // The host sends the chosen index to every player from index 1 on, under the name "T".
        // Text typed into the box gives -1, which sends nothing.
        if (GameImage::validTeam(chosen)) sendToPlayers(startmsg, 1, "T", ansi(number(chosen)));
        setWindowTitle(CaptionDone);
        Worms->setEnabled(true);
        teams->setEnabled(true);
        wepsnames->setEnabled(true);
        setWindowTitle(Caption);
        amountw->setEnabled(true);
    } else if (IsNetworkGame && IsPlayer()) {
        // A player's weapon editors stay off; wepsnames itself is turned back on at the end of
        // this handler, so the player can browse the stocks.
        wepsnames->setEnabled(false);
        wepslide->setEnabled(false);
        wepamount->setEnabled(false);
    } else {
        amountw->setEnabled(true);
        Worms->setEnabled(true);
        energy->setEnabled(true);
        ce->setEnabled(true);
    }

    // Only a real item index moves SelectedTeam; all of the later steps redraw the team that was
    // selected before.
    if (GameImage::validTeam(chosen)) SelectedTeam = chosen;
    amountw->setValue(GameData.wormCount(SelectedTeam));
    rebuildWormList(true);

    if (Worms->count() > 0) {
        // Both lists hold MaxPlayers entries and are indexed here by the team number. They are
        // filled only when the team has at least one worm row.
        ip->setText(PlayerAddresses.at(SelectedTeam).left(16));
        playerteam->setText(PlayerNames.at(SelectedTeam).left(16));
    } else {
        ip->clear();
        playerteam->clear();
    }

    // The value list is rebuilt to exactly WeaponCount rows when its size differs, so the loop
    // below can set the text of every row without a bounds check.
    if (wepislist->count() != WeaponCount) {
        wepislist->clear();
        for (int i = 0; i < WeaponCount; ++i)
            wepislist->addItem(QString());
    }
    for (int i = 0; i < WeaponCount; ++i)
        wepislist->item(i)->setText(number(GameData.weaponStock(SelectedTeam, i)));
    wepsnames->setEnabled(true);
}

void Tthething::WormsClick()
{
    // A worm row has been picked, so the energy editor opens; ceClick checks the row again anyway.
    energy->setEnabled(true);
    ce->setEnabled(true);
}

void Tthething::ceClick()
{
    const int row = Worms->currentRow();
    if (row < 0 || row >= WormNames.size()) return; // no worm chosen: nothing to change
    const QString text = energy->text();
    // A value that is not a number throws here, before any send or write.
    const int value = toIntOrRaise(text);
    // Energies are stored as 16-bit words, so 65535 is the largest value. The extra rows take the
    // same bound although they write a single byte.
    if (value >= 65536) {
        Dialogs::message(this, QStringLiteral("Too high, maximum = 65535"));
        return;
    }
    setWindowTitle(CaptionSending);
    // In a network game the row index goes out as the from field and the raw typed text as the
    // message.
    if (IsNetworkGame) sendToPlayers(energycli, 1, ansi(number(row)), ansi(text));
    log(QStringLiteral(">>>>You changed worm ") + WormNames.at(row) + QStringLiteral(" to ") + text);
    setWindowTitle(CaptionDone);
    // Row WormRecords and the row after it write the byte of the guarded weapon; all earlier rows
    // write the worm's energy word.
    if (row < WormRecords) {
        GameData.setWord(wormEnergy(SelectedTeam, row), value);
        Worms->item(row)->setText(WormNames.at(row) + QStringLiteral(" : ") + text);
    } else {
        const int weapon = row == WormRecords ? NinthWormWeapon : TenthWormWeapon;
        GameData.setByte(weaponStock(SelectedTeam, weapon), value);
        Worms->item(row)->setText(text + QStringLiteral(" : "));
    }
    setWindowTitle(Caption);
    // The selection moves to the next row, or to none after the last row, so pressing ce again and
    // again walks down the list.
    Worms->setCurrentRow(row + 1 < Worms->count() ? row + 1 : -1);
}

void Tthething::amountwEnter()
{
    // Keeps the count from when the editor was entered, so amountwExit can log and send the
    // difference.
    WormCountOnEnter = amountw->value();
}

void Tthething::amountwChange()
{
    // Players do not write counts, since only the host edits. The host writes the count at once
    // and redraws the rows without touching the controller label.
    if (IsPlayer()) return;
    GameData.setByte(wormCount(SelectedTeam), amountw->value());
    rebuildWormList(false);
}

void Tthething::amountwExit()
{
    const int count = amountw->value();
    if (GameData.isNetworkGame()) {
        setWindowTitle(CaptionSending);
        // The old count goes in the from field and the new count in the message.
        sendToPlayers(wormsmsg, 1, ansi(number(WormCountOnEnter)), ansi(number(count)));
        setWindowTitle(CaptionDone);
    }
    // Equal counts take the second branch and log "took 0". For example, entering at 4 and leaving
    // at 6 logs "added 2".
    if (count > WormCountOnEnter) {
        const int n = count - WormCountOnEnter;
        log(QStringLiteral(">>>>You added ") + number(n) + u' ' + ValueRules::wormWord(n) +
            QStringLiteral(" to team : ") + selectedTeamText());
    } else {
        const int n = WormCountOnEnter - count;
        log(QStringLiteral(">>>>You took ") + number(n) + u' ' + ValueRules::wormWord(n) +
            QStringLiteral(" from the team : ") + selectedTeamText());
    }
    setWindowTitle(Caption);
}

void Tthething::chClick()
{
    // Editing a computer team needs a chosen team item. editcomp is enabled again only by
    // rebuildWormList, according to the team's controller.
    if (teamsItemIndex() < 0) editcomp->setEnabled(false);
    teamaddpop->popup(popupPoint(ch));
}

void Tthething::MakeHumanTeam1Click()
{
    // A network game first asks which player controls the new human team; offline, the team is
    // added at once.
    if (GameData.isNetworkGame()) {
        AddingTeam = true;
        addhum->show();
        addhum->raise();
        ch->setEnabled(false);
        teamcontrol->clear();
        for (int p = 0; p < GameData.usedPlayerCount(); ++p)
            teamcontrol->addItem(PlayerNames.at(p));
    } else {
        AddTeam(TeamKind::Human, true);
    }
    // At the team limit the panel is closed again, and ch, which the network branch disabled, is
    // enabled again.
    if (GameData.teamCount() >= MaxTeams) {
        addhum->hide();
        ch->setEnabled(true);
    }
}

void Tthething::Button1Click()
{
    const int row = teamcontrol->currentRow();
    // Throws for no selection or a row past the player table, before anything is logged or sent.
    if (row < 0 || row >= GameLayout::MaxPlayers)
        throw QuillError(QStringLiteral("List index out of bounds (") + number(row) + u')');
    log(QStringLiteral(">>>>You added human team controlled by ") + PlayerNames.at(row));
    setWindowTitle(QStringLiteral("Worms 2 Quillmark - Sending Human Team info. Please wait"));
    // Sent to players 1 onward under "Ha1", with the controlling player's index as text.
    sendToPlayers(changes, 1, "Ha1", ansi(number(row)));
    // The controller byte is written to the next free slot before AddTeam raises the count, so it
    // lands on the team that AddTeam then adds.
    if (GameData.teamCount() < MaxTeams) GameData.setByte(teamController(GameData.teamCount()), row);
    AddTeam(TeamKind::Human, true);
    teamcontrol->clear();
    ch->setEnabled(true);
    setWindowTitle(Caption);
    addhum->hide();
}

void Tthething::SpeedButton4Click()
{
    // Cancel: empties the player list and enables ch again without adding a team.
    teamcontrol->clear();
    addhum->hide();
    ch->setEnabled(true);
}

void Tthething::MakeComputerTeam1Click()
{
    compstrengthpan->show();
    compstrengthpan->raise();
    // AddingTeam tells SpeedButton5Click to add a new team rather than edit SelectedTeam.
    AddingTeam = true;
    stred->setFocus();
}

void Tthething::editcompClick()
{
    // Prefills the current strength by reversing the base that AddTeam added.
    stred->setText(number(GameData.teamController(SelectedTeam) - ComputerStrengthBase));
    compstrengthpan->show();
    compstrengthpan->raise();
    AddingTeam = false;
    stred->setFocus();
}

void Tthething::SpeedButton6Click()
{
    // Cancel: clears the text so the next opening starts empty, apart from editcompClick, which
    // prefills it.
    stred->clear();
    compstrengthpan->hide();
}

void Tthething::SpeedButton5Click()
{
    const QString text = stred->text();
    const int strength = toIntOrRaise(text);
    // Only strengths 1 through 100 are accepted, so the strength always fits the single byte sent
    // below.
    if (strength > 100 || strength < 1) {
        Dialogs::message(this, QStringLiteral("Between 1 - 100"));
        return;
    }
    log(AddingTeam ? QStringLiteral(">>>You added computer team, strength ") + text
                   : QStringLiteral(">>>You edited computer teams strength to ") + text);
    AddTeam(TeamKind::Computer, AddingTeam, strength);
    if (IsNetworkGame) {
        setWindowTitle(QStringLiteral("Worms 2 Quillmark - Sending Computer Team info. Please wait"));
        ch->setEnabled(false);
        // "Ca1" marks an added team and "Ca0" an edited one; the message is the raw strength byte.
        sendToPlayers(changes, 1, AddingTeam ? "Ca1" : "Ca0", QByteArray(1, static_cast<char>(strength)));
        ch->setEnabled(true);
        setWindowTitle(Caption);
    }
    compstrengthpan->hide();
}

void Tthething::SpeedButton7Click()
{
    bsl->hide();
}
