#include "core/error.h"
#include "core/game/demogame.h"
#include "core/session/commandline.h"
#include "core/session/gamesession.h"
#include "gui/mainwindow.h"

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmark"));
    QApplication::setOrganizationName(QStringLiteral("Quelvanti"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Quillmark"));

    CommandLine::Result command = CommandLine::parse(QApplication::arguments());
    if (command.exitNow) {
        std::fprintf(command.exitCode == 0 ? stdout : stderr, "%s\n", qPrintable(command.output));
        return command.exitCode;
    }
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

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/quillmark.png")));
    MainWindow window(command.options);
    window.show();
    return QApplication::exec();
}
