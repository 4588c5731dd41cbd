#pragma once

#include "core/game/gameimage.h"
#include "core/session/gamesession.h"
#include "core/session/receivers.h"
#include "gui/mainwindow.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/spinbox.h"

#include <QComboBox>
#include <QHostAddress>
#include <QList>
#include <QListWidget>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <utility>

// Fixtures shared by the tests: game images, game folders and windows.
namespace TestSupport {

/** A HOME of this program's own, test mode for settings, and recording dialogs; call from initTestCase(). */
void isolate();

/** The demo game: offline, four teams. */
GameImage offlineGame();

/** A network game: addresses[j] for player j (name "player<j>"), this machine is player local. */
GameImage networkGame(const QStringList& addresses, int local);

/** Writes image as <folder>/data/game.dat (creating the folders). */
QString writeGameFolder(const QString& folder, const GameImage& image);

/** Reads <folder>/data/game.dat. */
GameImage readGameFolder(const QString& folder);

/**
 * Random inputs for one test function, from a seed: QUILLMARK_TEST_SEED when
 * set, else a fresh one. When the function fails, the seed is printed, so
 * the same inputs can be tried again.
 */
class Random
{
public:
    Random();
    ~Random();
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

    quint32 seed() const { return mSeed; }
    /** A number from lowest to below highest. */
    int bounded(int lowest, int highest) { return mGenerator.bounded(lowest, highest); }
    /** size random bytes. */
    QByteArray bytes(int size);

private:
    quint32 mSeed;
    QRandomGenerator mGenerator;
};

/** The bytes of the file at path; empty when it cannot be read. */
QByteArray readFile(const QString& path);
/** Makes bytes the whole file at path (creating its folders); false when that fails. */
bool writeFile(const QString& path, const QByteArray& bytes);

/** Opens the main window on the game in folder, shown (and so activated), listening on listen. */
std::unique_ptr<MainWindow> openWindow(const QString& folder, const QHostAddress& listen,
                                       const QString& logon = QStringLiteral("tester"));

/** A control of a window by its name in the window's design; the test program stops when there is none. */
template <typename T> T* control(const QObject* window, const char* designName)
{
    T* found = window->findChild<T*>(QString::fromLatin1(designName));
    if (!found) qFatal("no control %s of that kind", designName);
    return found;
}
template <typename T, typename W> T* control(const std::unique_ptr<W>& window, const char* designName)
{
    return control<T>(window.get(), designName);
}

/**
 * Reads what socket has and gives the message it carries once both length-
 * prefixed fields are complete: the sender field and the message field. The
 * test peers frame by hand, apart from the program's own framing.
 */
std::optional<std::pair<QByteArray, QByteArray>> takeWholeMessage(QTcpSocket* socket);

/**
 * A peer that speaks the message wire format on address:port, acknowledges
 * every message and records it. Lives on the thread that creates it.
 */
class RecordingPeer : public QObject
{
public:
    struct Message
    {
        QByteArray from;
        QByteArray msg;
        bool operator==(const Message&) const = default;
    };
    RecordingPeer(const QHostAddress& address, quint16 port);
    bool isListening() const;
    QList<Message> messages;

private:
    QTcpServer* mServer;
};

/** Chooses item index of a combo box as a user would: open its list, move to the item, press Return. */
void chooseItem(QComboBox* box, int index);
/** Clicks row of a list with the left button, as a user would (scrolled into view first). */
void clickItem(QListWidget* list, int row);
/** Whether something accepts connections on each of ports at address (each tried briefly). */
bool listening(const QString& address, const QList<int>& ports);

/** Types text into a box as a user would (focus in, select all, type). */
void typeInto(QWidget* edit, const QString& text);
/** Moves the focus away from whatever has it, to target. */
void focusTo(QWidget* target);

/** The file name of a launcher that writeLauncher makes (a shell script, on Windows a batch file). */
#ifdef Q_OS_WIN
inline const QString LauncherName = QStringLiteral("launcher.cmd");
#else
inline const QString LauncherName = QStringLiteral("launcher.sh");
#endif

/** Writes an executable script at path that appends its argument (the game it starts) to record. */
bool writeLauncher(const QString& path, const QString& record);

/** Notes every control of one window that becomes disabled, and every modal window, while it lives. */
class HoldUpWatcher : public QObject
{
public:
    explicit HoldUpWatcher(QWidget* window);
    ~HoldUpWatcher() override;
    QStringList disabled;
    int modal = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* mWindow;
};

/** How a copy of the program runs as a process of its own. */
struct Copy
{
    QString gameDir;
    QString logon;
    QString listen;
    QString launcher;
    QString transcript;
    QString configDir; // the settings of the copy (XDG_CONFIG_HOME)
};
/**
 * Starts the program headless, message boxes answering themselves; the
 * process belongs to parent and dies with the test program whatever happens.
 */
QProcess* startCopy(QObject* parent, const Copy& copy);

/** What a run of quillmark-cli printed and returned (status -1: it did not finish in 30 s). */
struct CliRun
{
    int status;
    QByteArray out;
    QByteArray err;
};
CliRun runCli(const QStringList& args);

/** The path of a built program of the project (quillmark, quillmark-cli). */
QString program(const QString& name);

} // namespace TestSupport
