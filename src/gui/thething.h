#pragma once

#include "core/game/gameimage.h"
#include "core/session/startoptions.h"

#include <QFile>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class ImageButton;
class SpinEdit;
class TNMMsg;
class TNMMSGServ;
class Tbugrep;
class Tdoc;

// The main window. It holds the controls under the names of the window's
// design and one handler per control event; each feature keeps its handlers
// in its own file (editors/teams.cpp, editors/options.cpp, net/chat.cpp ...).
class Tthething : public QWidget
{
    Q_OBJECT

public:
    explicit Tthething(const StartOptions& options, QWidget* parent = nullptr);
    ~Tthething() override;

    static inline const QString Caption = QStringLiteral("Worms 2 Quillmark");
    static inline const QString CaptionSending =
        QStringLiteral("Worms 2 Quillmark - Sending Information Please Wait");
    static inline const QString CaptionDone = QStringLiteral("Worms 2 Quillmark - Done");
    static inline const QString HostRole = QStringLiteral("the Host (You do all the editing :))");
    static inline const QString PlayerRole =
        QStringLiteral("a Player (The controls are disabled, only host may edit)");

    // The windows the program entry creates beside this one.
    void setAuxWindows(Tbugrep* bugrep, Tdoc* doc);

    // ---- Program state ----
    StartOptions Options;
    QString GamePath;
    QString Logon;
    QString SchemeFolder;
    GameImage GameData;
    GameImage PristineGameData;
    QStringList PlayerNames;     // 12 entries
    QStringList PlayerAddresses; // 12 entries
    bool IsNetworkGame = false;
    QString RoleText;
    int SelectedTeam = 0;
    int HostTeam = 0;
    QStringList WormNames;
    int WormCountOnEnter = 0;
    bool AddingTeam = false;
    bool ValueChanged = false;
    int CurrentWeaponValue = 0;
    int CodeKeyPosition = 1;
    bool Activated = false;
    /** Ends the program without the close handling (the offline start); replaceable in tests. */
    std::function<void()> Terminate;

    bool IsPlayer() const { return RoleText == PlayerRole; }
    bool IsHost() const { return RoleText == HostRole; }
    QString GameDataFile() const;

    /** Appends one line to the chat view (and the transcript). */
    void log(const QString& line);
    /** Sends (from, msg) through client to players first .. PlayerCount - 1, in order. */
    void sendToPlayers(TNMMsg* client, int first, const QByteArray& from, const QByteArray& msg);
    /** Loads both images from game.dat; raises QuillError. */
    void loadGame();
    /** Saves GameData to game.dat (clears the teams selection first). */
    void saveGame();

    // ---- Controls: start-up and window ----
    QLabel* stat = nullptr;
    QCheckBox* enahnt = nullptr;
    ImageButton* go = nullptr;
    ImageButton* scheme = nullptr;
    ImageButton* reg = nullptr;
    ImageButton* about = nullptr;
    QLabel* up = nullptr;
    QLabel* down = nullptr;
    QLabel* schemeup = nullptr;
    QLabel* schemedown = nullptr;
    QLabel* regup = nullptr;
    QLabel* regdown = nullptr;
    QLabel* aboutup = nullptr;
    QLabel* aboutdown = nullptr;

    // ---- Teams and worms ----
    QComboBox* teams = nullptr;
    QListWidget* Worms = nullptr;
    QLineEdit* energy = nullptr;
    QPushButton* ce = nullptr;
    SpinEdit* amountw = nullptr;
    QLabel* amountwLabel = nullptr;
    QLabel* percom = nullptr;
    QLabel* ip = nullptr;
    QLabel* playerteam = nullptr;
    QPushButton* ch = nullptr;
    QMenu* teamaddpop = nullptr;
    QAction* MakeHumanTeam1 = nullptr;
    QAction* MakeComputerTeam1 = nullptr;
    QAction* editcomp = nullptr;
    QFrame* addhum = nullptr;
    QListWidget* teamcontrol = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QFrame* compstrengthpan = nullptr;
    QLineEdit* stred = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QPushButton* SpeedButton6 = nullptr;

    // ---- Game options ----
    SpinEdit* Gravity = nullptr;
    SpinEdit* Friction = nullptr;
    SpinEdit* Boobys = nullptr;
    SpinEdit* Ropeswings = nullptr;
    SpinEdit* Mineac = nullptr;
    SpinEdit* Girdres = nullptr;

    // ---- Weapon stocks ----
    QListWidget* wepsnames = nullptr;
    QListWidget* wepislist = nullptr;
    SpinEdit* wepamount = nullptr;
    QSlider* wepslide = nullptr;

    // ---- Schemes ----
    QMenu* schemepop = nullptr;
    QAction* SaveScheme1 = nullptr;
    QAction* LoadScheme1 = nullptr;

    // ---- Secret code panel ----
    QFrame* hiddenpan = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QFrame* bsl = nullptr;
    QLabel* bigscar = nullptr;
    QPushButton* SpeedButton7 = nullptr;

    // ---- Chat panel ----
    QFrame* Panel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label18 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;

    // ---- About panel and options menu ----
    QFrame* aboutpanel = nullptr;
    QLabel* aboutbacking = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* st1 = nullptr;
    QLabel* st2 = nullptr;
    QLabel* Label11 = nullptr;
    ImageButton* goback = nullptr;
    QLabel* st4 = nullptr;
    QLabel* ad = nullptr;
    QLabel* Label12 = nullptr;
    QMenu* regpop = nullptr;
    QAction* GotoHelpForum1 = nullptr;
    QAction* ViewDocumentation1 = nullptr;
    QAction* MakeCommentSuggestionBugReportetc1 = nullptr;

    // ---- Message channels ----
    TNMMsg* NMMsg1 = nullptr;
    TNMMsg* changes = nullptr;
    TNMMsg* startmsg = nullptr;
    TNMMsg* wepchnge = nullptr;
    TNMMsg* wormsmsg = nullptr;
    TNMMsg* energycli = nullptr;
    TNMMSGServ* NMMSGServ1 = nullptr;
    TNMMSGServ* changesserv = nullptr;
    TNMMSGServ* startsrv = nullptr;
    TNMMSGServ* wepchngesrv = nullptr;
    TNMMSGServ* wormsserv = nullptr;
    TNMMSGServ* energyserv = nullptr;

    Tbugrep* bugrep = nullptr;
    Tdoc* doc = nullptr;

    // ---- Handlers: start-up, roles, window ----
    void FormCreate();
    void FormActivate();
    void FormClose();
    void enahntClick();
    void amountwMouseMove();
    void energyMouseMove();
    void ceMouseMove();
    void WormsMouseMove();
    void FormMouseMove();

    // ---- Handlers: teams and worms ----
    enum class TeamKind { Human, Computer };
    void AddTeam(TeamKind kind, bool adding, int strength = 0);
    void rebuildTeamList();
    void rebuildWormList(bool withController);
    void teamsClick();
    void teamsChange();
    void WormsClick();
    void ceClick();
    void amountwEnter();
    void amountwChange();
    void amountwExit();
    void chClick();
    void MakeHumanTeam1Click();
    void MakeComputerTeam1Click();
    void editcompClick();
    void Button1Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();

    // ---- Handlers: game options ----
    void GravityChange();
    void FrictionChange();
    void BoobysChange();
    void RopeswingsChange();
    void MineacChange();
    void GirdresChange();
    void GravityExit();
    void FrictionExit();
    void BoobysExit();
    void RopeswingsExit();
    void MineacExit();
    void girdfc5resExit();
    void SendOptionValue(SpinEdit* control, TNMMsg* client);
    void LogOwnOptionChange(SpinEdit* control);

    // ---- Handlers: weapon stocks ----
    void wepsnamesClick();
    void wepamountChange();
    void wepamountClick();
    void wepamountExit();
    void wepslideChange();
    void wepslideEnter();
    /** Answers No to an extra-worm question: restores the guarded stock and moves to Bazooka. */
    void refuseExtraWormEdit(int guardedWeapon);
    /** The item selected in teams; -1 when none is (after a save, or while the user types into the box). */
    int teamsItemIndex() const;
    /** The name of the team the editors work on, for log lines. */
    QString selectedTeamText() const;

    // ---- Handlers: schemes ----
    void schemeClick();
    void schemeMouseDown();
    void schemeMouseUp();
    void SaveScheme1Click();
    void LoadScheme1Click();
    void SaveScheme(const QString& fileName);
    void LoadScheme(const QString& fileName);

    // ---- Handlers: launching ----
    void StartGame();
    void openGameExecutable();
    void goClick();
    void goMouseDown();
    void goMouseUp();
    void SpeedButton1Click();

    // ---- Handlers: secret code panel ----
    void wepsnamesKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SpeedButton3Click();
    void SpeedButton2Click();

    // ---- Handlers: chat ----
    void Edit1KeyPress(int key);
    void NMMSGServ1MSG(const QByteArray& from, const QByteArray& msg);
    void NMMsg1ConnectionFailed();

    // ---- Handlers: change propagation ----
    void changesservMSG(const QByteArray& from, const QByteArray& msg);
    void startsrvMSG(const QByteArray& from, const QByteArray& msg);
    void wepchngesrvMSG(const QByteArray& from, const QByteArray& msg);
    void wormsservMSG(const QByteArray& from, const QByteArray& msg);
    void energyservMSG(const QByteArray& from, const QByteArray& msg);
    void changesConnectionFailed();
    void startmsgConnectionFailed();
    void wepchngeConnectionFailed();

    // ---- Handlers: about panel, image buttons, links ----
    void aboutClick();
    void aboutMouseDown();
    void aboutMouseUp();
    void gobackClick();
    void gobackMouseDown();
    void gobackMouseUp();
    void regClick();
    void regMouseDown();
    void regMouseUp();
    void adClick();
    void Label12Click();
    void GotoHelpForum1Click();
    void ViewDocumentation1Click();
    void MakeCommentSuggestionBugReportetc1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildTeamControls();
    void buildOptionControls();
    void buildWeaponControls();
    void buildChatPanel();
    void buildImageButtons();
    void buildHiddenPanels();
    void buildAboutPanel();
    void connectHandlers();
    void createChannels();
    void applySenderPolicies();
    /** Makes the pressed picture name into holder on first use. */
    static std::function<QPixmap()> pressedPicture(QLabel* holder, const QString& name, QSize size);
    /** The about panel's pictures, made when it first opens. */
    void loadAboutPictures();
    /** The point at which the pop-up menus of the image buttons open. */
    QPoint popupPoint(const QWidget* button) const;

    /** Selects a row of wepsnames without it counting as the user's pick. */
    void selectWeaponRow(int row);

    QFile mTranscript;
    QStringList mUnboundPorts;
    bool mProgramSelectsWeapon = false;
    bool mHintsOn = true;
    bool mClosed = false;
};
