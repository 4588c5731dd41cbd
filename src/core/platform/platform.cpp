/*
 * Bridges the rest of the program to the operating system. Game lookup gathers its inputs here
 * (the stored folder from the program's own settings and the working folder) and hands them to
 * GameSearch. Log-on names come from the Windows registry or from a Wine prefix. The program's own
 * settings are a QSettings opened afresh on each call. On Windows the key those settings use is
 * one function-local static, so setOwnKey moves every later ownSettings and writeLastGame call to
 * the new key. Console set-up happens only on Windows; elsewhere those calls do nothing.
 */
#include "core/platform/platform.h"

#include "core/platform/gamefolder.h"
#include "core/platform/gamestart.h"
#include "core/platform/lastgame.h"
#include "core/platform/winereg.h"

#include <QDate>
#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

namespace Platform {
namespace {

#ifndef Q_OS_WIN
// WINEPREFIX (empty when unset) and the home folder go to WinePrefix::locate, which picks the
// prefix.
QString winePrefix()
{
    return WinePrefix::locate(qEnvironmentVariable("WINEPREFIX"), QDir::homePath());
}
#endif

// Today's local date in std::chrono form for LastGame; QDate's 1-based month and day map straight
// onto chrono's month and day.
std::chrono::year_month_day today()
{
    const QDate date = QDate::currentDate();
    return std::chrono::year_month_day(std::chrono::year(date.year()),
                                       std::chrono::month(static_cast<unsigned>(date.month())),
                                       std::chrono::day(static_cast<unsigned>(date.day())));
}

const QString GameFolderValue = QStringLiteral("GameFolder");

// A function-local static is built on first use and returned by reference, so setOwnKey can
// replace it for the rest of the run.
QString& key()
{
    static QString key = QStringLiteral("Software\\Quelvanti\\vorn");
    return key;
}

} // namespace

// Only gameDir, the stored folder and the working folder are filled; every other field keeps the
// default GameSearch::Inputs gives it.
GameSearch::Inputs gameSearchInputs(const std::optional<QString>& gameDir)
{
    GameSearch::Inputs inputs;
    inputs.gameDir = gameDir;
    inputs.storedFolder = storedGameFolder();
    inputs.workingFolder = QDir::currentPath();
    return inputs;
}

GameSearch::Result locateGame(const std::optional<QString>& gameDir)
{
    return GameSearch::locate(gameSearchInputs(gameDir));
}

// On Windows the registry holds a single log-on name, so the candidate is ignored. Elsewhere the
// candidate's own prefix is read, falling back to the default prefix when the candidate names
// none.
QString logon(const GameSearch::Candidate& game)
{
#ifdef Q_OS_WIN
    Q_UNUSED(game);
    return GameFolder::logonFromWindowsRegistry();
#else
    return GameFolder::logonFromWinePrefix(game.prefix.isEmpty() ? winePrefix() : game.prefix);
#endif
}

QString logon()
{
#ifdef Q_OS_WIN
    return GameFolder::logonFromWindowsRegistry();
#else
    return GameFolder::logonFromWinePrefix(winePrefix());
#endif
}

// The folder is stored with native separators (backslashes on Windows) and turned back to forward
// slashes here, so callers join and compare paths in Qt's form.
QString storedGameFolder()
{
    return QDir::fromNativeSeparators(ownSettings()->value(GameFolderValue).toString());
}

void storeGameFolder(const QString& folder)
{
    ownSettings()->setValue(GameFolderValue, QDir::toNativeSeparators(folder));
}

void forgetGameFolder()
{
    ownSettings()->remove(GameFolderValue);
}

QString ownKey()
{
    return key();
}

void setOwnKey(const QString& newKey)
{
    key() = newKey;
}

// On Windows this opens the current key() under HKEY_CURRENT_USER. Elsewhere a fixed organization
// and application name pick the settings file, so setOwnKey has no effect there.
std::unique_ptr<QSettings> ownSettings()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + key(),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Quelvanti"), QStringLiteral("vorn"));
#endif
}

void writeLastGame()
{
#ifdef Q_OS_WIN
    // Through Win32, not QSettings: QSettings would store the bytes as "@ByteArray(...)" text.
    LastGame::store(today(), key().toStdWString().c_str());
#else
    // The same bytes LastGame computes for the registry, stored as a QByteArray, which QSettings
    // keeps as a byte array in the settings file.
    const LastGame::Value value = LastGame::valueFor(today());
    ownSettings()->setValue(QStringLiteral("LastGame"),
                            QByteArray(reinterpret_cast<const char*>(value.data()), qsizetype(value.size())));
#endif
}

qint64 startGame(const QString& gameFolder, const QString& launcher, const QString& winePrefix)
{
    return GameStart::start({gameFolder, launcher, QProcessEnvironment::systemEnvironment(), winePrefix});
}

void attachParentConsole()
{
#ifdef Q_OS_WIN
    // Output already going somewhere (a pipe, a file) stays there.
    const auto leadsNowhere = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool out = leadsNowhere(STD_OUTPUT_HANDLE);
    const bool err = leadsNowhere(STD_ERROR_HANDLE);
    // Nothing is done when both streams already lead somewhere. AttachConsole fails when the
    // parent has no console, and the streams then stay as they are.
    if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // Only a stream that led nowhere is reopened onto the console, and unbuffered, so each line
    // shows at once and keeps its order with the other stream.
    if (out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
#endif
}

void setUpOutput()
{
#ifdef Q_OS_WIN
    // The UTF-8 code page makes the console decode the bytes as UTF-8; binary mode stops the C
    // runtime from turning each LF into CR LF.
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

} // namespace Platform
