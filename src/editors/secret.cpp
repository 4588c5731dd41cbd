// The hidden panel: the access code typed into the weapon list, and its codes.
#include "app/thething.h"

#include <QFrame>

void Tthething::wepsnamesKeyDown(int, Qt::KeyboardModifiers) {}
void Tthething::SpeedButton3Click() {}
void Tthething::SpeedButton2Click() { hiddenpan->hide(); }
