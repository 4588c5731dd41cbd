// Scheme files: saving and loading the weapon stocks and game options.
#include "gui/panels/schememenu.h"

#include "core/rules/schemefile.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/pictures.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

// Shared by the save and open dialogs, so both offer the same file pattern.
const QString SchemeFilter = QStringLiteral("Quillmark Scheme File|*.QMS");

} // namespace

SchemeMenu::SchemeMenu(const PanelContext& context) : Panel(context)
{
    QWidget* w = window();
    // Placed at x 70, y 290 and sized 64 by 80, the same size as the released picture requested
    // for it two lines below.
    mButton = Controls::place(new ImageButton(w), "scheme", 70, 290, 64, 80);
    mButton->setToolTip(QStringLiteral("Load / Save Scheme"));
    mButton->setAccessibleName(QStringLiteral("Scheme"));
    mUpPicture = Controls::hiddenPicture(w, "schemeup", Pictures::get(QStringLiteral("scheme-up"), {64, 80}));
    // The pressed picture starts as an empty pixmap; showPictures later hands both labels to the
    // button along with the name "scheme-down".
    mDownPicture = Controls::hiddenPicture(w, "schemedown", QPixmap());

    mMenu = new QMenu(w);
    mMenu->setObjectName(QStringLiteral("schemepop"));
    mSaveAction = mMenu->addAction(QStringLiteral("Save Scheme"));
    mSaveAction->setObjectName(QStringLiteral("SaveScheme1"));
    mLoadAction = mMenu->addAction(QStringLiteral("Load Scheme"));
    mLoadAction->setObjectName(QStringLiteral("LoadScheme1"));

    // The button only opens the menu; saving and loading run from the menu's two actions.
    connectHandler(mButton, &ImageButton::clicked, this, &SchemeMenu::openMenu);
    connectHandler(mSaveAction, &QAction::triggered, this, &SchemeMenu::askAndSaveScheme);
    connectHandler(mLoadAction, &QAction::triggered, this, &SchemeMenu::askAndLoadScheme);
}

void SchemeMenu::showPictures()
{
    mButton->setPictures(mUpPicture, mDownPicture, QStringLiteral("scheme-down"));
}

void SchemeMenu::applyRole(GameSession::Role role)
{
    // Both conditions must hold: an Offline role alone is not enough while the session reports a
    // network game, and either failing disables the button and both pictures together.
    const bool offline = role == GameSession::Role::Offline && !mSession.isNetworkGame();
    for (QWidget* w : std::initializer_list<QWidget*>{mButton, mUpPicture, mDownPicture})
        w->setEnabled(offline);
}

void SchemeMenu::openMenu()
{
    mMenu->popup(popupPoint(mButton));
}

void SchemeMenu::askAndSaveScheme()
{
    const QString name =
        Dialogs::saveFileName(window(), QStringLiteral("Save Scheme"), mSession.schemeFolder(), SchemeFilter);
    // With an empty name nothing is written and the session is left alone.
    if (name.isEmpty()) return;
    saveScheme(name);
}

void SchemeMenu::askAndLoadScheme()
{
    const QString name =
        Dialogs::openFileName(window(), QStringLiteral("Open Scheme"), mSession.schemeFolder(), SchemeFilter);
    if (name.isEmpty()) return;
    loadScheme(name);
    // Reached only when loadScheme returns normally; if it raises, the caption keeps whatever it
    // showed before.
    setCaption(Caption);
}

void SchemeMenu::saveScheme(const QString& fileName)
{
    SchemeFile::save(fileName, mSession.gameData());
}

void SchemeMenu::loadScheme(const QString& fileName)
{
    // The whole file is read before anything is applied: a short file is refused whole.
    const QByteArray scheme = SchemeFile::read(fileName);
    // Held as a value, so it keeps the game as it was while applyScheme changes the session's
    // data.
    const GameImage before = mSession.gameData();
    mSession.applyScheme(scheme);
    // No signal when the scheme changed nothing; for example, loading the same file twice in a row
    // emits only the first time.
    if (!(before == mSession.gameData())) emit schemeLoaded(before, mSession.gameData());
}
