// The chat channel on port 6711: a line typed into Edit1 goes to every
// player, this copy included, and each copy shows the lines it receives.
#include "core/net/nmmsg.h"
#include "gui/thething.h"

#include <QCheckBox>
#include <QLineEdit>

void Tthething::Edit1KeyPress(int key)
{
    if (key == 13) {
        const QString text = Edit1->text();
        Edit1->setEnabled(false);
        setWindowTitle(CaptionSending);
        try {
            // No local echo: our own address is among the players, so our server shows the line.
            sendToPlayers(NMMsg1, 0, Logon.toLatin1(), text.toLatin1());
        } catch (...) {
            // The connection-failed notice gives the input back; a send that
            // fails without it (an empty or unknown address) must do so too.
            Edit1->setEnabled(true);
            setWindowTitle(Caption);
            throw;
        }
        setWindowTitle(CaptionDone);
        Edit1->clear();
        Edit1->setEnabled(true);
        Edit1->setFocus();
    }
    setWindowTitle(Caption);
}

void Tthething::NMMSGServ1MSG(const QByteArray& from, const QByteArray& msg)
{
    log(u'[' + QString::fromLatin1(from) + QStringLiteral("] ") + QString::fromLatin1(msg));
}

void Tthething::NMMsg1ConnectionFailed()
{
    setWindowTitle(Caption);
    Edit1->setEnabled(true);
    if (!CheckBox1->isChecked()) {
        log(QStringLiteral("Connection Failed to user ") + NMMsg1->Host);
        return;
    }
    log(QStringLiteral("Connection Failed to ip ") + NMMsg1->Host);
    log(QStringLiteral("Possible reasons:"));
    log(QStringLiteral("1) The player does not have vorn on their system"));
    log(QStringLiteral("2) The player has not yet connected"));
    log(QStringLiteral("3) You are having network problems"));
    log(QStringLiteral("4) The player is having network problems"));
    log(QString());
    log(QStringLiteral("Wait a bit then try and send again"));
    log(QStringLiteral("To disable the above message uncheck \"Show helpful connection failed message\""));
}
