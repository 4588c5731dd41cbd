#include "setupcommands.h"

#include "core/error.h"
#include "core/game/binaryfile.h"
#include "core/game/gamefile.h"
#include "core/rules/setupdiff.h"
#include "core/rules/setupjson.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace SetupCommands {

const char* const Usage = "       quillmark-cli export GAME_DAT [-o FILE]\n"
                          "       quillmark-cli import FILE GAME_DAT\n"
                          "       quillmark-cli diff A B   (game.dat files or exported JSON documents)\n";

namespace {

constexpr int ExitDiffer = 1;
constexpr int ExitTrouble = 2;

// An exported document is about 15 KB; anything far beyond is not one.
constexpr qint64 MaxDocument = 1024 * 1024;

int usage(const char* line)
{
    std::fprintf(stderr, "usage: quillmark-cli %s\n", line);
    return ExitTrouble;
}

void print(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
}

/** A game.dat for reading only: a read-only file is fine here. */
GameImage readGame(const QString& path)
{
    return GameFile::read(path);
}

/** The first bytes of path (up to one more than MaxDocument). */
QByteArray readHead(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw QuillError(QFileInfo::exists(path) ? QStringLiteral("Access denied")
                                                 : QStringLiteral("File not found"));
    return file.read(MaxDocument + 1);
}

/** A JSON document begins with "{"; game.dat always holds zero bytes, a document never. */
bool isDocument(const QByteArray& head)
{
    const QByteArray start = head.trimmed();
    return start.startsWith('{') && !head.contains('\0');
}

QByteArray readDocument(const QString& path)
{
    const QByteArray text = readHead(path);
    if (text.size() > MaxDocument)
        throw QuillError(path + QStringLiteral(": too large for a setup document"));
    return text;
}

} // namespace

int exportGame(const QStringList& args)
{
    const char* const line = "export GAME_DAT [-o FILE]";
    QString game;
    QString output;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("-o") && i + 1 < args.size() && output.isEmpty())
            output = args[++i];
        else if (!args[i].startsWith(u'-') && game.isEmpty())
            game = args[i];
        else
            return usage(line);
    }
    if (game.isEmpty()) return usage(line);
    const QByteArray text = SetupJson::exportText(readGame(game));
    if (output.isEmpty())
        print(text);
    else
        BinaryFile::writeWhole(output, text);
    return 0;
}

int importGame(const QStringList& args)
{
    if (args.size() != 2 || args[0].startsWith(u'-') || args[1].startsWith(u'-'))
        return usage("import FILE GAME_DAT");
    // Everything is read and checked before game.dat is replaced.
    const QByteArray text = readDocument(args[0]);
    const GameImage image = SetupJson::importText(text, GameFile::load(args[1]));
    GameFile::save(args[1], image);
    return 0;
}

int diff(const QStringList& args)
{
    if (args.size() != 2 || args[0].startsWith(u'-') || args[1].startsWith(u'-')) return usage("diff A B");
    try {
        const bool documentA = isDocument(readHead(args[0]));
        const bool documentB = isDocument(readHead(args[1]));
        if (documentA && documentB)
            throw QuillError(QStringLiteral("diff needs at least one game.dat to read a document over"));
        // A document is read over the other game: the keys it leaves out are that game's.
        const GameImage a =
            documentA ? SetupJson::importText(readDocument(args[0]), readGame(args[1])) : readGame(args[0]);
        const GameImage b = documentB ? SetupJson::importText(readDocument(args[1]), a) : readGame(args[1]);
        const QStringList lines = SetupDiff::lines(SetupDiff::compare(a, b));
        for (const QString& l : lines)
            print(l.toUtf8() + '\n');
        return lines.isEmpty() ? 0 : ExitDiffer;
    } catch (const QuillError& error) {
        std::fprintf(stderr, "quillmark-cli: %s\n", error.text().toUtf8().constData());
        return ExitTrouble;
    }
}

} // namespace SetupCommands
