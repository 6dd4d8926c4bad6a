#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <QString>

#include "platform/rpc/rpcserver.h"

class QTcpSocket;
class QThread;

namespace zn::rpc {

class FrameSocket;

// The server's log: one line at a time, whatever thread writes.
class ServerLog {
public:
    explicit ServerLog(RpcServer::LogFunction sink) : m_sink(std::move(sink)) {}
    void write(const QString& line) const;

private:
    RpcServer::LogFunction m_sink;
    mutable std::mutex m_mutex;
};

// What every connection of a running server shares.
struct ConnectionEnv {
    RpcHandler& handler;
    const RpcServerSettings& settings;
    const ServerLog& log;
    RpcServerCounters& counters;
};

// One accepted connection and the thread that serves it: handshake, then calls one after
// another until the peer leaves, falls silent, breaks the protocol, or the server stops.
class RpcConnection {
public:
    // Counts itself in counters.openConnections until its socket is closed.
    RpcConnection(qintptr descriptor, const ConnectionEnv& env);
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
    bool receive(FrameSocket& io, WireValue& message, int silenceMs, const char* stage);
    bool handshake(FrameSocket& io);
    bool rejectHandshake(const QString& why);
    bool serveCall(FrameSocket& io, const WireValue& message);
    CallOutcome invokeHandler(const QString& method, const WireValue& params) const;
    bool sendAnswer(FrameSocket& io, std::int32_t id, const CallOutcome& outcome);
    void closeSocket(QTcpSocket* socket);
    void log(const QString& text) const;

    const qintptr m_descriptor;
    const ConnectionEnv m_env;
    QString m_peer;
    std::unique_ptr<QThread> m_thread;
    std::mutex m_mutex;  // orders closing the descriptor against waking it up
    bool m_closed = false;
    std::atomic<bool> m_stopping{false};
};

}  // namespace zn::rpc
