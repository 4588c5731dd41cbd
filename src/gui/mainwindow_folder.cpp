// The game folder chosen in the window: stored in the settings and loaded at
// once by a window of its own, which starts as any window does (role,
// greeting, chat panel); and forgetting it again.
#include "gui/mainwindow.h"

#include "core/game/gamefile.h"
#include "core/platform/platform.h"
#include "core/session/gamecopy.h"
#include "core/session/gamesession.h"
#include "gui/panels/aboutpanel.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/handler.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

const QString NoFolderStored = QStringLiteral("No game folder is stored");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

void MainWindow::addGameFolderActions()
{
    auto* choose = new QAction(ChooseGameFolderCaption, this);
    choose->setObjectName(QStringLiteral("chooseGameFolder"));
    connectHandler(choose, &QAction::triggered, this, &MainWindow::chooseGameFolder);
    mAbout->addToOptionsMenu(choose);
    mForgetFolderAction = new QAction(QStringLiteral("Forget the Game Folder"), this);
    mForgetFolderAction->setObjectName(QStringLiteral("forgetGameFolder"));
    connectHandler(mForgetFolderAction, &QAction::triggered, this, &MainWindow::forgetGameFolder);
    mAbout->addToOptionsMenu(mForgetFolderAction);
    updateForgetAction();
}

void MainWindow::chooseGameFolder()
{
    const QString data = QStringLiteral("data") + QDir::separator() + QStringLiteral("game.dat");
    for (;;) {
        const QString folder = Dialogs::folderName(
            this, QStringLiteral("Choose the folder the game is installed in"), mSession->gamePath());
        if (folder.isEmpty()) return;
        if (QFileInfo(GameFile::pathFor(folder)).isFile()) return switchToFolder(folder);
        Dialogs::message(this, QStringLiteral("The folder ") + native(folder) + QStringLiteral(" holds no ") +
                                   data +
                                   QStringLiteral(", so it is not the game's folder. Choose the folder "
                                                  "the game is installed in, the one that holds ") +
                                   data + u'.');
    }
}

void MainWindow::switchToFolder(const QString& folder)
{
    // This window's game ends as at closing: unsaved edits are asked about, a network game is saved.
    if (!confirmClose()) return;
    Platform::storeGameFolder(folder);
    mClosed = true;
    runClosingSteps();
    mCopy->stopListening(); // the ports are the successor's now
    StartOptions options = mOptions;
    options.gameDir.reset(); // the stored folder comes right after --game-dir
    auto* successor = new MainWindow(options);
    successor->setTerminate(mTerminate);
    successor->show();
    hide();
    emit replacedBy(successor);
}

void MainWindow::forgetGameFolder()
{
    const QString folder = Platform::storedGameFolder();
    if (folder.isEmpty()) return;
    Platform::forgetGameFolder();
    mSession->log(QStringLiteral("The stored game folder ") + native(folder) +
                  QStringLiteral(" is forgotten: later starts look for the game without it."));
    updateForgetAction();
}

void MainWindow::updateForgetAction()
{
    const bool stored = !Platform::storedGameFolder().isEmpty();
    mForgetFolderAction->setEnabled(stored);
    mForgetFolderAction->setStatusTip(stored ? QString() : NoFolderStored);
}

void MainWindow::keepCurrent(std::unique_ptr<MainWindow>& holder)
{
    connect(holder.get(), &MainWindow::replacedBy, holder.get(), [&holder](MainWindow* successor) {
        holder.release()->deleteLater();
        holder.reset(successor);
        keepCurrent(holder);
    });
}
