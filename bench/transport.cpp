// Message transport benchmark: MessageClient::send to a MessageServer on loopback against a
// minimal peer on plain blocking sockets doing the identical exchange
// (connect, the two length-prefixed fields, the 16-byte acknowledgement,
// close), run side by side in one process; then one message fanned out to 11
// players on 127.0.0.2 .. 127.0.0.12 through the program's delivery (as the
// window sends), against the raw peer sending to each in turn; then the same
// fan-out with the first of the 11 players silent (it takes connections and
// never answers). The last line is "ratio throughput=T fanout=F silent=S":
// quillmark's messages per second over the raw peer's, quillmark's fan-out
// time over the raw peer's, and the time until the other 10 players hold a
// change with one silent over the healthy fan-out's time.
//
// Every thread of the process runs on one CPU, the same for both sides. On
// a virtual machine a wake-up of a thread on the other CPU costs tens of
// microseconds (the other virtual CPU has to be woken from its idle state),
// so two threads that land on different CPUs measure the hypervisor, not the
// exchange: left to the scheduler, the raw peer's two threads took about
// 23 us a message on one CPU and 65 us on two, and which one a run got
// decided its figure. The rounds alternate which side goes first, and each
// side's figure is the median of its rounds.
#include "core/game/demogame.h"
#include "core/net/framing.h"
#include "core/net/inbox.h"
#include "core/net/messageserver.h"
#include "core/net/senderpolicy.h"
#include "core/session/catalogue.h"
#include "core/session/delivery.h"
#include "core/session/gamesession.h"
#include "support/messageclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr quint16 QuillPort = 47600;
constexpr quint16 RawPort = 47601;
constexpr quint16 RawFanoutPort = 47603;
constexpr int Players = 11;

const QByteArray From = QByteArrayLiteral("bench");
const QByteArray Message = QByteArrayLiteral("a chat line of ordinary length");

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

sockaddr_in socketAddress(const QHostAddress& address, quint16 port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address.toIPv4Address());
    return in;
}

bool readExactly(int fd, char* into, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::read(fd, into, n);
        if (got <= 0) return false;
        into += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const char* from, size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, from, n);
        if (put <= 0) return false;
        from += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// The raw peer's server: one blocking thread, one connection after another.
class RawServer
{
public:
    RawServer(const QHostAddress& address, quint16 port)
    {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(mFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const sockaddr_in in = socketAddress(address, port);
        if (::bind(mFd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 || ::listen(mFd, 64) != 0) {
            std::fprintf(stderr, "raw server: cannot listen on %s:%d\n", qPrintable(address.toString()),
                         port);
            std::exit(1);
        }
        mThread = std::thread([this] { run(); });
    }
    ~RawServer()
    {
        mStopping = true;
        ::shutdown(mFd, SHUT_RDWR);
        mThread.join();
        ::close(mFd);
    }
    int served() const { return mServed; }

private:
    void run()
    {
        while (!mStopping) {
            const int c = ::accept(mFd, nullptr, nullptr);
            if (c < 0) continue;
            serve(c);
            ::close(c);
        }
    }
    void serve(int c)
    {
        char field[MessageFraming::MaxField];
        for (int i = 0; i < 2; ++i) {
            char digits[5] = {};
            if (!readExactly(c, digits, 4)) return;
            const int length = std::atoi(digits);
            if (length > 0 && !readExactly(c, field, static_cast<size_t>(length))) return;
        }
        const QByteArray ack = MessageFraming::acknowledgement();
        if (!writeAll(c, ack.constData(), static_cast<size_t>(ack.size()))) return;
        ++mServed;
        char rest;
        while (::read(c, &rest, 1) > 0) {
        }
    }

    int mFd = -1;
    std::atomic<bool> mStopping{false};
    std::atomic<int> mServed{0};
    std::thread mThread;
};

// A player that takes connections and never answers: a listening socket nobody accepts from.
class SilentServer
{
public:
    SilentServer(const QHostAddress& address, quint16 port)
    {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(mFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const sockaddr_in in = socketAddress(address, port);
        if (::bind(mFd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 || ::listen(mFd, 1024) != 0) {
            std::fprintf(stderr, "silent server: cannot listen on %s:%d\n", qPrintable(address.toString()),
                         port);
            std::exit(1);
        }
    }
    ~SilentServer() { ::close(mFd); }

private:
    int mFd = -1;
};

// The raw peer's client: the same exchange on a blocking socket.
void rawSend(const QHostAddress& address, quint16 port, const QByteArray& wire)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in in = socketAddress(address, port);
    char ack[MessageFraming::AcknowledgementSize];
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 ||
        !writeAll(fd, wire.constData(), static_cast<size_t>(wire.size())) ||
        !readExactly(fd, ack, sizeof ack)) {
        std::fprintf(stderr, "raw send to %s failed\n", qPrintable(address.toString()));
        std::exit(1);
    }
    ::close(fd);
}

struct Stats
{
    double perSecond = 0;
    double median = 0;
    double p99 = 0;
};

// Keeps this thread and every thread made after it on the CPU it runs on now; returns that CPU.
int stayOnThisCpu()
{
    const int cpu = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (cpu >= 0) CPU_SET(cpu, &set);
    if (cpu < 0 || sched_setaffinity(0, sizeof set, &set) != 0) {
        std::fprintf(stderr, "cannot keep the benchmark on one CPU\n");
        std::exit(1);
    }
    return cpu;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// roundSeconds: the time of each round of perRound messages.
Stats summarise(std::vector<double> samples, const std::vector<double>& roundSeconds, int perRound)
{
    std::sort(samples.begin(), samples.end());
    Stats s;
    s.perSecond = perRound / median(roundSeconds);
    s.median = samples[samples.size() / 2];
    s.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    return s;
}

QHostAddress player(int p)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + p));
}

// Lets the inbox hand every received message to its handler (bounded).
void drain(const std::atomic<int>& received, int expected)
{
    QElapsedTimer waited;
    waited.start();
    while (received < expected && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (received < expected) {
        std::fprintf(stderr, "only %d of %d messages arrived\n", received.load(), expected);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread is made (Qt's network thread, the raw servers): they all inherit it.
    const int cpu = stayOnThisCpu();
    QCoreApplication app(argc, argv);
    const int rounds = 100; // short blocks, alternating, so both sides meet the same machine load
    const int perRound = argc > 1 ? std::max(10, std::atoi(argv[1])) : 20;
    const int fanouts = 100;
    // A second argument "quillmark" or "raw" runs only that side's single-peer loop (for profiling).
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();

    // The program's side: servers that take messages from this machine.
    const auto policy = SenderPolicy::create({}, true);
    std::atomic<int> received{0};
    const auto makeServer = [&](const QHostAddress& address, quint16 port) {
        auto server = std::make_unique<MessageServer>(port);
        server->setTimeOut(8000);
        server->setSenderPolicy(policy);
        server->setMessageHandler(
            [&received](const QByteArray&, const QByteArray&, const QHostAddress&) { ++received; });
        if (!server->listen(address)) {
            std::fprintf(stderr, "cannot listen on %s:%d\n", qPrintable(address.toString()), port);
            std::exit(1);
        }
        return server;
    };
    MessageClient client;
    client.setPort(QuillPort);
    client.setTimeOut(8000);
    client.setSenderField(From);
    const QByteArray wire = MessageFraming::encode(From, Message);

    // --- One peer, one message after another ---
    auto quillServer = makeServer(player(0), QuillPort);
    RawServer rawServer(player(0), RawPort);
    client.setHost(player(0).toString());
    for (int i = 0; i < 50; ++i) { // warm up both
        client.send(Message);
        rawSend(player(0), RawPort, wire);
    }
    std::vector<double> quillSamples, rawSamples, quillRounds, rawRounds;
    if (!only.isEmpty()) {
        for (int i = 0; i < rounds * perRound; ++i) {
            if (only == "raw") {
                rawSend(player(0), RawPort, wire);
            } else {
                client.send(Message);
                if (i % perRound == perRound - 1) drain(received, 50 + i + 1);
            }
        }
        return 0;
    }
    // Each pair of rounds gives one ratio; their median is the throughput
    // ratio, so a burst of load from elsewhere on the machine moves it little.
    std::vector<double> roundRatios;
    const auto quillRound = [&](int round) {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto t = Clock::now();
            client.send(Message);
            quillSamples.push_back(microseconds(Clock::now() - t));
        }
        // Until the window has taken them all: a message costs its handling too.
        drain(received, 50 + (round + 1) * perRound);
        quillRounds.push_back(microseconds(Clock::now() - start) / 1e6);
    };
    const auto rawRound = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto t = Clock::now();
            rawSend(player(0), RawPort, wire);
            rawSamples.push_back(microseconds(Clock::now() - t));
        }
        rawRounds.push_back(microseconds(Clock::now() - start) / 1e6);
    };
    for (int round = 0; round < rounds; ++round) {
        // Each side goes first in every other pair: neither always meets the other's leftovers.
        if (round % 2 == 0) {
            quillRound(round);
            rawRound();
        } else {
            rawRound();
            quillRound(round);
        }
        roundRatios.push_back(rawRounds.back() / quillRounds.back());
    }
    const double throughputRatio = median(roundRatios);
    const Stats quill = summarise(quillSamples, quillRounds, perRound);
    const Stats raw = summarise(rawSamples, rawRounds, perRound);

    // --- One message to 11 players, as the window sends it, and with one of them silent ---
    // The host's session: a network game of the host and the 11 players.
    QStringList names{QStringLiteral("host")}, addresses{QStringLiteral("127.0.0.1")};
    for (int p = 0; p < Players; ++p) {
        names << QStringLiteral("player%1").arg(p + 1);
        addresses << player(p).toString();
    }
    GameSession session;
    session.loadImage(DemoGame::makeNetwork(names, addresses, 0));
    session.decideRole();
    // Apart, as two games: a player's messages go out in order, so the silent
    // player's queue must not hold its own healthy messages.
    Delivery delivery(session, QHostAddress());
    Delivery withSilent(session, QHostAddress());
    // Healthy players on the chat port; on the changes port the first player is silent.
    const quint16 healthyPort = Catalogue::port(Catalogue::Chat);
    const quint16 silentPort = Catalogue::port(Catalogue::Changes);
    std::vector<std::unique_ptr<MessageServer>> quillPlayers;
    std::vector<std::unique_ptr<RawServer>> rawPlayers;
    for (int p = 0; p < Players; ++p) {
        quillPlayers.push_back(makeServer(player(p), healthyPort));
        if (p > 0) quillPlayers.push_back(makeServer(player(p), silentPort));
        rawPlayers.push_back(std::make_unique<RawServer>(player(p), RawFanoutPort));
    }
    SilentServer silent(player(0), silentPort);
    std::vector<double> quillFanout, rawFanout, silentFanout;
    for (int i = 0; i < fanouts; ++i) {
        int before = received;
        auto t = Clock::now();
        delivery.sendToPlayers({Catalogue::Chat, From, Message});
        drain(received, before + Players);
        quillFanout.push_back(microseconds(Clock::now() - t));

        before = received;
        t = Clock::now();
        withSilent.sendToPlayers({Catalogue::Changes, From, Message});
        drain(received, before + Players - 1);
        silentFanout.push_back(microseconds(Clock::now() - t));

        t = Clock::now();
        for (int p = 0; p < Players; ++p)
            rawSend(player(p), RawFanoutPort, wire);
        rawFanout.push_back(microseconds(Clock::now() - t));
    }
    const double quillFan = median(quillFanout);
    const double rawFan = median(rawFanout);
    const double silentFan = median(silentFanout);

    std::printf("transport: %d messages per side in %d alternating rounds, %zu-byte exchange on loopback, "
                "all threads on CPU %d\n",
                rounds * perRound, rounds,
                static_cast<size_t>(wire.size()) + MessageFraming::AcknowledgementSize, cpu);
    std::printf("%-12s %12s %12s %12s\n", "", "msgs/s", "median us", "p99 us");
    std::printf("%-12s %12.0f %12.1f %12.1f\n", "quillmark", quill.perSecond, quill.median, quill.p99);
    std::printf("%-12s %12.0f %12.1f %12.1f\n", "raw socket", raw.perSecond, raw.median, raw.p99);
    std::printf("fan-out to %d players (127.0.0.2-%d), median of %d: quillmark %.0f us, raw socket %.0f us\n",
                Players, 1 + Players, fanouts, quillFan, rawFan);
    std::printf("fan-out with player 1 silent, until the other %d hold it, median of %d: %.0f us\n",
                Players - 1, fanouts, silentFan);
    std::printf("ratio throughput=%.2f fanout=%.2f silent=%.2f\n", throughputRatio, quillFan / rawFan,
                silentFan / quillFan);
    return 0;
}
