#include "core/web/httpclient.h"

#include "core/error.h"
#include "core/net/socketerrors.h"
#include "core/web/answerfile.h"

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
const QString HeaderTooLong = QStringLiteral("The answer's header is longer than 1 MiB");
const QString TookTooLong = QStringLiteral("The server took too long to answer");

// A line longer than this is taken as a line of its own, so a server that
// never ends its line cannot fill the memory.
constexpr qint64 MaxLine = 65536;
// The header of one answer; a longer one fails the request.
constexpr qint64 MaxHeaderText = 1 << 20;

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
    // Where a request is; each step waits for a signal of the lookup, the socket or the timer.
    enum class Step { Idle, Start, LookUp, Connect, Send, StatusLine, HeaderLines, Body };

    Step step = Step::Idle;
    QString url;   // of the transfer under way
    Target target; // the same, split
    int redirects = 0;
    int lookupId = -1;
    QTcpSocket* socket = nullptr; // of the transfer under way
    bool inConnectCall = false;   // its errors are taken when connectToHost returns
    QTimer timer;                 // bounds each wait on the server
    QTimer deadline;              // bounds the whole request
    QByteArray headerText;
    QByteArray bodyText;
    std::optional<AnswerFile> answer; // the body file of the request's last answer
    // The last cookie and the host that set it; it goes back to that host only.
    QString cookieHost;
    QString cookie;
};

HttpClient::HttpClient(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, &HttpClient::timedOut);
    d->deadline.setSingleShot(true);
    connect(&d->deadline, &QTimer::timeout, this, [this] {
        if (d->step == Private::Step::LookUp) QHostInfo::abortHostLookup(d->lookupId);
        if (isRunning()) fail(TookTooLong);
    });
}

HttpClient::~HttpClient()
{
    if (d->step == Private::Step::LookUp) QHostInfo::abortHostLookup(d->lookupId);
    endTransfer();
    if (d->answer) d->answer->discard();
}

bool HttpClient::isRunning() const
{
    return d->step != Private::Step::Idle;
}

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
    if (isRunning()) throw QuillError(QStringLiteral("Already connected"));
    d->redirects = 0;
    d->step = Private::Step::Start; // the request starts once the caller is done
    if (mDeadline > 0) d->deadline.start(mDeadline);
    QTimer::singleShot(0, this, [this, url] { request(url); });
}

// One transfer: look the host up, connect, send the header, read the answer, close.
void HttpClient::request(const QString& url)
{
    d->url = url;
    try {
        d->target = split(url, mDefaultPort);
    } catch (const QuillError& error) {
        fail(error.text());
        return;
    }
    mStatusCode = 0;
    mLocation.clear();
    mContentLength = -1;
    QHostAddress address;
    if (address.setAddress(d->target.hostName) && address.protocol() == QAbstractSocket::IPv4Protocol) {
        connectTo(address);
        return;
    }
    if (d->target.hostName.isEmpty()) {
        fail(NullAddress);
        return;
    }
    d->step = Private::Step::LookUp;
    if (mTimeOut > 0) d->timer.start(mTimeOut);
    d->lookupId = QHostInfo::lookupHost(d->target.hostName, this, &HttpClient::lookedUp);
}

void HttpClient::lookedUp(const QHostInfo& info)
{
    if (d->step != Private::Step::LookUp || info.lookupId() != d->lookupId) return;
    const QList<QHostAddress> found = info.addresses();
    const auto ipv4 = std::find_if(found.begin(), found.end(), [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    if (ipv4 != found.end())
        connectTo(*ipv4);
    else if (!found.isEmpty())
        connectTo(found.first());
    else
        fail(NullAddress);
}

void HttpClient::connectTo(const QHostAddress& address)
{
    d->step = Private::Step::Connect;
    d->socket = new QTcpSocket(this);
    connect(d->socket, &QTcpSocket::connected, this, [this] {
        d->step = Private::Step::Send;
        const bool cookieIsOurs = d->target.hostName.compare(d->cookieHost, Qt::CaseInsensitive) == 0;
        d->socket->write(requestHeader(d->target, cookieIsOurs ? d->cookie : QString()));
        if (mTimeOut > 0) d->timer.start(mTimeOut);
    });
    connect(d->socket, &QTcpSocket::bytesWritten, this, &HttpClient::readAnswer);
    connect(d->socket, &QTcpSocket::readyRead, this, &HttpClient::readAnswer);
    connect(d->socket, &QTcpSocket::disconnected, this, &HttpClient::readAnswer);
    connect(d->socket, &QTcpSocket::errorOccurred, this, &HttpClient::socketFailed);
    d->inConnectCall = true;
    d->socket->connectToHost(address, static_cast<quint16>(d->target.port));
    d->inConnectCall = false;
    if (d->socket->state() == QAbstractSocket::UnconnectedState) {
        // An error of the connect call itself (an unreachable network, say) is
        // the socket's error; only a refusal or a connect that never completes
        // is a failed connection.
        const QAbstractSocket::SocketError error = d->socket->error();
        if (error != QAbstractSocket::ConnectionRefusedError &&
            error != QAbstractSocket::UnknownSocketError) {
            fail(SocketErrors::errorText(*d->socket));
            return;
        }
        emit connectionFailed();
        fail(ConnectFailed);
        return;
    }
    if (mTimeOut > 0 && d->step == Private::Step::Connect) d->timer.start(mTimeOut);
}

void HttpClient::socketFailed()
{
    if (d->inConnectCall) return;
    if (d->step == Private::Step::Connect) {
        emit connectionFailed();
        fail(ConnectFailed);
    } else if (d->socket->error() != QAbstractSocket::RemoteHostClosedError) {
        fail(SocketErrors::errorText(*d->socket));
    } // a close ends the answer: readAnswer takes it on disconnected
}

void HttpClient::timedOut()
{
    switch (d->step) {
    case Private::Step::LookUp:
        QHostInfo::abortHostLookup(d->lookupId);
        fail(LookupTimedOut);
        break;
    case Private::Step::Connect:
        d->socket->abort();
        emit connectionFailed();
        fail(ConnectTimedOut);
        break;
    case Private::Step::StatusLine:
    case Private::Step::HeaderLines:
        fail(ReadAborted);
        break;
    case Private::Step::Send:
    case Private::Step::Body:
        fail(SendAborted);
        break;
    case Private::Step::Idle:
    case Private::Step::Start:
        break;
    }
}

// Takes what the server has sent so far, line by line, then the body until the server closes.
void HttpClient::readAnswer()
{
    QTcpSocket* socket = d->socket;
    const auto closed = [socket] { return socket->state() != QAbstractSocket::ConnectedState; };
    if (d->step == Private::Step::Send) {
        if (socket->bytesToWrite() > 0 && !closed()) return;
        d->step = Private::Step::StatusLine;
        if (mTimeOut > 0) d->timer.start(mTimeOut);
    }
    try {
        while (d->step == Private::Step::StatusLine || d->step == Private::Step::HeaderLines) {
            // A line longer than MaxLine is taken as a line of its own; what is left when the server closes
            // is the last line.
            if (!socket->canReadLine() && socket->bytesAvailable() < MaxLine && !closed()) return;
            QByteArray line = socket->canReadLine() ? socket->readLine(MaxLine + 1) : socket->read(MaxLine);
            const bool ended = line.isEmpty();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            if (mTimeOut > 0) d->timer.start(mTimeOut);
            if (d->step == Private::Step::StatusLine)
                takeStatusLine(line, ended);
            else
                takeHeaderLine(line);
        }
        if (d->step == Private::Step::Body) takeBody();
    } catch (const QuillError& error) {
        fail(error.text());
    }
}

void HttpClient::takeStatusLine(const QByteArray& line, bool ended)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() > 1) {
        bool ok = false;
        const int code = fields.at(1).toInt(&ok);
        mStatusCode = ok ? code : 0;
    }
    d->headerText.clear();
    d->step = Private::Step::HeaderLines;
    if (ended) takeHeaderLine({}); // no header and no body follow
}

void HttpClient::takeHeaderLine(const QByteArray& line)
{
    if (line.isEmpty()) { // the header ends
        mHeader = QString::fromLatin1(d->headerText);
        d->bodyText.clear();
        d->answer.reset();
        if (!mBodyFile.isEmpty()) d->answer.emplace(mBodyFile);
        d->step = Private::Step::Body;
        return;
    }
    // Each line restarts the time-out: a header without end must end the request here.
    if (d->headerText.size() + line.size() + 2 > MaxHeaderText) throw QuillError(HeaderTooLong);
    d->headerText += line + "\r\n";
    const QString text = QString::fromLatin1(line);
    const QString upper = text.toUpper();
    const auto value = [&](int keyLength) { return text.mid(keyLength).trimmed(); };
    if (upper.startsWith(QStringLiteral("LOCATION:")))
        mLocation = value(9);
    else if (upper.startsWith(QStringLiteral("SET-COOKIE:")))
        keepCookie(d->target, value(11).section(u';', 0, 0).trimmed());
    else if (upper.startsWith(QStringLiteral("CONTENT-LENGTH:")))
        mContentLength = value(15).toLongLong();
}

// The body, until the server closes; the time-out bounds the silence between blocks.
void HttpClient::takeBody()
{
    if (d->socket->bytesAvailable() > 0) {
        const QByteArray block = d->socket->readAll();
        if (d->answer) {
            d->answer->append(block);
        } else {
            AnswerFile::checkSize(d->bodyText.size() + block.size());
            d->bodyText += block;
        }
        if (mTimeOut > 0) d->timer.start(mTimeOut);
    }
    if (d->socket->state() == QAbstractSocket::ConnectedState) return;
    answered();
}

// One transfer is over: follow a redirect, or the request is done.
void HttpClient::answered()
{
    const Target target = d->target;
    endTransfer();
    if (!isRedirect(mStatusCode)) {
        if (mBodyFile.isEmpty()) mBody = QString::fromLatin1(d->bodyText);
        d->answer.reset();
        d->step = Private::Step::Idle;
        d->deadline.stop();
        emit finished();
        return;
    }
    if (d->redirects++ >= mMaxRedirects) {
        fail(TooManyRedirects);
        return;
    }
    QString address = d->url; // asked again when the answer names no location
    if (mLocation.contains(QStringLiteral("://")))
        address = mLocation;
    else if (mLocation.startsWith(u'/'))
        address = QStringLiteral("http://") + target.host + mLocation;
    else if (!mLocation.isEmpty())
        address = QStringLiteral("http://") + target.host + u'/' + mLocation;
    request(address);
}

void HttpClient::fail(const QString& text)
{
    endTransfer();
    // A half-written answer is no answer.
    if (d->answer) d->answer->discard();
    d->answer.reset();
    d->step = Private::Step::Idle;
    d->deadline.stop();
    emit failed(text);
}

// The socket of a transfer goes once the transfer is over; its late signals reach nobody.
void HttpClient::endTransfer()
{
    d->timer.stop();
    if (!d->socket) return;
    d->socket->disconnect(this);
    d->socket->abort();
    d->socket->deleteLater();
    d->socket = nullptr;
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
