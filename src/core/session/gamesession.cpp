/*
 * Holds three images of game.dat: the working one, the one as loaded and the one as last saved.
 * Every change to the working image goes through a setter that checks the indices, writes the
 * field, emits the matching signal and then emits gameDataChanged through touched(). A load sets
 * all three images at once. A save writes only after a load and then moves the saved image
 * forward, and mSaved is what unsaved changes are measured against. Names and addresses come from
 * the image as loaded, so edits never change what the log calls a player or a team. log() turns
 * each line into a single line before the chat view and the transcript get it.
 */
#include "core/session/gamesession.h"

#include "core/error.h"
#include "core/game/gamefile.h"
#include "core/game/setup.h"
#include "core/platform/platform.h"
#include "core/rules/optionrules.h"
#include "core/rules/schemefile.h"

#include <algorithm>

using namespace GameLayout;

GameSession::GameSession(QObject* parent) : QObject(parent) {}

GameSession::~GameSession() = default;

void GameSession::setGamePath(const QString& path)
{
    mGamePath = path;
}

QString GameSession::gameDataFile() const
{
    return GameFile::pathFor(mGamePath);
}

QString GameSession::schemeFolder() const
{
    return mGamePath + QStringLiteral("/Quillmark Schemes");
}

void GameSession::setTranscript(const QString& path)
{
    // Any previous transcript is closed first; an empty path only turns the transcript off. After
    // a failed open the file stays closed, so log() skips writing.
    mTranscript.close();
    if (path.isEmpty()) return;
    mTranscript.setFileName(path);
    if (!mTranscript.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qWarning("quillmark: cannot open the transcript %s", qPrintable(path));
}

void GameSession::load()
{
    // If GameFile::load raises, loadImage is never reached and all three images stay as they were.
    loadImage(GameFile::load(gameDataFile()));
}

void GameSession::loadImage(const GameImage& image)
{
    // With all three images equal, nothing counts as unsaved right after a load.
    mGameData = image;
    mPristine = image;
    mSaved = image;
    mLoaded = true;
    emit teamsChanged();
    emit setupReplaced();
    emit gameDataChanged();
}

void GameSession::save()
{
    // A game that could not be loaded is no game: zeros must not become one.
    if (!mLoaded) throw QuillError(NoGameLoaded);
    // mSaved moves only after the write returns; if it raises, the working image still counts as
    // unsaved.
    GameFile::save(gameDataFile(), mGameData);
    mSaved = mGameData;
    emit saved();
}

void GameSession::openGame()
{
    // Only the last handle is kept, and gameRunning asks the platform about it; it is 0 before any
    // openGame.
    mGameProcess = Platform::startGame(mGamePath, mLauncher, mWinePrefix);
}

bool GameSession::gameRunning() const
{
    return Platform::isRunning(mGameProcess);
}

void GameSession::startGame()
{
    // If save raises, the game is not opened.
    save();
    openGame();
}

QString GameSession::playerName(int j) const
{
    // For j outside the table, both name and address are empty, so playerText gives " ()".
    return GameImage::validPlayer(j) ? mPristine.playerName(j) : QString();
}

QString GameSession::playerAddress(int j) const
{
    return GameImage::validPlayer(j) ? mPristine.playerAddress(j) : QString();
}

QString GameSession::playerText(int j) const
{
    return playerName(j) + QStringLiteral(" (") + playerAddress(j) + u')';
}

void GameSession::decideRole()
{
    // An empty host address, or a game that is not a network game, means offline; otherwise local
    // index 0 is the host. For example, local index 3 gives Player.
    if (playerAddress(0).isEmpty() || !isNetworkGame())
        mRole = Role::Offline;
    else
        mRole = localPlayerIndex() == 0 ? Role::Host : Role::Player;
}

void GameSession::setSelectedTeam(int team)
{
    // An invalid team is ignored without a message.
    if (GameImage::validTeam(team)) mSelectedTeam = team;
}

void GameSession::setHostTeam(int team)
{
    if (GameImage::validTeam(team)) mHostTeam = team;
}

QString GameSession::teamLogName(int k) const
{
    // The count comes from the working image, but the name comes from the image as loaded. With
    // two teams in use, k = 2 gives an empty name.
    return k >= 0 && k < mGameData.usedTeamCount() ? mPristine.teamName(k) : QString();
}

QString GameSession::wormRowName(int k, int row) const
{
    return GameImage::validWormRecord(row) ? mPristine.wormName(k, row) : QString();
}

// For example, a stored count of 12 shows WormRecords + 2 rows.
int GameSession::wormRows(int k) const
{
    // Rows 9 and 10 are the extra worms; a larger count has nothing more to show.
    return std::min(mGameData.wormCount(k), WormRecords + 2);
}

void GameSession::setOption(int tag, int value)
{
    const OptionRules::Option* option = OptionRules::byTag(tag);
    // An unknown tag stores nothing and emits nothing; option() reads such a tag as 0.
    if (!option) return;
    OptionRules::write(mGameData, *option, value);
    emit optionChanged(tag);
    touched();
}

int GameSession::option(int tag) const
{
    const OptionRules::Option* option = OptionRules::byTag(tag);
    return option ? OptionRules::read(mGameData, *option) : 0;
}

void GameSession::setWeaponStock(int team, int weapon, int value)
{
    if (!GameImage::validTeam(team) || !GameImage::validWeapon(weapon)) return;
    // Only the indices are checked here; the value goes to setByte as given.
    mGameData.setByte(weaponStock(team, weapon), value);
    emit stockChanged(team, weapon);
    touched();
}

void GameSession::setWormCount(int team, int count)
{
    if (!GameImage::validTeam(team)) return;
    mGameData.setByte(wormCount(team), count);
    emit wormCountChanged(team);
    touched();
}

void GameSession::setWormEnergy(int team, int row, int value, const QString& shownText)
{
    if (!GameImage::validTeam(team) || row < 0 || row > WormRecords + 1) return;
    // Rows below WormRecords hold a two-byte energy. The next two rows are the ninth and tenth
    // worms, stored as one-byte stocks of their weapons.
    if (row < WormRecords)
        mGameData.setWord(wormEnergy(team, row), value);
    else
        mGameData.setByte(weaponStock(team, row == WormRecords ? NinthWormWeapon : TenthWormWeapon), value);
    emit energyChanged(team, row, shownText);
    touched();
}

void GameSession::setTeamController(int team, int value)
{
    if (!GameImage::validTeam(team)) return;
    mGameData.setByte(teamController(team), value);
    emit teamsChanged();
    touched();
}

bool GameSession::appendTeam()
{
    const int count = mGameData.teamCount();
    // At MaxTeams the user is told and nothing changes.
    if (count >= MaxTeams) {
        tell(SixTeamsMax);
        return false;
    }
    // Only the count grows; the slot's existing data is taken into use unchanged.
    mGameData.setByte(TeamCount, count + 1);
    emit teamsChanged();
    touched();
    return true;
}

bool GameSession::appendComputerTeam(int strength)
{
    const int count = mGameData.teamCount();
    // The controller is written into the free slot before appendTeam raises the count. For
    // example, strength 2 stores 2 + ComputerStrengthBase. When all slots are full, nothing is
    // written and appendTeam refuses.
    if (count < MaxTeams) mGameData.setByte(teamController(count), strength + ComputerStrengthBase);
    return appendTeam();
}

bool GameSession::appendHumanTeam(int player)
{
    const int count = mGameData.teamCount();
    // setTeamController emits teamsChanged and gameDataChanged itself, so a successful add emits
    // each of them twice.
    if (count < MaxTeams) setTeamController(count, player);
    return appendTeam();
}

void GameSession::setComputerStrength(int team, int strength)
{
    setTeamController(team, strength + ComputerStrengthBase);
}

void GameSession::applyScheme(const QByteArray& scheme)
{
    // A scheme changes stocks and options but not the teams, so only setupReplaced is emitted, not
    // teamsChanged.
    SchemeFile::apply(mGameData, scheme);
    emit setupReplaced();
    touched();
}

void GameSession::applySetup(const GameImage& image)
{
    // Only the edited part is copied. Neither this nor restoreGameData touches the image as loaded
    // or as saved, so the result counts as unsaved.
    Setup::apply(image, mGameData);
    emit teamsChanged();
    emit setupReplaced();
    touched();
}

void GameSession::restoreGameData(const GameImage& image)
{
    mGameData = image;
    emit teamsChanged();
    emit setupReplaced();
    touched();
}

namespace {

// A line stays one line, whatever a peer sent: control characters (line
// breaks, escape sequences, zero bytes) are shown as their visible symbols.
QString oneLine(QString line)
{
    for (QChar& c : line) {
        // For example, a line feed (0x0A) becomes U+240A and a C1 control such as 0x85 becomes
        // U+FFFD; everything from 0xA0 up is kept.
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(char16_t(0x2400 + u)); // the control pictures: U+2400 NUL ... U+241F
        else if (u == 0x7f)
            c = QChar(char16_t(0x2421)); // DEL
        else if (u >= 0x80 && u < 0xa0)
            c = QChar(char16_t(0xfffd));
    }
    return line;
}

} // namespace

void GameSession::log(const QString& text)
{
    // The chat view and the transcript show the same line.
    const QString line = oneLine(text);
    // The line is flushed after each write, so the transcript holds every line logged so far.
    emit logged(line);
    if (mTranscript.isOpen()) {
        mTranscript.write(line.toUtf8() + '\n');
        mTranscript.flush();
    }
}

void GameSession::tell(const QString& text)
{
    // Only a signal; showing the box is left to whoever connects to messageShown.
    emit messageShown(text);
}

void GameSession::touched()
{
    emit gameDataChanged();
}
