// The chat channel on port 6711.
#include "app/thething.h"

void Tthething::Edit1KeyPress(int) {}
void Tthething::NMMSGServ1MSG(const QByteArray&, const QByteArray&) {}
void Tthething::NMMsg1ConnectionFailed() {}
