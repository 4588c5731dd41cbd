// The window and game.dat: what the box says when no game could be loaded
// (the window then edits, saves and starts nothing), Save without starting
// (Ctrl+S, in every role), and closing an offline window with unsaved edits.
#include "gui/mainwindow.h"

#include "core/error.h"
#include "core/rules/optionrules.h"
#include "core/session/gamesession.h"
#include "gui/panels/aboutpanel.h"
#include "gui/panels/hintspanel.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/handler.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace {

const QString UnsavedQuestion =
    QStringLiteral("The changes to this game are not saved in game.dat yet. Save them before closing?");

// Everything that edits the game or starts it: these, and the option boxes.
const char* const GameControls[] = {"teams",     "ch",        "Worms",    "energy", "ce",    "amountw",
                                    "wepsnames", "wepamount", "wepslide", "go",     "scheme"};

} // namespace

void MainWindow::loadGame()
{
    const QString advice = QStringLiteral(
        "No game is loaded, so nothing is edited, saved or started. \"Choose the Game Folder...\" "
        "picks the folder the game is installed in; \"quillmark-cli doctor\" tells what is missing; "
        "start Quillmark with --game-dir DIR to name the game folder, or with --demo to try it on a "
        "demo game.");
    // With no folder at all there is no path worth naming (it would be "/data/game.dat").
    if (mSession->gamePath().isEmpty()) {
        mNoGameText = QStringLiteral("No game folder is known.\n") + mLocation.lookedIn +
                      QStringLiteral(".\n") + advice;
        return;
    }
    try {
        mSession->load();
    } catch (const QuillError& error) {
        // The run-time text first, as always; then what was tried and what to do.
        const QString tried =
            QDir::toNativeSeparators(QFileInfo(mSession->gameDataFile()).absoluteFilePath());
        mNoGameText = Dialogs::errorText(error.text()) + QStringLiteral("\nTried ") + tried +
                      QStringLiteral("; the game folder ") + mLocation.chosen.origin() +
                      QStringLiteral(".\n") + advice;
    }
}

void MainWindow::offerGameFolder()
{
    if (Dialogs::errorWithChoice(this, mNoGameText, ChooseGameFolderCaption)) chooseGameFolder();
}

void MainWindow::showNoGame()
{
    if (mSession->isLoaded()) return;
    QStringList names;
    for (const char* name : GameControls)
        names.append(QString::fromLatin1(name));
    for (const OptionRules::Option& option : OptionRules::all())
        names.append(QString::fromLatin1(option.logName));
    for (const QString& name : std::as_const(names)) {
        if (auto* control = findChild<QWidget*>(name)) control->setEnabled(false);
    }
    if (auto* teams = findChild<QComboBox*>(QStringLiteral("teams")))
        teams->setEditText(QStringLiteral("No game loaded"));
}

void MainWindow::addSaveAction()
{
    mSaveAction = new QAction(QStringLiteral("Save game.dat"), this);
    mSaveAction->setObjectName(QStringLiteral("saveGame"));
    mSaveAction->setShortcut(QKeySequence::Save);
    mSaveAction->setShortcutContext(Qt::WindowShortcut);
    if (!mSession->isLoaded()) {
        mSaveAction->setEnabled(false);
        mSaveAction->setStatusTip(GameSession::NoGameLoaded);
    }
    addAction(mSaveAction);
    mAbout->addToOptionsMenu(mSaveAction);
    connectHandler(mSaveAction, &QAction::triggered, this, &MainWindow::saveGame);
}

void MainWindow::saveGame()
{
    // What a box still holds is part of the game; on the host it reaches the players first, as before a
    // start.
    commitPendingEdits();
    mSession->save();
    mHints->setStatus(QStringLiteral("Saved game.dat"));
    mSession->log(QStringLiteral("Saved ") + QDir::toNativeSeparators(mSession->gameDataFile()));
}

bool MainWindow::confirmClose()
{
    // A network game is saved as its window closes.
    if (mSession->isNetworkGame()) return true;
    commitPendingEdits();
    if (!mSession->hasUnsavedChanges()) return true;
    switch (Dialogs::askSave(this, UnsavedQuestion)) {
    case Dialogs::SaveAnswer::Save:
        saveGame(); // a failure is shown, and the window stays
        return true;
    case Dialogs::SaveAnswer::Discard:
        return true;
    case Dialogs::SaveAnswer::Cancel:
        break;
    }
    return false;
}
