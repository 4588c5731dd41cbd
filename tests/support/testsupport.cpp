/*
 * Helpers shared by the tests: each test program gets its own temporary HOME and settings key,
 * games are built and written to folders, windows and separate copies of the program are started,
 * and widgets are driven through QTest as a user would. takeWholeMessage parses one incoming test
 * message per connection, keeping a partial message in a socket property between reads. Random
 * inputs come from a seed that is printed when a test fails and can be given again through
 * QUILLMARK_TEST_SEED.
 */
#include "testsupport.h"

#include "core/game/demogame.h"
#include "core/game/gamefile.h"
#include "core/platform/platform.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/look.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <cstring>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace GameLayout;

namespace TestSupport {

void isolate()
{
    // Settings and data live under HOME: each test program gets one of its
    // own, so programs running side by side never see each other's settings.
    static QTemporaryDir home;
    // The directory is static, so it and HOME stay valid until the program exits; without it the
    // program stops at once.
    if (!home.isValid()) qFatal("no temporary HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    Dialogs::setRecording(true);
    Look::useProgramStyle(); // as the program's entry does
    // On Windows the settings are in the registry: a key of this run's own.
    Platform::setOwnKey(QStringLiteral("Software\\Quelvanti\\vorn-test-") +
                        QString::number(QCoreApplication::applicationPid()));
}

GameImage offlineGame()
{
    return DemoGame::make();
}

// Names follow the address order, so two addresses give player0 and player1.
GameImage networkGame(const QStringList& addresses, int local)
{
    QStringList names;
    for (int j = 0; j < addresses.size(); ++j)
        names.append(QStringLiteral("player%1").arg(j));
    return DemoGame::makeNetwork(names, addresses, local);
}

QString writeGameFolder(const QString& folder, const GameImage& image)
{
    QDir().mkpath(folder + QStringLiteral("/data"));
    GameFile::save(GameFile::pathFor(folder), image);
    return folder;
}

GameImage readGameFolder(const QString& folder)
{
    return GameFile::load(GameFile::pathFor(folder));
}

Random::Random()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("QUILLMARK_TEST_SEED").toUInt(&given);
    // An unset or non-numeric variable leaves given false, and the seed is drawn from the system
    // generator.
    mSeed = given ? seed : QRandomGenerator::system()->generate();
    mGenerator.seed(mSeed);
}

Random::~Random()
{
    // The seed is printed only when the test failed, so passing runs stay quiet.
    if (QTest::currentTestFailed())
        qWarning("random inputs from seed %u: QUILLMARK_TEST_SEED=%u repeats them", mSeed, mSeed);
}

QByteArray Random::bytes(int size)
{
    QByteArray data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(mGenerator.bounded(256));
    return data;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only when the file opened and every byte was written; the parent folders are made
    // first.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::unique_ptr<MainWindow> openWindow(const QString& folder, const QHostAddress& listen,
                                       const QString& logon)
{
    StartOptions options;
    options.gameDir = folder;
    options.logon = logon;
    options.listen = listen;
    auto window = std::make_unique<MainWindow>(options);
    window->setTerminate([] {});
    window->show();
    window->activateWindow();
    // Both waits give up after 5 seconds with a warning and still return the window.
    if (!QTest::qWaitForWindowActive(window.get(), 5000)) qWarning("window not active");
    // The servers start once the event loop runs.
    if (!QTest::qWaitFor([&] { return window->serversStarted(); }, 5000)) qWarning("servers not started");
    return window;
}

std::optional<std::pair<QByteArray, QByteArray>> takeWholeMessage(QTcpSocket* socket)
{
    // Bytes from earlier readyRead calls are kept in the socket's buffer property and joined with
    // the new ones.
    const QByteArray data = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", data);
    // Once a message has been taken, later bytes are still buffered but never parsed.
    if (socket->property("whole").toBool() || data.size() < 4) return std::nullopt;
    // The layout is a four-digit decimal length, the sender, another four-digit length and the
    // text: from 0005Alice0002hi, fromLength is 5, the second length is read at offset 9, 15 bytes
    // are needed, and the result is Alice and hi; a length that is not a number reads as 0.
    const int fromLength = data.left(4).toInt();
    if (data.size() < 8 + fromLength) return std::nullopt;
    const int msgLength = data.mid(4 + fromLength, 4).toInt();
    if (data.size() < 8 + fromLength + msgLength) return std::nullopt;
    socket->setProperty("whole", true); // one message per connection
    return std::make_pair(data.mid(4, fromLength), data.mid(8 + fromLength, msgLength));
}

RecordingPeer::RecordingPeer(const QHostAddress& address, quint16 port) : mServer(new QTcpServer(this))
{
    mServer->listen(address, port);
    connect(mServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = mServer->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const auto message = takeWholeMessage(socket);
                if (!message) return;
                messages.append({message->first, message->second});
                socket->write("OK              ");
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool RecordingPeer::isListening() const
{
    return mServer->isListening();
}

void chooseItem(QComboBox* box, int index)
{
    box->setFocus(Qt::MouseFocusReason);
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(index, box->modelColumn(), box->rootModelIndex()));
    // Return on the open list picks the current row and closes the list.
    QTest::keyClick(box->view(), Qt::Key_Return);
    // The headless platform leaves the closed list active; a desktop gives the window back.
    box->window()->activateWindow();
    if (!QTest::qWaitFor([box] { return QApplication::activeWindow() == box->window(); }, 5000))
        qWarning("window not active again");
}

void clickItem(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    // A row past the end stops the whole test program.
    if (!item) qFatal("no row %d in list %s", row, qPrintable(list->objectName()));
    list->scrollToItem(item);
    // Scrolled into view first, so the item's rectangle lies inside the viewport that the click
    // goes to.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

bool listening(const QString& address, const QList<int>& ports)
{
    for (int port : ports) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(address), static_cast<quint16>(port));
        // Each port gets 500 ms to accept; the first port that does not ends the check with false.
        if (!socket.waitForConnected(500)) return false;
        socket.abort();
    }
    return true;
}

void typeInto(QWidget* edit, const QString& text)
{
    edit->setFocus(Qt::TabFocusReason);
    // Selecting the old text makes the typed text replace it, and makes Delete clear it when text
    // is empty.
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit)) spin->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

void focusTo(QWidget* target)
{
    target->setFocus(Qt::TabFocusReason);
}

bool writeLauncher(const QString& path, const QString& record)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) return false;
#ifdef Q_OS_WIN
    // Full paths with their drives, as the batch file runs in the game's folder; in the
    // ANSI code page, in which batch files are read.
    const auto native = [](const QString& file) {
        return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toLocal8Bit();
    };
    script.write("@\"" + native(QStringLiteral(QUILLMARK_RECORD_LAUNCH)) + "\" \"" + native(record) +
                 "\" %1\r\n");
    return script.error() == QFile::NoError;
#else
    // The shell script appends its first argument as a line to the record file; the path is
    // single-quoted, so it may hold spaces.
    script.write("#!/bin/sh\necho \"$1\" >> '" + record.toUtf8() + "'\n");
    script.close();
    return script.setPermissions(script.permissions() | QFile::ExeOwner);
#endif
}

HoldUpWatcher::HoldUpWatcher(QWidget* window) : mWindow(window)
{
    qApp->installEventFilter(this);
}

HoldUpWatcher::~HoldUpWatcher()
{
    qApp->removeEventFilter(this);
}

bool HoldUpWatcher::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Collects the object name of each widget in the watched window that becomes disabled.
    if (widget && event->type() == QEvent::EnabledChange && widget->window() == mWindow &&
        !widget->isEnabled())
        disabled << widget->objectName();
    // Counts every filtered event that arrives while a modal widget is active, not the number of
    // dialogs.
    if (QApplication::activeModalWidget()) ++modal;
    return false;
}

QProcess* startCopy(QObject* parent, const Copy& copy)
{
    auto* process = new QProcess(parent);
#ifdef Q_OS_LINUX
    // Should the test program die without its clean-up, the copy dies with it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copy runs on the offscreen platform and keeps its settings under copy.configDir.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLMARK_AUTO_DISMISS"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), copy.configDir);
    process->setProcessEnvironment(env);
    // The copy's error output goes straight to the test's own, while its standard output stays
    // readable from the process.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program(QStringLiteral("quillmark")),
                   {QStringLiteral("--game-dir"), copy.gameDir, QStringLiteral("--logon"), copy.logon,
                    QStringLiteral("--listen"), copy.listen, QStringLiteral("--launcher"), copy.launcher,
                    QStringLiteral("--transcript"), copy.transcript});
    return process;
}

CliRun runCli(const QStringList& args)
{
    QProcess process;
    process.start(program(QStringLiteral("quillmark-cli")), args);
    // A run that has not finished within 30 seconds reports exit code -1 with empty output.
    if (!process.waitForFinished(30000)) return {-1, {}, {}};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString program(const QString& name)
{
#ifdef Q_OS_WIN
    return QStringLiteral(QUILLMARK_BINARY_DIR "/src/") + name + QStringLiteral(".exe");
#else
    return QStringLiteral(QUILLMARK_BINARY_DIR "/src/") + name;
#endif
}

} // namespace TestSupport
