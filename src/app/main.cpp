#include "app/toolkitoptions.h"
#include "core/error.h"
#include "core/game/demogame.h"
#include "core/platform/platform.h"
#include "core/session/commandline.h"
#include "core/session/gamesession.h"
#include "gui/mainwindow.h"
#include "gui/widgets/look.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("quillmark"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelvanti"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
}

} // namespace

int main(int argc, char** argv)
{
    // A windowed program on Windows: what it prints goes to the console it was started from.
    Platform::attachParentConsole();
    Platform::setUpOutput();
    // Help, version and wrong usage are answered before any GUI platform
    // loads, so they need no display; the toolkit's own options are its own.
    {
        QCoreApplication console(argc, argv);
        nameApplication();
        const CommandLine::Result early =
            CommandLine::parse(ToolkitOptions::removed(QCoreApplication::arguments()));
        if (early.exitNow) {
            std::fprintf(early.exitCode == 0 ? stdout : stderr, "%s\n", qPrintable(early.output));
            return early.exitCode;
        }
    }

    Look::useProgramStyle();
    QApplication app(argc, argv);
    nameApplication();
    QApplication::setDesktopFileName(QStringLiteral(QUILLMARK_APP_ID));

    // Parsed again: the toolkit has taken its own options (-platform ...) out of the arguments.
    CommandLine::Result command = CommandLine::parse(QApplication::arguments());
    if (command.exitNow) {
        std::fprintf(command.exitCode == 0 ? stdout : stderr, "%s\n", qPrintable(command.output));
        return command.exitCode;
    }
    if (command.forgetGameFolder) Platform::forgetGameFolder();
    if (command.demo) {
        try {
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                   QStringLiteral("/demo-game");
            command.options.gameDir = DemoGame::ensure(folder);
            if (!command.options.logon) command.options.logon = QStringLiteral("Demo Player");
        } catch (const QuillError& error) {
            std::fprintf(stderr, "quillmark: cannot create the demo game: %s\n", qPrintable(error.text()));
            return 1;
        }
    }

    // Choosing another game folder replaces the window; the one of the moment is kept here.
    // The window gives the program its icon after its first paint.
    auto window = std::make_unique<MainWindow>(command.options);
    MainWindow::keepCurrent(window);
    window->show();
    return QApplication::exec();
}
