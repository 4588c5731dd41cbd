// The main window's life: creation, activation (the role), closing, hints,
// the status label, the chat-view log and the sends to the players.
#include "gui/thething.h"

#include "core/error.h"
#include "core/game/gamefile.h"
#include "core/net/nmmsg.h"
#include "core/net/senderpolicy.h"
#include "core/platform/platform.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/spinedit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>

// Terminate defaults to quitting the application. The player lists are padded to MaxPlayers empty
// entries, so FormCreate can assign them by index and at() stays in range even when loading fails.
Tthething::Tthething(const StartOptions& options, QWidget* parent) : QWidget(parent), Options(options)
{
    Terminate = [] { QCoreApplication::quit(); };
    for (int j = 0; j < GameLayout::MaxPlayers; ++j) {
        PlayerNames.append(QString());
        PlayerAddresses.append(QString());
    }
    if (!Options.transcript.isEmpty()) {
        mTranscript.setFileName(Options.transcript);
        // A transcript that cannot be opened only gives a warning; log checks isOpen and carries
        // on without it.
        if (!mTranscript.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            qWarning("quillmark: cannot open the transcript %s", qPrintable(Options.transcript));
    }
    // The controls must exist before the channels and connections that use them. FormCreate loads
    // the game before applySenderPolicies, which reads PristineGameData and PlayerAddresses.
    buildControls();
    createChannels();
    connectHandlers();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(662 / 2, 376 / 2));
    FormCreate();
    applySenderPolicies();
}

Tthething::~Tthething()
{
    // The filter was installed application-wide in FormCreate; removing it stops events from
    // reaching a window that is being destroyed.
    qApp->removeEventFilter(this);
    // The children outlive this part of the window while they are torn down
    // (a box losing the focus emits its exit signal): no handler may run then.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void Tthething::setAuxWindows(Tbugrep* bugrepWindow, Tdoc* docWindow)
{
    bugrep = bugrepWindow;
    doc = docWindow;
}

QString Tthething::GameDataFile() const
{
    // Empty until FormCreate has set GamePath.
    return GameFile::pathFor(GamePath);
}

void Tthething::log(const QString& line)
{
    Memo1->appendPlainText(line);
    if (mTranscript.isOpen()) {
        // Each line is flushed at once, so the transcript keeps every line written even if the
        // program stops abruptly.
        mTranscript.write(line.toUtf8() + '\n');
        mTranscript.flush();
    }
}

void Tthething::sendToPlayers(TNMMsg* client, int first, const QByteArray& from, const QByteArray& msg)
{
    // One client object is reused, retargeted per player through Host and FromName. Passing first
    // = 1 skips entry 0, the address that applySenderPolicies treats as the host. Nothing is sent
    // when first >= the player count.
    const int count = GameData.usedPlayerCount();
    for (int p = first; p < count; ++p) {
        client->Host = PlayerAddresses.at(p);
        client->FromName = from;
        client->SendMsg(msg);
    }
}

void Tthething::loadGame()
{
    // Both images come from a single load. GameData is edited, while PristineGameData keeps the
    // loaded names and addresses. If the load throws, neither image changes.
    const GameImage image = GameFile::load(GameDataFile());
    GameData = image;
    PristineGameData = image;
}

void Tthething::saveGame()
{
    // Clears the teams selection, so the editors fall back to SelectedTeam through
    // selectedTeamText.
    teams->setCurrentIndex(-1);
    GameFile::save(GameDataFile(), GameData);
}

void Tthething::createChannels()
{
    struct Channel
    {
        TNMMsg** client;
        const char* clientName;
        TNMMSGServ** server;
        const char* serverName;
        int port;
        int serverTimeOut;
    };
    // Each row pairs a client and a server on the same port. The startsrv server gets a time-out
    // of 0; every client gets 8000.
    const Channel channels[] = {
        {&NMMsg1, "NMMsg1", &NMMSGServ1, "NMMSGServ1", 6711, 8000},
        {&changes, "changes", &changesserv, "changesserv", 6712, 8000},
        {&startmsg, "startmsg", &startsrv, "startsrv", 6744, 0},
        {&wepchnge, "wepchnge", &wepchngesrv, "wepchngesrv", 3077, 8000},
        {&wormsmsg, "wormsmsg", &wormsserv, "wormsserv", 8696, 8000},
        {&energycli, "energycli", &energyserv, "energyserv", 9884, 8000},
    };
    // The static local address is set only for a specific listen address; AnyIPv4 leaves the
    // default.
    if (Options.listen != QHostAddress(QHostAddress::AnyIPv4)) TNMMsg::setLocalAddress(Options.listen);
    for (const Channel& c : channels) {
        auto* client = new TNMMsg(this);
        client->setObjectName(QString::fromLatin1(c.clientName));
        client->Port = c.port;
        client->TimeOut = 8000;
        if (Options.listen != QHostAddress(QHostAddress::AnyIPv4))
            client->LocalAddress = Options.listen; // per window, so windows in one process differ
        *c.client = client;
        auto* server = new TNMMSGServ(this);
        server->setObjectName(QString::fromLatin1(c.serverName));
        server->Port = c.port;
        server->TimeOut = c.serverTimeOut;
        // Failing to bind does not stop start-up; the port is remembered and reported once by
        // FormActivate.
        if (!server->listen(Options.listen)) mUnboundPorts.append(QString::number(c.port));
        *c.server = server;
    }

    // Only four of the clients get a failure handler; failures on wormsmsg and energycli reach no
    // handler of this window.
    NMMsg1->OnConnectionFailed = [this] { NMMsg1ConnectionFailed(); };
    changes->OnConnectionFailed = [this] { changesConnectionFailed(); };
    startmsg->OnConnectionFailed = [this] { startmsgConnectionFailed(); };
    wepchnge->OnConnectionFailed = [this] { wepchngeConnectionFailed(); };
    NMMSGServ1->OnMSG = [this](const QByteArray& f, const QByteArray& m) { NMMSGServ1MSG(f, m); };
    changesserv->OnMSG = [this](const QByteArray& f, const QByteArray& m) { changesservMSG(f, m); };
    startsrv->OnMSG = [this](const QByteArray& f, const QByteArray& m) { startsrvMSG(f, m); };
    wepchngesrv->OnMSG = [this](const QByteArray& f, const QByteArray& m) { wepchngesrvMSG(f, m); };
    wormsserv->OnMSG = [this](const QByteArray& f, const QByteArray& m) { wormsservMSG(f, m); };
    energyserv->OnMSG = [this](const QByteArray& f, const QByteArray& m) { energyservMSG(f, m); };
}

void Tthething::applySenderPolicies()
{
    // Chat from any of the game's players; changes and the start only from the host.
    // An offline copy takes no messages at all.
    if (!PristineGameData.isNetworkGame()) {
        for (TNMMSGServ* s : {NMMSGServ1, changesserv, startsrv, wepchngesrv, wormsserv, energyserv})
            s->setSenderPolicy(SenderPolicy::refuseAll());
        return;
    }
    // Player index 0 is the host. When listening on any address, own stays empty.
    const bool isHost = PristineGameData.localPlayerIndex() == 0;
    const QHostAddress own =
        Options.listen == QHostAddress(QHostAddress::AnyIPv4) ? QHostAddress() : Options.listen;
    // At least one address is kept, so the chat policy is never built from an empty list.
    const QStringList players = PlayerAddresses.mid(0, std::max(1, PristineGameData.usedPlayerCount()));
    auto chat = SenderPolicy::create(players, isHost, own);
    // All the change channels take messages only from entry 0 of the address list.
    auto host = SenderPolicy::create({PlayerAddresses.at(0)}, isHost, own);
    NMMSGServ1->setSenderPolicy(chat);
    for (TNMMSGServ* s : {changesserv, startsrv, wepchngesrv, wormsserv, energyserv})
        s->setSenderPolicy(host);
}

void Tthething::FormCreate()
{
    // Fixed narrow width; FormActivate widens it by the chat panel when there is a host address.
    setFixedWidth(411);
    qApp->installEventFilter(this); // key preview, hints, status label
    CodeKeyPosition = 1;
    // The pressed pictures are made on first use through pressedPicture, not here.
    scheme->setPictures(schemeup->pixmap(),
                        pressedPicture(schemedown, QStringLiteral("scheme-down"), {70, 88}));
    reg->setPictures(regup->pixmap(), pressedPicture(regdown, QStringLiteral("reg-down"), {72, 91}));
    go->setPictures(up->pixmap(), pressedPicture(down, QStringLiteral("go-down"), {70, 88}));

    runHandler(this, [this] {
        // Start options override the platform's game path and logon.
        GamePath = Options.gameDir ? *Options.gameDir : Platform::gamePath();
        Logon = Options.logon ? *Options.logon : Platform::logon();
        SchemeFolder = GamePath + QStringLiteral("/Quillmark Schemes");
        // If loading throws, the rest of this block does not run, so the option controls and the
        // player lists keep their defaults.
        loadGame();
        rebuildTeamList();
        Gravity->setValue(GameData.byte(GameLayout::Gravity));
        Boobys->setValue(GameData.byte(GameLayout::BoobyCrates));
        Friction->setValue(GameData.byte(GameLayout::Friction));
        Ropeswings->setValue(GameData.byte(GameLayout::RopeSwings));
        Girdres->setValue(GameData.word(GameLayout::GirderRestriction));
        Mineac->setValue(GameData.byte(GameLayout::MineDelay));
        for (int j = 0; j < GameLayout::MaxPlayers; ++j) {
            PlayerNames[j] = PristineGameData.playerName(j);
            PlayerAddresses[j] = PristineGameData.playerAddress(j);
        }
    });
}

void Tthething::FormActivate()
{
    // The steps run once, on the first activation: running them again would
    // repeat the greeting and move and widen the window each time.
    if (Activated) return;
    Activated = true;

    // The network flag comes from the loaded image. Scheme loading is available only offline.
    IsNetworkGame = GameData.isNetworkGame();
    if (IsNetworkGame) wepsnames->setEnabled(false); // choosing a team enables it again
    for (QWidget* w :
         {static_cast<QWidget*>(scheme), static_cast<QWidget*>(schemeup), static_cast<QWidget*>(schemedown)})
        w->setEnabled(!IsNetworkGame);
    ValueChanged = false;

    // Label16 is stretched to the about panel's width less 1 pixel on each side, taken before the
    // panel is set to 404 wide.
    Label16->setGeometry(1, Label16->y(), aboutpanel->width() - 2, Label16->height());
    aboutpanel->setGeometry(aboutpanel->x(), aboutpanel->y(), 404, aboutpanel->height());

    {
        const auto settings = Platform::ownSettings();
        const QVariant hints = settings->value(QStringLiteral("Hints"));
        // A missing setting counts as hints on; any stored value other than 0 also means on.
        mHintsOn = !hints.isValid() || hints.toInt() != 0;
        enahnt->setChecked(mHintsOn);
    }
    reg->setToolTip(QStringLiteral("Extra vorn Options"));

    const int local = GameData.localPlayerIndex();
    // An invalid local index leaves the address in the greeting empty.
    const QString localAddress = GameImage::validPlayer(local) ? PlayerAddresses.at(local) : QString();

    // The scheme folder is created only when the game directory itself exists.
    if (!GamePath.isEmpty() && QDir(GamePath).exists() && !QDir(SchemeFolder).exists())
        QDir().mkdir(SchemeFolder);
    // These names are relative, so they are looked up in the current working directory.
    for (const QString& leftover : {QStringLiteral("Install.exe"), QStringLiteral("UnInstall.exe")}) {
        if (QFile::exists(leftover)) QFile::remove(leftover);
    }
    if (QFile::exists(QStringLiteral("/wee.wee"))) QFile::remove(QStringLiteral("/wee.wee"));

    // The chat panel and a role exist only when there is a host address. Otherwise RoleText stays
    // empty, and both IsHost and IsPlayer return false.
    if (!PlayerAddresses.at(0).isEmpty()) {
        const int panelWidth = Panel1->width();
        // For a panel 250 wide the window moves 125 to the left and grows by 250, and the panel
        // sits at its right edge.
        move(x() - panelWidth / 2, y());
        setFixedWidth(width() + panelWidth);
        Panel1->move(width() - panelWidth, 0);
        Panel1->show();
        Edit1->setFocus();
        log(QStringLiteral("VORN Chat V1.0"));
        // Every local index other than 0 is a player, so all the editing controls are turned off.
        if (local != 0) {
            for (QWidget* w :
                 std::initializer_list<QWidget*>{Gravity, Mineac, Friction, Girdres, Ropeswings, Boobys, go,
                                                 scheme, wepamount, wepslide, ch, energy, amountw, ce})
                w->setEnabled(false);
            RoleText = PlayerRole;
        } else {
            RoleText = HostRole;
        }
    }
    log(QStringLiteral("Welcome to vorn chat, your ip is ") + localAddress);
    log(QStringLiteral("and you are ") + RoleText);
    log(QStringLiteral("You might have to wait a bit for everyone to get here."));
    log(QStringLiteral("Thanks for using vorn :)."));
    log(QStringLiteral("Marro and Pellow."));
    // A port held by another program is silent, but say so once so the user knows why nothing arrives.
    if (!mUnboundPorts.isEmpty())
        log(QStringLiteral("Note: could not listen on port(s) ") + mUnboundPorts.join(QStringLiteral(", ")) +
            QStringLiteral("; messages on them will not arrive."));
}

void Tthething::FormClose()
{
    // The temporary scheme file is removed only when a game path is known.
    if (!GamePath.isEmpty()) QFile::remove(GamePath + QStringLiteral("/sch.tmp"));
    Platform::ownSettings()->setValue(QStringLiteral("Hints"), enahnt->isChecked() ? 1 : 0);
    // Only network games save on close; offline changes are written elsewhere or not at all.
    if (IsNetworkGame) saveGame();
}

void Tthething::enahntClick()
{
    // eventFilter reads this flag to swallow tool tips.
    mHintsOn = enahnt->isChecked();
}

void Tthething::amountwMouseMove()
{
    stat->setText(QStringLiteral("Amount of worms"));
}
void Tthething::energyMouseMove()
{
    stat->setText(QStringLiteral("Energy Changer"));
}
void Tthething::ceMouseMove()
{
    stat->setText(QStringLiteral("Energy Changer"));
}
void Tthething::WormsMouseMove()
{
    stat->clear();
}
void Tthething::FormMouseMove()
{
    stat->clear();
}

QPoint Tthething::popupPoint(const QWidget* button) const
{
    // The window's outer position plus the button's place, as the menus were always placed.
    const QRect frame = frameGeometry();
    // For a button at x 100, width 50, y 20 and height 30, the point is 140 to the right of and 35
    // below the frame's top-left corner.
    return {frame.left() + button->x() + button->width() - button->width() / 5,
            frame.top() + button->y() + button->height() - button->height() / 2};
}

void Tthething::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormActivate sets Activated itself, so later shows skip the call.
    if (!Activated) runHandler(this, [this] { FormActivate(); });
}

void Tthething::closeEvent(QCloseEvent* event)
{
    // mClosed makes FormClose run only once, even if a second close event arrives.
    if (!mClosed) {
        mClosed = true;
        runHandler(this, [this] { FormClose(); });
    }
    event->accept();
}

bool Tthething::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees events for every object in the application; only this window and the widgets
    // inside it are handled.
    const bool mine = widget && (widget == this || isAncestorOf(widget));
    if (!mine) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ToolTip:
        // Returning true swallows the tool tip, so turning hints off hides all of them.
        if (!mHintsOn) return true;
        break;
    case QEvent::MouseMove:
        if (watched == this)
            FormMouseMove();
        else if (amountw->isAncestorOf(widget))
            amountwMouseMove();
        else if (watched == energy)
            energyMouseMove();
        else if (watched == ce)
            ceMouseMove();
        else if (watched == Worms->viewport())
            WormsMouseMove();
        break;
    case QEvent::KeyPress:
        if (watched == wepsnames) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The key is not consumed, so wepsnames still gets its normal key handling after the
            // handler.
            runHandler(this, [&] { wepsnamesKeyDown(key->key(), key->modifiers()); });
        }
        break;
    case QEvent::FocusIn:
        if (watched == wepslide) runHandler(this, [this] { wepslideEnter(); });
        break;
    case QEvent::FocusOut:
        if (watched == wepslide) runHandler(this, [this] { wepamountExit(); });
        break;
    case QEvent::MouseButtonRelease:
        if (watched == ad)
            runHandler(this, [this] { adClick(); });
        else if (watched == Label12)
            runHandler(this, [this] { Label12Click(); });
        break;
    case QEvent::MouseButtonPress:
        if (watched == wepislist->viewport()) {
            // The value list follows the weapon list: a click on a value picks that weapon.
            const int row = wepislist->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
            if (row >= 0 && wepsnames->isEnabled()) wepsnames->setCurrentRow(row);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Tthething::connectHandlers()
{
    // Without mouse tracking, MouseMove events arrive only while a button is held, so the status
    // label would not update.
    setMouseTracking(true);
    for (QWidget* w : {static_cast<QWidget*>(amountw->lineEdit()), static_cast<QWidget*>(energy),
                       static_cast<QWidget*>(ce), Worms->viewport()})
        w->setMouseTracking(true);

    connect(enahnt, &QCheckBox::clicked, this, guarded(this, &Tthething::enahntClick));

    // Teams and worms
    connect(teams, &QComboBox::activated, this, [this](int) {
        // Both picking an item and typing run teamsClick and then teamsChange; typing yields -1
        // from teamsItemIndex.
        runHandler(this, [this] {
            teamsClick();
            teamsChange();
        });
    });
    connect(teams->lineEdit(), &QLineEdit::textEdited, this, [this] {
        runHandler(this, [this] {
            teamsClick();
            teamsChange();
        });
    });
    connect(Worms, &QListWidget::itemClicked, this, guarded(this, &Tthething::WormsClick));
    connect(ce, &QPushButton::clicked, this, guarded(this, &Tthething::ceClick));
    connect(amountw, &SpinEdit::entered, this, guarded(this, &Tthething::amountwEnter));
    connect(amountw, &SpinEdit::changed, this, guarded(this, &Tthething::amountwChange));
    connect(amountw, &SpinEdit::exited, this, guarded(this, &Tthething::amountwExit));
    connect(ch, &QPushButton::clicked, this, guarded(this, &Tthething::chClick));
    connect(MakeHumanTeam1, &QAction::triggered, this, guarded(this, &Tthething::MakeHumanTeam1Click));
    connect(MakeComputerTeam1, &QAction::triggered, this, guarded(this, &Tthething::MakeComputerTeam1Click));
    connect(editcomp, &QAction::triggered, this, guarded(this, &Tthething::editcompClick));
    connect(Button1, &QPushButton::clicked, this, guarded(this, &Tthething::Button1Click));
    connect(SpeedButton4, &QPushButton::clicked, this, guarded(this, &Tthething::SpeedButton4Click));
    connect(SpeedButton5, &QPushButton::clicked, this, guarded(this, &Tthething::SpeedButton5Click));
    connect(SpeedButton6, &QPushButton::clicked, this, guarded(this, &Tthething::SpeedButton6Click));
    connect(SpeedButton7, &QPushButton::clicked, this, guarded(this, &Tthething::SpeedButton7Click));

    // Game options
    connect(Gravity, &SpinEdit::changed, this, guarded(this, &Tthething::GravityChange));
    connect(Friction, &SpinEdit::changed, this, guarded(this, &Tthething::FrictionChange));
    connect(Boobys, &SpinEdit::changed, this, guarded(this, &Tthething::BoobysChange));
    connect(Ropeswings, &SpinEdit::changed, this, guarded(this, &Tthething::RopeswingsChange));
    connect(Mineac, &SpinEdit::changed, this, guarded(this, &Tthething::MineacChange));
    connect(Girdres, &SpinEdit::changed, this, guarded(this, &Tthething::GirdresChange));
    connect(Gravity, &SpinEdit::exited, this, guarded(this, &Tthething::GravityExit));
    connect(Friction, &SpinEdit::exited, this, guarded(this, &Tthething::FrictionExit));
    connect(Boobys, &SpinEdit::exited, this, guarded(this, &Tthething::BoobysExit));
    connect(Ropeswings, &SpinEdit::exited, this, guarded(this, &Tthething::RopeswingsExit));
    connect(Mineac, &SpinEdit::exited, this, guarded(this, &Tthething::MineacExit));
    connect(Girdres, &SpinEdit::exited, this, guarded(this, &Tthething::girdfc5resExit));

    // Weapon stocks
    connect(wepsnames, &QListWidget::itemClicked, this, guarded(this, &Tthething::wepsnamesClick));
    connect(wepsnames, &QListWidget::currentRowChanged, this, [this] {
        // Rows selected by the program through selectWeaponRow set mProgramSelectsWeapon, so they
        // do not count as a click by the user.
        if (!mProgramSelectsWeapon) runHandler(this, [this] { wepsnamesClick(); });
    });
    // The two lists scroll together. setValue emits valueChanged only for a new value, so the two
    // connections do not loop.
    connect(wepsnames->verticalScrollBar(), &QScrollBar::valueChanged, wepislist->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(wepislist->verticalScrollBar(), &QScrollBar::valueChanged, wepsnames->verticalScrollBar(),
            &QScrollBar::setValue);
    // The keys of wepsnames, the clicks on wepislist and the focus of wepslide
    // reach eventFilter through the application-wide filter of FormCreate; a
    // filter on the widgets as well would run each of those handlers twice.
    connect(wepamount, &SpinEdit::changed, this, guarded(this, &Tthething::wepamountChange));
    connect(wepamount, &SpinEdit::clicked, this, guarded(this, &Tthething::wepamountClick));
    connect(wepamount, &SpinEdit::exited, this, guarded(this, &Tthething::wepamountExit));
    connect(wepslide, &QSlider::valueChanged, this, guarded(this, &Tthething::wepslideChange));

    // Schemes and launching
    connect(scheme, &ImageButton::clicked, this, guarded(this, &Tthething::schemeClick));
    connect(scheme, &ImageButton::mouseDown, this, guarded(this, &Tthething::schemeMouseDown));
    connect(scheme, &ImageButton::mouseUp, this, guarded(this, &Tthething::schemeMouseUp));
    connect(SaveScheme1, &QAction::triggered, this, guarded(this, &Tthething::SaveScheme1Click));
    connect(LoadScheme1, &QAction::triggered, this, guarded(this, &Tthething::LoadScheme1Click));
    connect(go, &ImageButton::clicked, this, guarded(this, &Tthething::goClick));
    connect(go, &ImageButton::mouseDown, this, guarded(this, &Tthething::goMouseDown));
    connect(go, &ImageButton::mouseUp, this, guarded(this, &Tthething::goMouseUp));
    connect(SpeedButton1, &QPushButton::clicked, this, guarded(this, &Tthething::SpeedButton1Click));

    // Secret code panel
    connect(SpeedButton3, &QPushButton::clicked, this, guarded(this, &Tthething::SpeedButton3Click));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded(this, &Tthething::SpeedButton2Click));

    // Chat
    connect(Edit1, &QLineEdit::returnPressed, this,
            [this] { runHandler(this, [this] { Edit1KeyPress(13); }); });
    // Enter passes key code 13; each edit to the text passes 0.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { runHandler(this, [this] { Edit1KeyPress(0); }); });

    // About panel, image buttons, links
    connect(about, &ImageButton::clicked, this, guarded(this, &Tthething::aboutClick));
    connect(about, &ImageButton::mouseDown, this, guarded(this, &Tthething::aboutMouseDown));
    connect(about, &ImageButton::mouseUp, this, guarded(this, &Tthething::aboutMouseUp));
    connect(goback, &ImageButton::clicked, this, guarded(this, &Tthething::gobackClick));
    connect(goback, &ImageButton::mouseDown, this, guarded(this, &Tthething::gobackMouseDown));
    connect(goback, &ImageButton::mouseUp, this, guarded(this, &Tthething::gobackMouseUp));
    connect(reg, &ImageButton::clicked, this, guarded(this, &Tthething::regClick));
    connect(reg, &ImageButton::mouseDown, this, guarded(this, &Tthething::regMouseDown));
    connect(reg, &ImageButton::mouseUp, this, guarded(this, &Tthething::regMouseUp));
    connect(GotoHelpForum1, &QAction::triggered, this, guarded(this, &Tthething::GotoHelpForum1Click));
    connect(ViewDocumentation1, &QAction::triggered, this,
            guarded(this, &Tthething::ViewDocumentation1Click));
    connect(MakeCommentSuggestionBugReportetc1, &QAction::triggered, this,
            guarded(this, &Tthething::MakeCommentSuggestionBugReportetc1Click));
}
