#pragma once

#include "core/session/startoptions.h"

#include <QWidget>
#include <functional>

class AboutPanel;
class EditCommand;
class QAction;
class QUndoStack;
class ChannelSet;
class ChatPanel;
class GameSession;
class HintsPanel;
class OptionsPanel;
class SchemeMenu;
class SecretPanel;
class SetupSync;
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

    GameSession& session() const { return *mSession; }
    ChannelSet& channels() const { return *mChannels; }
    SetupSync& setupSync() const { return *mSync; }
    /** The message servers listen (they start once the event loop runs). */
    bool serversStarted() const { return mServersStarted; }

    /** Ends the program without the close handling (the offline start); replaceable in tests. */
    std::function<void()> Terminate;

    /** The window's undo (offline and on the host; none on a player's copy). */
    QUndoStack* undoStack() const { return mUndo; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpWindow();
    void FormCreate();
    void FormActivate();
    void FormClose();
    /** Sends an edit still held in a box, as if the box were left. */
    void commitPendingEdits();
    void emergencyStart();
    void centre();
    void setTabOrder();
    void showEditFrames();
    void addSetupActions();
    void startServers();
    void setUpUndo();
    void recordEdits();
    void push(EditCommand* command);
    void undoEdit();
    void redoEdit();

    StartOptions mOptions;
    GameSession* mSession;
    ChannelSet* mChannels;
    SetupSync* mSync;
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
    bool mActivated = false;
    bool mServersStarted = false;
    bool mClosed = false;
};
