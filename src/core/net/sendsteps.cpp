#include "core/net/sendsteps.h"

#include "core/error.h"
#include "core/net/framing.h"
#include "core/net/nmmsg.h"
#include "core/net/psock.h"

#include <QHostInfo>

namespace {

QHostAddress gLocalAddress;

QByteArray untilZero(const QByteArray& text)
{
    const qsizetype zero = text.indexOf('\0');
    return zero < 0 ? text : text.left(zero);
}

} // namespace

void TNMMsg::setLocalAddress(const QHostAddress& address)
{
    gLocalAddress = address;
}
QHostAddress TNMMsg::localAddress()
{
    return gLocalAddress;
}

namespace SendSteps {

Fields outgoing(const QByteArray& from, const QByteArray& text)
{
    Fields fields{untilZero(from), untilZero(text)};
    if (fields.from.size() > MessageFraming::MaxField || fields.message.size() > MessageFraming::MaxField)
        throw QuillError(Psock::socketErrorText(10040)); // "10040:Message too long"
    return fields;
}

QHostAddress resolve(const QString& host, int timeOut, SendWaiter& waiter, const std::function<bool()>& gone)
{
    QHostAddress address;
    if (QHostAddress literal;
        literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        address = literal;
    } else if (!host.isEmpty()) {
        QObject context;
        bool found = false;
        const int id = QHostInfo::lookupHost(host, &context, [&](const QHostInfo& info) {
            found = true;
            for (const QHostAddress& candidate : info.addresses()) {
                if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                    address = candidate;
                    break;
                }
            }
        });
        waiter.arm(timeOut);
        const bool inTime = waiter.until([&] { return found || gone(); });
        if (!found) QHostInfo::abortHostLookup(id);
        if (gone()) throw QuillError(QStringLiteral("Socket send aborted"));
        if (!inTime) throw QuillError(QStringLiteral("Host Lookup Timed Out"));
    }
    if (address.isNull()) throw QuillError(QStringLiteral("Null Remote Address"));
    return address;
}

} // namespace SendSteps
