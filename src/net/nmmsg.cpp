// Placeholder until the transport lands: sends fail, servers do not listen.
#include "nmmsg.h"

#include "app/error.h"
#include "senderpolicy.h"

struct TNMMsg::Private
{
};
struct TNMMSGServ::Private
{
};

namespace {
QHostAddress gLocalAddress;
}

TNMMsg::TNMMsg(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
TNMMsg::~TNMMsg() = default;

QByteArray TNMMsg::SendMsg(const QByteArray&)
{
    if (OnConnectionFailed)
        OnConnectionFailed();
    throw QuillError(QStringLiteral("Connection Failed"));
}

void TNMMsg::setLocalAddress(const QHostAddress& address) { gLocalAddress = address; }
QHostAddress TNMMsg::localAddress() { return gLocalAddress; }

TNMMSGServ::TNMMSGServ(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
TNMMSGServ::~TNMMSGServ() = default;
bool TNMMSGServ::listen(const QHostAddress&) { return false; }
bool TNMMSGServ::isListening() const { return false; }
void TNMMSGServ::setSenderPolicy(std::shared_ptr<const SenderPolicy>) {}
