/*
 * Runs the listening side. start spawns an accept thread, which listens and then reports success
 * or an error text through a promise. The thread then runs an event loop in which each incoming
 * descriptor is checked against the tally and handed to a new RpcConnection with its own thread.
 * Settings are copied to m_active at start, and connections keep references to that copy. stop
 * quits the loop, joins the accept thread, wakes every connection and then destroys them. Finished
 * connections are reaped at each accept.
 */
#include "platform/rpc/rpcserver.h"

#include <sys/resource.h>

#include <algorithm>
#include <QEventLoop>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include "platform/rpc/nativesocket.h"
#include "platform/rpc/rpcconnection.h"

namespace zn::rpc {

namespace {

constexpr int kAcceptRetryMs = 1000;
// Descriptors besides the connections: database files, logs, the listener.
constexpr rlim_t kOtherDescriptors = 256;

// Every connection holds a descriptor, and the usual soft limit (1024) would refuse connections
// below the cap: raise it as far as the hard limit allows.
void allowDescriptorsFor(int connections)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    // For example, 2000 connections want 2256 descriptors; a negative count is taken as 0.
    const rlim_t wanted = rlim_t(std::max(connections, 0)) + kOtherDescriptors;
    if (limit.rlim_cur >= wanted)
        return;
    // With a hard limit of 4096 the soft limit becomes 2256. With a hard limit of 1500 it becomes
    // 1500.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

QString listenError(const QTcpServer& server, quint16 port)
{
    switch (server.serverError()) {
        case QAbstractSocket::AddressInUseError:
            return QStringLiteral("端口%1已被占用").arg(port);
        case QAbstractSocket::SocketAccessError:
            return QStringLiteral("没有使用端口%1的权限").arg(port);
        case QAbstractSocket::SocketAddressNotAvailableError:
            return QStringLiteral("本机没有要监听的地址");
        default:
            return QStringLiteral("无法监听端口%1：%2").arg(port).arg(server.errorString());
    }
}

QString refusalText(ConnectionTally::Refusal why, const RpcServerSettings& s)
{
    switch (why) {
        case ConnectionTally::Refusal::PerAddress:
            return QStringLiteral("来自此地址的连接数已达上限%1，新连接已关闭")
                .arg(s.maxConnectionsPerAddress);
        case ConnectionTally::Refusal::PreLogin:
            return QStringLiteral("未登录的连接数已达上限%1，新连接已关闭")
                .arg(s.maxPreLoginConnections);
        default:
            return QStringLiteral("连接数已达上限%1，新连接已关闭").arg(s.maxConnections);
    }
}

}  // namespace

CallOutcome CallOutcome::success(const WireValue& result, const WireValue& params)
{
    return CallOutcome{true, result, params, {}, {}};
}

CallOutcome CallOutcome::failure(const QString& text)
{
    return CallOutcome{false, {}, {}, text, {}};
}

// Accepts on the accept thread, inside its own event loop.
class RpcServer::Listener : public QTcpServer {
public:
    explicit Listener(RpcServer& server) : m_server(server)
    {
        // Out of descriptors, Qt pauses accepting for good; try again later instead.
        connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            // This line bypasses the throttle, since the pause below allows at most about one
            // error per second.
            m_server.m_log->write(QStringLiteral("接受连接失败：") + errorString());
            pauseAccepting();
            // The single-shot timer runs on the accept thread, so resumeAccepting is called there.
            QTimer::singleShot(kAcceptRetryMs, this, [this] { resumeAccepting(); });
        });
    }

    void runLoop() { m_loop.exec(); }
    // Thread-safe: the loop quits when the accept thread gets to the event.
    void quitSoon()
    {
        // The queued call runs on the listener's thread, so quit reaches the loop from the thread
        // that runs it.
        QMetaObject::invokeMethod(
            this, [this] { m_loop.quit(); }, Qt::QueuedConnection);
    }

protected:
    // This runs on the accept thread, so accept and reapFinished never run at the same time.
    void incomingConnection(qintptr descriptor) override { m_server.accept(descriptor); }

private:
    RpcServer& m_server;
    QEventLoop m_loop;
};

RpcServer::RpcServer(RpcHandler& handler, const RpcServerSettings& settings, LogFunction log)
    : m_handler(handler), m_settings(settings), m_log(std::make_unique<ServerLog>(std::move(log)))
{
}

RpcServer::~RpcServer()
{
    stop();
}

bool RpcServer::start()
{
    stop();
    // Connections hold references to m_active, so later changes to m_settings cannot affect a
    // running server.
    m_active = m_settings;
    m_budget =
        std::make_unique<DecodeBudget>(m_active.largeDecodeBudget, m_active.largeDecodeThreshold);
    m_log->throttleEvery(m_active.logIntervalMs);
    allowDescriptorsFor(m_active.maxConnections);
    auto ready = std::make_shared<std::promise<QString>>();
    std::future<QString> listening = ready->get_future();
    m_acceptThread.reset(QThread::create([this, ready] { acceptLoop(*ready); }));
    m_acceptThread->start();
    // start blocks until the accept thread has listened or failed.
    m_error = listening.get();
    if (m_error.isEmpty()) {
        m_log->write(QStringLiteral("服务已启动，端口%1").arg(port()));
        return true;
    }
    // After a failure acceptLoop has already returned, so wait only joins the thread.
    m_acceptThread->wait();
    m_acceptThread.reset();
    m_log->write(QStringLiteral("服务启动失败：") + m_error);
    return false;
}

void RpcServer::acceptLoop(std::promise<QString>& ready)
{
    Listener listener(*this);
    // The backlog follows maxConnections, clamped to between 50 and 1024: 10 gives 50, and 5000
    // gives 1024.
    listener.setListenBacklogSize(std::clamp(m_active.maxConnections, 50, 1024));
    if (!listener.listen(m_active.address, m_active.port)) {
        ready.set_value(listenError(listener, m_active.port));
        return;
    }
    // Read after listen, so a port of 0 in the settings yields the port actually chosen.
    m_port = listener.serverPort();
    // The listener lives on this thread's stack until runLoop returns; stop uses the pointer only
    // before joining.
    m_listener = &listener;
    // Set last, so start sees m_port and m_listener already filled in.
    ready.set_value(QString());
    listener.runLoop();
}

void RpcServer::accept(qintptr descriptor)
{
    // Finished connections released their slots in run; reaping here only frees the objects.
    reapFinished();
    const QString address = peerAddressOf(descriptor);
    if (address.isEmpty()) {
        // Gone before it was accepted: nothing to serve, nothing worth a line.
        closeNativeSocket(descriptor);
        return;
    }
    const ConnectionTally::Caps caps{m_active.maxConnections, m_active.maxConnectionsPerAddress,
                                     m_active.maxPreLoginConnections};
    ConnectionTally::Refusal why = ConnectionTally::Refusal::None;
    // admit fills why only when it refuses.
    std::optional<ConnectionSlot> slot = m_tally.admit(address, caps, why);
    if (!slot) {
        ++m_counters.connectionsRefused;
        m_log->event(address, LogEvent::Refused,
                     address + QStringLiteral("：") + refusalText(why, m_active));
        closeNativeSocket(descriptor);
        return;
    }
    // env refers to server members that outlive every connection, because stop destroys all
    // connections first.
    const ConnectionEnv env{m_handler, m_active, *m_log, m_counters, *m_budget};
    m_connections.push_back(std::make_unique<RpcConnection>(descriptor, std::move(*slot), env));
    m_connections.back()->start();
}

void RpcServer::reapFinished()
{
    // Destroying a finished connection does not block, since its thread has already ended.
    m_connections.remove_if([](const auto& c) { return c->isFinished(); });
}

void RpcServer::stop()
{
    if (!m_acceptThread)
        return;
    // The listener stops first, so no new connection appears while the others are torn down.
    m_listener->quitSoon();
    m_acceptThread->wait();
    m_acceptThread.reset();
    m_listener = nullptr;
    // Wake them all first so that they wind down side by side; clearing waits for each.
    for (const auto& connection : m_connections)
        connection->requestStop();
    // Each destructor waits for its own thread, and all threads were woken above.
    m_connections.clear();
    m_port = 0;
    m_log->write(QStringLiteral("服务已停止"));
}

}  // namespace zn::rpc
