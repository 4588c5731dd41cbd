#pragma once

#include "core/platform/gamesearch.h"
#include "core/session/startoptions.h"

#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <memory>

class AboutPanel;
class EditCommand;
class QAction;
class QUndoStack;
class ChatPanel;
class GameCopy;
class GameSession;
class HintsPanel;
class OptionsPanel;
class SchemeMenu;
class SecretPanel;
class StartPanel;
class TeamsPanel;
class WeaponsPanel;

// The main window (design name "thething"): it composes the panels, loads
// the game when it is created, shapes itself for the role when it is first
// shown, and saves a network game when it closes.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(const StartOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    /** This copy of the game without its window: the session, the servers and what it sends. */
    GameCopy& copy() const { return *mCopy; }
    GameSession& session() const { return *mSession; }
    /** The message servers listen (they start once the event loop runs). */
    bool serversStarted() const;

    /** How the offline start ends the program, without the close handling (tests replace it). */
    void setTerminate(std::function<void()> terminate) { mTerminate = std::move(terminate); }

    static inline const QString HostRoleText = QStringLiteral("the Host (You do all the editing :))");
    static inline const QString PlayerRoleText =
        QStringLiteral("a Player (The controls are disabled, only host may edit)");
    /** The options-menu entry and the failed load's button that choose the game folder. */
    static inline const QString ChooseGameFolderCaption = QStringLiteral("Choose the Game Folder...");

    /** The greeting's sentence for this copy's role; empty offline. */
    QString roleText() const;

    /** The window's undo (offline and on the host; none on a player's copy). */
    QUndoStack* undoStack() const { return mUndo; }

    /** Where the game folder came from at creation (see GameSearch::locate). */
    const GameSearch::Result& location() const { return mLocation; }

    /**
     * Keeps holder on the window that replaces its window when another game
     * folder is chosen, and on that one's successors; each replaced window is
     * deleted once its handler has returned.
     */
    static void keepCurrent(std::unique_ptr<MainWindow>& holder);

signals:
    /**
     * Another game folder was chosen: this window has closed (as a window
     * closes) and successor, a window of its own on that game, is shown.
     * Whoever owned this window owns successor.
     */
    void replacedBy(MainWindow* successor);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpWindow();
    void runCreationSteps();
    void runActivationSteps();
    void runClosingSteps();
    /** Sends an edit still held in a box, as if the box were left. */
    void commitPendingEdits();
    void emergencyStart();
    void centre();
    void setTabOrder();
    void showEditFrames();
    void addSetupActions();
    /** The servers and the work nobody sees, once (right after the first paint, see the constructor). */
    void runAfterFirstPaint();
    void startServers();
    /** Makes the scheme folder and removes the installer's leftovers. */
    void tidyGameFolder();
    void setUpUndo();
    void recordEdits();
    void push(EditCommand* command);
    void undoEdit();
    void redoEdit();
    void updateUndoAction();
    // The game's file (mainwindow_save.cpp).
    void loadGame();
    /** The box of a failed load, which offers to choose the game folder. */
    void offerGameFolder();
    // The game folder (mainwindow_folder.cpp).
    void addGameFolderActions();
    void chooseGameFolder();
    void switchToFolder(const QString& folder);
    void forgetGameFolder();
    void updateForgetAction();
    void showNoGame();
    void addSaveAction();
    void saveGame();
    /** Closing an offline window with unsaved edits asks first; false when the window stays. */
    bool confirmClose();

    StartOptions mOptions;
    std::function<void()> mTerminate = [] { QCoreApplication::quit(); };
    GameCopy* mCopy;
    GameSession* mSession;
    TeamsPanel* mTeams;
    WeaponsPanel* mWeapons;
    OptionsPanel* mOptionsPanel;
    SchemeMenu* mSchemes;
    StartPanel* mStart;
    SecretPanel* mSecret;
    ChatPanel* mChat;
    AboutPanel* mAbout;
    HintsPanel* mHints;
    QUndoStack* mUndo = nullptr;
    QAction* mUndoAction = nullptr;
    QAction* mRedoAction = nullptr;
    QAction* mSaveAction = nullptr;
    QAction* mForgetFolderAction = nullptr;
    GameSearch::Result mLocation;
    QString mNoGameText; // the box of a failed load; empty when the game is loaded
    bool mActivated = false;
    bool mPainted = false;
    bool mAfterFirstPaintDone = false;
    bool mClosed = false;
};
