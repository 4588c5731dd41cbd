// Starting the game: offline, as the host of a network game, and the emergency start.
#include "core/platform/platform.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/imagebutton.h"
#include "support/testsupport.h"

#include <QDate>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

using namespace GameLayout;
using TestSupport::control;
using Message = TestSupport::RecordingPeer::Message;

class TestLaunch : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    std::unique_ptr<MainWindow> w;
    bool mTerminated = false;

    QString record() const { return mDir.filePath(QStringLiteral("launched.txt")); }

    void open(const GameImage& game, const QString& listen = QStringLiteral("127.0.10.1"))
    {
        TestSupport::writeGameFolder(mDir.path(), game);
        w = TestSupport::openWindow(mDir.path(), QHostAddress(listen));
        const QString launcher = mDir.filePath(QStringLiteral("launcher.sh"));
        QFile script(launcher);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> '" + record().toUtf8() + "'\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        w->session().setLauncher(launcher);
        mTerminated = false;
        w->Terminate = [this] { mTerminated = true; };
    }

    QList<QByteArray> launched() const
    {
        QFile file(record());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split('\n') : QList<QByteArray>();
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init()
    {
        Dialogs::shown().clear();
        QFile::remove(record());
        Platform::ownSettings()->clear();
    }
    void cleanup() { w.reset(); }

    void offlineStartSavesStartsAndEnds()
    {
        open(TestSupport::offlineGame());
        w->session().setOption(2, 33); // friction
        QTest::mouseClick(control<ImageButton>(w, "go"), Qt::LeftButton);
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(Friction), 33);
        QCOMPARE(QFile(mDir.filePath(QStringLiteral("data/game.dat"))).size(), qint64(FileSize));
        QTRY_COMPARE_WITH_TIMEOUT(
            launched(), (QList<QByteArray>{(mDir.path() + QStringLiteral("/worms2.exe")).toUtf8()}), 5000);
        QVERIFY(mTerminated);
        const QByteArray lastGame = Platform::ownSettings()->value(QStringLiteral("LastGame")).toByteArray();
        QCOMPARE(lastGame.size(), 8);
        quint64 bits = qFromLittleEndian<quint64>(lastGame.constData());
        double days = 0;
        std::memcpy(&days, &bits, sizeof days);
        QCOMPARE(days, double(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
    }

    void hostStartSendsGoToEveryoneItselfFirst()
    {
        const QStringList addresses = {QStringLiteral("127.0.10.1"), QStringLiteral("127.0.10.2"),
                                       QStringLiteral("127.0.10.3")};
        TestSupport::RecordingPeer second(QHostAddress(addresses[1]), 6744);
        TestSupport::RecordingPeer third(QHostAddress(addresses[2]), 6744);
        open(TestSupport::networkGame(addresses, 0));
        QTest::mouseClick(control<ImageButton>(w, "go"), Qt::LeftButton);
        QCOMPARE(second.messages, (QList<Message>{{"Go", ""}}));
        QCOMPARE(third.messages, (QList<Message>{{"Go", ""}}));
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
        QVERIFY(!mTerminated);
        // The host's own copy acts on its own "Go".
        QTRY_COMPARE_WITH_TIMEOUT(launched().size(), 1, 5000);
        QVERIFY(w->isVisible());
        QVERIFY(QFile::exists(mDir.filePath(QStringLiteral("data/game.dat"))));
    }

    void unreachablePlayerStopsTheStartThere()
    {
        const QStringList addresses = {QStringLiteral("127.0.10.1"), QStringLiteral("127.0.10.4"),
                                       QStringLiteral("127.0.10.5")};
        TestSupport::RecordingPeer third(QHostAddress(addresses[2]), 6744);
        open(TestSupport::networkGame(addresses, 0));
        QTest::mouseClick(control<ImageButton>(w, "go"), Qt::LeftButton);
        QCOMPARE(Dialogs::shown(), QStringList{QStringLiteral("Connection Failed.")});
        QVERIFY(third.messages.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Worms 2 Quillmark"));
        QTRY_COMPARE_WITH_TIMEOUT(launched().size(), 1, 5000); // the host's own, sent first
    }

    void onePlayerStartsOnlyTheHostsOwnCopy()
    {
        open(TestSupport::networkGame({QStringLiteral("127.0.10.1")}, 0));
        w->session().setOption(2, 12); // friction
        QTest::mouseClick(control<ImageButton>(w, "go"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(launched().size(), 1, 5000);
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(Friction), 12);
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(w->isVisible());
    }

    void noPlayersNoStart()
    {
        GameImage game = TestSupport::networkGame({QStringLiteral("127.0.10.1")}, 0);
        game.setByte(PlayerCount, 0);
        open(game);
        QTest::mouseClick(control<ImageButton>(w, "go"), Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(launched().isEmpty());
        QVERIFY(!mTerminated);
    }

    void emergencyStartOnAPlayersCopy()
    {
        open(TestSupport::networkGame({QStringLiteral("127.0.10.1"), QStringLiteral("127.0.10.6")}, 1),
             QStringLiteral("127.0.10.6"));
        w->session().setOption(2, 77); // friction
        control<QPushButton>(w, "SpeedButton1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(launched().size(), 1, 5000);
        QVERIFY(!w->isVisible());
        QCOMPARE(TestSupport::readGameFolder(mDir.path()).byte(Friction), 77);
        QVERIFY(!Platform::ownSettings()->contains(QStringLiteral("LastGame")));
    }

    void startButtonShowsItsPressedLook()
    {
        open(TestSupport::networkGame({QStringLiteral("127.0.10.1"), QStringLiteral("127.0.10.7")}, 1),
             QStringLiteral("127.0.10.7"));
        control<ImageButton>(w, "go")->setEnabled(true);
        QTest::mousePress(control<ImageButton>(w, "go"), Qt::LeftButton);
        QVERIFY(control<ImageButton>(w, "go")->showsDown());
        QTest::mouseRelease(control<ImageButton>(w, "go"), Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!control<ImageButton>(w, "go")->showsDown());
    }
};

QTEST_MAIN(TestLaunch)
#include "test_launch.moc"
