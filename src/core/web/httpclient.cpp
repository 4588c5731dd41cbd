#include "core/web/httpclient.h"

#include "core/error.h"
#include "core/net/inbox.h"
#include "core/net/socketerrors.h"
#include "core/web/answerfile.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

const QString LookupTimedOut = QStringLiteral("Host Lookup Timed Out");
const QString NullAddress = QStringLiteral("Null Remote Address");
const QString ConnectTimedOut = QStringLiteral("Connection Timed out");
const QString ConnectFailed = QStringLiteral("Connection Failed");
const QString ReadAborted = QStringLiteral("Socket readln aborted");
const QString SendAborted = QStringLiteral("Socket send aborted");
const QString TooManyRedirects = QStringLiteral("Too many redirections");

// A line longer than this is taken as a line of its own, so a server that
// never ends its line cannot fill the memory.
constexpr qint64 MaxLine = 65536;
// The header lines kept of one answer.
constexpr qint64 MaxHeaderText = 1 << 20;

// Runs the calling thread's events until a condition holds; the socket's
// notices and the timer wake it, so it spends no time while nothing happens.
class EventWait
{
public:
    explicit EventWait(QTcpSocket* socket)
    {
        mTimer.setSingleShot(true);
        QObject::connect(&mTimer, &QTimer::timeout, &mLoop, [this] {
            mTimedOut = true;
            mLoop.quit();
        });
        const auto wake = [this] { mLoop.quit(); };
        QObject::connect(socket, &QTcpSocket::connected, &mLoop, wake);
        QObject::connect(socket, &QTcpSocket::disconnected, &mLoop, wake);
        QObject::connect(socket, &QTcpSocket::readyRead, &mLoop, wake);
        QObject::connect(socket, &QTcpSocket::bytesWritten, &mLoop, wake);
        QObject::connect(socket, &QTcpSocket::errorOccurred, &mLoop, wake);
        QObject::connect(socket, &QTcpSocket::stateChanged, &mLoop, wake);
    }

    /** Wakes the wait from elsewhere (the name lookup's answer). */
    void wake() { mLoop.quit(); }

    /** True once done() holds; false when timeOut ms (0: no limit) ran out first. */
    bool until(const std::function<bool()>& done, int timeOut)
    {
        mTimedOut = false;
        if (timeOut > 0) mTimer.start(timeOut);
        while (!done()) {
            if (mTimedOut) return false;
            // -1: the application is quitting; give up rather than spin.
            if (mLoop.exec() != 0) {
                mTimer.stop();
                throw QuillError(SendAborted);
            }
        }
        mTimer.stop();
        return true;
    }

private:
    QEventLoop mLoop;
    QTimer mTimer;
    bool mTimedOut = false;
};

bool isRedirect(int status)
{
    return status >= 300 && status <= 302;
}

// A byte that would end or split the request line travels percent-encoded.
QByteArray safePath(const QString& path)
{
    QByteArray out;
    for (const char ch : path.toLatin1()) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0x0F]);
        } else {
            out.append(ch);
        }
    }
    return out;
}

} // namespace

struct HttpClient::Private
{
    bool running = false;
    std::optional<AnswerFile> answer; // the body file of the request's last answer
    // The last cookie and the host that set it; it goes back to that host only.
    QString cookieHost;
    QString cookie;
};

HttpClient::HttpClient(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

HttpClient::~HttpClient() = default;

HttpClient::Target HttpClient::split(const QString& url, int defaultPort)
{
    Target target;
    target.port = defaultPort;
    // The host is the text between the second and the third slash.
    qsizetype start = 0;
    for (int slashes = 0; slashes < 2; ++slashes) {
        const qsizetype slash = url.indexOf(u'/', start);
        if (slash < 0) {
            start = 0; // no "scheme://": the address begins with the host
            break;
        }
        start = slash + 1;
    }
    const qsizetype end = url.indexOf(u'/', start);
    target.host = end < 0 ? url.mid(start) : url.mid(start, end - start);
    // The host goes into the request's Host line: nothing that could end or split it.
    for (const QChar c : std::as_const(target.host)) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            throw QuillError(QStringLiteral("'") +
                             QString(target.host).replace(u'\r', u' ').replace(u'\n', u' ') +
                             QStringLiteral("' is not a valid host"));
    }
    const QString path = end < 0 ? QStringLiteral("/") : url.mid(end);
    target.path = safePath(path.left(MaxPath));
    target.hostName = target.host;
    const qsizetype colon = target.host.lastIndexOf(u':');
    if (colon >= 0) {
        bool ok = false;
        const QString number = target.host.mid(colon + 1);
        target.port = number.toInt(&ok);
        if (!ok || target.port < 0 || target.port > 65535)
            throw QuillError(QStringLiteral("'") + number + QStringLiteral("' is not a valid port"));
        target.hostName = target.host.left(colon);
    }
    return target;
}

QByteArray HttpClient::requestHeader(const Target& target, const QString& cookie)
{
    QByteArray header;
    header += "GET " + target.path + " HTTP/1.0\r\n";
    header += "Host: " + target.host.toLatin1() + "\r\n";
    header += "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n";
    header += "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n";
    header += "Content-type: application/x-www-form-urlencoded\r\n";
    if (!cookie.isEmpty()) header += "Cookie: " + cookie.toLatin1() + "\r\n";
    header += "\r\n";
    return header;
}

void HttpClient::get(const QString& url)
{
    if (d->running) throw QuillError(QStringLiteral("Already connected"));
    d->running = true;
    Inbox::BusyScope busy;

    // One request: connect, send the header, read the answer, close.
    const auto transfer = [this](const Target& target) {
        QTcpSocket socket;
        EventWait wait(&socket);
        const auto socketFailed = [&socket] {
            return socket.error() != QAbstractSocket::UnknownSocketError &&
                   socket.error() != QAbstractSocket::RemoteHostClosedError;
        };
        const auto raiseSocketError = [&socket] { throw QuillError(SocketErrors::errorText(socket)); };

        // Resolve.
        QHostAddress address;
        if (!address.setAddress(target.hostName) || address.protocol() != QAbstractSocket::IPv4Protocol) {
            address.clear();
            if (!target.hostName.isEmpty()) {
                bool answered = false;
                QList<QHostAddress> found;
                QObject context;
                const int id = QHostInfo::lookupHost(target.hostName, &context, [&](const QHostInfo& info) {
                    answered = true;
                    found = info.addresses();
                    wait.wake();
                });
                if (!wait.until([&] { return answered; }, mTimeOut)) {
                    QHostInfo::abortHostLookup(id);
                    throw QuillError(LookupTimedOut);
                }
                for (const QHostAddress& a : std::as_const(found)) {
                    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                        address = a;
                        break;
                    }
                }
                if (address.isNull() && !found.isEmpty()) address = found.first();
            }
        }
        if (address.isNull()) throw QuillError(NullAddress);

        // Connect. An error of the connect call itself (an unreachable
        // network, say) is the socket's error; only a refusal or a connect
        // that never completes is a failed connection.
        socket.connectToHost(address, static_cast<quint16>(target.port));
        if (socket.state() == QAbstractSocket::UnconnectedState &&
            socket.error() != QAbstractSocket::ConnectionRefusedError &&
            socket.error() != QAbstractSocket::UnknownSocketError)
            raiseSocketError();
        const bool settled = wait.until(
            [&] {
                return socket.state() == QAbstractSocket::ConnectedState ||
                       socket.state() == QAbstractSocket::UnconnectedState;
            },
            mTimeOut);
        if (socket.state() != QAbstractSocket::ConnectedState) {
            socket.abort();
            emit connectionFailed();
            throw QuillError(settled ? ConnectFailed : ConnectTimedOut);
        }

        // Send the header.
        const bool cookieIsOurs = target.hostName.compare(d->cookieHost, Qt::CaseInsensitive) == 0;
        socket.write(requestHeader(target, cookieIsOurs ? d->cookie : QString()));
        if (!wait.until(
                [&] {
                    return socket.bytesToWrite() == 0 || socket.state() != QAbstractSocket::ConnectedState;
                },
                mTimeOut))
            throw QuillError(SendAborted);
        if (socketFailed()) raiseSocketError();

        // One line of the answer; an empty result with ended set when the server closed.
        bool ended = false;
        const auto readLine = [&]() -> QByteArray {
            if (!wait.until(
                    [&] {
                        return socket.canReadLine() || socket.bytesAvailable() >= MaxLine ||
                               socket.state() != QAbstractSocket::ConnectedState;
                    },
                    mTimeOut))
                throw QuillError(ReadAborted);
            if (socketFailed()) raiseSocketError();
            QByteArray line = socket.canReadLine() ? socket.readLine(MaxLine + 1) : socket.read(MaxLine);
            if (line.isEmpty()) ended = true;
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            return line;
        };

        mStatusCode = 0;
        mLocation.clear();
        mContentLength = -1;
        const QByteArray status = readLine();
        const QList<QByteArray> fields = status.simplified().split(' ');
        if (fields.size() > 1) {
            bool ok = false;
            const int code = fields.at(1).toInt(&ok);
            mStatusCode = ok ? code : 0;
        }
        QByteArray headerText;
        while (!ended) {
            const QByteArray line = readLine();
            if (line.isEmpty()) break;
            if (headerText.size() < MaxHeaderText) headerText += line + "\r\n";
            const QString text = QString::fromLatin1(line);
            const QString upper = text.toUpper();
            const auto value = [&](int keyLength) { return text.mid(keyLength).trimmed(); };
            if (upper.startsWith(QStringLiteral("LOCATION:")))
                mLocation = value(9);
            else if (upper.startsWith(QStringLiteral("SET-COOKIE:")))
                keepCookie(target, value(11).section(u';', 0, 0).trimmed());
            else if (upper.startsWith(QStringLiteral("CONTENT-LENGTH:")))
                mContentLength = value(15).toLongLong();
        }
        mHeader = QString::fromLatin1(headerText);

        // The body, until the server closes; the time-out bounds the silence between blocks.
        QByteArray bodyText;
        const bool toFile = !mBodyFile.isEmpty();
        if (toFile) {
            d->answer.reset();
            d->answer.emplace(mBodyFile);
        }
        for (;;) {
            if (socket.bytesAvailable() > 0) {
                const QByteArray block = socket.readAll();
                if (toFile) {
                    d->answer->append(block);
                } else {
                    AnswerFile::checkSize(bodyText.size() + block.size());
                    bodyText += block;
                }
            }
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) break;
            if (!wait.until(
                    [&] {
                        return socket.bytesAvailable() > 0 ||
                               socket.state() != QAbstractSocket::ConnectedState;
                    },
                    mTimeOut))
                throw QuillError(SendAborted);
        }
        if (socketFailed()) raiseSocketError();
        if (!toFile) mBody = QString::fromLatin1(bodyText);
    };

    try {
        QString address = url;
        for (int redirects = 0;; ++redirects) {
            const Target target = split(address, mDefaultPort);
            transfer(target);
            if (!isRedirect(mStatusCode)) break;
            if (redirects >= mMaxRedirects) throw QuillError(TooManyRedirects);
            if (mLocation.contains(QStringLiteral("://")))
                address = mLocation;
            else if (mLocation.startsWith(u'/'))
                address = QStringLiteral("http://") + target.host + mLocation;
            else if (!mLocation.isEmpty())
                address = QStringLiteral("http://") + target.host + u'/' + mLocation;
        }
    } catch (...) {
        // A half-written answer is no answer.
        if (d->answer) d->answer->discard();
        d->answer.reset();
        d->running = false;
        throw;
    }
    d->answer.reset();
    d->running = false;
}

void HttpClient::keepCookie(const Target& from, const QString& cookie)
{
    // A value that could end or split the Cookie line is not kept.
    const bool clean = std::none_of(cookie.begin(), cookie.end(),
                                    [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (!clean) return;
    d->cookieHost = from.hostName;
    d->cookie = cookie;
}
