#pragma once

#include <chrono>
#include <QHostAddress>
#include <QString>

#include "platform/rpc/rpcclient.h"
#include "platform/rpc/wirevalue.h"
#include "shared/remotemethods.h"

namespace zn::load {

// Where a simulated client connects and whom it logs in as.
struct Endpoint {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    QString connectionPassword = QStringLiteral("57396148");
    QString accountFolder;
    QString operatorName;
    QString operatorPassword;  // plain text; the login sends its MD5
    // Every call opens a connection of its own, as clients did before they kept one.
    bool connectPerCall = false;
    // Where its connections leave from (null: the system's choice). A loopback address of its
    // own per client stands for a machine of its own, as the server's caps count by address.
    QHostAddress localAddress;
};

// One simulated user: its own connection, logged in with smDlYz as the client does. Every call
// is timed. Lives on one thread, as RpcClient wants.
class LoadClient {
public:
    // Connects and logs in; false with errorText().
    bool open(const Endpoint& endpoint);
    // Connects a second connection of the session of loggedIn, as the client's polling thread
    // does: its hello names the session, and it makes no login of its own.
    bool attach(const Endpoint& endpoint, const LoadClient& loggedIn);

    // Method M with its request and the Out the client primes, as the client sends them. The
    // time includes the connection when the endpoint asks for one per call.
    template <class M>
    zn::rpc::RpcResult call(const typename M::In& in, const typename M::Out& out = {})
    {
        return call(zn::remote::Qualified<M>(), zn::remote::CallParams<M>(in, out));
    }
    std::chrono::nanoseconds lastCallTime() const { return m_lastCall; }

    const QString& sessionId() const { return m_sessionId; }
    // The user array as the login completed it; every guarded call carries it.
    const zn::rpc::WireValue& user() const { return m_user; }
    bool isConnected() const { return m_rpc.isConnected(); }
    const QString& errorText() const { return m_error; }

private:
    zn::rpc::RpcResult call(const QString& method, const zn::rpc::WireValue& params);
    // To m_endpoint, naming m_sessionId in the hello when there is one.
    bool connect();
    bool login(const Endpoint& endpoint);

    zn::rpc::RpcClient m_rpc;
    Endpoint m_endpoint;
    QString m_sessionId;
    zn::rpc::WireValue m_user;
    std::chrono::nanoseconds m_lastCall{0};
    QString m_error;
};

// What was wrong with a reply of a two-parameter method, or empty when it returned true.
QString replyProblem(const zn::rpc::RpcResult& reply);

// The reply's VarOut in out, and what was wrong with the reply or the message it carries: a
// write that succeeded answers true with an empty ReStr.
template <class Out>
QString checkedReply(const zn::rpc::RpcResult& reply, Out& out)
{
    const QString problem = replyProblem(reply);
    if (reply.ok && !reply.fault && reply.params.isArray() && reply.params.count() > 1)
        out = UnpackRecord<Out>(reply.params.at(1));
    if (!problem.isEmpty())
        return out.ReStr.isEmpty() ? problem : problem + QStringLiteral(": ") + out.ReStr;
    if (!out.ReStr.isEmpty())
        return QStringLiteral("result true with \"%1\"").arg(out.ReStr);
    return {};
}

}  // namespace zn::load
