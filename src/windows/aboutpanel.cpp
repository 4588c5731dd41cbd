// The about panel, the image buttons' pictures, the options menu and the web links.
#include "app/thething.h"

#include "windows/imagebutton.h"

#include <QMenu>

void Tthething::aboutClick() {}
// Shows the pressed picture; the matching mouse-up handler restores the released one.
void Tthething::aboutMouseDown() { about->showDown(); }
void Tthething::aboutMouseUp() { about->showUp(); }
void Tthething::gobackClick() {}
void Tthething::gobackMouseDown() { goback->showDown(); }
void Tthething::gobackMouseUp() { goback->showUp(); }
// Pops up the regpop menu at the point popupPoint gives for the reg button.
void Tthething::regClick() { regpop->popup(popupPoint(reg)); }
void Tthething::regMouseDown() { reg->showDown(); }
void Tthething::regMouseUp() { reg->showUp(); }
void Tthething::adClick() {}
void Tthething::Label12Click() {}
void Tthething::GotoHelpForum1Click() {}
void Tthething::ViewDocumentation1Click() {}
void Tthething::MakeCommentSuggestionBugReportetc1Click() {}
