// The host of the mixed test when it is the Windows copy (built for Windows,
// run under Wine by test_wine_mixed): the main window on the game the
// registry names, listening on the address given, makes the host's edits and
// starts once the file GO_FILE exists (the player has caught up by then).
// Ends with status 0 once its own copy has started the game (the stand-in
// worms2.exe writes launched.txt), 1 when something did not happen in time.
#include "support/mixedgame.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestSupport::isolate();
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: mixed_host LISTEN_ADDRESS GO_FILE\n", stdout);
        return 2;
    }
    StartOptions options; // the game folder and the log-on name from the registry
    options.listen = QHostAddress(args[1]);
    MainWindow host(options);
    host.setTerminate([] {});
    host.show();
    host.activateWindow();
    if (!QTest::qWaitForWindowActive(&host, 10000) ||
        !QTest::qWaitFor([&] { return host.serversStarted(); }, 10000)) {
        std::fputs("the window did not open\n", stdout);
        return 1;
    }
    if (!QTest::qWaitFor([&] { return QFile::exists(args[2]); }, 120000)) {
        std::fputs("no word to go\n", stdout);
        return 1;
    }
    MixedGame::editAndStart(host);
    const QString record = host.session().gamePath() + QStringLiteral("/launched.txt");
    if (!QTest::qWaitFor([&] { return QFile::exists(record); }, 60000)) {
        std::fprintf(stdout, "the game was not started: no %s\n", qPrintable(record));
        return 1;
    }
    return 0;
}
