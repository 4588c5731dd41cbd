#pragma once

#include "core/session/gamesession.h"
#include "gui/panels/panel.h"

#include <QStringList>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class SpinBox;
class WeaponsPanel;

// Teams and worms: the team list, the worm list with the energy box, the
// amount of worms, and adding human and computer teams (with their two
// small panels).
class TeamsPanel : public Panel
{
    Q_OBJECT

public:
    explicit TeamsPanel(const PanelContext& context);

    /** The weapon editor, which follows the team chosen here. */
    void setWeapons(WeaponsPanel* weapons) { mWeapons = weapons; }

    /** Rebuilds the team list (its selection is cleared). */
    void rebuildTeamList();
    /** A player's copy: nothing here can be edited. */
    void applyRole(GameSession::Role role);
    /** Runs the amount box's exit handling now when it holds an edit. */
    void commitPendingEdit();
    /** The secret codes: up to n worms per team, n for the current team, the box focused. */
    void raiseWormLimit(int n);
    /** Chooses team k as the user would (in a network game the host announces it), unless it is shown. */
    void chooseTeam(int k);

signals:
    // The user's edits, with the values before and after.
    void wormCountEdited(int team, int before, int after);
    void energyEdited(int team, int row, int before, int after);
    void strengthEdited(int team, int before, int after);
    /** A team was added: the game before and after (a network game cannot take an added team back). */
    void teamAdded(const GameImage& before, const GameImage& after);

    /** The status label's text for the control under the mouse. */
    void status(const QString& text);

private:
    void buildControls();
    void connectHandlers();
    void rebuildWormList(bool withController);

    // Handlers
    /** The team chosen in the list (or typed over it) becomes the team the editors show. */
    void showChosenTeam();
    void allowEnergyEdit();
    void changeEnergy();
    void rememberWormCount();
    void storeWormCount();
    void finishWormCountEdit();
    void recordWormCountEdit();
    void openAddTeamMenu();
    void startAddingHumanTeam();
    void askComputerStrength();
    void askNewStrength();
    void addChosenHumanTeam();
    void cancelHumanTeam();
    void takeStrength();
    void closeStrengthPanel();

    // Redraws from the session
    void wormCountChanged(int team);
    void energyChanged(int team, int row, const QString& shownText);
    void setupReplaced();

    /** The index of the item selected in the team list; -1 when none is (or the user typed). */
    int teamsItemIndex() const;
    void setShownTeam(int team);

    WeaponsPanel* mWeapons = nullptr;
    QComboBox* mTeams;
    QPushButton* mAddTeamButton;
    QLabel* mControllerLabel;
    QLabel* mAddressLabel;
    QLabel* mPlayerLabel;
    QListWidget* mWorms;
    QLineEdit* mEnergy;
    QPushButton* mChangeEnergyButton;
    QLabel* mWormCountCaption;
    SpinBox* mWormCount;
    QMenu* mAddTeamMenu;
    QAction* mAddHumanAction;
    QAction* mAddComputerAction;
    QAction* mEditStrengthAction;
    QFrame* mHumanTeamPanel;
    QListWidget* mHumanPlayerList;
    QPushButton* mHumanTeamOkButton;
    QPushButton* mHumanTeamCancelButton;
    QFrame* mStrengthPanel;
    QLineEdit* mStrengthEdit;
    QPushButton* mStrengthOkButton;
    QPushButton* mStrengthCloseButton;

    QStringList mWormNames; // the rows' worm names, as the list was built
    int mShownTeam = -1;    // the team selected in the team list, or -1 when none is
    int mWormCountOnEnter = 0;
    bool mAddingTeam = false;
    bool mUpdating = false; // a change made here: the session's echo is not redrawn
};
