// Fuzzes the five receivers of the host's changes on a player's copy: any
// sender field and message field, applied to a real window's GameData.
// Input: byte 0 picks the receiver, the rest is "from" NUL "msg".
#include "core/game/gamefile.h"
#include "gui/thething.h"
#include "gui/widgets/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>

namespace {

GameImage playerGame()
{
    GameImage image;
    const char* host = "127.0.0.1";
    for (int i = 0; host[i]; ++i)
        image.setByte(GameLayout::playerAddress(0) + i, host[i]);
    image.setByte(GameLayout::PlayerCount, 2);
    image.setByte(GameLayout::LocalPlayerIndex, 1);
    image.setByte(GameLayout::TeamCount, 3);
    for (int k = 0; k < 3; ++k)
        image.setByte(GameLayout::wormCount(k), 4 + k * 3);
    return image;
}

Tthething* window()
{
    static int argc = 1;
    static char name[] = "fuzz_receivers";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        Dialogs::setRecording(true);
        return new QApplication(argc, argv);
    }();
    (void)app;
    static QTemporaryDir dir;
    static Tthething* w = [] {
        QDir().mkpath(dir.path() + QStringLiteral("/data"));
        GameFile::save(GameFile::pathFor(dir.path()), playerGame());
        StartOptions options;
        options.gameDir = dir.path();
        options.listen = QHostAddress(QStringLiteral("127.0.9.1"));
        options.launcher = QStringLiteral("/nonexistent/launcher");
        auto* created = new Tthething(options);
        created->show();
        QCoreApplication::processEvents();
        return created;
    }();
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tthething* w = window();
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QByteArray from = split < 0 ? rest : rest.left(split);
    const QByteArray msg = split < 0 ? QByteArray() : rest.mid(split + 1);
    switch (data[0] % 5) {
    case 0:
        w->changesservMSG(from, msg);
        break;
    case 1:
        w->startsrvMSG(from == "Go" ? QByteArray("T") : from, msg);
        break; // no file writes per input
    case 2:
        w->wepchngesrvMSG(from, msg);
        break;
    case 3:
        w->wormsservMSG(from, msg);
        break;
    case 4:
        w->energyservMSG(from, msg);
        break;
    }
    // Every index the receivers may set stays inside the tables.
    if (!GameImage::validTeam(w->HostTeam) || !GameImage::validTeam(w->SelectedTeam)) __builtin_trap();
    if (w->Memo1->blockCount() > 2000) w->Memo1->clear();
    Dialogs::shown().clear();
    return 0;
}
