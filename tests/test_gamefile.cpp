// game.dat: load and save byte for byte, failures, text rules and counts.
#include "core/error.h"
#include "core/game/gamefile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace GameLayout;

class TestGameFile : public QObject
{
    Q_OBJECT

    QByteArray randomBytes(int size)
    {
        QByteArray data(size, '\0');
        auto* generator = QRandomGenerator::global();
        for (char& c : data)
            c = static_cast<char>(generator->bounded(256));
        return data;
    }

    void writeFile(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void roundTripIsByteForByte()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        const QByteArray original = randomBytes(FileSize);
        writeFile(path, original);
        GameFile::save(path, GameFile::load(path));
        QCOMPARE(readFile(path), original);
    }

    void longerFileIsCutToTheLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        const QByteArray original = randomBytes(FileSize + 100);
        writeFile(path, original);
        GameFile::save(path, GameFile::load(path));
        QCOMPARE(readFile(path), original.left(FileSize));
    }

    void loadFailures_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("one byte short") << FileSize - 1 << QStringLiteral("Read beyond end of file");
        QTest::newRow("empty") << 0 << QStringLiteral("Read beyond end of file");
        QTest::newRow("missing") << -1 << QStringLiteral("File not found");
    }

    void loadFailures()
    {
        QFETCH(int, size);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        if (size >= 0) writeFile(path, QByteArray(size, 'x'));
        try {
            GameFile::load(path);
            QFAIL("load should fail");
        } catch (const QuillError& error) {
            QCOMPARE(error.text(), text);
        }
    }

    void missingFolderIsPathNotFound()
    {
        try {
            GameFile::load(QStringLiteral("/no/such/folder/data/game.dat"));
            QFAIL("load should fail");
        } catch (const QuillError& error) {
            QCOMPARE(error.text(), QStringLiteral("Path not found"));
        }
    }

    void failedSaveKeepsTheOldFile()
    {
        if (geteuid() == 0) QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        const QByteArray original = randomBytes(FileSize);
        writeFile(path, original);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(QuillError, GameFile::save(path, GameImage()));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readFile(path), original);
    }

    void failedWriteKeepsTheOldFile()
    {
        // A file size limit makes the write fail part-way, as a full disk does.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        const QByteArray original = randomBytes(FileSize);
        writeFile(path, original);
        struct rlimit old = {};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        bool failed = false;
        try {
            GameFile::save(path, GameImage());
        } catch (const QuillError& error) {
            failed = true;
            QCOMPARE(error.text(), QStringLiteral("Disk full"));
        }
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previousHandler);
        QVERIFY(failed);
        QCOMPARE(readFile(path), original);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("game.dat")});
    }

    void textRules()
    {
        GameImage image;
        for (int i = 0; i < TeamNameSize; ++i)
            image.setByte(teamName(2) + i, 'A' + i); // no zero byte
        QCOMPARE(image.teamName(2), QStringLiteral("ABCDEFGHIJKLMNO"));
        for (int i = 0; i < PlayerNameSize; ++i)
            image.setByte(playerName(3) + i, 'a' + i);
        QCOMPARE(image.playerName(3), QStringLiteral("abcdefghijklmnopq"));
        image.setByte(wormName(1, 0), 'X');
        QCOMPARE(image.wormName(1, 0), QStringLiteral("X"));
    }

    void networkGameFollowsTheHostAddress()
    {
        GameImage image;
        image.setByte(PlayerCount, 4);
        QVERIFY(!image.isNetworkGame());
        image.setByte(HostAddress, '1');
        QVERIFY(image.isNetworkGame());
    }

    void controllers_data()
    {
        QTest::addColumn<int>("controller");
        QTest::addColumn<bool>("computer");
        QTest::newRow("155 human") << 155 << false;
        QTest::newRow("156 strength 1") << 156 << true;
        QTest::newRow("255 strength 100") << 255 << true;
        QTest::newRow("0 host's team") << 0 << false;
    }

    void controllers()
    {
        QFETCH(int, controller);
        QFETCH(bool, computer);
        QCOMPARE(GameImage::isComputerController(controller), computer);
    }

    void wordsAreLittleEndian()
    {
        GameImage image;
        image.setWord(wormEnergy(0, 0), 0x1234);
        QCOMPARE(image.byte(wormEnergy(0, 0)), 0x34);
        QCOMPARE(image.byte(wormEnergy(0, 0) + 1), 0x12);
        image.setWord(GirderRestriction, -1); // high byte truncates toward zero
        QCOMPARE(image.byte(GirderRestriction), 0xFF);
        QCOMPARE(image.byte(GirderRestriction + 1), 0x00);
    }

    void countsFromADamagedFileStayInTheTables()
    {
        GameImage image;
        image.setByte(TeamCount, 200);
        image.setByte(PlayerCount, 250);
        QCOMPARE(image.usedTeamCount(), MaxTeams);
        QCOMPARE(image.usedPlayerCount(), MaxPlayers);
        QCOMPARE(image.teamName(6), QString());
        QCOMPARE(image.playerAddress(12), QString());
        QCOMPARE(image.weaponStock(0, 48), 0);
        image.setByte(FileSize, 1); // ignored, not written past the image
        QCOMPARE(image.byte(FileSize), 0);
    }
};

QTEST_GUILESS_MAIN(TestGameFile)
#include "test_gamefile.moc"
