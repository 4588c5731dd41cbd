// Adding human and computer teams and editing a computer team's strength,
// through the add button's menu and the two small panels.
#include "core/error.h"
#include "core/rules/valuerules.h"
#include "gui/panels/teamspanel.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using namespace GameLayout;
using ValueRules::number;

void TeamsPanel::openAddTeamMenu()
{
    // The edit-strength item is only disabled here when no team row is picked (index below 0);
    // this method never enables it again.
    if (teamsItemIndex() < 0) mEditStrengthAction->setEnabled(false);
    mAddTeamMenu->popup(popupPoint(mAddTeamButton));
}

void TeamsPanel::startAddingHumanTeam()
{
    // In a network game the team is not added yet: the player panel opens and the add button stays
    // disabled until addChosenHumanTeam or cancelHumanTeam re-enables it. Offline, a team is
    // appended at once.
    if (mSession.isNetworkGame()) {
        mAddingTeam = true;
        mHumanTeamPanel->show();
        mHumanTeamPanel->raise();
        mAddTeamButton->setEnabled(false);
        mHumanPlayerList->clear();
        for (int p = 0; p < mSession.playerCount(); ++p)
            mHumanPlayerList->addItem(mSession.playerName(p));
    } else {
        // The game data is copied before the change so that teamAdded carries both states. It is
        // emitted only when appendTeam reports success.
        const GameImage before = mSession.gameData();
        if (mSession.appendTeam()) emit teamAdded(before, mSession.gameData());
    }
    // This runs after both branches. Once the count reaches MaxTeams, the player panel is hidden
    // and the button is enabled again.
    if (mSession.gameData().teamCount() >= MaxTeams) {
        mHumanTeamPanel->hide();
        mAddTeamButton->setEnabled(true);
    }
}

void TeamsPanel::addChosenHumanTeam()
{
    const int row = mHumanPlayerList->currentRow();
    // With no row picked, currentRow is -1, so the error is thrown and no team is added.
    if (row < 0 || row >= MaxPlayers)
        throw QuillError(QStringLiteral("List index out of bounds (") + number(row) + u')');
    const GameImage before = mSession.gameData();
    if (mSession.addHumanTeamFor(row)) emit teamAdded(before, mSession.gameData());
    mHumanPlayerList->clear();
    mAddTeamButton->setEnabled(true);
    mHumanTeamPanel->hide();
}

void TeamsPanel::cancelHumanTeam()
{
    mHumanPlayerList->clear();
    mHumanTeamPanel->hide();
    mAddTeamButton->setEnabled(true);
}

void TeamsPanel::askComputerStrength()
{
    mStrengthPanel->show();
    mStrengthPanel->raise();
    // mAddingTeam tells takeStrength what to do with the typed value: true adds a computer team,
    // while askNewStrength sets it false to edit the selected team.
    mAddingTeam = true;
    mStrengthEdit->setFocus();
}

void TeamsPanel::askNewStrength()
{
    // The controller byte holds strength plus ComputerStrengthBase, so the base is taken off to
    // show what the user typed; a stored ComputerStrengthBase + 50 shows as 50.
    mStrengthEdit->setText(
        number(mSession.gameData().teamController(mSession.selectedTeam()) - ComputerStrengthBase));
    mStrengthPanel->show();
    mStrengthPanel->raise();
    mAddingTeam = false;
    mStrengthEdit->setFocus();
}

void TeamsPanel::closeStrengthPanel()
{
    mStrengthEdit->clear();
    mStrengthPanel->hide();
}

void TeamsPanel::takeStrength()
{
    const QString text = mStrengthEdit->text();
    int strength = 0;
    // Text that is not an integer throws. An integer outside 1..MaxComputerStrength only tells the
    // user, and the panel stays open for another try.
    if (!ValueRules::toInt(text, &strength))
        throw QuillError(u'\'' + text + QStringLiteral("' is not a valid integer value"));
    if (strength > MaxComputerStrength || strength < 1) {
        mSession.tell(QStringLiteral("Between 1 - 100"));
        return;
    }
    const GameImage before = mSession.gameData();
    const int team = mSession.selectedTeam();
    if (mAddingTeam) {
        if (mSession.addComputerTeam(strength, text)) emit teamAdded(before, mSession.gameData());
    } else {
        mSession.editComputerStrength(team, strength, text);
        // strengthEdited is emitted only when the stored controller really changed. It carries the
        // old strength, with the base taken off, and the new one.
        if (before.teamController(team) != mSession.gameData().teamController(team))
            emit strengthEdited(team, before.teamController(team) - ComputerStrengthBase, strength);
    }
    mStrengthPanel->hide();
}
