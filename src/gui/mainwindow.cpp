// The main window's life: creation (the game is loaded), the first
// activation (the role shapes the window), and closing.
#include "gui/mainwindow.h"

#include "core/error.h"
#include "core/platform/platform.h"
#include "core/rules/optionrules.h"
#include "core/session/gamecopy.h"
#include "core/session/gamesession.h"
#include "gui/panels/aboutpanel.h"
#include "gui/panels/chatpanel.h"
#include "gui/panels/hintspanel.h"
#include "gui/panels/optionspanel.h"
#include "gui/panels/schememenu.h"
#include "gui/panels/secretpanel.h"
#include "gui/panels/startpanel.h"
#include "gui/panels/teamspanel.h"
#include "gui/panels/weaponspanel.h"
#include "gui/widgets/accessibility.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/pictures.h"
#include "gui/windows/changesview.h"
#include "gui/windows/playersview.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int OfflineWidth = 411;
constexpr int Height = 376;
// How long a shown window's first paint is waited for before the work after it runs all the same.
constexpr int FirstPaintWaitMs = 500;

} // namespace

MainWindow::MainWindow(const StartOptions& options, QWidget* parent)
    : QWidget(parent), mOptions(options), mCopy(new GameCopy(options.listen, this)),
      mSession(&mCopy->session())
{
    mSession->setTranscript(options.transcript);
    mSession->setLauncher(options.launcher);
    setUpWindow();

    const PanelContext context{this, *mSession, *mCopy};
    mTeams = new TeamsPanel(context);
    mWeapons = new WeaponsPanel(context);
    mOptionsPanel = new OptionsPanel(context);
    mStart = new StartPanel(
        context, [this] { commitPendingEdits(); }, [this] { mChat->focusView(); },
        [this] {
            if (mTerminate) mTerminate();
        });
    mSchemes = new SchemeMenu(context);
    mAbout = new AboutPanel(context);
    mChat = new ChatPanel(context, [this] { emergencyStart(); });
    mSecret = new SecretPanel(context, *mTeams);
    mHints = new HintsPanel(context);
    mTeams->setWeapons(mWeapons);
    connectHandler(mWeapons, &WeaponsPanel::weaponListKey, mSecret, &SecretPanel::takeCodeKey);
    connect(mTeams, &TeamsPanel::status, mHints, &HintsPanel::setStatus);
    connect(mSession, &GameSession::messageShown, this,
            [this](const QString& text) { Dialogs::message(this, text); });

    runCreationSteps();
    addSaveAction();
    addGameFolderActions();
    addSetupActions();
    setUpUndo();
    mAbout->addToOptionsMenu(ChangesView::showAction(this, *mSession));
    mAbout->addToOptionsMenu(PlayersView::showAction(this, *mCopy));
    showEditFrames();
    Accessibility::describeControls(this);
    setTabOrder();
    centre();
    // Once the event loop runs: a window that is not to paint (never shown, or
    // minimized) goes on at once, one that paints right after its first paint
    // (see event()), or after a while if no paint comes, so that it takes
    // messages whatever its system does with it.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || isMinimized())
            runAfterFirstPaint();
        else
            QTimer::singleShot(FirstPaintWaitMs, this, [this] { runAfterFirstPaint(); });
    });
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Queued: the paint reaches the screen first.
    if (event->type() == QEvent::Paint && !mPainted) {
        mPainted = true;
        QTimer::singleShot(0, this, [this] { runAfterFirstPaint(); });
    }
    return handled;
}

void MainWindow::runAfterFirstPaint()
{
    if (mAfterFirstPaintDone) return;
    mAfterFirstPaintDone = true;
    // What the first paint does not need waits for it: the window shows the
    // loaded game first. Slow start-up work that the window can show without
    // (looking for the game in further places, say) belongs here too.
    runHandler(this, [this] { startServers(); });
    // The program's icon: reading it is more work than the rest of the window's pictures together.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(QIcon(Pictures::get(QStringLiteral("quillmark"), {128, 128})));
    runHandler(this, [this] { tidyGameFolder(); });
}

void MainWindow::showEditFrames()
{
    // The style draws an edit's frame in a darker shade of the window colour,
    // invisible on black: the edits get a green one (no style sheet, which
    // would slow the start).
    for (QWidget* edit : findChildren<QWidget*>()) {
        const bool framed =
            qobject_cast<QAbstractSpinBox*>(edit) ||
            (qobject_cast<QLineEdit*>(edit) && !qobject_cast<QComboBox*>(edit->parentWidget()) &&
             !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()));
        if (!framed) continue;
        QPalette editPalette = edit->palette();
        editPalette.setColor(QPalette::Window, QColor(0, 190, 0));
        editPalette.setColor(QPalette::Disabled, QPalette::Window, QColor(0, 80, 0));
        edit->setPalette(editPalette);
    }
}

void MainWindow::setTabOrder()
{
    // Reading order: the team column top to bottom, then the weapons and the
    // options, then the chat panel.
    QStringList order{QStringLiteral("teams"),   QStringLiteral("ch"),        QStringLiteral("Worms"),
                      QStringLiteral("energy"),  QStringLiteral("ce"),        QStringLiteral("amountw"),
                      QStringLiteral("enahnt"),  QStringLiteral("wepsnames"), QStringLiteral("wepamount"),
                      QStringLiteral("wepslide")};
    for (const OptionRules::Option& option : OptionRules::all())
        order.append(QString::fromLatin1(option.logName));
    order += {QStringLiteral("Edit1"), QStringLiteral("CheckBox1"), QStringLiteral("SpeedButton1"),
              QStringLiteral("Memo1")};
    QWidget* previous = nullptr;
    for (const QString& name : std::as_const(order)) {
        QWidget* next = findChild<QWidget*>(name);
        if (previous && next) QWidget::setTabOrder(previous, next);
        if (next) previous = next;
    }
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // While the controls are torn down (a box losing the focus signals its
    // exit) no handler may run any more.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    mSession->blockSignals(true);
}

void MainWindow::setUpWindow()
{
    setObjectName(QStringLiteral("thething"));
    setWindowTitle(Panel::Caption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setPalette(Controls::palette(palette()));
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(662, Height);
}

void MainWindow::runCreationSteps()
{
    setFixedWidth(OfflineWidth);
    mStart->showPictures();
    mSchemes->showPictures();
    mAbout->showPictures();
    runHandler(this, [this] {
        mLocation = Platform::locateGame(mOptions.gameDir);
        mSession->setGamePath(mLocation.chosen.folder);
        mSession->setWinePrefix(mLocation.chosen.prefix);
        mSession->setLogon(mOptions.logon ? *mOptions.logon : Platform::logon(mLocation.chosen));
        loadGame();
    });
    // The role follows from the file as loaded: the window takes its final width before it is first shown.
    mSession->decideRole();
    if (!mSession->playerAddress(0).isEmpty()) setFixedWidth(OfflineWidth + mChat->frame()->width());
}

void MainWindow::centre()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred at the size the window keeps, but never off the screen's top left.
        move(std::max(area.left(), area.center().x() - width() / 2),
             std::max(area.top(), area.center().y() - Height / 2));
    }
}

void MainWindow::runActivationSteps()
{
    const GameSession::Role role = mSession->role();
    mWeapons->applyRole(role);
    mSchemes->applyRole(role);
    mSession->setValueChanged(false);
    mAbout->layoutPanel();
    mHints->readSetting();

    const int local = mSession->localPlayerIndex();
    const QString localAddress = mSession->playerAddress(local);

    // The scheme folder and the installer's leftovers: after the first paint (tidyGameFolder()).

    if (!mSession->playerAddress(0).isEmpty()) {
        QFrame* chat = mChat->frame();
        chat->move(width() - chat->width(), 0);
        chat->show();
        mChat->focusInput();
        mSession->log(QStringLiteral("VORN Chat V1.0"));
        mTeams->applyRole(role);
        mOptionsPanel->applyRole(role);
        mStart->applyRole(role);
    }
    mSession->log(QStringLiteral("Welcome to vorn chat, your ip is ") + localAddress);
    mSession->log(QStringLiteral("and you are ") + roleText());
    mSession->log(QStringLiteral("You might have to wait a bit for everyone to get here."));
    mSession->log(QStringLiteral("Thanks for using vorn :)."));
    mSession->log(QStringLiteral("Marro and Pellow."));
    // Where the game came from, so a game found in an unexpected place is noticed.
    for (const QString& note : std::as_const(mLocation.notes))
        mSession->log(note);
    if (!mLocation.chosen.folder.isEmpty()) mSession->log(mLocation.chosen.sentence());
}

QString MainWindow::roleText() const
{
    switch (mSession->role()) {
    case GameSession::Role::Host:
        return HostRoleText;
    case GameSession::Role::Player:
        return PlayerRoleText;
    case GameSession::Role::Offline:
        break;
    }
    return {};
}

void MainWindow::tidyGameFolder()
{
    const QString gamePath = mSession->gamePath();
    if (!gamePath.isEmpty() && QDir(gamePath).exists() && !QDir(mSession->schemeFolder()).exists())
        QDir().mkdir(mSession->schemeFolder());
    Platform::removeInstallerLeftovers(gamePath);
}

bool MainWindow::serversStarted() const
{
    return mCopy->isListening();
}

void MainWindow::startServers()
{
    // A player's copy that starts late then takes the host's setup.
    const QString unboundNote = mCopy->listen();
    // A port held by another program is silent, but say so once so the user knows why nothing arrives.
    if (!unboundNote.isEmpty()) mSession->log(unboundNote);
}

void MainWindow::addSetupActions()
{
    // Between copies of this program: the host checks and mends the players' setups.
    if (!mSession->isHost()) return;
    auto* check = new QAction(QStringLiteral("Check Players"), this);
    check->setObjectName(QStringLiteral("checkPlayers"));
    connectHandler(check, &QAction::triggered, this, [this] {
        commitPendingEdits();
        mCopy->checkPlayers();
    });
    auto* send = new QAction(QStringLiteral("Send the Whole Setup"), this);
    send->setObjectName(QStringLiteral("sendWholeSetup"));
    connectHandler(send, &QAction::triggered, this, [this] {
        commitPendingEdits();
        mCopy->sendWholeSetup();
    });
    mAbout->addToOptionsMenu(check);
    mAbout->addToOptionsMenu(send);
}

void MainWindow::runClosingSteps()
{
    const QString gamePath = mSession->gamePath();
    if (!gamePath.isEmpty()) QFile::remove(gamePath + QStringLiteral("/sch.tmp"));
    mHints->storeSetting();
    if (mSession->isNetworkGame()) {
        // An edit still in a box reaches the players before the file is written.
        commitPendingEdits();
        mSession->save();
    }
}

void MainWindow::commitPendingEdits()
{
    mOptionsPanel->commitPendingEdit();
    mWeapons->commitPendingEdit();
    mTeams->commitPendingEdit();
}

void MainWindow::emergencyStart()
{
    mStart->openGameOrTell();
    close();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The steps run once, on the first activation: running them again would
    // repeat the greeting each time.
    if (mActivated) return;
    mActivated = true;
    runHandler(this, [this] { runActivationSteps(); });
    showNoGame();
    // Over the window once it shows, so the user sees what has no game.
    if (!mNoGameText.isEmpty())
        QTimer::singleShot(0, this, [this] { runHandler(this, [this] { offerGameFolder(); }); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!mClosed) {
        // A save that fails at the question keeps the window, as Cancel does.
        bool closing = false;
        runHandler(this, [&] { closing = confirmClose(); });
        if (!closing) return event->ignore();
        mClosed = true;
        runHandler(this, [this] { runClosingSteps(); });
    }
    event->accept();
}
