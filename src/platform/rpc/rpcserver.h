#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include "platform/rpc/connectiontally.h"
#include "platform/rpc/decodebudget.h"
#include "platform/rpc/framesocket.h"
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
    // Set by a successful call that logged a session in: its connection leaves the pre-login
    // stage.
    QString sessionEstablished;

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
    // Whether a session id named in a hello belongs to a session logged in now; such a
    // connection starts past the pre-login stage. An exception counts as false.
    virtual bool sessionIsLive(const QString& /*id*/) { return false; }
};

inline constexpr qsizetype kKiB = 1024;
inline constexpr qsizetype kMiB = 1024 * kKiB;

// Every limit is documented with its default in docs/protocol.md.
struct RpcServerSettings {
    QHostAddress address = QHostAddress(QHostAddress::Any);
    quint16 port = 0;  // 0 picks a free port
    QString password;  // what the hello must carry

    // Each client keeps two connections: 300 clients and room to spare.
    int maxConnections = 1024;
    // Below maxConnections, so that neither one address nor a crowd of strangers that never
    // log in can take every place.
    int maxConnectionsPerAddress = 32;
    int maxPreLoginConnections = 64;

    // From accept to the welcome, however busy the peer is: a trickling hello gains nothing.
    int handshakeTimeoutMs = 10 * 1000;
    // Before login, each call must arrive whole within this time after the previous answer.
    int preLoginIdleTimeoutMs = 30 * 1000;
    // After login, the silence that closes a connection (clients reconnect by design).
    int idleTimeoutMs = 5 * 60 * 1000;
    // A client that takes its answer slower than this, measured over each window, is dropped.
    SendRate minSendRate{4 * kKiB, 30 * 1000};

    // A stranger gets no large allocation before the password check.
    WireLimits handshakeLimits{4 * kKiB, 64 * kKiB, 2, 16};
    // The calls before login are small; a compressed bomb stops at the payload limit.
    WireLimits preLoginLimits{64 * kKiB, 256 * kKiB, 32, 16 * 1024};
    WireLimits callLimits{8 * kMiB, 16 * kMiB, 32, 1024 * 1024};
    // The only methods a connection may call before login; the program names its own.
    QStringList preLoginMethods;

    // Payloads of largeDecodeThreshold bytes or more, summed over all connections while they
    // are decoded and their call runs, stay within largeDecodeBudget; a frame that does not fit
    // closes its connection.
    qsizetype largeDecodeThreshold = 1 * kMiB;
    qsizetype largeDecodeBudget = 64 * kMiB;
    // An answer is encoded no further than this; a larger one becomes a fault.
    qsizetype maxReplyPayload = 64 * kMiB;

    // Transport events are logged once per remote address, kind and interval.
    int logIntervalMs = 60 * 1000;
};

// Activity since construction; readable from any thread.
struct RpcServerCounters {
    std::atomic<std::int64_t> callsServed{0};
    std::atomic<std::int64_t> connectionsRefused{0};  // over a connection cap
    std::atomic<std::int64_t> handshakesFailed{0};    // closed before the password was accepted
    std::atomic<std::int64_t> callsRefusedBeforeLogin{0};
    std::atomic<std::int64_t> largeDecodesRefused{0};  // no room in the decode budget
};

// The remote address of the call the calling thread is serving, for a handler that wants to know
// who is asking (failed logins are counted per address); empty outside a call.
QString currentCallerAddress();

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

    int openConnections() const { return m_tally.open(); }
    int preLoginConnections() const { return m_tally.preLogin(); }
    std::int64_t callsServed() const { return m_counters.callsServed; }
    std::int64_t connectionsRefused() const { return m_counters.connectionsRefused; }
    std::int64_t handshakesFailed() const { return m_counters.handshakesFailed; }
    std::int64_t callsRefusedBeforeLogin() const { return m_counters.callsRefusedBeforeLogin; }
    std::int64_t largeDecodesRefused() const { return m_counters.largeDecodesRefused; }

private:
    void acceptLoop(std::promise<QString>& ready);
    void accept(qintptr descriptor);
    void reapFinished();

    RpcHandler& m_handler;
    RpcServerSettings m_settings;
    RpcServerSettings m_active;  // the running copy, unchanged until stop()
    std::unique_ptr<ServerLog> m_log;
    RpcServerCounters m_counters;
    ConnectionTally m_tally;
    std::unique_ptr<DecodeBudget> m_budget;  // sized by the running settings
    QString m_error;
    std::atomic<quint16> m_port{0};

    std::unique_ptr<QThread> m_acceptThread;
    class Listener;
    Listener* m_listener = nullptr;  // lives on the accept thread while it runs
    // Touched by the accept thread while it runs and by stop() once it has ended.
    std::list<std::unique_ptr<RpcConnection>> m_connections;
};

}  // namespace zn::rpc
