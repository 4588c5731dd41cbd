// The hidden panel: the access code typed into the weapon list, and its codes.
#include "gui/thething.h"

#include "core/rules/secretcodes.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/pictures.h"
#include "gui/widgets/spinedit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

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
constexpr int PictureHeight = 376;

} // namespace

void Tthething::wepsnamesKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The Ctrl key's own press counts as a key pressed with Ctrl held, whatever
    // the platform reports as its modifiers: it starts the sequence again.
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier) || key == Qt::Key_Control;
    const SecretCodes::KeyStep step = SecretCodes::nextKey(CodeKeyPosition, key, ctrl);
    CodeKeyPosition = step.position;
    if (step.complete) {
        hiddenpan->raise();
        hiddenpan->show();
        Edit2->setFocus();
    }
}

void Tthething::SpeedButton3Click()
{
    const SecretCodes::Code code = SecretCodes::match(Edit2->text());
    if (code == SecretCodes::Code::NineWorms || code == SecretCodes::Code::TenWorms) {
        const bool nine = code == SecretCodes::Code::NineWorms;
        if (GameData.localPlayerIndex() != 0) {
            Dialogs::message(this, HostOnly);
        } else {
            const int worms = nine ? 9 : 10;
            Dialogs::message(this, nine ? NineWormsText : TenWormsText);
            hiddenpan->hide();
            amountw->setMaxValue(worms);
            amountw->setValue(worms);
            amountw->setFocus();
        }
    } else if (code == SecretCodes::Code::Picture) {
        Dialogs::message(this, PictureText);
        bsl->setGeometry(0, 0, PictureWidth, PictureHeight);
        bigscar->setPixmap(Pictures::get(QStringLiteral("bigscar"), bigscar->size()));
        bsl->raise();
        bsl->show();
        hiddenpan->hide();
    }
    Edit2->clear();
}

void Tthething::SpeedButton2Click()
{
    hiddenpan->hide();
}
