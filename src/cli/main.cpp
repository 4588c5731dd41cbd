// quillmark-cli: the game setup file from the command line, without windows.
#include "cli/doctor.h"
#include "core/error.h"
#include "core/game/demogame.h"
#include "core/game/gamefile.h"
#include "core/game/gamelayout.h"
#include "core/game/gamereport.h"
#include "core/platform/platform.h"
#include "core/rules/optionrules.h"
#include "core/rules/schemefile.h"
#include "setupcommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char* const Usage = "usage: quillmark-cli show [--json] GAME_DAT\n"
                          "       quillmark-cli scheme save GAME_DAT SCHEME_FILE\n"
                          "       quillmark-cli scheme load SCHEME_FILE GAME_DAT\n"
                          "       quillmark-cli set GAME_DAT NAME=VALUE ...\n"
                          "       quillmark-cli demo GAME_DIR [--players ADDRESS,ADDRESS,... --local N]\n"
                          "       quillmark-cli doctor [--game-dir DIR] [--listen ADDRESS]\n";
const char* const UsageNotes = "NAME is one of gravity, friction, booby_crates, rope_swings, mine_delay,\n"
                               "girder_restriction; VALUE is brought into the option's range.\n";

void printUsage(std::FILE* to)
{
    std::fputs(Usage, to);
    std::fputs(SetupCommands::Usage, to);
    std::fputs(UsageNotes, to);
}

int usage()
{
    printUsage(stderr);
    return ExitUsage;
}

int show(const QStringList& args)
{
    bool json = false;
    QStringList files;
    for (const QString& arg : args) {
        if (arg == QStringLiteral("--json"))
            json = true;
        else if (arg.startsWith(u'-'))
            return usage();
        else
            files.append(arg);
    }
    if (files.size() != 1) return usage();
    const GameImage image = GameFile::read(files.first());
    const QByteArray text = json ? QJsonDocument(GameReport::toJson(image)).toJson(QJsonDocument::Indented)
                                 : GameReport::toTable(image).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return 0;
}

// The player addresses of --players: each one fits its field of game.dat whole.
QStringList playerAddresses(const QString& list)
{
    const QStringList addresses = list.split(u',');
    if (addresses.size() > GameLayout::MaxPlayers)
        throw QuillError(QStringLiteral("%1 players given; a game has at most 12").arg(addresses.size()));
    for (const QString& address : addresses) {
        if (address.isEmpty()) throw QuillError(QStringLiteral("an empty player address in '%1'").arg(list));
        const bool singleBytes =
            std::all_of(address.begin(), address.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (!singleBytes || address.size() > GameLayout::PlayerAddressSize)
            throw QuillError(QStringLiteral("the player address '%1' does not fit game.dat (at most 46 "
                                            "Western European characters)")
                                 .arg(address));
    }
    return addresses;
}

// Writes the demo game (offline, or a network game of the given players) as GAME_DIR/data/game.dat.
int demo(const QStringList& args)
{
    if (args.size() != 1 && args.size() != 5) return usage();
    GameImage image = DemoGame::make();
    if (args.size() == 5) {
        if (args[1] != QStringLiteral("--players") || args[3] != QStringLiteral("--local")) return usage();
        const QStringList addresses = playerAddresses(args[2]);
        bool ok = false;
        const int local = args[4].toInt(&ok);
        if (!ok || local < 0 || local >= addresses.size())
            throw QuillError(QStringLiteral("--local %1 names none of the %2 players (0 to %3)")
                                 .arg(args[4])
                                 .arg(addresses.size())
                                 .arg(addresses.size() - 1));
        QStringList names;
        for (int j = 0; j < addresses.size(); ++j)
            names.append(QStringLiteral("Player %1").arg(j + 1));
        image = DemoGame::makeNetwork(names, addresses, local);
    }
    if (!QDir().mkpath(args[0] + QStringLiteral("/data"))) throw QuillError(QStringLiteral("Path not found"));
    GameFile::save(GameFile::pathFor(args[0]), image);
    return 0;
}

int scheme(const QStringList& args)
{
    if (args.size() != 3) return usage();
    if (args[0] == QStringLiteral("save")) {
        SchemeFile::save(args[2], GameFile::read(args[1]));
        return 0;
    }
    if (args[0] == QStringLiteral("load")) {
        // Both files are read in full before game.dat is replaced.
        const QByteArray data = SchemeFile::read(args[1]);
        GameImage image = GameFile::load(args[2]);
        SchemeFile::apply(image, data);
        GameFile::save(args[2], image);
        return 0;
    }
    return usage();
}

/** A whole number, optionally signed; values beyond 64 bits saturate (they are clamped anyway). */
bool parseNumber(const QString& text, qint64* value)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*([+-]?)([0-9]+)\\s*$"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch()) return false;
    bool ok = false;
    const qint64 magnitude = m.captured(2).toLongLong(&ok);
    const bool negative = m.captured(1) == QStringLiteral("-");
    if (!ok)
        *value = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    else
        *value = negative ? -magnitude : magnitude;
    return true;
}

int set(const QStringList& args)
{
    if (args.size() < 2) return usage();
    struct Assignment
    {
        const OptionRules::Option* option;
        qint64 value;
    };
    std::vector<Assignment> assignments;
    // Every assignment is checked before the file is touched: one bad one writes nothing.
    for (const QString& arg : args.mid(1)) {
        const qsizetype eq = arg.indexOf(u'=');
        if (eq < 0) return usage();
        const QString name = arg.left(eq);
        const QString text = arg.mid(eq + 1);
        const OptionRules::Option* option = OptionRules::find(name);
        if (!option)
            throw QuillError(QStringLiteral("unknown option '") + name + QStringLiteral("' (known: ") +
                             OptionRules::names().join(QStringLiteral(", ")) + u')');
        qint64 value = 0;
        if (!parseNumber(text, &value))
            throw QuillError(u'\'' + text + QStringLiteral("' is not a number (") + name + u')');
        assignments.push_back({option, value});
    }
    GameImage image = GameFile::load(args[0]);
    for (const Assignment& a : assignments)
        OptionRules::write(image, *a.option, a.value);
    GameFile::save(args[0], image);
    return 0;
}

int run(QStringList args)
{
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    if (command == QStringLiteral("show")) return show(args);
    if (command == QStringLiteral("scheme")) return scheme(args);
    if (command == QStringLiteral("demo")) return demo(args);
    if (command == QStringLiteral("set")) return set(args);
    if (command == QStringLiteral("export")) return SetupCommands::exportGame(args);
    if (command == QStringLiteral("import")) return SetupCommands::importGame(args);
    if (command == QStringLiteral("diff")) return SetupCommands::diff(args);
    if (command == QStringLiteral("doctor")) return Doctor::run(args);
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        printUsage(stdout);
        return 0;
    }
    return usage();
}

int fail(const QString& text)
{
    std::fprintf(stderr, "quillmark-cli: %s\n", text.toUtf8().constData());
    return ExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        QCoreApplication app(argc, argv);
        Platform::setUpOutput(); // the same bytes as on every system
        const int status = run(QCoreApplication::arguments().mid(1));
        // What was printed must have arrived: a full disk or a closed pipe is a failure.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return fail(QStringLiteral("cannot write the output: ") +
                        QString::fromLocal8Bit(std::strerror(errno)));
        return status;
    } catch (const QuillError& error) {
        return fail(error.text());
    } catch (const std::exception& error) {
        return fail(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return fail(QStringLiteral("unexpected error"));
    }
}
