#pragma once

#include "core/game/gameimage.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

// One game being edited: the working image of game.dat and the image as
// loaded, the players and this copy's role, and the teams the edits and the
// host's messages work on. Every change of the working image goes through a
// setter here, which applies the value rules and says what changed, so the
// windows only redraw and the receivers of the host's messages need no window.
// What only a window shows (which team its list shows, its sentences) is the
// window's.
class GameSession : public QObject
{
    Q_OBJECT

public:
    enum class Role { Offline, Host, Player };

    static inline const QString SixTeamsMax = QStringLiteral("Unable to add team , 6 teams max.");
    static inline const QString NoGameLoaded =
        QStringLiteral("No game is loaded, so nothing is written to game.dat");

    explicit GameSession(QObject* parent = nullptr);
    ~GameSession() override;

    // ---- The game's files ----
    void setGamePath(const QString& path);
    QString gamePath() const { return mGamePath; }
    /** <game>/data/game.dat. */
    QString gameDataFile() const;
    /** <game>/Quillmark Schemes. */
    QString schemeFolder() const;
    void setLogon(const QString& logon) { mLogon = logon; }
    /** The front end's log-on name: the sender of this copy's chat lines. */
    QString logon() const { return mLogon; }
    /** Every log line is also appended to this file; a file that cannot be opened is passed over. */
    void setTranscript(const QString& path);
    /** The Wine prefix the game was found in, for its start; empty: $WINEPREFIX or ~/.wine. */
    void setWinePrefix(const QString& prefix) { mWinePrefix = prefix; }
    QString winePrefix() const { return mWinePrefix; }
    /** The program that opens worms2.exe instead of the platform's way; empty for the platform's way. */
    void setLauncher(const QString& launcher) { mLauncher = launcher; }

    /** Reads game.dat into both images; raises QuillError (both images stay as they were). */
    void load();
    /** Takes image as the game as loaded (both images). */
    void loadImage(const GameImage& image);
    /** Writes the working image to game.dat whole; raises QuillError, also while no game is loaded. */
    void save();
    /** A game was loaded (from game.dat or as an image); until then nothing is saved. */
    bool isLoaded() const { return mLoaded; }
    /** The working image differs from game.dat as last loaded or saved. */
    bool hasUnsavedChanges() const { return mLoaded && !(mGameData == mSaved); }
    /** Opens worms2.exe from the game folder without waiting; raises QuillError when it cannot start. */
    void openGame();
    /** Saves, then opens the game. */
    void startGame();
    /** The game this copy opened last still runs. */
    bool gameRunning() const;

    const GameImage& gameData() const { return mGameData; }
    /** The image as loaded: the source of every name shown and of the players' addresses. */
    const GameImage& pristine() const { return mPristine; }

    // ---- Players and role ----
    /** Entry j of the player table as loaded; empty outside 0..11. */
    QString playerName(int j) const;
    QString playerAddress(int j) const;
    /** A player as the log names it: "name (address)". */
    QString playerText(int j) const;
    /** PlayerCount, limited to the 12 entries of the table. */
    int playerCount() const { return mGameData.usedPlayerCount(); }
    /** The host's address is not empty. */
    bool isNetworkGame() const { return mGameData.isNetworkGame(); }
    int localPlayerIndex() const { return mGameData.localPlayerIndex(); }
    /** Decides the role from the working image (offline, host or player). */
    void decideRole();
    Role role() const { return mRole; }
    bool isHost() const { return mRole == Role::Host; }
    bool isPlayer() const { return mRole == Role::Player; }

    // ---- Teams the edits work on ----
    /** The team whose worms, controller and weapons the edits change (on a player's copy, the host's). */
    int selectedTeam() const { return mSelectedTeam; }
    void setSelectedTeam(int team);
    /** The team of the host's last team message (0 until one arrives). */
    int hostTeam() const { return mHostTeam; }
    void setHostTeam(int team);
    /** The name the log lines give slot k: its name as loaded while k is in use, else empty. */
    QString teamLogName(int k) const;
    /** The worm names of the worm list of team k: rows 0..7 named, the extra worms' rows empty. */
    QString wormRowName(int k, int row) const;
    /** Rows the worm list of team k shows: its worm count, at most the 10 worms there can be data for. */
    int wormRows(int k) const;

    // ---- Changes (each stores by the value rules and emits what changed) ----
    /** An option by its code 1..6, stored as its field holds it (see OptionRules::write). */
    void setOption(int tag, int value);
    int option(int tag) const;
    void setWeaponStock(int team, int weapon, int value);
    void setWormCount(int team, int count);
    /**
     * The energy of a row of team's worm list: rows 0..7 a worm's two-byte
     * energy, row 8 the 9th worm (stock 1) and row 9 the 10th (stock 29), one
     * byte. shownText is what the row shows after the value.
     */
    void setWormEnergy(int team, int row, int value, const QString& shownText);
    void setTeamController(int team, int value);
    /** Takes the next team slot into use as it is; at six teams refused with a message, changing nothing. */
    bool appendTeam();
    /** Takes the next team slot into use as a computer team of strength; at six teams refused likewise. */
    bool appendComputerTeam(int strength);
    /** Takes the next team slot into use as player's team; at six teams refused likewise. */
    bool appendHumanTeam(int player);
    /** Makes team a computer team of strength. */
    void setComputerStrength(int team, int strength);
    /** Applies a 330-byte scheme: all six slots' stocks and the options. */
    void applyScheme(const QByteArray& scheme);
    /** Takes the edited part of image (teams, stocks, worms, options) into the working image. */
    void applySetup(const GameImage& image);
    /** Puts back a whole working image (undo of a whole-setup change). */
    void restoreGameData(const GameImage& image);

    /** A change of an option or weapon box not yet sent (shared by those boxes). */
    bool valueChanged() const { return mValueChanged; }
    void setValueChanged(bool changed) { mValueChanged = changed; }

    // ---- The user's edits, each as it is completed ----
    // Each stores the change, writes this copy's line about it, and reports it
    // (the signals below), so the host's players can be told of it.

    /**
     * An option box was left: in a network game a changed value is reported
     * and logged as the box holds it (shownValue: a typed value is brought
     * into the box's range only after this).
     */
    void finishOptionEdit(int tag, int shownValue);
    /** An option set to value as one whole edit (undo and redo). */
    void changeOption(int tag, int value);
    /**
     * The weapon box or slider was left: in a network game a changed stock of
     * the selected team is reported, and the line is logged. weapon is the
     * picked row (-1: none), shownValue the box's value.
     */
    void finishWeaponEdit(int weapon, int shownValue);
    /** A stock of team set to value as one whole edit (undo and redo). */
    void changeWeaponStock(int team, int weapon, int value);
    /** The amount box was left: the selected team's count went from before to after. */
    void finishWormCountEdit(int before, int after);
    /** A worm count set as one whole edit (undo and redo). */
    void changeWormCount(int team, int count);
    /** The energy of a row of team's worm list, typed as typed; reported before it is stored. */
    void changeEnergy(int team, int row, int value, const QString& typed);
    /** The team the editors work on; on the host of a network game the players follow it. */
    void chooseTeam(int team);
    /** Adds a human team controlled by player (a network game); reported before it is added. */
    bool addHumanTeamFor(int player);
    /** Adds a computer team of strength (typed as typed); at six teams refused with a message. */
    bool addComputerTeam(int strength, const QString& typed);
    /** Makes team a computer team of strength (typed as typed). */
    void editComputerStrength(int team, int strength, const QString& typed);

    /** Appends a line to the chat view (and the transcript); control characters show as visible marks. */
    void log(const QString& text);
    /** A plain message box for the user. */
    void tell(const QString& text);

signals:
    void optionChanged(int tag);
    void stockChanged(int team, int weapon);
    void wormCountChanged(int team);
    void energyChanged(int team, int row, const QString& shownText);
    /** The number of teams or a controller changed: the team list is rebuilt. */
    void teamsChanged();
    /** Many values changed at once (a scheme, a whole setup). */
    void setupReplaced();
    /** Any change of the working image. */
    void gameDataChanged();
    void logged(const QString& line);
    void messageShown(const QString& text);
    /** game.dat now holds the working image. */
    void saved();

    // The user's completed edits (see above), with what the players must be told.
    void optionEdited(int tag, int value);
    void weaponEdited(int team, int weapon, int value);
    void wormCountEdited(int team, int before, int after);
    void energyEdited(int team, int row, const QString& typed);
    void teamChosen(int team);
    void humanTeamAdded(int player);
    void computerTeamAdded(int strength);
    void computerStrengthEdited(int team, int strength);

private:
    void touched();
    void reportWeapon(int team, int weapon, int value);
    void reportWormCount(int team, int before, int after);
    /** The name the log lines give team. */
    QString teamText(int team) const;

    QString mGamePath;
    QString mLogon;
    QString mLauncher;
    QString mWinePrefix;
    qint64 mGameProcess = 0;
    QFile mTranscript;
    GameImage mGameData;
    GameImage mPristine;
    GameImage mSaved; // game.dat as last loaded or saved
    bool mLoaded = false;
    Role mRole = Role::Offline;
    int mSelectedTeam = 0;
    int mHostTeam = 0;
    bool mValueChanged = false;
};
