// The comment form, its HTTP client and URL encoder, against a small HTTP
// server on loopback (127.0.5.x) that answers, refuses, stalls or redirects.
#include "core/net/inbox.h"
#include "core/platform/platform.h"
#include "core/web/httpclient.h"
#include "core/web/urlencoder.h"
#include "gui/widgets/dialogs.h"
#include "gui/windows/commentwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Three loopback addresses, one for each role, so the second server is a different host from the
// first and not just another port, and the full backlog shares its address with neither.
const QHostAddress ServerAddress(QStringLiteral("127.0.5.1"));
const QHostAddress SecondAddress(QStringLiteral("127.0.5.2"));
const QHostAddress BacklogAddress(QStringLiteral("127.0.5.3"));

// The header lines the client sends after Host, in this order. requestBytes compares them byte for
// byte, the Content-type line included, although the request is a GET with no body.
const QByteArray AcceptLines = "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
                               "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
                               "Content-type: application/x-www-form-urlencoded\r\n";

// A web server for one test: records each request's header and answers as told.
class HttpPeer : public QObject
{
public:
    // Answer sends the body and closes. Silent never answers. StatusOnly sends the status line
    // alone. StallInBody ends the header, sends two body bytes and waits. Redirect sends 302
    // answers until redirectsLeft runs out.
    enum Mode { Answer, Silent, StatusOnly, StallInBody, Redirect, EndlessHeader, TrickledHeader };

    // Port 0 lets the system choose a free port on the address; authority() reports the port that
    // was chosen.
    explicit HttpPeer(const QHostAddress& address, Mode mode = Answer, QByteArray body = "sent")
        : mMode(mode), mBody(std::move(body))
    {
        mServer.listen(address, 0);
        // Several connections may be waiting at once, so each one is taken and given its own
        // readyRead handler. The sockets remain children of the server.
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    // host:port, the form that the CommentHost setting and the Host header use.
    QString authority() const
    {
        return mServer.serverAddress().toString() + u':' + QString::number(mServer.serverPort());
    }

    // Each complete request header, in order of arrival; each socket's request is recorded once.
    QList<QByteArray> requests;
    QByteArray location;    // for Redirect
    // Each redirect lowers it by one, and at 0 the peer answers 200 with the body. At -1, max(-1,
    // -2) keeps it at -1, so the peer redirects forever.
    int redirectsLeft = -1; // for Redirect: then it answers; -1: never
    QByteArray setCookie;   // a Set-Cookie value sent with every answer
    // Whether the program's Inbox reported itself busy at the moment the request's header arrived.
    bool inboxBusyDuringRequest = false;

private:
    void read(QTcpSocket* socket)
    {
        // A header can arrive over several reads, so the bytes received so far are kept in a
        // dynamic property on their socket.
        QByteArray data = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", data);
        // Nothing happens until the data ends with the blank line that ends a header. A socket
        // already answered ignores later bytes, so no request is recorded or answered twice.
        if (!data.endsWith("\r\n\r\n") || socket->property("answered").toBool()) return;
        socket->setProperty("answered", true);
        requests.append(data);
        inboxBusyDuringRequest = Inbox::instance().busy();
        // An empty setCookie adds no header line.
        const QByteArray cookie =
            setCookie.isEmpty() ? QByteArray() : "Set-Cookie: " + setCookie + "; path=/\r\n";
        switch (mMode) {
        case Answer:
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n" + cookie +
                          "Content-Length: " + QByteArray::number(mBody.size()) + "\r\n\r\n" + mBody);
            socket->disconnectFromHost();
            break;
        case Silent:
            break;
        case StatusOnly:
            socket->write("HTTP/1.0 200 OK\r\n");
            break;
        case StallInBody:
            socket->write("HTTP/1.0 200 OK\r\n\r\nse");
            break;
        case EndlessHeader:    // header lines as fast as they go, never its end
        case TrickledHeader: { // a header line now and then, each well within the time-out
            socket->write("HTTP/1.0 200 OK\r\n");
            // The timer is a child of the socket, so it is destroyed along with the socket.
            auto* more = new QTimer(socket);
            // EndlessHeader writes eight lines of 8 + 8000 + 2 = 8010 bytes, 64080 bytes per tick,
            // on a 0 ms timer. TrickledHeader writes the 11 bytes "X-More: m\r\n" every 100 ms.
            const QByteArray lines =
                mMode == EndlessHeader
                    ? QByteArray("X-More: ").append(QByteArray(8000, 'm')).append("\r\n").repeated(8)
                    : QByteArray("X-More: m\r\n");
            connect(more, &QTimer::timeout, socket, [socket, lines] {
                // Writing is skipped while 1 MiB is still waiting to be sent, so a client that
                // stops reading does not make this process's buffer grow without bound.
                if (socket->bytesToWrite() < (1 << 20)) socket->write(lines);
            });
            more->start(mMode == EndlessHeader ? 0 : 100);
            break;
        }
        case Redirect:
            if (redirectsLeft != 0) {
                // With redirectsLeft at 1, the first request gets a 302 and leaves 0, so the
                // second request gets 200 and the body.
                redirectsLeft = std::max(-1, redirectsLeft - 1);
                socket->write("HTTP/1.0 302 Found\r\n" + cookie + "Location: " + location + "\r\n\r\n");
            } else {
                // This 200 has no Content-Length, so the body ends when the connection closes.
                socket->write("HTTP/1.0 200 OK\r\n\r\n" + mBody);
            }
            socket->disconnectFromHost();
            break;
        }
    }

    QTcpServer mServer;
    Mode mMode;
    QByteArray mBody;
};

// A listening socket whose queue is full: a further connect is never answered.
class FullBacklog
{
public:
    FullBacklog()
    {
        // A raw socket bound to port 0 on BacklogAddress that listens with a backlog of 0 and is
        // never accepted from; getsockname reads back the port the system chose.
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(BacklogAddress.toIPv4Address());
        socklen_t size = sizeof address;
        // If bind, listen or getsockname fails, port stays 0, and connectTimesOut checks for that
        // before it uses the port.
        if (::bind(mFd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(mFd, 0) != 0 ||
            ::getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port = ntohs(address.sin_port);
        // The filler's connection takes the listener's queue. Because nothing ever accepts it, a
        // later connection to the port is left waiting.
        mFiller.connectToHost(BacklogAddress, port);
        // Waits at most 2 s for the filler to connect.
        mFiller.waitForConnected(2000);
    }
    ~FullBacklog() { ::close(mFd); }

    quint16 port = 0;

private:
    int mFd = -1;
    QTcpSocket mFiller;
};

// The form sends to the host:port stored under CommentHost in the program's own settings; cleanup
// removes the value after each test.
void setCommentHost(const QString& host)
{
    Platform::ownSettings()->setValue(QStringLiteral("CommentHost"), host);
}

// Just the request line, as text, up to the first CRLF.
QString requestLine(const QByteArray& request)
{
    return QString::fromLatin1(request.left(request.indexOf("\r\n")));
}

// A control of the form, found by its design name.
template <typename T> T* control(const QObject* form, const char* designName)
{
    // If a control is missing, qFatal stops the whole test run, so a renamed control fails at once
    // rather than through a null pointer.
    T* found = form->findChild<T*>(QString::fromLatin1(designName));
    if (!found) qFatal("the form has no control %s", designName);
    return found;
}

// The exact text shown after a successful send; the tests compare it whole.
const QString Thanks =
    u"Thankyou For Your Comment, if you have included an email you should get a reply off marro "
    u"and / or pellow soon"_qs;

} // namespace

class TestComment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void encoder_data();
    void encoder();
    void encoderRefusesWideCharacters();

    void requestBytes();
    void fieldsAreEncoded();
    void longPathIsCut();
    void answers_data();
    void answers();
    void redirectIsFollowed_data();
    void redirectIsFollowed();
    void cookiesStayWithTheirHost_data();
    void cookiesStayWithTheirHost();
    void answerFileIsMadeAfresh_data();
    void answerFileIsMadeAfresh();
    void failures_data();
    void failures();
    void connectTimesOut();
    void aServerWithoutEndIsCut_data();
    void aServerWithoutEndIsCut();
    void formClosedMidRequest();
    void checksBeforeSending_data();
    void checksBeforeSending();
    void clearAllAndCancel();

private:
    /** A shown form with these fields. */
    std::unique_ptr<CommentWindow> form(const QString& alias, const QString& email, const QString& text);
    void submit(CommentWindow* f);

    // A HOME of this run's own for the program's settings.
    QTemporaryDir mHome;
    // Made afresh by init for each test, so each test starts in an empty working folder with no
    // answer file left from before.
    std::unique_ptr<QTemporaryDir> mWorkDir;
    // The working folder at start, which cleanup returns to.
    QString mStartDir;
};

void TestComment::initTestCase()
{
    // The program's own settings live under HOME; give this run a HOME of its own.
    QVERIFY(mHome.isValid());
    // HOME is set before TestSupport::isolate runs and before any test reads the program's
    // settings.
    qputenv("HOME", QFile::encodeName(mHome.path()));
    TestSupport::isolate();
    mStartDir = QDir::currentPath();
}

void TestComment::init()
{
    // Emptied so that each test's checks see only the dialog texts shown during that test.
    Dialogs::shown().clear();
    // The answer goes through a file in the working folder.
    mWorkDir = std::make_unique<QTemporaryDir>();
    // Each test works in a new empty folder, because the answer file is written in the working
    // folder.
    QVERIFY(QDir::setCurrent(mWorkDir->path()));
}

void TestComment::cleanup()
{
    // Leaves the test's temporary folder before init replaces it, and removes CommentHost so that
    // no test inherits another test's server.
    QDir::setCurrent(mStartDir);
    Platform::ownSettings()->remove(QStringLiteral("CommentHost"));
}

std::unique_ptr<CommentWindow> TestComment::form(const QString& alias, const QString& email,
                                                 const QString& text)
{
    // The alias is given to the constructor, which fills the yourname field; clearAllAndCancel
    // shows that it is filled only at that point.
    auto f = std::make_unique<CommentWindow>(nullptr, alias);
    control<QLineEdit>(f.get(), "youremail")->setText(email);
    control<QPlainTextEdit>(f.get(), "comment")->setPlainText(text);
    f->show();
    return f;
}

void TestComment::submit(CommentWindow* f)
{
    // SpeedButton1 starts the send.
    QTest::mouseClick(control<QPushButton>(f, "SpeedButton1"), Qt::LeftButton);
    // The request runs on without the click; every wait of the client is bounded (8 s at most here).
    const auto* client = f->findChild<HttpClient*>(u"mooty"_qs);
    // Waits up to 20 s for the client named mooty to stop, so the checks that follow submit see
    // the final state.
    QVERIFY(QTest::qWaitFor([client] { return !client->isRunning(); }, 20000));
}

void TestComment::encoder_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("encoded");
    // clang-format off
    QTest::newRow("words")       << u"Hi there!"_qs            << u"Hi+there%21"_qs;
    // U+00E9 is a single Latin-1 byte, so it comes out as %E9, not as two UTF-8 bytes.
    QTest::newRow("latin-1")     << QString(QChar(0xE9))       << u"%E9"_qs;
    QTest::newRow("comma")       << u"a,b"_qs                  << u"a%2Cb"_qs;
    QTest::newRow("alnum")       << u"AZaz09"_qs               << u"AZaz09"_qs;
    QTest::newRow("punctuation") << u"-_.~"_qs                 << u"%2D%5F%2E%7E"_qs;
    QTest::newRow("controls")    << u"\r\n\t"_qs               << u"%0D%0A%09"_qs;
    QTest::newRow("query")       << u"&=#?%+"_qs               << u"%26%3D%23%3F%25%2B"_qs;
    QTest::newRow("top byte")    << QString(QChar(0xFF))       << u"%FF"_qs;
    QTest::newRow("empty")       << QString()                  << QString();
    // clang-format on
}

void TestComment::encoder()
{
    QFETCH(QString, input);
    QFETCH(QString, encoded);
    bool failed = false;
    // The callback receives an operation and a message; it is never called for any of these rows.
    const UrlEncoder url([&](const QString&, const QString&) { failed = true; });
    QCOMPARE(url.encode(input), encoded);
    QVERIFY(!failed);
}

void TestComment::encoderRefusesWideCharacters()
{
    QString operation;
    const UrlEncoder url([&](const QString& op, const QString&) { operation = op; });
    // U+20AC is above U+00FF and has no Latin-1 byte.
    const QString input = u"5 \u20AC"_qs;
    // On failure encode returns its input unchanged and reports the operation "Error during
    // encode" through the callback.
    QCOMPARE(url.encode(input), input);
    QCOMPARE(operation, u"Error during encode"_qs);

    // The form says why and sends nothing rather than an unencoded comment.
    HttpPeer server(ServerAddress);
    setCommentHost(server.authority());
    auto f = form(u"Bob"_qs, QString(), u"costs 5 \u20AC"_qs);
    submit(f.get());
    QVERIFY(server.requests.isEmpty());
    // Exactly one dialog appears, starting "Error during encode: ", while the form stays open and
    // the server sees no request.
    QCOMPARE(Dialogs::shown().size(), 1);
    QVERIFY(Dialogs::shown().first().startsWith(u"Error during encode: "_qs));
    QVERIFY(f->isVisible());
}

void TestComment::requestBytes()
{
    HttpPeer server(ServerAddress);
    setCommentHost(server.authority());
    auto f = form(u"Bob"_qs, QString(), u"ok"_qs);
    submit(f.get());

    QCOMPARE(server.requests.size(), 1);
    // An empty email still sends "email=" with nothing after it; the request is the header lines
    // and the blank line after them, with no body.
    const QByteArray expected = "GET /cgi-bin/mailer.pl?name=Bob&email=&comments=ok HTTP/1.0\r\n"
                                "Host: " +
                                server.authority().toLatin1() + "\r\n" + AcceptLines + "\r\n";
    QCOMPARE(server.requests.first(), expected);
    // The request holds nothing up: received peer messages are applied while it runs.
    QVERIFY(!server.inboxBusyDuringRequest);
    QCOMPARE(Dialogs::shown(), QStringList{Thanks});
    QVERIFY(!f->isVisible());
    // Once the answer has been handled, no answer file collipops.cgh is left in the working
    // folder.
    QVERIFY(!QFile::exists(u"collipops.cgh"_qs));
    // No override cursor is left on the application once the request is over.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestComment::fieldsAreEncoded()
{
    // Typed separators and line breaks cannot end or forge the request line.
    HttpPeer server(ServerAddress);
    setCommentHost(server.authority());
    auto f = form(u"Bob Smith&x=1#"_qs, u"bob@example.org\r\nX-Evil: 1"_qs, u"two\nlines"_qs);
    submit(f.get());
    QCOMPARE(server.requests.size(), 1);
    // Every separator is %-encoded: & = # become %26 %3D %23, and @ and . become %40 %2E. Both
    // line breaks, the typed CR LF and the comment's lone LF, reach the request as %0D%0A, so the
    // request stays on a single line.
    QCOMPARE(requestLine(server.requests.first()),
             u"GET /cgi-bin/mailer.pl?name=Bob+Smith%26x%3D1%23&email=bob%40example%2Eorg%0D%0AX%2DEvil%3A+1"
             u"&comments=two%0D%0Alines HTTP/1.0"_qs);
}

void TestComment::longPathIsCut()
{
    HttpPeer server(ServerAddress);
    setCommentHost(server.authority());
    const QString text(300, u'a');
    auto f = form(u"Bob"_qs, QString(), text);
    submit(f.get());
    QCOMPARE(server.requests.size(), 1);
    // The path before the comment is 44 characters long, so cutting at 256 keeps 212 of the 300
    // a's. The cut applies to the path, before " HTTP/1.0" is added.
    const QString path = (u"/cgi-bin/mailer.pl?name=Bob&email=&comments="_qs + text).left(256);
    QCOMPARE(requestLine(server.requests.first()), u"GET "_qs + path + u" HTTP/1.0"_qs);
}

void TestComment::answers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sent") << QByteArray("sent") << Thanks;
    QTest::newRow("failed") << QByteArray("failed") << u"Error : failed"_qs;
    QTest::newRow("empty") << QByteArray() << u"Error : "_qs;
    // Letter case matters: "Sent", like "failed" and the empty body, is shown after "Error : ".
    QTest::newRow("capital S") << QByteArray("Sent") << u"Error : Sent"_qs;
    // Bodies of 100000 and 1048576 bytes are accepted; in failures, 1048577 bytes fails with "The
    // answer is longer than 1 MiB.".
    QTest::newRow("long") << QByteArray(100000, 's') << Thanks;
    QTest::newRow("1 MiB") << QByteArray(1048576, 's') << Thanks;
}

void TestComment::answers()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    HttpPeer server(ServerAddress, HttpPeer::Answer, body);
    setCommentHost(server.authority());
    auto f = form(u"Bob"_qs, u"bob@example.org"_qs, u"ok"_qs);
    submit(f.get());
    QCOMPARE(Dialogs::shown(), QStringList{shown});
    // A completed request closes the form, whatever the script said.
    QVERIFY(!f->isVisible());
    QVERIFY(!QFile::exists(u"collipops.cgh"_qs));
}

void TestComment::redirectIsFollowed_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("secondLine");
    // %1: the other server's authority.
    QTest::newRow("absolute") << u"http://%1/thanks.pl?x=1"_qs << u"GET /thanks.pl?x=1 HTTP/1.0"_qs;
    QTest::newRow("path") << u"/thanks.pl"_qs << u"GET /thanks.pl HTTP/1.0"_qs;
    // A bare name with no slash is requested as /thanks.pl.
    QTest::newRow("bare name") << u"thanks.pl"_qs << u"GET /thanks.pl HTTP/1.0"_qs;
}

void TestComment::redirectIsFollowed()
{
    QFETCH(QString, location);
    QFETCH(QString, secondLine);
    HttpPeer other(SecondAddress);
    HttpPeer first(ServerAddress, HttpPeer::Redirect);
    // One 302, after which the first server would answer 200 itself.
    first.redirectsLeft = 1;
    const bool absolute = location.contains(u"%1"_qs);
    first.location = (absolute ? location.arg(other.authority()) : location).toLatin1();
    setCommentHost(first.authority());
    auto f = form(u"Bob"_qs, QString(), u"ok"_qs);
    submit(f.get());

    // An absolute address goes to its own host; a relative one stays on the host that gave it.
    const QList<QByteArray> seen = absolute ? other.requests : first.requests.mid(1);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(requestLine(seen.first()), secondLine);
    // The Host header names the server that the redirected request went to.
    QVERIFY(seen.first().contains("\r\nHost: " + (absolute ? other : first).authority().toLatin1() + "\r\n"));
    QCOMPARE(Dialogs::shown(), QStringList{Thanks});
}

void TestComment::cookiesStayWithTheirHost_data()
{
    QTest::addColumn<QByteArray>("cookie");
    QTest::addColumn<bool>("toOtherHost");
    QTest::addColumn<QByteArray>("sentBack"); // the Cookie line of the second request; empty: none
    // clang-format off
    QTest::newRow("same host")    << QByteArray("id=7")            << false << QByteArray("Cookie: id=7\r\n");
    QTest::newRow("other host")   << QByteArray("id=7")            << true  << QByteArray();
    // A value holding a bare CR or another control byte is dropped entirely rather than cut short,
    // so no part of it is sent.
    QTest::newRow("bare CR")      << QByteArray("id=7\rX-Forged: 1") << false << QByteArray();
    QTest::newRow("control byte") << QByteArray("id=7\x01")        << false << QByteArray();
    // clang-format on
}

void TestComment::cookiesStayWithTheirHost()
{
    QFETCH(QByteArray, cookie);
    QFETCH(bool, toOtherHost);
    QFETCH(QByteArray, sentBack);
    HttpPeer other(SecondAddress);
    HttpPeer first(ServerAddress, HttpPeer::Redirect);
    first.redirectsLeft = 1;
    first.setCookie = cookie;
    first.location = toOtherHost ? "http://" + other.authority().toLatin1() + "/thanks.pl" : "/thanks.pl";
    setCommentHost(first.authority());
    auto f = form(u"Bob"_qs, QString(), u"ok"_qs);
    submit(f.get());
    QCOMPARE(Dialogs::shown(), QStringList{Thanks});
    const QList<QByteArray> seen = toOtherHost ? other.requests : first.requests.mid(1);
    QCOMPARE(seen.size(), 1);
    const QByteArray& second = seen.first();
    // The Cookie line runs from "Cookie:" through its LF. With no such line the result is empty,
    // which matches the rows that expect none.
    const qsizetype at = second.indexOf("Cookie:");
    QCOMPARE(at < 0 ? QByteArray() : second.mid(at, second.indexOf('\n', at) + 1 - at), sentBack);
    // The text placed after the CR never reaches the request in any form.
    QVERIFY(!second.contains("X-Forged"));
}

void TestComment::answerFileIsMadeAfresh_data()
{
    QTest::addColumn<QString>("standing"); // what stands at collipops.cgh: a file, a link or a folder
    QTest::addColumn<QString>("shown");
    const QString refused = u"collipops.cgh is a link or not a regular file; it was left as it is."_qs;
    // A plain file left by an earlier answer is replaced, and the send succeeds.
    QTest::newRow("stale answer") << u"file"_qs << Thanks;
    QTest::newRow("link to a file") << u"link"_qs << refused;
    QTest::newRow("dangling link") << u"dangling"_qs << refused;
    QTest::newRow("folder") << u"folder"_qs << refused;
}

void TestComment::answerFileIsMadeAfresh()
{
    QFETCH(QString, standing);
    QFETCH(QString, shown);
    const QString answer = u"collipops.cgh"_qs;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(u"victim.txt"_qs);
    // victim is written in every row, and the answer file only in the "file" row. The empty path
    // used by the other rows is skipped; its QFile is made but never opened.
    for (const QString& path : {victim, standing == u"file"_qs ? answer : QString()}) {
        QFile file(path);
        if (path.isEmpty()) continue;
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stale or precious");
    }
    // A link to victim, a link to a file that does not exist, or a folder, put where the answer
    // file goes.
    if (standing == u"link"_qs) QVERIFY(QFile::link(victim, answer));
    if (standing == u"dangling"_qs) QVERIFY(QFile::link(elsewhere.filePath(u"new.txt"_qs), answer));
    if (standing == u"folder"_qs) QVERIFY(QDir().mkdir(answer));

    HttpPeer server(ServerAddress, HttpPeer::Answer, "sent");
    setCommentHost(server.authority());
    auto f = form(u"Bob"_qs, QString(), u"ok"_qs);
    submit(f.get());
    QCOMPARE(Dialogs::shown(), QStringList{shown});
    // Nothing was written through the link, and what stood there stays.
    QFile victimFile(victim);
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), QByteArray("stale or precious"));
    // The dangling link was not followed to create its target.
    QVERIFY(!QFile::exists(elsewhere.filePath(u"new.txt"_qs)));
    // What stood at collipops.cgh is still a link or a folder afterwards.
    QCOMPARE(QFileInfo(answer).isSymLink(), standing == u"link"_qs || standing == u"dangling"_qs);
    QCOMPARE(QFileInfo(answer).isDir(), standing == u"folder"_qs);
}

void TestComment::failures_data()
{
    // Where the form sends: %1 a web server of the test answering as the mode says, %2 a
    // port nothing listens on; the time-out is short only where the server is silent.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("timeOut");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("notified"); // connectionFailed was raised
    QTest::addColumn<int>("requests");  // that the server saw; -1: any
    const QByteArray sent("sent");
    // clang-format off
    QTest::newRow("refused")          << int(HttpPeer::Answer)      << sent << QByteArray() << u"%2"_qs             << 8000 << u"Connection Failed."_qs              << true  << 0;
    // An empty host is refused before any connection is tried.
    QTest::newRow("no host")          << int(HttpPeer::Answer)      << sent << QByteArray() << QString()            << 8000 << u"Null Remote Address."_qs            << false << 0;
    QTest::newRow("unreachable")      << int(HttpPeer::Answer)      << sent << QByteArray() << u"224.0.0.1:80"_qs   << 8000 << u"10051:Network is unreachable."_qs   << false << 0;
    // Silent, StatusOnly and StallInBody use a 400 ms time-out so their rows end quickly; a stall
    // while reading the header and a stall in the body give different messages.
    QTest::newRow("silent")           << int(HttpPeer::Silent)      << sent << QByteArray() << u"%1"_qs             << 400  << u"Socket readln aborted."_qs          << false << 1;
    QTest::newRow("status only")      << int(HttpPeer::StatusOnly)  << sent << QByteArray() << u"%1"_qs             << 400  << u"Socket readln aborted."_qs          << false << 1;
    QTest::newRow("stalls in body")   << int(HttpPeer::StallInBody) << sent << QByteArray() << u"%1"_qs             << 400  << u"Socket send aborted."_qs            << false << 1;
    // redirectsLeft stays -1, so every answer is a 302; the client stops after six requests in
    // all, the original and five redirects.
    QTest::newRow("redirects always") << int(HttpPeer::Redirect)    << sent << QByteArray("/cgi-bin/mailer.pl?again") << u"%1"_qs << 8000 << u"Too many redirections."_qs << false << 6;
    // The Location holds a bare CR, which the message shows as a space; the redirect is refused,
    // so the server sees only the original request.
    QTest::newRow("forged host")      << int(HttpPeer::Redirect)    << sent << QByteArray("http://127.0.5.2\rX: 1/x") << u"%1"_qs << 8000 << u"'127.0.5.2 X: 1' is not a valid host."_qs << false << 1;
    // A port that is not a number is refused before any connection is made.
    QTest::newRow("bad port")         << int(HttpPeer::Answer)      << sent << QByteArray() << u"127.0.5.1:http"_qs << 8000 << u"'http' is not a valid port."_qs    << false << 0;
    // One byte past 1 MiB, against the 1048576-byte body that answers accepts.
    QTest::newRow("answer too long")  << int(HttpPeer::Answer)      << QByteArray(1048577, 's') << QByteArray() << u"%1"_qs << 8000 << u"The answer is longer than 1 MiB."_qs << false << 1;
    // clang-format on
}

void TestComment::failures()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, location);
    QFETCH(QString, host);
    QFETCH(int, timeOut);
    QFETCH(QString, text);
    QFETCH(bool, notified);
    QFETCH(int, requests);
    HttpPeer server(ServerAddress, static_cast<HttpPeer::Mode>(mode), body);
    // Only Redirect mode reads location.
    server.location = location;
    QString closedPort;
    {
        // The listener is destroyed at the end of the block, which frees its port, so a connection
        // to that port is refused.
        QTcpServer closed; // a port that nothing listens on once this is gone
        closed.listen(ServerAddress, 0);
        closedPort = ServerAddress.toString() + u':' + QString::number(closed.serverPort());
    }
    // host.replace changes host in place, and %1 or %2 is replaced only where the row uses it.
    setCommentHost(host.replace(u"%1"_qs, server.authority()).replace(u"%2"_qs, closedPort));
    auto f = form(u"Bob"_qs, u"bob@example.org"_qs, u"ok"_qs);
    auto* client = f->findChild<HttpClient*>(u"mooty"_qs);
    QVERIFY(client);
    // Set before submit, so the row's time-out applies to this request.
    client->setTimeOut(timeOut);
    bool failedConnection = false;
    QObject::connect(client, &HttpClient::connectionFailed, [&] { failedConnection = true; });
    submit(f.get());

    QCOMPARE(Dialogs::shown(), QStringList{text});
    QCOMPARE(failedConnection, notified);
    QCOMPARE(server.requests.size(), requests);
    // A failed request leaves the form open with its fields, and no half-written answer.
    QVERIFY(f->isVisible());
    QCOMPARE(control<QLineEdit>(f.get(), "yourname")->text(), u"Bob"_qs);
    QCOMPARE(control<QLineEdit>(f.get(), "youremail")->text(), u"bob@example.org"_qs);
    QCOMPARE(control<QPlainTextEdit>(f.get(), "comment")->toPlainText(), u"ok"_qs);
    QVERIFY(!QFile::exists(u"collipops.cgh"_qs));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(control<QPushButton>(f.get(), "SpeedButton1")->isEnabled());
}

void TestComment::aServerWithoutEndIsCut_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("deadline");
    QTest::addColumn<QString>("text");
    // 60 s is far more than 1 MiB of header takes at 64080 bytes per tick, so the header's size
    // limit ends this row.
    QTest::newRow("endless header") << int(HttpPeer::EndlessHeader) << 60000
                                    << u"The answer's header is longer than 1 MiB."_qs;
    // At 11 bytes every 100 ms, 1.5 s brings about 165 bytes of header, far below 1 MiB, so the
    // deadline is what ends this row.
    QTest::newRow("trickled header") << int(HttpPeer::TrickledHeader) << 1500
                                     << u"The server took too long to answer."_qs;
}

// A server that never ends its header, fast or slowly, cannot hold the form: the header's bound and
// the request's deadline end the request.
void TestComment::aServerWithoutEndIsCut()
{
    QFETCH(int, mode);
    QFETCH(int, deadline);
    QFETCH(QString, text);
    HttpPeer server(ServerAddress, static_cast<HttpPeer::Mode>(mode));
    setCommentHost(server.authority());
    auto f = form(u"Bob"_qs, QString(), u"ok"_qs);
    auto* client = f->findChild<HttpClient*>(u"mooty"_qs);
    QVERIFY(client);
    // setDeadline limits the request as a whole, which the trickled lines, each well within the
    // time-out, cannot extend.
    client->setDeadline(deadline);
    submit(f.get());
    QCOMPARE(Dialogs::shown(), QStringList{text});
    QVERIFY(f->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(control<QPushButton>(f.get(), "SpeedButton1")->isEnabled());
}

void TestComment::connectTimesOut()
{
    FullBacklog backlog;
    // A port of 0 means the backlog could not be set up.
    QVERIFY(backlog.port != 0);
    setCommentHost(BacklogAddress.toString() + u':' + QString::number(backlog.port));
    auto f = form(u"Bob"_qs, QString(), u"ok"_qs);
    auto* client = f->findChild<HttpClient*>(u"mooty"_qs);
    QVERIFY(client);
    client->setTimeOut(400); // nothing ever answers
    bool failedFirst = false;
    // failedFirst records whether no dialog had been shown yet when connectionFailed arrived, so
    // the signal must come before the "Connection Timed out." dialog.
    QObject::connect(client, &HttpClient::connectionFailed,
                     [&] { failedFirst = Dialogs::shown().isEmpty(); });
    submit(f.get());
    QCOMPARE(Dialogs::shown(), QStringList{u"Connection Timed out."_qs});
    QVERIFY(failedFirst);
    QVERIFY(f->isVisible());
}

// The form can go while its request waits on a silent server: nothing is
// shown later, and the cursor is the application's own again.
void TestComment::formClosedMidRequest()
{
    HttpPeer server(ServerAddress, HttpPeer::Silent);
    setCommentHost(server.authority());
    auto f = form(u"Bob"_qs, QString(), u"ok"_qs);
    // Clicks directly instead of calling submit, which would wait for the request to end.
    QTest::mouseClick(control<QPushButton>(f.get(), "SpeedButton1"), Qt::LeftButton);
    // Waits up to 5 s until the silent server holds the request, so the form is closed while the
    // client waits for an answer.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 5000);
    // The send button stays disabled while a request runs.
    QVERIFY(!control<QPushButton>(f.get(), "SpeedButton1")->isEnabled());
    // Destroying the form ends its request; the cursor and dialog checks follow at once, with no
    // waiting.
    f.reset();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(Dialogs::shown(), QStringList());
}

void TestComment::checksBeforeSending_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString noAlias = u"Please Enter name...fool."_qs;
    QTest::newRow("no alias") << QString() << u"ok"_qs << noAlias;
    QTest::newRow("no comment") << u"Bob"_qs << QString()
                                << u"Why send a comment without writing one out? Put one in or cancel."_qs;
    // With both fields empty only the alias message is shown, so the alias is checked before the
    // comment.
    QTest::newRow("neither") << QString() << QString() << noAlias;
}

void TestComment::checksBeforeSending()
{
    QFETCH(QString, alias);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    HttpPeer server(ServerAddress);
    setCommentHost(server.authority());
    auto f = form(alias, QString(), text);
    submit(f.get());
    QCOMPARE(Dialogs::shown(), QStringList{shown});
    // A refused check sends nothing, and the form stays open.
    QVERIFY(server.requests.isEmpty());
    QVERIFY(f->isVisible());
}

void TestComment::clearAllAndCancel()
{
    auto f = form(u"Bob"_qs, u"bob@example.org"_qs, u"ok"_qs);
    auto* alias = control<QLineEdit>(f.get(), "yourname");
    // SpeedButton3 hides the form and leaves its fields as they are.
    QTest::mouseClick(control<QPushButton>(f.get(), "SpeedButton3"), Qt::LeftButton);
    QVERIFY(!f->isVisible());
    f->show();
    QCOMPARE(alias->text(), u"Bob"_qs); // Cancel keeps the fields
    // SpeedButton2 clears all three fields.
    QTest::mouseClick(control<QPushButton>(f.get(), "SpeedButton2"), Qt::LeftButton);
    QVERIFY(alias->text().isEmpty());
    QVERIFY(control<QLineEdit>(f.get(), "youremail")->text().isEmpty());
    QVERIFY(control<QPlainTextEdit>(f.get(), "comment")->toPlainText().isEmpty());
    f->hide();
    f->show();
    QVERIFY(alias->text().isEmpty()); // the alias is filled only when the form is made
}

// QTEST_MAIN makes a QApplication, which the form's widgets need, unlike the CLI test's GUI-less
// main.
QTEST_MAIN(TestComment)
#include "test_comment.moc"
