#pragma once

#include <cstdint>
#include <memory>
#include <QHostAddress>
#include <QString>

#include "platform/rpc/wirecodec.h"
#include "platform/rpc/wirevalue.h"

class QTcpSocket;

namespace zn::rpc {

class FrameSocket;

// What a call came to. A fault means the server's method failed; the connection stays usable.
// Any other failure has closed the connection.
struct RpcResult {
    bool ok = false;
    bool fault = false;
    WireValue result;
    WireValue params;  // the parameters after the call
    QString error;     // for the user, in Chinese
};

inline constexpr int kConnectTimeoutMs = 10000;
inline constexpr int kCallTimeoutMs = 5 * 60 * 1000;

// A blocking connection to an RpcServer. Connect, call and disconnect on the thread that owns
// the client (the main thread or a QThread); each thread that talks to the server has its own.
class RpcClient {
public:
    RpcClient();
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    // What is accepted from the server and refused for sending; applies from the next connect.
    void setLimits(const WireLimits& limits) { m_limits = limits; }
    // The session the hello names from the next connect on (empty: none), so that a connection
    // made after login starts past the server's pre-login stage.
    void setSessionId(const QString& id) { m_sessionId = id; }
    const QString& sessionId() const { return m_sessionId; }
    // The local address connections leave from, from the next connect on (null: the system's
    // choice). Loopback addresses let one machine stand for many.
    void setLocalAddress(const QHostAddress& address) { m_localAddress = address; }

    // TCP connect and handshake within timeoutMs. False with errorText() on failure.
    bool connectToServer(const QString& host, quint16 port, const QString& password,
                         int timeoutMs = kConnectTimeoutMs);
    // timeoutMs is how long the server may stay silent before the call is given up.
    RpcResult call(const QString& method, const WireValue& params, int timeoutMs = kCallTimeoutMs);
    void disconnect();
    // As far as the last read or write has seen.
    bool isConnected() const;
    // Whether a connection kept since the last call still serves: a close by the server shows
    // now. Anything unread is no answer to a call of ours, so the connection is dropped then.
    bool isAlive();
    const QString& errorText() const { return m_error; }

private:
    bool openSocket(const QString& host, quint16 port, int timeoutMs);
    bool greet(const QString& password, int timeoutMs);
    bool send(const WireValue& message, int timeoutMs, QString& error);
    RpcResult awaitAnswer(std::int32_t id, int timeoutMs);
    RpcResult lost(const QString& text);
    std::int32_t nextId();

    WireLimits m_limits;
    QString m_sessionId;
    QHostAddress m_localAddress;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<FrameSocket> m_io;
    std::int32_t m_lastId = 0;
    QString m_error;
};

}  // namespace zn::rpc
