#include "msgserver.h"

#include "framing.h"
#include "inbox.h"
#include "nmmsg.h"
#include "senderpolicy.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace MsgServer {

namespace {

QThread* gThread = nullptr;

void stopNetworkThread()
{
    if (!gThread) return;
    gThread->quit();
    gThread->wait();
    delete gThread;
    gThread = nullptr;
}

// One accepted connection: reads the two fields, acknowledges, hands the
// message over and waits (bounded) for the peer to close. Anything else ends
// it silently: no acknowledgement, no message.
class Connection : public QObject
{
public:
    Connection(Worker* worker, QTcpSocket* socket) : QObject(worker), mWorker(worker), mSocket(socket)
    {
        socket->setParent(this);
        mTimer.setSingleShot(true);
        connect(&mTimer, &QTimer::timeout, this, [this] { finish(); });
        connect(socket, &QIODevice::readyRead, this, [this] { read(); });
        connect(socket, &QAbstractSocket::disconnected, this, [this] { finish(); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this] { finish(); });
        mTimer.start(worker->timeOut());
        read(); // bytes may have come with the connection
    }
    ~Connection() override { mSocket->disconnect(this); }

private:
    void read()
    {
        if (mFinished) return;
        const QByteArray bytes = mSocket->readAll();
        if (mAcknowledged) return; // the peer's business after the acknowledgement is its close
        switch (mFraming.feed(bytes)) {
        case MessageFraming::State::NeedMore:
            return;
        case MessageFraming::State::Bad:
            finish();
            return;
        case MessageFraming::State::Done:
            break;
        }
        mAcknowledged = true;
        mSocket->write(MessageFraming::acknowledgement());
        mSocket->flush();
        if (mFinished || mSocket->state() != QAbstractSocket::ConnectedState)
            return; // the acknowledgement could not go out: no message
        mWorker->handOver(mFraming.from(), mFraming.message());
        mTimer.start(mWorker->timeOut()); // now for the peer's close
    }

    void finish()
    {
        if (mFinished) return;
        mFinished = true;
        mTimer.stop();
        mSocket->abort();
        mWorker->release();
        deleteLater();
    }

    Worker* mWorker;
    QTcpSocket* mSocket;
    QTimer mTimer;
    MessageFraming mFraming;
    bool mAcknowledged = false;
    bool mFinished = false;
};

} // namespace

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
    mServer = new QTcpServer(this);
    mServer->setProxy(QNetworkProxy::NoProxy);
    connect(mServer, &QTcpServer::newConnection, this, [this] { acceptPending(); });
    return mServer->listen(address, port);
}

void Worker::acceptPending()
{
    while (QTcpSocket* socket = mServer->nextPendingConnection()) {
        if (mLive >= mSettings.maxConnections || !mSettings.policy->allows(socket->peerAddress())) {
            // Too many at once, or a sender this copy does not take messages from.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++mLive;
        new Connection(this, socket);
    }
}

void Worker::release()
{
    --mLive;
}

void Worker::handOver(const QByteArray& from, const QByteArray& msg)
{
    Inbox::instance().post([owner = mSettings.owner, from, msg] {
        if (owner && owner->OnMSG) owner->OnMSG(from, msg);
    });
}

} // namespace MsgServer
