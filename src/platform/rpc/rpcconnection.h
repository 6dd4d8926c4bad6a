#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <QDeadlineTimer>
#include <QString>

#include "platform/rpc/logthrottle.h"
#include "platform/rpc/rpcserver.h"

class QTcpSocket;
class QThread;

namespace zn::rpc {

class FrameSocket;

// Kinds of transport events, each throttled on its own per remote address.
enum class LogEvent {
    Refused,
    Handshake,
    Frame,
    Protocol,
    Timeout,
    Send,
    NotLoggedIn,
    Budget,
    Reply
};

// The server's log: one line at a time, whatever thread writes. Transport events pass a
// throttle, so that junk traffic cannot flood it.
class ServerLog {
public:
    explicit ServerLog(RpcServer::LogFunction sink);
    void write(const QString& line) const;
    // At most one line per address, kind and interval; the next one counts what was held back.
    void event(const QString& address, LogEvent kind, const QString& line);
    // Starts the throttle afresh (at each start of the server).
    void throttleEvery(int intervalMs);

private:
    RpcServer::LogFunction m_sink;
    mutable std::mutex m_mutex;
    std::unique_ptr<LogThrottle> m_throttle;
};

// What every connection of a running server shares.
struct ConnectionEnv {
    RpcHandler& handler;
    const RpcServerSettings& settings;
    ServerLog& log;
    RpcServerCounters& counters;
    DecodeBudget& budget;
};

// One accepted connection and the thread that serves it: handshake, then calls one after
// another until the peer leaves, falls silent, breaks the protocol, or the server stops. Until a
// hello names a live session or a call logs one in, only the pre-login methods may be called,
// under the pre-login limits.
class RpcConnection {
public:
    // Holds its place in the tally until its socket is closed.
    RpcConnection(qintptr descriptor, ConnectionSlot slot, const ConnectionEnv& env);
    ~RpcConnection();  // requests a stop and waits for the thread
    RpcConnection(const RpcConnection&) = delete;
    RpcConnection& operator=(const RpcConnection&) = delete;

    void start();
    // Thread-safe; wakes the connection's thread from a blocking wait.
    void requestStop();
    bool isFinished() const;

private:
    void run();
    void serve(QTcpSocket& socket);
    bool receive(FrameSocket& io, WireValue& message, int silenceMs, QDeadlineTimer deadline,
                 LogEvent timeoutKind, const QString& timeoutText);
    bool receiveCall(FrameSocket& io, WireValue& message);
    bool handshake(FrameSocket& io);
    bool rejectHandshake(const QString& why);
    bool liveSession(const QString& id) const;
    void logIn(FrameSocket& io);
    bool serveCall(FrameSocket& io, const WireValue& message);
    CallOutcome invokeHandler(const QString& method, const WireValue& params) const;
    bool sendAnswer(FrameSocket& io, std::int32_t id, const CallOutcome& outcome);
    void closeSocket(QTcpSocket* socket);
    void log(LogEvent kind, const QString& text) const;

    const qintptr m_descriptor;
    ConnectionSlot m_slot;
    const ConnectionEnv m_env;
    // Absolute, from accept: a hello trickled in byte by byte does not stretch it.
    const QDeadlineTimer m_handshakeDeadline;
    QString m_peer;
    bool m_loggedIn = false;
    std::unique_ptr<QThread> m_thread;
    std::mutex m_mutex;  // orders closing the descriptor against waking it up
    bool m_closed = false;
    std::atomic<bool> m_stopping{false};
};

}  // namespace zn::rpc
