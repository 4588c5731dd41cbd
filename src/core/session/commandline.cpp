/*
 * Parses the program's arguments with QCommandLineParser into a Result: either a request to exit
 * at once with text and an exit code, or start options and two flags. The checks run in a fixed
 * order: parse errors, help, version, unexpected positional arguments, then the --listen address.
 * The first that applies returns. Options that are not given keep StartOptions' defaults, except
 * launcher and transcript, which are always assigned.
 */
#include "core/session/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace CommandLine {

Result parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quillmark: a companion editor for the setup of a Worms 2 game (data/game.dat)."));
    // The standard help and version options; their text is returned here instead of being printed
    // by the parser.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption gameDir(
        QStringLiteral("game-dir"),
        QStringLiteral("The game folder, instead of the one chosen in the window or the registry's W2Path."),
        QStringLiteral("DIR"));
    const QCommandLineOption logon(QStringLiteral("logon"),
                                   QStringLiteral("The log-on name, instead of the front end's Logon."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("The local address of the seven message servers (default: all)."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption launcher(
        QStringLiteral("launcher"),
        QStringLiteral("The program that opens worms2.exe (given its full path)."),
        QStringLiteral("PROGRAM"));
    const QCommandLineOption transcript(QStringLiteral("transcript"),
                                        QStringLiteral("Append every line of the chat view to FILE."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Run on the built-in demo game."));
    const QCommandLineOption forget(
        QStringLiteral("forget-game-folder"),
        QStringLiteral("Forget the game folder chosen in the window, then start as usual."));
    parser.addOptions({gameDir, logon, listen, launcher, transcript, demo, forget});

    Result result;
    // parse is used instead of process, so an error comes back as text and does not end the
    // program; code 2 marks a usage error.
    if (!parser.parse(arguments)) {
        result.exitNow = true;
        result.exitCode = 2;
        result.output = QStringLiteral("quillmark: ") + parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.exitNow = true;
        // Help and version exit with the default code 0.
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitNow = true;
        result.output = QStringLiteral("quillmark ") + QCoreApplication::applicationVersion();
        return result;
    }
    // The program takes no positional arguments; only the first unexpected one is named in the
    // message.
    if (!parser.positionalArguments().isEmpty()) {
        result.exitNow = true;
        result.exitCode = 2;
        result.output = QStringLiteral("quillmark: unexpected argument '") +
                        parser.positionalArguments().first() + QStringLiteral("'");
        return result;
    }
    if (parser.isSet(listen)) {
        QHostAddress address;
        // setAddress takes only a numeric address, so a host name is rejected here with code 2.
        if (!address.setAddress(parser.value(listen))) {
            result.exitNow = true;
            result.exitCode = 2;
            result.output = QStringLiteral("quillmark: --listen needs an IP address, not '") +
                            parser.value(listen) + QStringLiteral("'");
            return result;
        }
        // Without --listen the address stays at StartOptions' default.
        result.options.listen = address;
    }
    // Set only when given, so the defaults of StartOptions survive otherwise.
    if (parser.isSet(gameDir)) result.options.gameDir = parser.value(gameDir);
    if (parser.isSet(logon)) result.options.logon = parser.value(logon);
    // Assigned even when absent, which gives an empty string since these options have no default
    // value.
    result.options.launcher = parser.value(launcher);
    result.options.transcript = parser.value(transcript);
    result.demo = parser.isSet(demo);
    // Both flags are only recorded; parse itself changes nothing outside result.
    result.forgetGameFolder = parser.isSet(forget);
    return result;
}

} // namespace CommandLine
