// quillmark-cli: the game setup file from the command line, without windows.
#include "app/error.h"
#include "app/gamefile.h"
#include "app/gamereport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char* const Usage = "usage: quillmark-cli show [--json] GAME_DAT\n";

int usage()
{
    std::fputs(Usage, stderr);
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
    if (files.size() != 1)
        return usage();
    const GameImage image = GameFile::load(files.first());
    const QByteArray text = json ? QJsonDocument(GameReport::toJson(image)).toJson(QJsonDocument::Indented)
                                 : GameReport::toTable(image).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    try {
        if (command == QStringLiteral("show"))
            return show(args);
        if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        return usage();
    } catch (const QuillError& error) {
        std::fprintf(stderr, "quillmark-cli: %s\n", qPrintable(error.text()));
        return ExitFailure;
    }
}
