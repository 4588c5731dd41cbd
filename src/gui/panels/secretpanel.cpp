// The hidden panel: the access code typed into the weapon list, and its codes.
#include "gui/panels/secretpanel.h"

#include "core/rules/secretcodes.h"
#include "core/session/gamesession.h"
#include "gui/panels/teamspanel.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/pictures.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Controls::label;

namespace {

// Told when a worm-count code matches on a copy whose local player index is not 0.
const QString HostOnly = QStringLiteral("Correct code but must be host or offline game");
const QString NineWormsText = QStringLiteral(
    "This will allow you to give up to 9 worms to each team. Note : The 9th worms health is set with "
    "HOMING MISSILE Initial Stock");
const QString TenWormsText = QStringLiteral(
    "This will allow you to give up to 10 worms to each team! Note : The 10th worms health is set "
    "with BUNGEE Initial Stock");
const QString PictureText = QStringLiteral("Roar");

// The picture panel covers the editor area of the window.
constexpr int PictureWidth = 404;
// 376 fits the 346-pixel picture plus the Close button at y 348, which is 24 high and so ends at
// 372.
constexpr int PictureHeight = 376;

} // namespace

SecretPanel::SecretPanel(const PanelContext& context, TeamsPanel& teams) : Panel(context), mTeams(teams)
{
    QWidget* w = window();
    // Built hidden; it is shown only when takeCodeKey completes the key sequence.
    mCodePanel = Controls::panel(w, "hiddenpan", 20, 70, 364, 140);
    label(mCodePanel, "Label8", QStringLiteral("OOOOHooooooOOOOOOOOHHHHHHHHHOoooooooo"), 8, 6, 348, 18);
    label(mCodePanel, "Label9", QStringLiteral("You've found a secret bit >>:)"), 8, 26, 348, 18);
    auto* prompt = label(mCodePanel, "Label10", QStringLiteral("Type in a code to access something cool"), 8,
                         46, 348, 18);
    mCodeEdit = Controls::place(new QLineEdit(mCodePanel), "Edit2", 8, 70, 348, 22);
    prompt->setBuddy(mCodeEdit);
    mTryButton = Controls::flatButton(mCodePanel, "SpeedButton3", QStringLiteral("&Try It"), 8, 100, 170, 28);
    mCancelButton =
        Controls::flatButton(mCodePanel, "SpeedButton2", QStringLiteral("Cancel"), 186, 100, 170, 28);
    mCodePanel->hide();

    // Built with zero height; tryCode gives it the full picture size right before showing it.
    mPicturePanel = Controls::panel(w, "bsl", 0, 0, 404, 0);
    mPicture = Controls::place(new QLabel(mPicturePanel), "bigscar", 0, 0, 404, 346);
    mPicture->setScaledContents(true);
    mClosePictureButton =
        Controls::flatButton(mPicturePanel, "SpeedButton7", QStringLiteral("Close"), 162, 348, 80, 24);
    mPicturePanel->hide();

    // Try checks the typed code, and Cancel only hides the panel, leaving the typed text in the
    // box.
    connectHandler(mTryButton, &QPushButton::clicked, this, &SecretPanel::tryCode);
    connectHandler(mCancelButton, &QPushButton::clicked, this, &SecretPanel::hideCodePanel);
    connectHandler(mClosePictureButton, &QPushButton::clicked, this, &SecretPanel::hidePicture);
    // The code's letters are typed with Ctrl held: see eventFilter.
    if (QWidget* list = w->findChild<QWidget*>(QStringLiteral("wepsnames"))) list->installEventFilter(this);
}

bool SecretPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A letter the code expects next is the weapon list's, not a window shortcut's
    // (Ctrl+S saves anywhere else, and "OPENSESAME" has its S).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // This only tests the key with Ctrl assumed held: the position is not stored here, because
        // takeCodeKey advances it when the key press itself arrives.
        const SecretCodes::KeyStep step = SecretCodes::nextKey(mCodeKeyPosition, key->key(), true);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift or a plain key is not claimed and
        // reaches any shortcut as usual; a key that neither advances nor completes the sequence is
        // not claimed either.
        if (key->modifiers() == Qt::ControlModifier && (step.complete || step.position > mCodeKeyPosition)) {
            event->accept();
            return true;
        }
    }
    return Panel::eventFilter(watched, event);
}

void SecretPanel::takeCodeKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The Ctrl key's own press counts as a key pressed with Ctrl held, whatever
    // the platform reports as its modifiers: it starts the sequence again.
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier) || key == Qt::Key_Control;
    const SecretCodes::KeyStep step = SecretCodes::nextKey(mCodeKeyPosition, key, ctrl);
    // Stored after every key, not only on success, so whatever position nextKey returns for a
    // wrong key becomes the new starting point.
    mCodeKeyPosition = step.position;
    if (step.complete) {
        // Raised above its sibling controls before showing, because it overlaps them.
        mCodePanel->raise();
        mCodePanel->show();
        mCodeEdit->setFocus();
    }
}

void SecretPanel::tryCode()
{
    const SecretCodes::Code code = SecretCodes::match(mCodeEdit->text());
    if (code == SecretCodes::Code::NineWorms || code == SecretCodes::Code::TenWorms) {
        const bool nine = code == SecretCodes::Code::NineWorms;
        // Only player index 0 may raise the worm limit; every other index just gets the HostOnly
        // message.
        if (mSession.localPlayerIndex() != 0) {
            mSession.tell(HostOnly);
        } else {
            mSession.tell(nine ? NineWormsText : TenWormsText);
            mCodePanel->hide();
            // The limit goes to 9 or 10, and the current team's amount box is set to that number.
            mTeams.raiseWormLimit(nine ? 9 : 10);
        }
    } else if (code == SecretCodes::Code::Picture) {
        mSession.tell(PictureText);
        mPicturePanel->setGeometry(0, 0, PictureWidth, PictureHeight);
        // The picture is fetched at the label's own size, 404 by 346, so it fills the label
        // without any further scaling.
        mPicture->setPixmap(Pictures::get(QStringLiteral("bigscar"), mPicture->size()));
        mPicturePanel->raise();
        mPicturePanel->show();
        mCodePanel->hide();
    }
    // Cleared after every try, matched or not; an unmatched code shows no message and leaves the
    // code panel open.
    mCodeEdit->clear();
}

void SecretPanel::hideCodePanel()
{
    mCodePanel->hide();
}

void SecretPanel::hidePicture()
{
    mPicturePanel->hide();
}
