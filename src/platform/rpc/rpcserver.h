#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <QHostAddress>
#include <QString>

#include "platform/rpc/wirecodec.h"
#include "platform/rpc/wirevalue.h"

class QThread;

namespace zn::rpc {

// What a call came to: a reply (result and the parameters after the call, an array) or a fault.
struct CallOutcome {
    bool ok = false;
    WireValue result;
    WireValue params;
    QString faultText;

    static CallOutcome success(const WireValue& result, const WireValue& params);
    static CallOutcome failure(const QString& text);
};

// The server's side of every call. Called on the connections' threads, several at a time, so it
// must be thread-safe. An exception that escapes becomes a fault with its message; an unknown
// method is for the handler to answer with a fault.
class RpcHandler {
public:
    virtual ~RpcHandler() = default;
    virtual CallOutcome call(const QString& method, const WireValue& params) = 0;
};

struct RpcServerSettings {
    QHostAddress address = QHostAddress(QHostAddress::Any);
    quint16 port = 1687;  // 0 picks a free port
    QString password = QStringLiteral("57396148");
    int maxConnections = 256;
    int idleTimeoutMs = 30 * 60 * 1000;
    // Until the password has been checked.
    int handshakeTimeoutMs = 30 * 1000;
    WireLimits callLimits;
    // A stranger gets no large allocation before the password check.
    WireLimits handshakeLimits{4 * 1024, 64 * 1024, 2};
};

// Activity since construction; readable from any thread.
struct RpcServerCounters {
    std::atomic<int> openConnections{0};
    std::atomic<std::int64_t> callsServed{0};
    std::atomic<std::int64_t> connectionsRefused{0};  // over the connection cap
    std::atomic<std::int64_t> handshakesFailed{0};    // closed before the password was accepted
};

class RpcConnection;
class ServerLog;

// The TCP server: one accept thread, one thread per connection, calls on a connection one after
// another. start() and stop() belong to one controlling thread; never call stop() from a handler.
class RpcServer {
public:
    using LogFunction = std::function<void(const QString&)>;

    // The handler and the log function must outlive every start() until stop(). The log
    // function is called from many threads, one call at a time.
    explicit RpcServer(RpcHandler& handler, const RpcServerSettings& settings = {},
                       LogFunction log = {});
    ~RpcServer();
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    // Takes effect at the next start().
    void setSettings(const RpcServerSettings& settings) { m_settings = settings; }
    const RpcServerSettings& settings() const { return m_settings; }

    // Restarts a running server. False, with errorText(), when the port cannot be listened on.
    bool start();
    // Closes the listener and every connection; a call in progress finishes first (its reply is
    // dropped). On return no thread of this server runs and the handler is not in use.
    void stop();
    bool isRunning() const { return m_acceptThread != nullptr; }
    quint16 port() const { return m_port; }
    const QString& errorText() const { return m_error; }

    int openConnections() const { return m_counters.openConnections; }
    std::int64_t callsServed() const { return m_counters.callsServed; }
    std::int64_t connectionsRefused() const { return m_counters.connectionsRefused; }
    std::int64_t handshakesFailed() const { return m_counters.handshakesFailed; }

private:
    void acceptLoop(std::promise<QString>& ready);
    void accept(qintptr descriptor);
    void reapFinished();

    RpcHandler& m_handler;
    RpcServerSettings m_settings;
    RpcServerSettings m_active;  // the running copy, unchanged until stop()
    std::unique_ptr<ServerLog> m_log;
    RpcServerCounters m_counters;
    QString m_error;
    std::atomic<quint16> m_port{0};

    std::unique_ptr<QThread> m_acceptThread;
    class Listener;
    Listener* m_listener = nullptr;  // lives on the accept thread while it runs
    // Touched by the accept thread while it runs and by stop() once it has ended.
    std::list<std::unique_ptr<RpcConnection>> m_connections;
};

}  // namespace zn::rpc
