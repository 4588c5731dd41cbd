#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The HTTP/1.0 client of the comment form. Get() sends one GET request,
// follows redirects (a bounded number of them) and leaves the answer's body
// (at most 1 MiB) in the file Body (InputFileMode, created afresh, never
// through a link) or in Body itself. A cookie the server sets goes back to
// that host only, and one holding CR, LF or another control character is
// not kept. While it waits, the
// calling thread's events keep running (the window repaints), received peer
// messages wait in the Inbox, and every wait on the server is bounded by
// TimeOut. Failures raise QuillError with the transport's texts.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    int Port = 80;       // when the address names no port
    int TimeOut = 0;     // ms for lookup, connect, writes, each line and each body block; 0 = no limit
    int ReportLevel = 0; // progress reports: none are made
    QString Body = QStringLiteral("Default.htm"); // file name (InputFileMode) or the body's text
    QString Header = QStringLiteral("Head.txt");  // the header lines' text, or a file name (OutputFileMode)
    bool InputFileMode = false;
    bool OutputFileMode = false;
    int MaxRedirects = 5;                     // redirects followed before giving up
    std::function<void()> OnConnectionFailed; // raised before a failed connect raises its error

    // What the last answer said.
    int StatusCode = 0;
    QString Location;
    qint64 ContentLength = -1;

    /** Sends a GET request for url; raises QuillError ("Connection Failed", "Socket readln aborted", ...). */
    void Get(const QString& url);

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

private:
    void keepCookie(const Target& from, const QString& cookie);

    struct Private;
    std::unique_ptr<Private> d;
};
