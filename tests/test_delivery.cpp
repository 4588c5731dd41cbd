// Delivery through a copy without a window: the host's edits reach every
// player in order and at once, whatever one player does; a player that fails
// is named once, left behind, and brought back with the whole setup when it
// answers again.
#include "core/game/setup.h"
#include "core/session/catalogue.h"
#include "core/session/delivery.h"
#include "core/session/gamecopy.h"
#include "core/session/gamesession.h"
#include "support/fakeplayer.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

using TestSupport::FakePlayer;
using Message = FakePlayer::Message;

namespace {

const QStringList Addresses = {QStringLiteral("127.0.26.1"), QStringLiteral("127.0.26.2"),
                               QStringLiteral("127.0.26.3")};

// What the host's edits below send to each player.
const QList<Message> EditMessages = {
    {6744, "T", "1"},
    {6712, "\x02", "100"},
    {3077, "10", "20"},
    {8696, "6", "5"},
};

// The host: a copy without a window, on the first address.
struct Host
{
    GameCopy copy{QHostAddress(Addresses[0])};
    QSignalSpy lines{&copy.session(), &GameSession::logged};

    Host()
    {
        copy.session().loadImage(TestSupport::networkGame(Addresses, 0));
        copy.session().decideRole();
        copy.listen();
    }
    GameSession& session() { return copy.session(); }

    void edit()
    {
        session().chooseTeam(1);
        session().changeOption(2, 100);
        session().changeWeaponStock(1, 10, 20);
        session().changeWormCount(1, 5);
    }

    int count(const QString& start) const
    {
        int n = 0;
        for (const QList<QVariant>& line : lines)
            n += line.at(0).toString().startsWith(start) ? 1 : 0;
        return n;
    }
};

// The whole setup as player p is brought back with it: the setup, then the host's team.
QList<Message> wholeSetup(const GameSession& host, int team)
{
    return {{6713, "Setup", Setup::encode(host.gameData())}, {6744, "T", QByteArray::number(team)}};
}

} // namespace

class TestDelivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // Player 1 behaves as the row says, player 2 always answers.
    void onePlayerHoldsUpNobody_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<bool>("fails");
        QTest::newRow("healthy") << int(FakePlayer::Behaviour::Answers) << false << false;
        QTest::newRow("gone") << int(FakePlayer::Behaviour::Answers) << true << true;
        QTest::newRow("silent") << int(FakePlayer::Behaviour::Silent) << false << true;
        QTest::newRow("slow") << int(FakePlayer::Behaviour::Slow) << false << false;
        QTest::newRow("closes without an acknowledgement")
            << int(FakePlayer::Behaviour::ClosesWithoutAnswer) << false << true;
    }

    void onePlayerHoldsUpNobody()
    {
        QFETCH(int, behaviour);
        QFETCH(bool, gone);
        QFETCH(bool, fails);
        FakePlayer first(Addresses[1]);
        FakePlayer second(Addresses[2]);
        first.setBehaviour(FakePlayer::Behaviour(behaviour), 2000);
        if (gone) first.stopListening();
        Host host;

        host.edit();
        // The healthy player holds every change well before a silent one's acknowledgement is given up.
        QTRY_COMPARE_WITH_TIMEOUT(second.messages, EditMessages, 3000);
        if (!fails) {
            QTRY_COMPARE_WITH_TIMEOUT(first.messages, EditMessages, 15000);
            QTRY_COMPARE_WITH_TIMEOUT(host.copy.delivery().status(1).state, Delivery::State::InStep, 5000);
            QCOMPARE(host.count(QStringLiteral("player1 (127.0.26.2) cannot be reached")), 0);
            return;
        }

        // Named once, left behind; later edits are not queued for it.
        QTRY_COMPARE_WITH_TIMEOUT(host.count(QStringLiteral("player1 (127.0.26.2) cannot be reached")), 1,
                                  10000);
        QVERIFY(host.copy.delivery().isBehind(1));
        host.session().changeOption(1, 150);
        QTRY_COMPARE_WITH_TIMEOUT(second.messages.size(), EditMessages.size() + 1, 3000);
        QCOMPARE(second.messages.last(), (Message{6712, "\x01", "150"}));

        // It answers again: the whole setup brings it back, with one line.
        const qsizetype before = first.messages.size();
        first.setBehaviour(FakePlayer::Behaviour::Answers);
        if (gone) QVERIFY(first.startListening());
        QTRY_COMPARE_WITH_TIMEOUT(host.copy.delivery().status(1).state, Delivery::State::InStep,
                                  Delivery::FirstRetryMs * 4 + 10000);
        QCOMPARE(first.messages.mid(before).last(2), wholeSetup(host.session(), 1));
        QCOMPARE(host.count(QStringLiteral("player1 (127.0.26.2) is in step again.")), 1);
        QCOMPARE(host.count(QStringLiteral("player1 (127.0.26.2) cannot be reached")), 1);

        // And takes the following changes as the others do.
        host.session().changeOption(3, 7);
        QTRY_COMPARE_WITH_TIMEOUT(first.messages.last(), (Message{6712, "\x03", "7"}), 5000);
        QCOMPARE(second.messages.last(), (Message{6712, "\x03", "7"}));
    }

    // A peer of the six ordinary ports that comes back gets the setup through them.
    void anExactPeerComesBackThroughTheOrdinaryMessages()
    {
        FakePlayer first(Addresses[1], FakePlayer::ordinaryPorts());
        first.stopListening();
        Host host;
        host.edit();
        QTRY_COMPARE_WITH_TIMEOUT(host.count(QStringLiteral("player1 (127.0.26.2) cannot be reached")), 1,
                                  5000);
        QVERIFY(first.startListening());
        QTRY_COMPARE_WITH_TIMEOUT(host.copy.delivery().status(1).state, Delivery::State::InStep, 15000);
        QVERIFY(host.copy.delivery().status(1).noSetupChannel);
        // The host's team follows the refused setup at once; the replay comes after it.
        QList<Message> replay{{6744, "T", "1"}};
        for (const Catalogue::Message& m : Catalogue::replay(host.session().gameData(), 1))
            replay.append({Catalogue::port(m.channel), m.from, m.message});
        QCOMPARE(first.messages, replay);
        QVERIFY(host.copy.stateText(1).contains(QStringLiteral("not this program")));
    }

    // "Go" reaches the host's own copy first, then every player; one that is gone is named.
    void theStartReachesEveryoneReachable()
    {
        FakePlayer self(Addresses[0], {6744});
        FakePlayer first(Addresses[1]);
        FakePlayer second(Addresses[2]);
        first.stopListening();
        GameCopy copy{QHostAddress(QStringLiteral("127.0.26.9"))};
        copy.session().loadImage(TestSupport::networkGame(Addresses, 0));
        copy.session().decideRole();
        QSignalSpy lines(&copy.session(), &GameSession::logged);
        copy.startNetworkGame();
        QTRY_COMPARE_WITH_TIMEOUT(second.messages, (QList<Message>{{6744, "Go", ""}}), 5000);
        QCOMPARE(self.messages, (QList<Message>{{6744, "Go", ""}}));
        QTRY_VERIFY_WITH_TIMEOUT(lines.size() >= 2, 5000);
        QStringList said;
        for (const QList<QVariant>& line : lines)
            said << line.at(0).toString();
        QVERIFY(
            said.contains(QStringLiteral("player1 (127.0.26.2) did not get the start: Connection refused.")));
    }
};

QTEST_MAIN(TestDelivery)
#include "test_delivery.moc"
