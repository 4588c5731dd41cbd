#include "setupcommands.h"

#include "cli/arguments.h"
#include "cli/gamefiles.h"
#include "core/error.h"
#include "core/game/binaryfile.h"
#include "core/rules/setupdiff.h"
#include "core/rules/setupjson.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace SetupCommands {

namespace {

constexpr int ExitDiffer = 1;
constexpr int ExitTrouble = 2;

// An exported document is about 15 KB; anything far beyond is not one.
constexpr qint64 MaxDocument = 1024 * 1024;

void print(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
}

/** The first bytes of path (up to one more than MaxDocument). */
QByteArray readHead(const QString& path)
{
    return GameFiles::at(path, [&] {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            throw QuillError(QFileInfo::exists(path) ? QStringLiteral("Access denied")
                                                     : QStringLiteral("File not found"));
        return file.read(MaxDocument + 1);
    });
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
        throw QuillError(GameFiles::whole(path) + QStringLiteral(": too large for a setup document"));
    return text;
}

} // namespace

int exportGame(const Arguments& args)
{
    const QString game = args.operands(1).first();
    const QString output = args.value(QStringLiteral("-o"));
    const QByteArray text = SetupJson::exportText(GameFiles::read(game));
    if (output.isEmpty())
        print(text);
    else
        GameFiles::at(output, [&] { BinaryFile::writeWhole(output, text); });
    return 0;
}

int importGame(const Arguments& args)
{
    const QStringList& files = args.operands(2);
    // Everything is read and checked before game.dat is replaced.
    const QByteArray text = readDocument(files[0]);
    const GameImage image = SetupJson::importText(
        text, GameFiles::loadForWriting(files[1], args.isSet(QStringLiteral("--force"))));
    GameFiles::save(files[1], image);
    return 0;
}

int diff(const Arguments& arguments)
{
    const QStringList& args = arguments.operands(2);
    try {
        const bool documentA = isDocument(readHead(args[0]));
        const bool documentB = isDocument(readHead(args[1]));
        if (documentA && documentB)
            throw QuillError(QStringLiteral("diff needs at least one game.dat to read a document over"));
        // A document is read over the other game: the keys it leaves out are that game's.
        const GameImage a = documentA ? SetupJson::importText(readDocument(args[0]), GameFiles::read(args[1]))
                                      : GameFiles::read(args[0]);
        const GameImage b =
            documentB ? SetupJson::importText(readDocument(args[1]), a) : GameFiles::read(args[1]);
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
