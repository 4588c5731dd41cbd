// game.dat: load and save byte for byte, failures, text rules and counts.
#include "core/error.h"
#include "core/game/gamefile.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace GameLayout;

namespace {

// Puts something at path that is not a regular file; false when it could not.
using Maker = std::function<bool(const QString& path)>;

// Snapshot of the stat fields the save tests compare before and after: the inode tells a replaced
// file from one written in place, links counts hard links, and owner and mode must survive a save.
struct FileState
{
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    mode_t mode = 0;
};

// The result of stat is ignored; if it fails, the zero-initialised struct yields all-zero fields,
// and these then fail the later comparisons.
FileState stateOf(const QString& path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so the mode compares directly with values such as 0640.
    return {info.st_ino, info.st_nlink, info.st_uid, info.st_mode & 07777};
}

bool setMode(const QString& path, mode_t mode)
{
    // Returns true only when chmod succeeded, so callers can wrap it in QVERIFY.
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestGameFile : public QObject
{
    Q_OBJECT

    static GameImage imageOf(const QByteArray& data)
    {
        // Copies the first FileSize bytes of data into a fresh image, one byte at a time, so data
        // must hold at least FileSize bytes.
        GameImage image;
        for (int i = 0; i < FileSize; ++i)
            image.setByte(i, static_cast<quint8>(data.at(i)));
        return image;
    }

    // Descriptors a row keeps open (the FIFO's writer), closed after each test.
    std::vector<int> mOpen;

private slots:
    void cleanup()
    {
        // Qt Test runs cleanup after every row, even one that failed part-way, so the FIFO writers
        // pushed by a maker are always closed before the next row.
        for (int fd : mOpen)
            ::close(fd);
        mOpen.clear();
    }

    void saveAfterLoadIsByteForByte_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("3,284 bytes") << 3284;
        QTest::newRow("longer, cut to 3,284") << 3384;
    }
    // With the 3384-byte row, save writes only the first 3284 bytes, so the file shrinks by 100
    // bytes, and read returns the same image that imageOf builds from those bytes.
    void saveAfterLoadIsByteForByte()
    {
        TestSupport::Random random;
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        const QByteArray original = random.bytes(size);
        QVERIFY(TestSupport::writeFile(path, original));
        GameFile::save(path, GameFile::load(path));
        QCOMPARE(TestSupport::readFile(path), original.left(3284));
        // read is checked on its own against an image built straight from the bytes, not only
        // through the load-and-save round trip.
        QCOMPARE(GameFile::read(path).bytes(), imageOf(original).bytes());
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("file"); // in a fresh folder
        QTest::addColumn<int>("size");     // -1: no such file
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("one byte short") << u"game.dat"_qs              << 3283 << u"Read beyond end of file"_qs;
        // A file with zero bytes fails with the same text as one that is a single byte short.
        QTest::newRow("empty")          << u"game.dat"_qs              << 0    << u"Read beyond end of file"_qs;
        QTest::newRow("missing")        << u"game.dat"_qs              << -1   << u"File not found"_qs;
        // A missing folder on the way to the file gives a different text from a missing file in a
        // folder that exists.
        QTest::newRow("missing folder") << u"no/such/data/game.dat"_qs << -1   << u"Path not found"_qs;
        // clang-format on
    }
    void loadFailures()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        // A size of -1 writes nothing, which leaves the file missing for the last two rows.
        if (size >= 0) QVERIFY(TestSupport::writeFile(path, QByteArray(size, 'x')));
        // Both load and read run on every row, and each must throw a QuillError with the row's
        // text.
        for (const auto& loader : {&GameFile::load, &GameFile::read}) {
            try {
                loader(path);
                // This is reached only when the loader returned without throwing; QFAIL then ends
                // the test function.
                QFAIL("load should fail");
            } catch (const QuillError& error) {
                QCOMPARE(error.text(), text);
            }
        }
    }

    void onlyRegularFilesAreReadOrWritten_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QString>("text");
        // A FIFO that holds a whole game.dat: a loader that opened it would read it, not hang.
        QTest::newRow("fifo") << Maker([this](const QString& path) {
            const QByteArray name = QFile::encodeName(path);
            if (::mkfifo(name.constData(), 0644) != 0) return false;
            // Opening the FIFO read-write with O_NONBLOCK means neither the open nor the write
            // waits for another end. Keeping the descriptor in mOpen holds the 3284 bytes in the
            // pipe until cleanup.
            const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            mOpen.push_back(fd);
            // True only when the FIFO exists and the whole 3284 bytes went into it in one write.
            return fd >= 0 && ::write(fd, QByteArray(3284, 'x').constData(), 3284) == 3284;
        }) << u"%1 is not a regular file"_qs;
        QTest::newRow("device") << Maker([](const QString& path) {
            // The path is a symbolic link to a character device that reads as endless zeros, so
            // only an explicit type check can refuse it, not a short read.
            return ::symlink("/dev/zero", QFile::encodeName(path).constData()) == 0;
        }) << u"%1 is not a regular file"_qs;
        QTest::newRow("folder") << Maker([](const QString& path) { return QDir().mkdir(path); })
                                << u"%1 is not a regular file"_qs;
    }
    void onlyRegularFilesAreReadOrWritten()
    {
        QFETCH(Maker, make);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        QVERIFY(make(path));
        text = text.arg(path); // the whole path, not just "game.dat"
        // Returns the text of a thrown QuillError, or "done" when the operation returned normally,
        // so a call that went through shows up as a mismatch instead of passing unnoticed.
        const auto failure = [&](const std::function<void()>& operation) {
            try {
                operation();
            } catch (const QuillError& error) {
                return error.text();
            }
            return QStringLiteral("done");
        };
        QCOMPARE(failure([&] { GameFile::load(path); }), text);
        QCOMPARE(failure([&] { GameFile::read(path); }), text);
        // save with an empty image must be refused too, so nothing is written through the FIFO,
        // the device or the folder.
        QCOMPARE(failure([&] { GameFile::save(path, GameImage()); }), text);
    }

    void saveWhereTheFolderTakesNoNewFile_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("result");
        // As an ordinary user, in a folder that user may not create files in.
        QTest::newRow("writable game.dat: written in place") << 0644 << u"saved"_qs;
        QTest::newRow("read-only game.dat: refused") << 0444 << u"Access denied"_qs;
    }
    void saveWhereTheFolderTakesNoNewFile()
    {
        TestSupport::Random random;
        QFETCH(int, fileMode);
        QFETCH(QString, result);
        QTemporaryDir dir;
        // The temporary folder is opened to 0755 so the other user that the child runs as can
        // reach data/game.dat inside it.
        QVERIFY(setMode(dir.path(), 0755));
        const QString folder = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/game.dat");
        const QByteArray original = random.bytes(FileSize);
        const QByteArray changed = random.bytes(FileSize);
        QVERIFY(TestSupport::writeFile(path, original));
        QVERIFY(Unprivileged::giveTo(path));
        QVERIFY(setMode(path, static_cast<mode_t>(fileMode)));
        // With the folder at 0555, no entry can be created in it, so the save cannot put a new
        // file beside game.dat; it can only write into the existing file or fail.
        QVERIFY(setMode(folder, 0555));
        const FileState before = stateOf(path);

        const std::optional<QByteArray> said = Unprivileged::runInChild([&] {
            try {
                GameFile::save(path, imageOf(changed));
                return QByteArray("saved");
            } catch (const QuillError& error) {
                return error.text().toUtf8();
            }
        });
        // The folder is made writable again before any check can return early, so QTemporaryDir
        // can still delete it.
        QVERIFY(setMode(folder, 0755));
        QVERIFY(said.has_value());
        QCOMPARE(QString::fromUtf8(*said), result);
        // If saved, the file holds the new bytes; if refused, the original bytes are left
        // untouched.
        QCOMPARE(TestSupport::readFile(path), result == u"saved"_qs ? changed : original);
        const FileState after = stateOf(path);
        // The inode stays the same in both rows: the file is either written in place or not
        // touched at all.
        QCOMPARE(after.inode, before.inode);
        QCOMPARE(after.owner, Unprivileged::userId());
        QCOMPARE(after.mode, static_cast<mode_t>(fileMode));
        // Only game.dat is listed, hidden files included, so no partial or temporary file is left
        // behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"game.dat"_qs});
    }

    void replacingKeepsOwnerAndPermissions()
    {
        TestSupport::Random random;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        QVERIFY(TestSupport::writeFile(path, random.bytes(FileSize)));
        QVERIFY(Unprivileged::giveTo(path)); // another user's file when the test runs as root
        QVERIFY(setMode(path, 0640));
        const FileState before = stateOf(path);
        const QByteArray changed = random.bytes(FileSize);
        GameFile::save(path, imageOf(changed));
        QCOMPARE(TestSupport::readFile(path), changed);
        const FileState after = stateOf(path);
        QVERIFY(after.inode != before.inode); // replaced, not written in place
        // The owner is kept even though the new inode was created by this process.
        QCOMPARE(after.owner, before.owner);
        QCOMPARE(after.mode, static_cast<mode_t>(0640));
        // Only game.dat remains, so whatever the new content was written to first took the name
        // and left nothing beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"game.dat"_qs});
    }

    // After a save through one name, both names must still share one inode with a link count of 2,
    // and the other name must show the new bytes.
    void hardLinksStayLinked()
    {
        TestSupport::Random random;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        const QString other = dir.filePath(QStringLiteral("saved-game.dat"));
        QVERIFY(TestSupport::writeFile(path, random.bytes(FileSize)));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        const QByteArray changed = random.bytes(FileSize);
        GameFile::save(path, imageOf(changed));
        QCOMPARE(TestSupport::readFile(other), changed);
        QCOMPARE(stateOf(path).inode, stateOf(other).inode);
        QCOMPARE(stateOf(path).links, nlink_t(2));
    }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("hardLinked");
        QTest::newRow("replacing") << false;
        QTest::newRow("in place (hard link)") << true;
    }
    void failedWriteKeepsTheOldFile()
    {
        TestSupport::Random random;
        // A file size limit makes the write fail part-way, as a full disk does.
        QFETCH(bool, hardLinked);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        const QByteArray original = random.bytes(FileSize);
        QVERIFY(TestSupport::writeFile(path, original));
        if (hardLinked)
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()),
                     0);
        struct rlimit old = {};
        getrlimit(RLIMIT_FSIZE, &old);
        // SIGXFSZ would kill the process by default; ignoring it makes the write past the limit
        // fail with an error, which save must report.
        const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // A limit of 1000 bytes lets the save start but stops it part-way through the file.
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        QString failure;
        try {
            GameFile::save(path, GameImage());
        } catch (const QuillError& error) {
            failure = error.text();
        }
        // The limit and handler are restored before the QCOMPAREs, because a failing compare
        // returns early and would leave the limit in place for later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previousHandler);
        QCOMPARE(failure, u"Disk full"_qs);
        QCOMPARE(TestSupport::readFile(path), original);
        // One file, or two with the hard link, so a failed save leaves no stray file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), hardLinked ? 2 : 1);
    }

    void killedSaveNeverTears_data()
    {
        QTest::addColumn<bool>("hardLinked");
        QTest::newRow("replacing") << false;
        QTest::newRow("in place (hard link)") << true;
    }
    void killedSaveNeverTears()
    {
        TestSupport::Random random;
        // A child saves over and over, two images in turn; it is killed at a
        // random moment, many times. game.dat is always one of the two, whole.
        QFETCH(bool, hardLinked);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.dat"));
        const QByteArray first = random.bytes(FileSize);
        const QByteArray second = random.bytes(FileSize);
        QVERIFY(TestSupport::writeFile(path, first));
        const QString link = dir.filePath(QStringLiteral("link"));
        if (hardLinked)
            QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
        const GameImage images[] = {imageOf(first), imageOf(second)};
        int seen[2] = {0, 0};
        for (int round = 0; round < 60; ++round) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            // The child never leaves this branch: alarm(10) bounds its life if the kill never
            // comes, and the index (round+i+1)%2 alternates the images, starting with second in
            // round 0 and first in round 1.
            if (child == 0) {
                ::alarm(10);
                for (int i = 0;; ++i)
                    GameFile::save(path, images[(round + i + 1) % 2]);
            }
            ::usleep(static_cast<useconds_t>(random.bounded(500, 5000)));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // The child must have died from this SIGKILL, not from the alarm or an abort inside
            // save.
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            const QByteArray now = TestSupport::readFile(path);
            QVERIFY2(now == first || now == second,
                     qPrintable(QStringLiteral("round %1: %2 bytes, torn").arg(round).arg(now.size())));
            // Counts how often each image was found after a kill.
            ++seen[now == second ? 1 : 0];
            // In the hard-link row, the second name must hold the same whole image.
            if (hardLinked) QCOMPARE(TestSupport::readFile(link), now);
        }
        QVERIFY(seen[0] > 0 && seen[1] > 0); // the kills did land during saves
    }

    // A name field with no zero byte reads its full width: the expected strings are 15 letters for
    // a team name and 17 for a player name. A single X followed by zeros reads as "X".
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

    // Four players alone do not make a network game; the first byte at HostAddress decides it.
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

    // The rows mark the edges: 155 is still human, 156 is the first computer value and 255 the
    // last, and 0 is human.
    void controllers()
    {
        QFETCH(int, controller);
        QFETCH(bool, computer);
        QCOMPARE(GameImage::isComputerController(controller), computer);
    }

    void wordsAreLittleEndian()
    {
        GameImage image;
        // 0x1234 is stored low byte first: 0x34 at the offset, then 0x12.
        image.setWord(wormEnergy(0, 0), 0x1234);
        QCOMPARE(image.byte(wormEnergy(0, 0)), 0x34);
        QCOMPARE(image.byte(wormEnergy(0, 0) + 1), 0x12);
        image.setWord(GirderRestriction, -1); // high byte truncates toward zero
        QCOMPARE(image.byte(GirderRestriction), 0xFF);
        QCOMPARE(image.byte(GirderRestriction + 1), 0x00);
    }

    // Counts of 200 and 250 are clamped to MaxTeams and MaxPlayers. Lookups at team 6, player 12
    // and weapon 48 lie outside the tables and give an empty string or zero instead of reading
    // neighbouring fields.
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

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestGameFile)
#include "test_gamefile.moc"
