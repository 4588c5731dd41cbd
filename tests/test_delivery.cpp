// Delivery through a copy without a window: the host's edits reach every
// player in order and at once, whatever one player does; a player that fails
// is named once, left behind, and brought back with the whole setup when it
// answers again.
#include "core/game/setup.h"
#include "core/net/peerqueue.h"
#include "core/session/catalogue.h"
#include "core/session/delivery.h"
#include "core/session/gamecopy.h"
#include "core/session/gamesession.h"
#include "core/session/setupsync.h"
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

QStringList said(const QSignalSpy& lines)
{
    QStringList out;
    for (const QList<QVariant>& line : lines)
        out << line.at(0).toString();
    return out;
}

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
        const qsizetype whenItFailed = first.messages.size();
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
        // While behind it got nothing but the whole setup: a player that reads without answering shows it.
        QVERIFY(first.messages.size() > whenItFailed);
        QCOMPARE(first.messages.at(whenItFailed).port, 6713);
        QCOMPARE(host.count(QStringLiteral("player1 (127.0.26.2) is in step again.")), 1);
        QCOMPARE(host.count(QStringLiteral("player1 (127.0.26.2) cannot be reached")), 1);

        // And takes the following changes as the others do.
        host.session().changeOption(3, 7);
        QTRY_COMPARE_WITH_TIMEOUT(first.messages.last(), (Message{6712, "\x03", "7"}), 5000);
        QCOMPARE(second.messages.last(), (Message{6712, "\x03", "7"}));
    }

    // A message that fails stops that player's queue: what waits behind it is never sent, the whole setup
    // is.
    void nothingFollowsAFailedMessage()
    {
        FakePlayer first(Addresses[1]);
        FakePlayer second(Addresses[2]);
        first.closeNext(1);
        Host host;
        host.edit();
        QTRY_COMPARE_WITH_TIMEOUT(host.copy.delivery().status(1).state, Delivery::State::InStep,
                                  Delivery::FirstRetryMs + 5000);
        QCOMPARE(first.messages, (QList<Message>{EditMessages.first()} + wholeSetup(host.session(), 1)));
        QCOMPARE(second.messages, EditMessages);
    }

    // A peer of the six ordinary ports that comes back gets the setup through them; a start made while it
    // was away follows that setup, never overtakes it.
    void anExactPeerComesBackThroughTheOrdinaryMessages_data()
    {
        QTest::addColumn<bool>("startedMeanwhile");
        QTest::newRow("brought back in the background") << false;
        QTest::newRow("the host starts as it comes back") << true;
    }

    void anExactPeerComesBackThroughTheOrdinaryMessages()
    {
        QFETCH(bool, startedMeanwhile);
        FakePlayer first(Addresses[1], FakePlayer::ordinaryPorts());
        first.stopListening();
        Host host;
        host.edit();
        QTRY_COMPARE_WITH_TIMEOUT(host.count(QStringLiteral("player1 (127.0.26.2) cannot be reached")), 1,
                                  5000);
        QVERIFY(first.startListening());
        QSignalSpy started(&host.copy, &GameCopy::playerStatusChanged);
        if (startedMeanwhile) host.copy.delivery().send(1, Catalogue::start(), {false, true, {}});
        QTRY_COMPARE_WITH_TIMEOUT(host.copy.delivery().status(1).state, Delivery::State::InStep, 15000);
        // The host's team follows the refused setup at once; the replay comes after it, then the start.
        QList<Message> replay{{6744, "T", "1"}};
        for (const Catalogue::Message& m : Catalogue::replay(host.session().gameData(), 1))
            replay.append({Catalogue::port(m.channel), m.from, m.message});
        if (startedMeanwhile) replay.append({6744, "Go", ""});
        QTRY_COMPARE_WITH_TIMEOUT(first.messages, replay, 5000);
        QCOMPARE(host.copy.delivery().status(1).owed, 0);
        QVERIFY(host.copy.delivery().status(1).noSetupChannel);
        QVERIFY(host.copy.stateText(1).contains(QStringLiteral("not this program")));

        // Known now: the next whole setup goes straight through the ordinary messages.
        first.messages.clear();
        host.copy.sendWholeSetup();
        QTRY_COMPARE_WITH_TIMEOUT(first.messages.size(), replay.size() - (startedMeanwhile ? 2 : 1), 5000);
        QCOMPARE(first.on(6713), QList<Message>());
    }

    // Port 6713 taken by a program that never answers (or dropped by a firewall): the check and the whole
    // setup there fail alone; the player, answering on the ordinary ports, is never "not reachable" and
    // gets everything through them, the start included.
    void aSilentSetupPortLeavesNobodyOut()
    {
        FakePlayer first(Addresses[1]);
        FakePlayer second(Addresses[2]);
        first.setBehaviourOn(6713, FakePlayer::Behaviour::Silent);
        Host host;
        QSignalSpy checked(&host.copy.setupSync(), &SetupSync::checkFinished);
        host.copy.checkPlayers();
        host.session().changeOption(2, 100);
        QVERIFY(checked.wait(SetupSync::CheckAnswerMs + 5000));
        QTRY_COMPARE_WITH_TIMEOUT(first.on(6712), (QList<Message>{{6712, "\x02", "100"}}), 10000);

        host.copy.sendWholeSetup();
        QTRY_VERIFY_WITH_TIMEOUT(host.copy.delivery().status(1).noSetupChannel, 15000);
        host.copy.delivery().send(1, Catalogue::start(), {false, true, {}});
        QTRY_COMPARE_WITH_TIMEOUT(first.messages.last(), (Message{6744, "Go", ""}), 10000);
        QCOMPARE(first.on(6744).count(Message{6744, "Go", ""}), 1);
        QCOMPARE(host.count(QStringLiteral("player1 (127.0.26.2) cannot be reached")), 0);
        QCOMPARE(host.copy.delivery().status(1).state, Delivery::State::InStep);
    }

    // A message that does not fit a player's queue is reported as not sent; a start that does not fit
    // brings the player back first and then goes.
    void aMessageThatDoesNotFitIsNotLost()
    {
        FakePlayer first(Addresses[1]);
        first.setBehaviour(FakePlayer::Behaviour::Slow, 1000);
        Host host;
        const Catalogue::Message line{Catalogue::Chat, "host", "hello"};
        for (int i = 0; i < PeerQueue::MaxMessages; ++i)
            host.copy.delivery().send(1, line);
        QList<MessageSend::Outcome> outcomes;
        host.copy.delivery().send(1, line,
                                  {false, false, [&](const MessageSend::Outcome& o) { outcomes << o; }});
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().failure, MessageSend::Failure::NotSent);

        QList<MessageSend::Outcome> start;
        host.copy.delivery().send(1, Catalogue::start(),
                                  {false, true, [&](const MessageSend::Outcome& o) { start << o; }});
        QTRY_VERIFY_WITH_TIMEOUT(!start.isEmpty() && start.last().ok(), 15000);
        QCOMPARE(first.messages.last(3), (wholeSetup(host.session(), 0) + QList<Message>{{6744, "Go", ""}}));
    }

    // A player that is away when the host starts gets the start right behind the whole setup once it is
    // back, and the chat view names it both times; until it has answered at all it is not "in step".
    void aPlayerAwayAtTheStartIsStartedWhenBack()
    {
        FakePlayer self(Addresses[0], {6744});
        FakePlayer first(Addresses[1]);
        FakePlayer second(Addresses[2]);
        first.stopListening();
        GameCopy copy{QHostAddress(QStringLiteral("127.0.26.9"))};
        copy.session().loadImage(TestSupport::networkGame(Addresses, 0));
        copy.session().decideRole();
        QSignalSpy lines(&copy.session(), &GameSession::logged);
        QCOMPARE(copy.stateText(2), QStringLiteral("not heard from yet"));
        copy.startNetworkGame();
        QTRY_COMPARE_WITH_TIMEOUT(second.messages, (QList<Message>{{6744, "Go", ""}}), 5000);
        QCOMPARE(self.messages, (QList<Message>{{6744, "Go", ""}}));
        QTRY_COMPARE_WITH_TIMEOUT(copy.stateText(2), QStringLiteral("in step"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(copy.stateText(1).contains(QStringLiteral("missed the start")), 5000);
        QVERIFY(said(lines).contains(
            QStringLiteral("player1 (127.0.26.2) did not get the start: Connection refused.")));

        QVERIFY(first.startListening());
        QTRY_COMPARE_WITH_TIMEOUT(first.messages.size(), 3, Delivery::FirstRetryMs * 4 + 5000);
        QCOMPARE(first.messages, (wholeSetup(copy.session(), 0) + QList<Message>{{6744, "Go", ""}}));
        QTRY_VERIFY_WITH_TIMEOUT(said(lines).contains(QStringLiteral("player1 (127.0.26.2) got the start.")),
                                 5000);
        QCOMPARE(said(lines).filter(QStringLiteral("did not get the start")).size(), 1);
        QCOMPARE(copy.stateText(1), QStringLiteral("in step"));
    }

    // On a player's copy too, a player that cannot be reached is named once per outage, however many
    // chat lines go to it.
    void aPlayersCopyNamesAnOutageOnce()
    {
        FakePlayer host(Addresses[0]);
        FakePlayer second(Addresses[2]);
        second.stopListening();
        GameCopy copy{QHostAddress(Addresses[1])};
        copy.session().loadImage(TestSupport::networkGame(Addresses, 1));
        copy.session().decideRole();
        copy.listen();
        QSignalSpy lines(&copy.session(), &GameSession::logged);
        const auto outages = [&] {
            return said(lines).filter(QStringLiteral("player2 (127.0.26.3) cannot be reached")).size();
        };
        // Each line goes once the last one to it has failed: the same outage all along.
        int sent = 0;
        for (const QString& text : {u"one"_qs, u"two"_qs, u"three"_qs}) {
            copy.sendChat(text);
            ++sent;
            QTRY_COMPARE_WITH_TIMEOUT(host.on(6711).size(), sent, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(copy.delivery().status(2).state, Delivery::State::NotReachable, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(copy.delivery().status(2).pending, 0, 5000);
        }
        QCOMPARE(outages(), 1);

        // Back, and gone again: a second outage, a second line.
        QVERIFY(second.startListening());
        copy.sendChat(u"four"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(second.on(6711).size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            said(lines).contains(QStringLiteral("player2 (127.0.26.3) can be reached again.")), 5000);
        second.stopListening();
        copy.sendChat(u"five"_qs);
        copy.sendChat(u"six"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(host.on(6711).size(), 6, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(outages(), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(copy.delivery().status(2).pending, 0, 5000);
        QCOMPARE(outages(), 2);
    }
};

QTEST_MAIN(TestDelivery)
#include "test_delivery.moc"
