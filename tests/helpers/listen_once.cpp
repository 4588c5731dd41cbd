// listen_once ADDRESS PORT: starts one message server and prints how it went:
// "listening", "not listening", or the error it raised (exit status 3).
// The transport tests run it where the system gives no further thread.
#include "core/error.h"
#include "core/net/messageserver.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    MessageServer server(QByteArray(argv[2]).toInt());
    try {
        std::puts(server.listen(QHostAddress(QString::fromLatin1(argv[1]))) ? "listening" : "not listening");
        return 0;
    } catch (const QuillError& error) {
        std::puts(error.what());
        return 3;
    }
}
