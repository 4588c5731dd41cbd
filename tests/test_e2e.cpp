// Three copies of the program as separate processes on 127.0.0.1 (host),
// .2 and .3 (players): the host's changes reach every copy, and after "Go"
// every game.dat holds them and every copy opened the game once.
#include "core/error.h"
#include "core/game/gamefile.h"
#include "support/messageclient.h"
#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList Addresses = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                               QStringLiteral("127.0.0.3")};

struct Change
{
    int port;
    QByteArray from;
    QByteArray msg;
};

// What the host sends for: choosing team 1, Uzi to 20, gravity 50, girders
// 300, worms 6 -> 8, energy 300 for worm 2, a computer team of strength 42.
const QList<Change> HostChanges = {
    {6744, "T", "1"},
    {3077, "10", "20"},
    {6712, "\x01", "50"},
    {6712, "\x06", "300"},
    {8696, "6", "8"},
    {9884, "2", "300"},
    {6712, "Ca1", QByteArray(1, 42)},
};

GameImage expectedAfterChanges(int local)
{
    GameImage image = TestSupport::networkGame(Addresses, local);
    image.setByte(1422, 20);       // team 1, stock 10 (Uzi)
    image.setByte(2715, 50);       // gravity
    image.setWord(3156, 300);      // girder restriction
    image.setByte(1654, 8);        // team 1's worm count
    image.setWord(1534, 300);      // team 1, worm 2's energy
    image.setByte(2184, 42 + 155); // team 4's controller
    image.setByte(1127, 5);        // the team count
    return image;
}

// Sends one message to each copy in turn, as the host does; a transport error
// ends the sends and comes back as text (empty when none failed). ack: the
// last copy's answer.
QString sendToCopies(const Change& change, const QList<int>& copies, int timeOut = 8000,
                     QByteArray* ack = nullptr)
{
    MessageClient client;
    client.setPort(change.port);
    client.setTimeOut(timeOut);
    for (int j : copies) {
        client.setHost(Addresses[j]);
        client.setSenderField(change.from);
        try {
            const QByteArray answer = client.send(change.msg);
            if (ack) *ack = answer;
        } catch (const QuillError& error) {
            return QStringLiteral("port %1 to %2: %3").arg(change.port).arg(Addresses[j], error.text());
        }
    }
    return QString();
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QList<QProcess*> mCopies;

    QString folder(int j) const { return mDir.filePath(QStringLiteral("copy%1").arg(j)); }
    QString transcript(int j) const { return mDir.filePath(QStringLiteral("transcript%1.txt").arg(j)); }
    QString launches() const { return mDir.filePath(QStringLiteral("launches.txt")); }

    void startCopy(int j)
    {
        TestSupport::writeGameFolder(folder(j), TestSupport::networkGame(Addresses, j));
        // Owned by the test object: killed and waited for when it goes.
        mCopies.append(TestSupport::startCopy(this, {folder(j), QStringLiteral("copy%1").arg(j), Addresses[j],
                                                     mDir.filePath(TestSupport::LauncherName), transcript(j),
                                                     mDir.filePath(QStringLiteral("config"))}));
    }

    // The copy has greeted in its transcript, or has ended.
    bool startedOrEnded(int j) const
    {
        return TestSupport::readFile(transcript(j)).contains("Marro and Pellow.") ||
               mCopies[j]->state() == QProcess::NotRunning;
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        QVERIFY(TestSupport::writeLauncher(mDir.filePath(TestSupport::LauncherName), launches()));
        MessageClient::setDefaultLocalAddress(QHostAddress(Addresses[0]));
        for (int j = 0; j < 3; ++j)
            startCopy(j);
        for (int j = 0; j < 3; ++j) {
            QTRY_VERIFY_WITH_TIMEOUT(startedOrEnded(j), 20000);
            // Not ended: a copy may greet before this process has heard that it started.
            QVERIFY2(mCopies[j]->state() != QProcess::NotRunning,
                     qPrintable(QStringLiteral("copy %1 ended (exit %2, %3)")
                                    .arg(j)
                                    .arg(mCopies[j]->exitCode())
                                    .arg(mCopies[j]->errorString())));
            // Its servers start once its event loop runs.
            QTRY_VERIFY_WITH_TIMEOUT(
                TestSupport::listening(Addresses[j], {6711, 6712, 6744, 3077, 8696, 9884}), 20000);
        }
        // The players have taken the host's setup (they ask until it comes): a setup still
        // on its way would undo the changes sent meanwhile.
        for (int j = 1; j < 3; ++j)
            QTRY_VERIFY_WITH_TIMEOUT(
                TestSupport::readFile(transcript(j)).contains(">>>>Host sent the whole setup"), 20000);
    }

    // Every copy is ended by its process, whatever happened before.
    void cleanupTestCase()
    {
        for (QProcess* process : std::as_const(mCopies)) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void changesReachEveryCopy()
    {
        for (const Change& change : HostChanges) {
            const QString failed = sendToCopies(change, {0, 1, 2});
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        for (int j = 1; j < 3; ++j) {
            QTRY_VERIFY_WITH_TIMEOUT(
                TestSupport::readFile(transcript(j)).contains(">>>>Host Added Computer Team, Strength 42"),
                10000);
            const QByteArray lines = TestSupport::readFile(transcript(j));
            QVERIFY(lines.contains(">>>>Host Changed Uzi to 20 for team : Blue Lagoon"));
            QVERIFY(lines.contains(">>>>Host Changed Gravity to 50"));
            QVERIFY(lines.contains(">>>>Host Changed Girdres to 300"));
            QVERIFY(lines.contains(">>>>Host added 2 worms to team : "));
            QVERIFY(lines.contains(">>>>Host changed worm Dinky to 300"));
        }
    }

    void chatReachesEveryCopy()
    {
        const QString failed = sendToCopies({6711, "copy0", "hello all"}, {0, 1, 2});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        for (int j = 0; j < 3; ++j)
            QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(transcript(j)).contains("[copy0] hello all"),
                                     10000);
    }

    void goWritesEveryGameAndStartsItOnce()
    {
        const QString failed = sendToCopies({6744, "Go", QByteArray()}, {0, 1, 2});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(launches()).count('\n'), 3, 10000);
        const QList<QByteArray> launched = TestSupport::readFile(launches()).trimmed().split('\n');
        for (int j = 0; j < 3; ++j) {
            QVERIFY(launched.contains((folder(j) + QStringLiteral("/worms2.exe")).toUtf8()));
            QCOMPARE(TestSupport::readGameFolder(folder(j)), expectedAfterChanges(j));
        }
        for (QProcess* process : mCopies)
            QCOMPARE(process->state(), QProcess::Running); // network copies keep running
    }

    void strangersAreRefused()
    {
        // A change from an address outside the player table is answered like any other, and not applied.
        MessageClient::setDefaultLocalAddress(QHostAddress(QStringLiteral("127.0.0.9")));
        const auto fromTheHostAgain =
            qScopeGuard([] { MessageClient::setDefaultLocalAddress(QHostAddress(Addresses[0])); });
        // Answered like any other message: the full acknowledgement.
        QByteArray ack;
        const QString failure = sendToCopies({6712, "\x02", "1"}, {1}, 3000, &ack);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(ack, QByteArray("OK              "));
        // A later chat line of the host's: once it shows, an applied change would have shown before it.
        MessageClient::setDefaultLocalAddress(QHostAddress(Addresses[0]));
        QVERIFY2(sendToCopies({6711, "copy0", "marker"}, {1}).isEmpty(), "the marker was not sent");
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(transcript(1)).contains("[copy0] marker"), 10000);
        QVERIFY(!TestSupport::readFile(transcript(1)).contains("Friction to 1\n"));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "test_e2e.moc"
