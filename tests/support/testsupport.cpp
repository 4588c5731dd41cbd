#include "testsupport.h"

#include "app/demogame.h"
#include "app/dialogs.h"
#include "app/gamefile.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <cstring>

using namespace GameLayout;

namespace TestSupport {

void isolate()
{
    QStandardPaths::setTestModeEnabled(true);
    Dialogs::setRecording(true);
}

GameImage offlineGame() { return DemoGame::make(); }

GameImage networkGame(const QStringList& addresses, int local)
{
    GameImage image = DemoGame::make();
    image.setByte(PlayerCount, static_cast<int>(addresses.size()));
    for (int j = 0; j < addresses.size() && j < MaxPlayers; ++j) {
        const QByteArray name = "player" + QByteArray::number(j);
        const QByteArray address = addresses.at(j).toLatin1();
        for (int i = 0; i < PlayerNameSize; ++i)
            image.setByte(playerName(j) + i, i < name.size() ? name.at(i) : 0);
        for (int i = 0; i < PlayerAddressSize; ++i)
            image.setByte(playerAddress(j) + i, i < address.size() ? address.at(i) : 0);
    }
    image.setByte(LocalPlayerIndex, local);
    return image;
}

QString writeGameFolder(const QString& folder, const GameImage& image)
{
    QDir().mkpath(folder + QStringLiteral("/data"));
    GameFile::save(GameFile::pathFor(folder), image);
    return folder;
}

GameImage readGameFolder(const QString& folder) { return GameFile::load(GameFile::pathFor(folder)); }

std::unique_ptr<Tthething> openWindow(const QString& folder, const QHostAddress& listen, const QString& logon)
{
    StartOptions options;
    options.gameDir = folder;
    options.logon = logon;
    options.listen = listen;
    auto window = std::make_unique<Tthething>(options);
    window->Terminate = [] {};
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), 5000))
        qWarning("window not exposed");
    return window;
}

QString program(const QString& name) { return QStringLiteral(QUILLMARK_BINARY_DIR "/src/") + name; }

} // namespace TestSupport
