#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The HTTP/1.0 client of the comment form. get() sends one GET request,
// follows redirects (a bounded number of them) and leaves the answer's body
// (at most 1 MiB) in the body file (created afresh, never through a link) or,
// without one, in body(). A cookie the server sets goes back to that host
// only, and one holding CR, LF or another control character is not kept.
// While it waits, the calling thread's events keep running (the window
// repaints), received peer messages wait in the Inbox, and every wait on the
// server is bounded by the time-out. Failures raise QuillError with the
// transport's texts.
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

    /** Sends a GET request for url; raises QuillError ("Connection Failed", "Socket readln aborted", ...). */
    void get(const QString& url);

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
    /** A connect failed; raised before get() raises its error. */
    void connectionFailed();

private:
    void keepCookie(const Target& from, const QString& cookie);

    struct Private;
    std::unique_ptr<Private> d;
    int mDefaultPort = 80;
    int mTimeOut = 0;
    QString mBodyFile;
    int mMaxRedirects = 5;
    int mStatusCode = 0;
    QString mLocation;
    qint64 mContentLength = -1;
    QString mHeader;
    QString mBody;
};
