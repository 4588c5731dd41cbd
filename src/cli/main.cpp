// quillmark-cli: the game setup file from the command line, without windows.
#include "cli/arguments.h"
#include "cli/doctor.h"
#include "cli/gamefiles.h"
#include "core/error.h"
#include "core/game/demogame.h"
#include "core/game/gamefile.h"
#include "core/game/gamelayout.h"
#include "core/platform/platform.h"
#include "core/rules/gamereport.h"
#include "core/rules/optionrules.h"
#include "core/rules/schemefile.h"
#include "setupcommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Status for any failure that is not wrong usage; fail() returns it for every error that reaches
// main.
constexpr int ExitFailure = 1;
// Status for wrong usage, returned after the problem and the command's usage forms are printed on
// standard error.
constexpr int ExitUsage = 2;

using Takes = Arguments::Takes;
// Shared by scheme, set, demo and import, so the option tables and the isSet checks use one
// spelling; it takes no value.
const Arguments::Option Force{QStringLiteral("--force")};

QString quoted(const QString& text)
{
    return u'\'' + text + u'\'';
}

// Reads one game.dat, warning on an unusual size. It writes indented JSON with --json and the text
// table otherwise, with the bytes written as they are.
int show(const Arguments& args)
{
    const QString path = args.operands(1).first();
    const GameImage image = GameFiles::read(path);
    const QByteArray text = args.isSet(QStringLiteral("--json"))
                                ? QJsonDocument(GameReport::toJson(image)).toJson(QJsonDocument::Indented)
                                : GameReport::toTable(image).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return 0;
}

// The player addresses of --players: each one fits its field of game.dat whole.
QStringList playerAddresses(const QString& list)
{
    const QStringList addresses = list.split(u',');
    // split never returns an empty list, so an empty --players value gives one empty address,
    // which the loop below rejects, as it does the empty middle of "a,,b".
    if (addresses.size() > GameLayout::MaxPlayers)
        throw QuillError(QStringLiteral("%1 players given; a game has at most 12").arg(addresses.size()));
    for (const QString& address : addresses) {
        if (address.isEmpty()) throw QuillError(QStringLiteral("an empty player address in '%1'").arg(list));
        // Each character must be code point 255 or lower, so the character count checked against
        // PlayerAddressSize equals the byte count.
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
int demo(const Arguments& args)
{
    const QString folder = args.operands(1).first();
    const QString players = QStringLiteral("--players");
    const QString localOption = QStringLiteral("--local");
    // One of the two without the other is wrong usage; giving neither writes the offline demo.
    if (args.isSet(players) != args.isSet(localOption))
        throw UsageError(QStringLiteral("--players and --local go together"));
    GameImage image = DemoGame::make();
    if (args.isSet(players)) {
        const QStringList addresses = playerAddresses(args.value(players));
        bool ok = false;
        // toInt fails on text that is not a number. With three addresses, "--local 3" fails with
        // "(0 to 2)".
        const int local = args.value(localOption).toInt(&ok);
        if (!ok || local < 0 || local >= addresses.size())
            throw QuillError(QStringLiteral("--local %1 names none of the %2 players (0 to %3)")
                                 .arg(args.value(localOption))
                                 .arg(addresses.size())
                                 .arg(addresses.size() - 1));
        QStringList names;
        // Players are named "Player 1", "Player 2" and so on, in the order of their addresses.
        for (int j = 0; j < addresses.size(); ++j)
            names.append(QStringLiteral("Player %1").arg(j + 1));
        image = DemoGame::makeNetwork(names, addresses, local);
    }
    const QString game = GameFile::pathFor(folder);
    const QFileInfo existing(game);
    // exists() follows a link and is false for a dangling one, so isSymLink stops that link from
    // being replaced without --force.
    if ((existing.exists() || existing.isSymLink()) && !args.isSet(Force.name))
        throw QuillError(GameFiles::whole(game) +
                         QStringLiteral(" exists already; nothing was written (--force replaces it)"));
    const QString data = folder + QStringLiteral("/data");
    // mkpath also succeeds when the folder exists already; it fails only if the folder cannot be
    // made.
    if (!QDir().mkpath(data)) throw QuillError(GameFiles::whole(data) + QStringLiteral(": Path not found"));
    GameFiles::save(game, image);
    return 0;
}

int scheme(const Arguments& args)
{
    // Exactly three operands: the subcommand and two paths, whose order differs between save and
    // load.
    const QStringList operands = args.operands(3);
    const bool force = args.isSet(Force.name);
    if (operands[0] == QStringLiteral("save")) {
        // save only reads game.dat, so --force is refused rather than silently ignored.
        if (force) throw UsageError(QStringLiteral("scheme save writes no game: --force is not for it"));
        const GameImage image = GameFiles::read(operands[1]);
        GameFiles::at(operands[2], [&] { SchemeFile::save(operands[2], image); });
        return 0;
    }
    if (operands[0] == QStringLiteral("load")) {
        // Both files are read in full before game.dat is replaced.
        const QByteArray data = GameFiles::at(operands[1], [&] { return SchemeFile::read(operands[1]); });
        // Any failure up to here, such as a missing scheme file or a refused size, leaves game.dat
        // as it was.
        GameImage image = GameFiles::loadForWriting(operands[2], force);
        SchemeFile::apply(image, data);
        GameFiles::save(operands[2], image);
        return 0;
    }
    throw UsageError(QStringLiteral("unknown scheme command ") + quoted(operands[0]) +
                     QStringLiteral(" (save or load)"));
}

/** A whole number, optionally signed; values beyond 64 bits saturate (they are clamped anyway). */
bool parseNumber(const QString& text, qint64* value)
{
    // One optional sign and surrounding whitespace are allowed. " -12 " gives -12, while "1.5",
    // "0x10" and "" do not match.
    static const QRegularExpression digits(QStringLiteral("^\\s*([+-]?)([0-9]+)\\s*$"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch()) return false;
    bool ok = false;
    const qint64 magnitude = m.captured(2).toLongLong(&ok);
    const bool negative = m.captured(1) == QStringLiteral("-");
    // Only digits reach toLongLong, so it fails only on overflow. "99999999999999999999" then
    // becomes the largest qint64, and with "-" the smallest.
    if (!ok)
        *value = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    else
        *value = negative ? -magnitude : magnitude;
    return true;
}

int set(const Arguments& args)
{
    // The number of assignments varies, so the unchecked operands() is used and the minimum is
    // tested by hand.
    const QStringList& operands = args.operands();
    if (operands.size() < 2)
        throw UsageError(QStringLiteral("a game and at least one NAME=VALUE are needed"));
    struct Assignment
    {
        const OptionRules::Option* option;
        qint64 value;
    };
    std::vector<Assignment> assignments;
    // Every assignment is checked before the file is touched: one bad one writes nothing.
    for (const QString& arg : operands.mid(1)) {
        const qsizetype eq = arg.indexOf(u'=');
        // "x" has no "=" and is wrong usage; "x=" passes here, and its empty value then fails
        // parseNumber.
        if (eq < 0) throw UsageError(quoted(arg) + QStringLiteral(" is not NAME=VALUE"));
        const QString name = arg.left(eq);
        const QString text = arg.mid(eq + 1);
        const OptionRules::Option* option = OptionRules::find(name);
        if (!option)
            throw QuillError(QStringLiteral("unknown option '") + name + QStringLiteral("' (known: ") +
                             OptionRules::keys().join(QStringLiteral(", ")) + u')');
        qint64 value = 0;
        if (!parseNumber(text, &value))
            throw QuillError(u'\'' + text + QStringLiteral("' is not a number (") + name + u')');
        assignments.push_back({option, value});
    }
    // The game is loaded only after every assignment parsed. Assignments are written in order, so
    // a later one to the same name wins.
    GameImage image = GameFiles::loadForWriting(operands[0], args.isSet(Force.name));
    for (const Assignment& a : assignments)
        OptionRules::write(image, *a.option, OptionRules::clamp(*a.option, a.value));
    GameFiles::save(operands[0], image);
    return 0;
}

// One entry of the command table: run gets the parsed arguments only after help and parse problems
// have been handled by run().
struct Command
{
    QString name;
    QString summary;   // what it does, in one line of the whole usage
    QStringList usage; // the forms of the command, after "quillmark-cli "
    // The options this command accepts besides --help and -h; any other argument that starts with
    // a dash is an unknown option.
    QList<Arguments::Option> options;
    std::function<int(const Arguments&)> run;
};

const std::vector<Command>& commands()
{
    // The order of this table is the order of the usage forms and of the command list in the full
    // usage.
    static const std::vector<Command> all{
        {QStringLiteral("show"),
         QStringLiteral("print a game's players, teams and options, as a table or as JSON"),
         {QStringLiteral("show [--json] GAME_DAT")},
         {{QStringLiteral("--json")}},
         show},
        {QStringLiteral("scheme"),
         QStringLiteral("save a game's weapon stocks and options as a scheme file, or load one"),
         {QStringLiteral("scheme save GAME_DAT SCHEME_FILE"),
          QStringLiteral("scheme load SCHEME_FILE GAME_DAT [--force]")},
         {Force},
         scheme},
        {QStringLiteral("set"),
         QStringLiteral("set game options by name"),
         {QStringLiteral("set GAME_DAT NAME=VALUE ... [--force]")},
         {Force},
         set},
        {QStringLiteral("demo"),
         QStringLiteral("write the demo game as GAME_DIR/data/game.dat, offline or networked"),
         {QStringLiteral("demo GAME_DIR [--players ADDRESS,ADDRESS,... --local N] [--force]")},
         {{QStringLiteral("--players"), Takes::Text}, {QStringLiteral("--local"), Takes::Text}, Force},
         demo},
        {QStringLiteral("export"),
         QStringLiteral("write a game as one JSON document"),
         {QStringLiteral("export GAME_DAT [-o FILE]")},
         {{QStringLiteral("-o"), Takes::Path}},
         SetupCommands::exportGame},
        {QStringLiteral("import"),
         QStringLiteral("apply a JSON document to a game, checking every value first"),
         {QStringLiteral("import FILE GAME_DAT [--force]")},
         {Force},
         SetupCommands::importGame},
        {QStringLiteral("diff"),
         QStringLiteral("compare two setups; exit 0 when equal, 1 when they differ"),
         {QStringLiteral("diff A B   (game.dat files or exported JSON documents)")},
         {},
         SetupCommands::diff},
        {QStringLiteral("doctor"),
         QStringLiteral("check the Wine prefix, the game folder, game.dat, wine and the ports"),
         {QStringLiteral("doctor [--game-dir DIR] [--listen ADDRESS]")},
         {{QStringLiteral("--game-dir"), Takes::Path}, {QStringLiteral("--listen"), Takes::Text}},
         Doctor::run},
    };
    return all;
}

// The text broken at blanks into lines of at most 79 characters.
QString wrapped(const QString& text)
{
    QString out;
    qsizetype lineStart = 0;
    // Consecutive blanks give empty words, and a word longer than 79 characters stays whole on its
    // own line.
    for (const QString& word : text.split(u' ')) {
        // A line breaks only if it already holds a word and a blank plus the next word would pass
        // 79. A line of 75 characters followed by a 4-letter word would reach 80, so the word
        // starts a new line.
        if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > 79) {
            out += u'\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += u' ';
        }
        out += word;
    }
    return out + u'\n';
}

QString notes()
{
    // Only the NAME list is wrapped, because its length depends on OptionRules::keys; the text
    // after it is already broken into lines.
    return wrapped(QStringLiteral("NAME is one of ") + OptionRules::keys().join(QStringLiteral(", ")) +
                   QStringLiteral("; VALUE is brought into the option's range.")) +
           QStringLiteral("A game.dat is 3,284 bytes long: set, import and scheme load refuse to write\n"
                          "a file of another size, and demo to replace a game.dat, unless --force is\n"
                          "given. COMMAND --help shows that command's usage only.\n");
}

void printUsage(std::FILE* to, const QStringList& forms)
{
    // The first form is prefixed "usage:" and the later ones with six blanks, so all forms line
    // up.
    for (qsizetype i = 0; i < forms.size(); ++i)
        std::fprintf(to, "%s quillmark-cli %s\n", i == 0 ? "usage:" : "      ", qPrintable(forms[i]));
}

void printFullUsage(std::FILE* to)
{
    QStringList forms;
    for (const Command& command : commands())
        forms += command.usage;
    forms.append(QStringLiteral("--help | --version"));
    printUsage(to, forms);
    std::fputs("commands:\n", to);
    for (const Command& command : commands())
        std::fprintf(to, "  %-8s %s\n", qPrintable(command.name), qPrintable(command.summary));
    std::fputs(qPrintable(notes()), to);
}

int usageError(const QString& problem, const QStringList& forms)
{
    std::fprintf(stderr, "quillmark-cli: %s\n", qPrintable(problem));
    printUsage(stderr, forms);
    return ExitUsage;
}

// args are the arguments after the program name; the first one picks the command or a top-level
// flag.
int run(QStringList args)
{
    // No arguments at all is wrong usage: the full usage goes to standard error with status 2.
    if (args.isEmpty()) {
        printFullUsage(stderr);
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    // Asked-for help goes to standard output with status 0, whereas usage shown for an error goes
    // to standard error.
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h")) {
        printFullUsage(stdout);
        return 0;
    }
    if (name == QStringLiteral("--version")) {
        std::fprintf(stdout, "quillmark-cli %s\n", QUILLMARK_VERSION);
        return 0;
    }
    const auto command =
        std::find_if(commands().begin(), commands().end(), [&](const Command& c) { return c.name == name; });
    if (command == commands().end()) {
        std::fprintf(stderr, "quillmark-cli: unknown command %s\n", qPrintable(quoted(name)));
        printFullUsage(stderr);
        return ExitUsage;
    }
    // Help first: whatever else is given, nothing is done.
    const Arguments arguments(args, command->options);
    if (arguments.help()) {
        printUsage(stdout, command->usage);
        return 0;
    }
    if (!arguments.problem().isEmpty()) return usageError(arguments.problem(), command->usage);
    try {
        return command->run(arguments);
    } catch (const UsageError& error) {
        return usageError(error.text(), command->usage);
    }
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
        // The application object must exist before QCoreApplication::arguments() below is read.
        QCoreApplication app(argc, argv);
        Platform::setUpOutput(); // the same bytes as on every system
        // mid(1) drops the program's own name, so run() sees the command first.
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
