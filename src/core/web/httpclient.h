#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QHostAddress;
class QHostInfo;

// The HTTP/1.0 client of the comment form. get() starts one GET request and
// returns at once; the request follows redirects (a bounded number of them)
// and leaves the answer's body (at most 1 MiB) in the body file (created
// afresh, never through a link) or, without one, in body(); then finished()
// or failed() says how it ended. A cookie the server sets goes back to that
// host only, and one holding CR, LF or another control character is not
// kept. Nothing waits: the socket's signals drive the request, every
// silence of the server is bounded by the time-out, and the whole request
// (redirects included) by the deadline.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    /** The port of an address that names none (80). */
    void setDefaultPort(int port) { mDefaultPort = port; }
    /** ms for the lookup, the connect, the writes, each line and each body block; 0 = no limit. */
    void setTimeOut(int ms) { mTimeOut = ms; }
    /** ms for the whole request, from get() to its end, however the server trickles; 0 = no limit. */
    void setDeadline(int ms) { mDeadline = ms; }
    /** The answer's body goes to this file; empty (the default): it is kept as body(). */
    void setBodyFile(const QString& path) { mBodyFile = path; }
    /** Redirects followed before giving up (5). */
    void setMaxRedirects(int count) { mMaxRedirects = count; }

    // What the last answer said.
    int statusCode() const { return mStatusCode; }
    QString location() const { return mLocation; }
    qint64 contentLength() const { return mContentLength; }
    /** The answer's header lines, each ended by CR LF. */
    QString header() const { return mHeader; }
    /** The answer's body, when there is no body file. */
    QString body() const { return mBody; }

    /**
     * Starts a GET request for url; its end is finished() or failed(). Raises
     * QuillError ("Already connected") only while another request runs.
     */
    void get(const QString& url);
    /** A request was started and has not ended yet. */
    bool isRunning() const;

    // Where a request goes and what it asks for.
    struct Target
    {
        QString host;     // the text between the second and the third slash, port included
        QString hostName; // without the port
        int port = 80;
        QByteArray path; // at most MaxPath bytes, "/" when the address has none
    };
    static constexpr int MaxPath = 256;

    /** Splits an address "http://host[:port]/path"; raises QuillError for a port that is no number. */
    static Target split(const QString& url, int defaultPort);
    /** The request's header text, every line ended by CR LF, the empty line included. */
    static QByteArray requestHeader(const Target& target, const QString& cookie);

signals:
    /** A connect failed; raised before failed(). */
    void connectionFailed();
    /** The answer is in: in the body file or body(), with its status and header. */
    void finished();
    /** The request ended without an answer, for the reason text ("Connection Failed", "Socket readln
     * aborted",
     * ...); no half-written body file is left. */
    void failed(const QString& text);

private:
    // The steps of one request, each started by the socket, the lookup or the timer.
    void request(const QString& url);
    void lookedUp(const QHostInfo& info);
    void connectTo(const QHostAddress& address);
    void socketFailed();
    void timedOut();
    void readAnswer();
    void takeStatusLine(const QByteArray& line, bool ended);
    void takeHeaderLine(const QByteArray& line);
    void takeBody();
    void answered();
    void fail(const QString& text);
    void endTransfer();
    void keepCookie(const Target& from, const QString& cookie);

    struct Private;
    std::unique_ptr<Private> d;
    int mDefaultPort = 80;
    int mTimeOut = 0;
    int mDeadline = 60000;
    QString mBodyFile;
    int mMaxRedirects = 5;
    int mStatusCode = 0;
    QString mLocation;
    qint64 mContentLength = -1;
    QString mHeader;
    QString mBody;
};
