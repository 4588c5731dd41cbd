// The window's undo and redo: offline and on the host, one step per edit as
// the user sees it, on Qt's undo stack. Ctrl+Z takes back the typing in a box
// not yet left first, as text fields do; after that the window's steps.
#include "gui/mainwindow.h"

#include "core/error.h"
#include "core/game/weaponnames.h"
#include "core/session/gamesession.h"
#include "gui/editcommands.h"
#include "gui/panels/aboutpanel.h"
#include "gui/panels/optionspanel.h"
#include "gui/panels/schememenu.h"
#include "gui/panels/teamspanel.h"
#include "gui/panels/weaponspanel.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/spinbox.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUndoStack>

namespace {

// Shown as the Undo entry's status tip when the next step is an added team in a network game; a
// loaded scheme is recorded as undoable there, so only added teams are blocked.
const QString NotInNetworkGame = QStringLiteral(
    "An added team cannot be taken away on the players' copies, so it cannot be undone in a network game.");
// Status tips for an empty side of the stack, cleared again once a step is there.
const QString NothingToUndo = QStringLiteral("Nothing to undo");
const QString NothingToRedo = QStringLiteral("Nothing to redo");

// The step that Undo would take back, or null.
const EditCommand* nextUndo(const QUndoStack* stack)
{
    // The stack's index counts the steps done, so the step undo reverses sits one below it: after
    // three pushes the index is 3 and command(2) is returned. The cast holds because the stack is
    // filled only through push, which takes EditCommand.
    return stack->canUndo() ? static_cast<const EditCommand*>(stack->command(stack->index() - 1)) : nullptr;
}

// Part of a step's text: change(3, 5) gives "3 -> 5".
QString change(int before, int after)
{
    return QString::number(before) + QStringLiteral(" -> ") + QString::number(after);
}

bool isUndoKey(const QKeyEvent* key)
{
    return key->matches(QKeySequence::Undo);
}

bool isRedoKey(const QKeyEvent* key)
{
    // Accepts the platform's Redo keys and both usual combinations, the same set the Redo action
    // gets in setUpUndo, so the filter and the action agree on which keys are redo.
    return key->matches(QKeySequence::Redo) ||
           key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y) ||
           key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
}

} // namespace

void MainWindow::setUpUndo()
{
    // On a player's copy mUndo stays null: push then deletes every command, undoStack() returns
    // null and the event filter is never installed.
    if (mSession->isPlayer()) return; // players have no undo
    mUndo = new QUndoStack(this);
    mUndoAction = new QAction(QStringLiteral("Undo"), this);
    mUndoAction->setObjectName(QStringLiteral("undo"));
    mUndoAction->setShortcut(QKeySequence::Undo);
    mRedoAction = new QAction(QStringLiteral("Redo"), this);
    mRedoAction->setObjectName(QStringLiteral("redo"));
    // The platform's keys, and on every platform both of the usual ones.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Where the platform binds Redo only to Ctrl+Y, say, Ctrl+Shift+Z is appended, and no key is
    // added twice.
    for (const QKeySequence& usual :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        if (!redoKeys.contains(usual)) redoKeys.append(usual);
    }
    mRedoAction->setShortcuts(redoKeys);
    for (QAction* action : {mUndoAction, mRedoAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // Both start disabled; updateUndoAction and the canRedoChanged slot enable them as steps
        // arrive.
        action->setEnabled(false);
        addAction(action);
        mAbout->addToOptionsMenu(action);
    }
    // An entry that cannot act is disabled, its status tip saying why.
    mUndoAction->setStatusTip(NothingToUndo);
    mRedoAction->setStatusTip(NothingToRedo);
    // indexChanged rather than canUndoChanged, because whether Undo is allowed depends on which
    // step is next, not only on whether one exists.
    connect(mUndo, &QUndoStack::indexChanged, this, [this] { updateUndoAction(); });
    connect(mUndo, &QUndoStack::canRedoChanged, mRedoAction, [this](bool canRedo) {
        mRedoAction->setEnabled(canRedo);
        mRedoAction->setStatusTip(canRedo ? QString() : NothingToRedo);
    });
    // The entries take the step's own text, such as "Undo worms of team 2 3 -> 4".
    connect(mUndo, &QUndoStack::undoTextChanged, mUndoAction,
            [this](const QString& text) { mUndoAction->setText(QStringLiteral("Undo ") + text); });
    connect(mUndo, &QUndoStack::redoTextChanged, mRedoAction,
            [this](const QString& text) { mRedoAction->setText(QStringLiteral("Redo ") + text); });
    connectHandler(mUndoAction, &QAction::triggered, this, &MainWindow::undoEdit);
    connectHandler(mRedoAction, &QAction::triggered, this, &MainWindow::redoEdit);
    recordEdits();
    // A box's own undo of its typing comes first: see eventFilter.
    qApp->installEventFilter(this);
}

void MainWindow::recordEdits()
{
    // Each recorded step keeps the value before and after; its function applies after on redo and
    // before on undo.
    connect(mOptionsPanel, &OptionsPanel::edited, this, [this](int tag, int before, int after) {
        push(new EditCommand(
            mOptionsPanel->box(tag)->objectName() + u' ' + change(before, after),
            [this, tag, before, after](bool redo) { mSession->changeOption(tag, redo ? after : before); }));
    });
    connect(mWeapons, &WeaponsPanel::stockEdited, this, [this](int team, int weapon, int before, int after) {
        // Teams are counted from zero, so team + 1 is the number shown in the step's text.
        push(new EditCommand(WeaponNames().at(weapon) + QStringLiteral(" of team ") +
                                 QString::number(team + 1) + u' ' + change(before, after),
                             [this, team, weapon, before, after](bool redo) {
                                 // The team and weapon are chosen first, so the panels show the
                                 // entry whose value is being put back.
                                 mTeams->chooseTeam(team);
                                 mWeapons->showWeapon(weapon);
                                 mSession->changeWeaponStock(team, weapon, redo ? after : before);
                             }));
    });
    connect(mTeams, &TeamsPanel::wormCountEdited, this, [this](int team, int before, int after) {
        push(new EditCommand(QStringLiteral("worms of team ") + QString::number(team + 1) + u' ' +
                                 change(before, after),
                             [this, team, before, after](bool redo) {
                                 mTeams->chooseTeam(team);
                                 mSession->changeWormCount(team, redo ? after : before);
                             }));
    });
    connect(mTeams, &TeamsPanel::energyEdited, this, [this](int team, int row, int before, int after) {
        push(new EditCommand(QStringLiteral("energy of worm ") + QString::number(row + 1) +
                                 QStringLiteral(" of team ") + QString::number(team + 1) + u' ' +
                                 change(before, after),
                             [this, team, row, before, after](bool redo) {
                                 mTeams->chooseTeam(team);
                                 const int value = redo ? after : before;
                                 // The energy goes in as a number and as its text.
                                 mSession->changeEnergy(team, row, value, QString::number(value));
                             }));
    });
    connect(mTeams, &TeamsPanel::strengthEdited, this, [this](int team, int before, int after) {
        push(new EditCommand(QStringLiteral("strength of team ") + QString::number(team + 1) + u' ' +
                                 change(before, after),
                             [this, team, before, after](bool redo) {
                                 mTeams->chooseTeam(team);
                                 const int strength = redo ? after : before;
                                 mSession->editComputerStrength(team, strength, QString::number(strength));
                             }));
    });
    // Whole games back: an added team (offline only) and a loaded scheme (offline only).
    const auto wholeGame = [this](const QString& text, bool undoableInNetworkGame) {
        // Records whole game images; undo and redo put back the image before or after through
        // restoreGameData.
        return [this, text, undoableInNetworkGame](const GameImage& before, const GameImage& after) {
            push(new EditCommand(
                text, [this, before, after](bool redo) { mSession->restoreGameData(redo ? after : before); },
                undoableInNetworkGame));
        };
    };
    connect(mTeams, &TeamsPanel::teamAdded, this, wholeGame(QStringLiteral("added team"), false));
    connect(mSchemes, &SchemeMenu::schemeLoaded, this, wholeGame(QStringLiteral("loaded scheme"), true));
}

void MainWindow::push(EditCommand* command)
{
    // QUndoStack owns what it is pushed; with no stack nobody would, so the command is deleted.
    if (mUndo)
        mUndo->push(command);
    else
        delete command;
}

void MainWindow::undoEdit()
{
    // An edit still open in a box becomes a step of its own first.
    commitPendingEdits();
    // The entry is disabled when its step cannot be taken back; a key that arrives anyway does nothing.
    if (!mUndoAction->isEnabled()) return;
    // The step is taken before undo() moves the index, so its error can be read afterwards; a
    // non-empty error is thrown as QuillError for the handler that connectHandler wraps this slot
    // in.
    auto* command = const_cast<EditCommand*>(nextUndo(mUndo));
    mUndo->undo();
    const QString error = command->takeError();
    if (!error.isEmpty()) throw QuillError(error);
}

void MainWindow::updateUndoAction()
{
    const EditCommand* next = nextUndo(mUndo);
    // In a network game an added team on top of the stack blocks Undo: the entry is disabled and
    // its tip says why.
    const bool blocked = next && mSession->isNetworkGame() && !next->undoableInNetworkGame();
    mUndoAction->setEnabled(next && !blocked);
    mUndoAction->setStatusTip(!next ? NothingToUndo : blocked ? NotInNetworkGame : QString());
}

void MainWindow::redoEdit()
{
    commitPendingEdits();
    if (!mUndo->canRedo()) return;
    // The index points at the step redo re-applies: after undoing one of three steps the index is
    // 2 and command(2) is taken.
    auto* command = static_cast<EditCommand*>(const_cast<QUndoCommand*>(mUndo->command(mUndo->index())));
    mUndo->redo();
    const QString error = command->takeError();
    if (!error.isEmpty()) throw QuillError(error);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride to the focused widget before a shortcut fires; a widget that
    // accepts it keeps the key for itself.
    if (event->type() != QEvent::ShortcutOverride) return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = isUndoKey(key);
    // Only undo and redo keys on widgets of this window are considered; everything else passes on
    // unchanged.
    if (!widget || widget->window() != this || (!undo && !isRedoKey(key)))
        return QWidget::eventFilter(watched, event);
    // Typing not yet left is the box's (or field's) own to take back.
    bool ownTyping = false;
    // A spin box or line edit with its own typing to take back keeps the key, so Ctrl+Z first
    // undoes that typing.
    if (auto* box = qobject_cast<SpinBox*>(widget))
        ownTyping = undo ? box->canUndoTyping() : box->canRedoTyping();
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        ownTyping = undo ? line->isUndoAvailable() : line->isRedoAvailable();
    if (ownTyping) return QWidget::eventFilter(watched, event);
    // Otherwise the window's undo takes the key.
    event->ignore();
    // The override is left ignored and the event is consumed, so the widget cannot claim the key
    // and the window's Undo or Redo shortcut fires instead.
    return true;
}
