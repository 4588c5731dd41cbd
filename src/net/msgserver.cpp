#include "msgserver.h"

#include "framing.h"
#include "inbox.h"
#include "nmmsg.h"
#include "senderpolicy.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <sys/socket.h>

namespace MsgServer {

namespace {

QThread* gThread = nullptr;

// Pending connections the kernel keeps for us: as many as it allows, so that
// a burst of connections is queued (and served or closed by us) rather than
// left to the peers' slow SYN retries. What we serve at once is capped apart.
constexpr int Backlog = SOMAXCONN;
// After a failed accept (no descriptors left), the pause before the next try.
constexpr int AcceptPause = 100;

void stopNetworkThread()
{
    if (!gThread) return;
    gThread->quit();
    gThread->wait();
    delete gThread;
    gThread = nullptr;
}

} // namespace

// One accepted connection: reads the two fields, acknowledges, hands the
// message over and waits (bounded) for the peer to close. Anything else ends
// it silently: no acknowledgement, no message.
class Connection : public QObject
{
public:
    Connection(Worker* worker, Psock::Socket socket)
        : QObject(worker), mWorker(worker), mSocket(std::move(socket)), mNotice(QSocketNotifier::Read, this),
          mTimer(this)
    {
        mTimer.setSingleShot(true);
        connect(&mTimer, &QTimer::timeout, this, [this] { finish(false); });
        mTimer.start(worker->timeOut());
        mNotice.setSocket(mSocket.fd());
        connect(&mNotice, &QSocketNotifier::activated, this, [this] { read(); });
        mNotice.setEnabled(true);
    }

private:
    void read()
    {
        mWorker->buryEnded();
        // One read per notice: more waiting bytes bring another notice.
        char buffer[65536];
        const qint64 n = mSocket.receive(buffer, sizeof buffer);
        if (n == -EAGAIN) return;
        if (n <= 0) {
            finish(n == 0 && mAcknowledged); // the peer's close, or a reset
            return;
        }
        if (mAcknowledged) return; // the peer's business after the acknowledgement is its close
        switch (mFraming.feed(QByteArrayView(buffer, n))) {
        case MessageFraming::State::NeedMore:
            return;
        case MessageFraming::State::Bad:
            finish(false);
            return;
        case MessageFraming::State::Done:
            break;
        }
        mAcknowledged = true;
        const QByteArray ack = MessageFraming::acknowledgement();
        if (mSocket.send(ack.constData(), ack.size()) != ack.size()) {
            finish(false); // the acknowledgement did not go out: no message
            return;
        }
        mWorker->handOver(mFraming.from(), mFraming.message());
        mTimer.start(mWorker->timeOut()); // now for the peer's close
    }

    void finish(bool orderly)
    {
        if (mFinished) return;
        mFinished = true;
        mTimer.stop();
        mNotice.setEnabled(false);
        if (orderly)
            mSocket.close();
        else
            mSocket.abort();
        mWorker->release(this);
    }

    Worker* mWorker;
    Psock::Socket mSocket;
    QSocketNotifier mNotice; // after the socket: unregistered before the socket closes
    QTimer mTimer;
    MessageFraming mFraming;
    bool mAcknowledged = false;
    bool mFinished = false;
};

QThread* networkThread()
{
    // Started by the first server (servers are made on the GUI thread).
    if (!gThread) {
        gThread = new QThread;
        gThread->setObjectName(QStringLiteral("quillmark-network"));
        gThread->start();
        // Ends with the application object, after the windows (and their servers) are gone.
        qAddPostRoutine(stopNetworkThread);
    }
    return gThread;
}

void PolicyHolder::set(std::shared_ptr<const SenderPolicy> policy)
{
    QMutexLocker lock(&mMutex);
    mPolicy = std::move(policy);
}

bool PolicyHolder::allows(const QHostAddress& peer) const
{
    std::shared_ptr<const SenderPolicy> policy;
    {
        QMutexLocker lock(&mMutex);
        policy = mPolicy;
    }
    return policy && policy->allows(peer);
}

Worker::Worker(const Settings& settings) : mSettings(settings) {}

Worker::~Worker()
{
    // The notices go before the sockets close; the connections close with their objects.
    delete mAcceptNotice;
    mAcceptNotice = nullptr;
    buryEnded();
}

Worker* Worker::start(const Settings& settings, const QHostAddress& address, quint16 port)
{
    auto* worker = new Worker(settings);
    worker->moveToThread(networkThread());
    bool listening = false;
    QMetaObject::invokeMethod(
        worker, [&] { listening = worker->listen(address, port); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        destroy(worker);
        return nullptr;
    }
    return worker;
}

void Worker::destroy(Worker* worker)
{
    if (!worker) return;
    // Deleting the worker on its thread closes the listening socket and every
    // live connection with it; nothing of it runs after this returns.
    if (gThread && gThread->isRunning() && QThread::currentThread() != gThread)
        QMetaObject::invokeMethod(
            worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    else
        delete worker;
}

bool Worker::listen(const QHostAddress& address, quint16 port)
{
    int error = 0;
    mListener = Psock::Socket::listen(address, port, Backlog, &error);
    if (!mListener.isValid()) return false;
    mAcceptNotice = new QSocketNotifier(mListener.fd(), QSocketNotifier::Read, this);
    connect(mAcceptNotice, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

void Worker::acceptPending()
{
    buryEnded();
    for (;;) {
        QHostAddress peer;
        int error = 0;
        Psock::Socket socket = mListener.accept(&peer, &error);
        if (!socket.isValid()) {
            if (error == EAGAIN) return;
            if (error == ECONNABORTED || error == EINTR) continue;
            // Out of descriptors or the like: the pending connection stays, so
            // look again a little later rather than spinning on it.
            mAcceptNotice->setEnabled(false);
            QTimer::singleShot(AcceptPause, this, [this] { mAcceptNotice->setEnabled(true); });
            return;
        }
        if (mLive >= mSettings.maxConnections || !mSettings.policy->allows(peer)) {
            // Too many at once, or a sender this copy does not take messages from.
            socket.abort();
            continue;
        }
        ++mLive;
        new Connection(this, std::move(socket));
    }
}

void Worker::release(Connection* connection)
{
    --mLive;
    mEnded.push_back(connection);
}

void Worker::buryEnded()
{
    for (Connection* connection : mEnded)
        delete connection;
    mEnded.clear();
}

void Worker::handOver(const QByteArray& from, const QByteArray& msg)
{
    Inbox::instance().post([owner = mSettings.owner, from, msg] {
        if (owner && owner->OnMSG) owner->OnMSG(from, msg);
    });
}

} // namespace MsgServer
