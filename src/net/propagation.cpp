// The host's changes applied on this copy, and the senders' failure handlers.
#include "app/thething.h"

void Tthething::changesservMSG(const QByteArray&, const QByteArray&) {}
void Tthething::startsrvMSG(const QByteArray&, const QByteArray&) {}
void Tthething::wepchngesrvMSG(const QByteArray&, const QByteArray&) {}
void Tthething::wormsservMSG(const QByteArray&, const QByteArray&) {}
void Tthething::energyservMSG(const QByteArray&, const QByteArray&) {}
void Tthething::changesConnectionFailed() { setWindowTitle(Caption); }
void Tthething::startmsgConnectionFailed() { setWindowTitle(Caption); }
void Tthething::wepchngeConnectionFailed() { setWindowTitle(Caption); }
