// Teams and worms: choosing a team, the worm list and energies, the amount
// of worms. Adding teams is in teamspanel_add.cpp.
#include "gui/panels/teamspanel.h"

#include "core/error.h"
#include "core/rules/valuerules.h"
#include "gui/panels/weaponspanel.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/spinbox.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>

using namespace GameLayout;
using Controls::label;
using Controls::place;
using ValueRules::number;

namespace {

// The run-time library's conversion, with its error text.
int toIntOrRaise(const QString& text)
{
    int value = 0;
    // toInt reports failure for text that is not a whole number; for example, "abc" raises "'abc'
    // is not a valid integer value" before the caller changes anything.
    if (!ValueRules::toInt(text, &value))
        throw QuillError(u'\'' + text + QStringLiteral("' is not a valid integer value"));
    return value;
}

// Raises the panel's status text while the mouse moves over a control.
class StatusOnHover : public QObject
{
public:
    // Parented to the control, so it is deleted along with it; mouse tracking makes MouseMove
    // arrive even when no button is held.
    StatusOnHover(QWidget* control, TeamsPanel* panel, QString text)
        : QObject(control), mPanel(panel), mText(std::move(text))
    {
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Emits on every move and never swallows the event, so the control still handles it
        // normally.
        if (event->type() == QEvent::MouseMove) emit mPanel->status(mText);
        return QObject::eventFilter(watched, event);
    }

private:
    TeamsPanel* mPanel;
    QString mText;
};

} // namespace

TeamsPanel::TeamsPanel(const PanelContext& context) : Panel(context)
{
    buildControls();
    connectHandlers();
}

void TeamsPanel::buildControls()
{
    QWidget* w = window();
    // Editable with NoInsert, so typed text never becomes an item; typing over the box instead
    // makes teamsItemIndex return -1.
    mTeams = place(new QComboBox(w), "teams", 8, 8, 150, 22);
    mTeams->setEditable(true);
    mTeams->setInsertPolicy(QComboBox::NoInsert);
    mTeams->setToolTip(QStringLiteral("Teams: Select a team to view and change its worms and weapons"));
    mAddTeamButton = place(new QPushButton(QStringLiteral("Add"), w), "ch", 162, 8, 34, 22);
    mAddTeamButton->setToolTip(
        QStringLiteral("Add a human or computer team, or edit a computer team's strength"));
    mControllerLabel = label(w, "percom", QString(), 8, 32, 60, 16);
    mAddressLabel = label(w, "ip", QString(), 70, 32, 124, 16);
    mPlayerLabel = label(w, "playerteam", QString(), 8, 48, 186, 16);
    mWorms = place(new QListWidget(w), "Worms", 8, 66, 186, 110);
    mWorms->setToolTip(QStringLiteral("Worms: click a worm to change its energy"));
    mWorms->setUniformItemSizes(true);
    mEnergy = place(new QLineEdit(w), "energy", 8, 180, 50, 22);
    mEnergy->setMaxLength(5);
    mEnergy->setToolTip(QStringLiteral("Energy Changer"));
    mChangeEnergyButton = place(new QPushButton(QStringLiteral("Change &Energy"), w), "ce", 62, 180, 132, 22);
    mChangeEnergyButton->setToolTip(QStringLiteral("Energy Changer"));
    mWormCountCaption = label(w, "amountwLabel", QStringLiteral("Amount of worms :"), 8, 206, 104, 22);
    mWormCount = place(new SpinBox(0, 255, 3, w), "amountw", 112, 206, 82, 22);
    mWormCount->setToolTip(QStringLiteral("Amount of worms"));
    // Focusing the caption's mnemonic moves focus to the amount box.
    mWormCountCaption->setBuddy(mWormCount);
    // Usable once a team is chosen.
    for (QWidget* control : std::initializer_list<QWidget*>{mWorms, mEnergy, mChangeEnergyButton, mWormCount})
        control->setEnabled(false);

    mAddTeamMenu = new QMenu(w);
    mAddTeamMenu->setObjectName(QStringLiteral("teamaddpop"));
    mAddHumanAction = mAddTeamMenu->addAction(QStringLiteral("Add Human Team"));
    mAddHumanAction->setObjectName(QStringLiteral("MakeHumanTeam1"));
    mAddComputerAction = mAddTeamMenu->addAction(QStringLiteral("Add Computer Team"));
    mAddComputerAction->setObjectName(QStringLiteral("MakeComputerTeam1"));
    mEditStrengthAction = mAddTeamMenu->addAction(QStringLiteral("Edit Computer Strength"));
    mEditStrengthAction->setObjectName(QStringLiteral("editcomp"));
    // Stays disabled until rebuildWormList, run with withController set, finds that the shown team
    // has a computer controller.
    mEditStrengthAction->setEnabled(false);

    // Both small panels start hidden; the add-team handlers that show them are not in this file.
    mHumanTeamPanel = Controls::panel(w, "addhum", 198, 40, 200, 160);
    label(mHumanTeamPanel, "addhumLabel", QStringLiteral("Who controls the team?"), 6, 4, 188, 18);
    mHumanPlayerList = place(new QListWidget(mHumanTeamPanel), "teamcontrol", 6, 24, 188, 100);
    mHumanPlayerList->setToolTip(QStringLiteral("The player who controls the new team"));
    mHumanTeamOkButton =
        Controls::flatButton(mHumanTeamPanel, "Button1", QStringLiteral("Ok"), 6, 128, 90, 24);
    mHumanTeamCancelButton =
        Controls::flatButton(mHumanTeamPanel, "SpeedButton4", QStringLiteral("Cancel"), 104, 128, 90, 24);
    mHumanTeamPanel->hide();

    mStrengthPanel = Controls::panel(w, "compstrengthpan", 198, 60, 160, 84);
    label(mStrengthPanel, "strengthLabel", QStringLiteral("Input Strength"), 6, 4, 120, 18);
    mStrengthCloseButton =
        Controls::flatButton(mStrengthPanel, "SpeedButton6", QStringLiteral("X"), 134, 4, 20, 20);
    mStrengthCloseButton->setAccessibleName(QStringLiteral("Close"));
    mStrengthEdit = place(new QLineEdit(mStrengthPanel), "stred", 6, 26, 148, 22);
    mStrengthEdit->setToolTip(QStringLiteral("Strength from 1 (strong) to 100 (weak)"));
    mStrengthOkButton =
        Controls::flatButton(mStrengthPanel, "SpeedButton5", QStringLiteral("Ok"), 6, 54, 148, 24);
    mStrengthPanel->hide();

    new StatusOnHover(mWormCount, this, QStringLiteral("Amount of worms"));
    new StatusOnHover(mEnergy, this, QStringLiteral("Energy Changer"));
    new StatusOnHover(mChangeEnergyButton, this, QStringLiteral("Energy Changer"));
    // The worm list's viewport sends an empty status text.
    new StatusOnHover(mWorms->viewport(), this, QString());
}

void TeamsPanel::connectHandlers()
{
    // Picking an item and typing into the box both go to showChosenTeam; only picking leaves
    // teamsItemIndex at a real index.
    connectHandler(mTeams, &QComboBox::activated, this, &TeamsPanel::showChosenTeam);
    connectHandler(mTeams->lineEdit(), &QLineEdit::textEdited, this, &TeamsPanel::showChosenTeam);
    connectHandler(mWorms, &QListWidget::itemClicked, this, &TeamsPanel::allowEnergyEdit);
    connectHandler(mChangeEnergyButton, &QPushButton::clicked, this, &TeamsPanel::changeEnergy);
    // The amount box's edit runs in steps: entered records the starting value, changed writes each
    // new value to the session, exited reports the start and the current value to the session, and
    // committed emits the undo record.
    connectHandler(mWormCount, &SpinBox::entered, this, &TeamsPanel::rememberWormCount);
    connectHandler(mWormCount, &SpinBox::changed, this, &TeamsPanel::storeWormCount);
    connectHandler(mWormCount, &SpinBox::exited, this, &TeamsPanel::finishWormCountEdit);
    connectHandler(mWormCount, &SpinBox::committed, this, &TeamsPanel::recordWormCountEdit);
    connectHandler(mAddTeamButton, &QPushButton::clicked, this, &TeamsPanel::openAddTeamMenu);
    connectHandler(mAddHumanAction, &QAction::triggered, this, &TeamsPanel::startAddingHumanTeam);
    connectHandler(mAddComputerAction, &QAction::triggered, this, &TeamsPanel::askComputerStrength);
    connectHandler(mEditStrengthAction, &QAction::triggered, this, &TeamsPanel::askNewStrength);
    connectHandler(mHumanTeamOkButton, &QPushButton::clicked, this, &TeamsPanel::addChosenHumanTeam);
    connectHandler(mHumanTeamCancelButton, &QPushButton::clicked, this, &TeamsPanel::cancelHumanTeam);
    connectHandler(mStrengthOkButton, &QPushButton::clicked, this, &TeamsPanel::takeStrength);
    connectHandler(mStrengthCloseButton, &QPushButton::clicked, this, &TeamsPanel::closeStrengthPanel);

    // These session signals redraw the panel; the ones set off by this panel's own edits are
    // skipped while mUpdating is set.
    connect(&mSession, &GameSession::teamsChanged, this, &TeamsPanel::rebuildTeamList);
    connect(&mSession, &GameSession::wormCountChanged, this, &TeamsPanel::wormCountChanged);
    connect(&mSession, &GameSession::energyChanged, this, &TeamsPanel::energyChanged);
    connect(&mSession, &GameSession::setupReplaced, this, &TeamsPanel::setupReplaced);
    // Saving clears the team list's selection; the worm and weapon lists keep what they show.
    connect(&mSession, &GameSession::saved, this, [this] {
        mTeams->setCurrentIndex(-1);
        setShownTeam(-1);
    });
}

void TeamsPanel::applyRole(GameSession::Role role)
{
    // Only the Player role disables anything, and no role re-enables these controls here.
    if (role != GameSession::Role::Player) return;
    for (QWidget* control :
         std::initializer_list<QWidget*>{mAddTeamButton, mEnergy, mWormCount, mChangeEnergyButton})
        control->setEnabled(false);
}

void TeamsPanel::commitPendingEdit()
{
    mWormCount->commit();
}

void TeamsPanel::raiseWormLimit(int n)
{
    // The maximum is raised first so that n already lies within the range when the value is set.
    mWormCount->setMaximum(n);
    mWormCount->setValue(n);
    mWormCount->setFocus();
}

int TeamsPanel::teamsItemIndex() const
{
    const int index = mTeams->currentIndex();
    // An index counts only while the box's text equals that item's text; for example, with "Alpha"
    // selected and "Alph" typed, the result is -1, and the same goes for the "N Teams :" text.
    return index >= 0 && mTeams->currentText() == mTeams->itemText(index) ? index : -1;
}

void TeamsPanel::setShownTeam(int team)
{
    mShownTeam = team;
    // The weapon editor, when one has been attached, follows the same team.
    if (mWeapons) mWeapons->setShownTeam(team);
}

void TeamsPanel::rebuildTeamList()
{
    const GameImage& game = mSession.gameData();
    mTeams->clear();
    // One item for each used team, named from the session's pristine image rather than from the
    // edited game data.
    for (int k = 0; k < game.usedTeamCount(); ++k)
        mTeams->addItem(mSession.pristine().teamName(k));
    mTeams->setCurrentIndex(-1);
    setShownTeam(-1);
    // For example, 3 teams show "3 Teams :" as the box's text while no item is selected; with 0
    // teams the box is left empty after clear.
    if (game.teamCount() != 0) mTeams->setEditText(number(game.teamCount()) + QStringLiteral(" Teams :"));
}

void TeamsPanel::rebuildWormList(bool withController)
{
    const int team = mSession.selectedTeam();
    const GameImage& game = mSession.gameData();
    mWorms->clear();
    mWormNames.clear();
    // The session's row count can exceed WormRecords once the limit has been raised to 9 or 10
    // worms.
    for (int w = 0; w < mSession.wormRows(team); ++w) {
        const QString name = mSession.wormRowName(team, w);
        mWormNames.append(name);
        // The first WormRecords rows read "name : energy"; row WormRecords shows the
        // NinthWormWeapon stock, and the row after it the TenthWormWeapon stock, each as "stock :
        // " without a name, though the name is still kept in mWormNames.
        if (w < WormRecords) {
            mWorms->addItem(name + QStringLiteral(" : ") + number(game.wormEnergy(team, w)));
        } else {
            const int weapon = w == WormRecords ? NinthWormWeapon : TenthWormWeapon;
            mWorms->addItem(number(game.weaponStock(team, weapon)) + QStringLiteral(" : "));
        }
        // The controller label and the strength action are set from row 0 only, so a team with no
        // rows leaves both as they were.
        if (w == 0 && withController) {
            const bool computer = GameImage::isComputerController(game.teamController(team));
            mControllerLabel->setText(computer ? QStringLiteral("Computer") : QStringLiteral("Human"));
            mEditStrengthAction->setEnabled(computer);
        }
    }
}

void TeamsPanel::showChosenTeam()
{
    mWormNames.clear();
    // -1 when the user typed into the box: no team is chosen, the selected team stays.
    const int chosen = teamsItemIndex();
    // Called before the selection changes, so it works on the team still shown.
    if (mWeapons) mWeapons->showPickedValue();

    // Three cases: a network host enables the worm list, the team box, the weapon names and the
    // amount box; a network player only locks weapon editing; any other copy enables the amount
    // box, the worm list and the energy controls.
    if (mSession.isNetworkGame() && mSession.isHost()) {
        mWorms->setEnabled(true);
        mTeams->setEnabled(true);
        if (mWeapons) mWeapons->setNamesEnabled(true);
        mWormCount->setEnabled(true);
    } else if (mSession.isNetworkGame() && mSession.isPlayer()) {
        if (mWeapons) mWeapons->lockEditing();
    } else {
        for (QWidget* control :
             std::initializer_list<QWidget*>{mWormCount, mWorms, mEnergy, mChangeEnergyButton})
            control->setEnabled(true);
    }

    // On the host of a network game the players follow the choice.
    mSession.chooseTeam(chosen);
    // Recomputed after chooseTeam rather than reusing chosen.
    setShownTeam(teamsItemIndex());
    // Read back from the session, so a typed box (chosen -1) redraws the worms of the team that
    // stays selected.
    const int team = mSession.selectedTeam();
    mWormCount->setValue(mSession.gameData().wormCount(team));
    rebuildWormList(true);

    // The address and player name are cut to their first 16 characters, and both are cleared when
    // the team has no rows.
    if (mWorms->count() > 0) {
        mAddressLabel->setText(mSession.playerAddress(team).left(16));
        mPlayerLabel->setText(mSession.playerName(team).left(16));
    } else {
        mAddressLabel->clear();
        mPlayerLabel->clear();
    }
    if (mWeapons) mWeapons->showTeam(team);
}

void TeamsPanel::allowEnergyEdit()
{
    mEnergy->setEnabled(true);
    mChangeEnergyButton->setEnabled(true);
}

void TeamsPanel::changeEnergy()
{
    const int row = mWorms->currentRow();
    if (row < 0 || row >= mWormNames.size()) return; // no worm chosen: nothing to change
    const QString text = mEnergy->text();
    // Text that is not a number raises here, before the session is touched.
    const int value = toIntOrRaise(text);
    // 65535 is the largest value accepted; 70000, for example, is answered with the "Too high"
    // message and changes nothing.
    if (value >= 65536) {
        mSession.tell(QStringLiteral("Too high, maximum = 65535"));
        return;
    }
    const int team = mSession.selectedTeam();
    const GameImage& game = mSession.gameData();
    // Read from the same place the row displays: energy for the first WormRecords rows, the ninth
    // or tenth worm's weapon stock for the rows after them.
    const int before = row < WormRecords
                           ? game.wormEnergy(team, row)
                           : game.weaponStock(team, row == WormRecords ? NinthWormWeapon : TenthWormWeapon);
    {
        // While set, the session's energyChanged echo of this change is ignored; the rollback
        // clears the flag even if changeEnergy throws.
        const QScopedValueRollback<bool> updating(mUpdating, true);
        mSession.changeEnergy(team, row, value, text);
    }
    const int after = row < WormRecords
                          ? game.wormEnergy(team, row)
                          : game.weaponStock(team, row == WormRecords ? NinthWormWeapon : TenthWormWeapon);
    // Only a real change is recorded; typing the energy already stored emits nothing.
    if (before != after) emit energyEdited(team, row, before, after);
    // The row shows the typed text as entered, not a reformatted number.
    if (row < mWorms->count())
        mWorms->item(row)->setText(row < WormRecords ? mWormNames.at(row) + QStringLiteral(" : ") + text
                                                     : text + QStringLiteral(" : "));
    // Selection moves to the next row so energies can be entered down the list; after the last row
    // nothing is selected.
    mWorms->setCurrentRow(row + 1 < mWorms->count() ? row + 1 : -1);
}

void TeamsPanel::rememberWormCount()
{
    mWormCountOnEnter = mWormCount->value();
}

void TeamsPanel::storeWormCount()
{
    // A player's copy never writes, and a value set by wormCountChanged is not written back to the
    // session.
    if (mUpdating || mSession.isPlayer()) return;
    {
        const QScopedValueRollback<bool> updating(mUpdating, true);
        mSession.setWormCount(mSession.selectedTeam(), mWormCount->value());
    }
    // Rebuilt without the controller, so the controller label and the strength action stay as they
    // were.
    rebuildWormList(false);
}

void TeamsPanel::finishWormCountEdit()
{
    mSession.finishWormCountEdit(mWormCountOnEnter, mWormCount->value());
}

void TeamsPanel::recordWormCountEdit()
{
    const int count = mWormCount->value();
    // Emits only when the value moved, then makes the current value the new start: for example, 3
    // to 5 emits (3, 5), and a second commit still at 5 emits nothing.
    if (count != mWormCountOnEnter) emit wormCountEdited(mSession.selectedTeam(), mWormCountOnEnter, count);
    mWormCountOnEnter = count;
}

void TeamsPanel::chooseTeam(int k)
{
    // Does nothing only when both the session's selected team and this panel's shown team are
    // already k.
    if (mSession.selectedTeam() == k && mShownTeam == k) return;
    mTeams->setCurrentIndex(k);
    showChosenTeam();
}

void TeamsPanel::wormCountChanged(int team)
{
    if (mUpdating) return;
    if (team == mSession.selectedTeam()) {
        const QScopedValueRollback<bool> updating(mUpdating, true);
        // Set under mUpdating so that storeWormCount does not write this value back to the
        // session.
        mWormCount->setValue(mSession.gameData().wormCount(team));
        // Changed from outside (an undo): a following edit starts from here.
        mWormCountOnEnter = mWormCount->value();
    }
    // The shown team can differ from the selected one, so the two checks are separate.
    if (team == mShownTeam) rebuildWormList(false);
}

void TeamsPanel::energyChanged(int team, int row, const QString& shownText)
{
    // Skips this panel's own edits, other teams, and rows past the end of the list.
    if (mUpdating || team != mShownTeam || row >= mWorms->count()) return;
    mWorms->item(row)->setText(row < WormRecords
                                   ? mSession.wormRowName(team, row) + QStringLiteral(" : ") + shownText
                                   : shownText + QStringLiteral(" : "));
}

// An empty worm list stays empty; a list that has rows is rebuilt from the replaced setup.
void TeamsPanel::setupReplaced()
{
    // The 9th and 10th worms' health are stocks too.
    if (mWorms->count() > 0) rebuildWormList(false);
}
