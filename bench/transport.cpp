// Message transport benchmark: SendMsg to a TNMMSGServ on loopback against a
// minimal peer on plain blocking sockets doing the identical exchange
// (connect, the two length-prefixed fields, the 16-byte acknowledgement,
// close), run side by side in one process; then one message fanned out to 11
// players on 127.0.0.2 .. 127.0.0.12. The last line is
// "ratio throughput=T fanout=F": quillmark's messages per second over the
// raw peer's, and quillmark's fan-out time over the raw peer's.
#include "core/net/framing.h"
#include "core/net/inbox.h"
#include "core/net/nmmsg.h"
#include "core/net/senderpolicy.h"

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
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr quint16 QuillPort = 47600;
constexpr quint16 RawPort = 47601;
constexpr quint16 QuillFanoutPort = 47602;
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

Stats summarise(std::vector<double> samples, double totalSeconds)
{
    std::sort(samples.begin(), samples.end());
    Stats s;
    s.perSecond = static_cast<double>(samples.size()) / totalSeconds;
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
        auto server = std::make_unique<TNMMSGServ>();
        server->Port = port;
        server->TimeOut = 8000;
        server->setSenderPolicy(policy);
        server->OnMSG = [&received](const QByteArray&, const QByteArray&) { ++received; };
        if (!server->listen(address)) {
            std::fprintf(stderr, "cannot listen on %s:%d\n", qPrintable(address.toString()), port);
            std::exit(1);
        }
        return server;
    };
    TNMMsg client;
    client.Port = QuillPort;
    client.TimeOut = 8000;
    client.FromName = From;
    const QByteArray wire = MessageFraming::encode(From, Message);

    // --- One peer, one message after another ---
    auto quillServer = makeServer(player(0), QuillPort);
    RawServer rawServer(player(0), RawPort);
    client.Host = player(0).toString();
    for (int i = 0; i < 50; ++i) { // warm up both
        client.SendMsg(Message);
        rawSend(player(0), RawPort, wire);
    }
    std::vector<double> quillSamples, rawSamples;
    double quillSeconds = 0, rawSeconds = 0;
    if (!only.isEmpty()) {
        for (int i = 0; i < rounds * perRound; ++i) {
            if (only == "raw") {
                rawSend(player(0), RawPort, wire);
            } else {
                client.SendMsg(Message);
                if (i % perRound == perRound - 1) drain(received, 50 + i + 1);
            }
        }
        return 0;
    }
    // Each pair of rounds gives one ratio; their median is the throughput
    // ratio, so a burst of load from elsewhere on the machine moves it little.
    std::vector<double> roundRatios;
    for (int round = 0; round < rounds; ++round) {
        const auto quillStart = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto t = Clock::now();
            client.SendMsg(Message);
            quillSamples.push_back(microseconds(Clock::now() - t));
        }
        const double quillRound = microseconds(Clock::now() - quillStart) / 1e6;
        quillSeconds += quillRound;
        drain(received, 50 + (round + 1) * perRound);

        const auto rawStart = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto t = Clock::now();
            rawSend(player(0), RawPort, wire);
            rawSamples.push_back(microseconds(Clock::now() - t));
        }
        const double rawRound = microseconds(Clock::now() - rawStart) / 1e6;
        rawSeconds += rawRound;
        roundRatios.push_back(rawRound / quillRound);
    }
    std::sort(roundRatios.begin(), roundRatios.end());
    const double throughputRatio = roundRatios[roundRatios.size() / 2];
    const Stats quill = summarise(quillSamples, quillSeconds);
    const Stats raw = summarise(rawSamples, rawSeconds);

    // --- One message to 11 players ---
    std::vector<std::unique_ptr<TNMMSGServ>> quillPlayers;
    std::vector<std::unique_ptr<RawServer>> rawPlayers;
    for (int p = 0; p < Players; ++p) {
        quillPlayers.push_back(makeServer(player(p), QuillFanoutPort));
        rawPlayers.push_back(std::make_unique<RawServer>(player(p), RawFanoutPort));
    }
    client.Port = QuillFanoutPort;
    std::vector<double> quillFanout, rawFanout;
    const int before = received;
    for (int i = 0; i < fanouts; ++i) {
        auto t = Clock::now();
        for (int p = 0; p < Players; ++p) { // as the window sends to its players
            client.Host = player(p).toString();
            client.SendMsg(Message);
        }
        quillFanout.push_back(microseconds(Clock::now() - t));
        drain(received, before + (i + 1) * Players);

        t = Clock::now();
        for (int p = 0; p < Players; ++p)
            rawSend(player(p), RawFanoutPort, wire);
        rawFanout.push_back(microseconds(Clock::now() - t));
    }
    std::sort(quillFanout.begin(), quillFanout.end());
    std::sort(rawFanout.begin(), rawFanout.end());
    const double quillFan = quillFanout[quillFanout.size() / 2];
    const double rawFan = rawFanout[rawFanout.size() / 2];

    std::printf("transport: %d messages per side, %zu-byte exchange on loopback\n", rounds * perRound,
                static_cast<size_t>(wire.size()) + MessageFraming::AcknowledgementSize);
    std::printf("%-12s %12s %12s %12s\n", "", "msgs/s", "median us", "p99 us");
    std::printf("%-12s %12.0f %12.1f %12.1f\n", "quillmark", quill.perSecond, quill.median, quill.p99);
    std::printf("%-12s %12.0f %12.1f %12.1f\n", "raw socket", raw.perSecond, raw.median, raw.p99);
    std::printf("fan-out to %d players (127.0.0.2-%d), median of %d: quillmark %.0f us, raw socket %.0f us\n",
                Players, 1 + Players, fanouts, quillFan, rawFan);
    std::printf("ratio throughput=%.2f fanout=%.2f\n", throughputRatio, quillFan / rawFan);
    return 0;
}
