// The about panel, the image buttons' pictures, the options menu and the web links.
#include "gui/thething.h"

#include "core/platform/platform.h"
#include "gui/comment.h"
#include "gui/documentation.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/weblinks.h"

#include <QFrame>
#include <QMenu>

namespace {

// One step of the roll: the panel's new height, painted at once so the roll shows.
void setPanelHeight(QFrame* panel, int height)
{
    panel->setGeometry(panel->x(), panel->y(), panel->width(), height);
    panel->repaint();
}

} // namespace

void Tthething::aboutClick()
{
    // Unrolls downwards from nothing to the window's outer height less 25.
    const int last = frameGeometry().height() - 25;
    loadAboutPictures();
    aboutpanel->raise();
    for (int height = 0; height <= last; ++height)
        setPanelHeight(aboutpanel, height);
}

void Tthething::aboutMouseDown()
{
    about->showDown();
}
void Tthething::aboutMouseUp()
{
    about->showUp();
}

void Tthething::gobackClick()
{
    for (int height = frameGeometry().height() - 27; height >= 0; --height)
        setPanelHeight(aboutpanel, height);
}

void Tthething::gobackMouseDown()
{
    goback->showDown();
}
void Tthething::gobackMouseUp()
{
    goback->showUp();
}
void Tthething::regClick()
{
    regpop->popup(popupPoint(reg));
}
void Tthething::regMouseDown()
{
    reg->showDown();
}
void Tthething::regMouseUp()
{
    reg->showUp();
}
void Tthething::adClick()
{
    Platform::openUrl(WebLinks::programPage());
}
void Tthething::Label12Click()
{
    Platform::openUrl(WebLinks::authorPage());
}
void Tthething::GotoHelpForum1Click()
{
    Platform::openUrl(WebLinks::helpForumAddress());
}

// Both windows are modal, but the handler does not wait for them to close:
// waiting here would hold back the host's messages (the start among them)
// for as long as the user reads.
void Tthething::ViewDocumentation1Click()
{
    if (doc) doc->open();
}

void Tthething::MakeCommentSuggestionBugReportetc1Click()
{
    if (bugrep) bugrep->open();
}
