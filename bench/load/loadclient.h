#pragma once

#include <chrono>
#include <QString>

#include "platform/rpc/rpcclient.h"
#include "platform/rpc/wirevalue.h"

namespace zn::load {

// Where a simulated client connects and whom it logs in as.
struct Endpoint {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    QString connectionPassword = QStringLiteral("57396148");
    QString accountFolder;
    QString operatorName;
    QString operatorPassword;  // plain text; the login sends its MD5
};

// One simulated user: its own connection, logged in with smDlYz as the client does. Every call
// is timed. Lives on one thread, as RpcClient wants.
class LoadClient {
public:
    // Connects and logs in; false with errorText().
    bool open(const Endpoint& endpoint);

    // A two-parameter method (VarIn, VarOut) by its short name, e.g. "smGetSj2".
    zn::rpc::RpcResult call(const char* method, const zn::rpc::WireValue& in,
                            const zn::rpc::WireValue& out = {});
    std::chrono::nanoseconds lastCallTime() const { return m_lastCall; }

    const QString& sessionId() const { return m_sessionId; }
    // The user array as the login completed it; every guarded call carries it.
    const zn::rpc::WireValue& user() const { return m_user; }
    bool isConnected() const { return m_rpc.isConnected(); }
    const QString& errorText() const { return m_error; }

private:
    bool login(const Endpoint& endpoint);

    zn::rpc::RpcClient m_rpc;
    QString m_sessionId;
    zn::rpc::WireValue m_user;
    std::chrono::nanoseconds m_lastCall{0};
    QString m_error;
};

// What was wrong with a reply of a two-parameter method, or empty when it returned true.
QString replyProblem(const zn::rpc::RpcResult& reply);

}  // namespace zn::load
