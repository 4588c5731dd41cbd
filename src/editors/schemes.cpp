// Scheme files: saving and loading the weapon stocks and game options.
#include "app/thething.h"

#include "windows/imagebutton.h"

#include <QMenu>

void Tthething::schemeClick() { schemepop->popup(popupPoint(scheme)); }
void Tthething::schemeMouseDown() { scheme->showDown(); }
void Tthething::schemeMouseUp() { scheme->showUp(); }
void Tthething::SaveScheme1Click() {}
void Tthething::LoadScheme1Click() {}
void Tthething::SaveScheme(const QString&) {}
void Tthething::LoadScheme(const QString&) {}
