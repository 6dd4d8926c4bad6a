/*
 * Provides the client connection used by the load scenarios. open connects and logs in, attach
 * reuses another client's session and user on a connection of its own, and call times every remote
 * call. connect passes the current session ID to the RPC layer. When connectPerCall is set and a
 * session exists, call reconnects before each call. replyProblem turns a reply into a short text,
 * which is empty when the reply is usable.
 */
#include "loadclient.h"

#include "shared/gonyoumukuai.h"
#include "shared/tuser.h"

namespace zn::load {

using zn::rpc::WireValue;

bool LoadClient::open(const Endpoint& endpoint)
{
    m_endpoint = endpoint;
    // Login runs only after a successful connect, and m_error names the step that failed.
    return connect() && login(endpoint);
}

bool LoadClient::attach(const Endpoint& endpoint, const LoadClient& loggedIn)
{
    m_endpoint = endpoint;
    m_sessionId = loggedIn.m_sessionId;
    m_user = loggedIn.m_user;
    // There is no login here: the copied session ID is sent on connect.
    return connect();
}

bool LoadClient::connect()
{
    m_rpc.setLocalAddress(m_endpoint.localAddress);
    m_rpc.setSessionId(m_sessionId);
    if (m_rpc.connectToServer(m_endpoint.host, m_endpoint.port, m_endpoint.connectionPassword))
        return true;
    m_error = QStringLiteral("connect: ") + m_rpc.errorText();
    return false;
}

bool LoadClient::login(const Endpoint& endpoint)
{
    TUser user;
    user.Name = endpoint.operatorName;
    user.Pass = Md5Hex(endpoint.operatorPassword);
    TsmDlYz_Out primed;
    primed.YhOle = user.ToOle();
    const auto reply = call<zn::remote::smDlYz>({endpoint.accountFolder}, primed);
    const QString problem = replyProblem(reply);
    if (!problem.isEmpty()) {
        // The reason text is read only when a reply arrived; a connection failure has no out
        // record to unpack.
        const QString reStr =
            reply.ok ? UnpackRecord<TsmDlYz_Out>(reply.params.at(1)).ReStr : QString();
        m_error = QStringLiteral("login: ") + problem + QLatin1Char(' ') + reStr;
        return false;
    }
    const auto out = UnpackRecord<TsmDlYz_Out>(reply.params.at(1));
    m_sessionId = out.Id;
    m_user = out.YhOle;
    return true;
}

zn::rpc::RpcResult LoadClient::call(const QString& method, const WireValue& params)
{
    const auto start = std::chrono::steady_clock::now();
    // The reconnect time counts toward lastCallTime. Before login, while the session ID is empty,
    // the existing connection is used.
    if (m_endpoint.connectPerCall && !m_sessionId.isEmpty() && !connect()) {
        // A failed reconnect still records its time, and the call is returned with the connection
        // error and no reply.
        m_lastCall = std::chrono::steady_clock::now() - start;
        zn::rpc::RpcResult failed;
        failed.error = m_rpc.errorText();
        return failed;
    }
    zn::rpc::RpcResult reply = m_rpc.call(method, params);
    m_lastCall = std::chrono::steady_clock::now() - start;
    return reply;
}

QString replyProblem(const zn::rpc::RpcResult& reply)
{
    if (reply.fault)
        return QStringLiteral("fault: ") + reply.error;
    if (!reply.ok)
        return QStringLiteral("connection: ") + reply.error;
    // Compares against the wire boolean true, so any other result fails.
    if (reply.result != WireValue::fromBool(true))
        return QStringLiteral("result false");
    // At least two params are required, because callers unpack the out record from index 1.
    if (!reply.params.isArray() || reply.params.count() < 2)
        return QStringLiteral("reply without VarOut");
    return {};
}

}  // namespace zn::load
