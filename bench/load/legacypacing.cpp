/*
 * Takes over the client's command fetching and dispatch at a fixed, slower pace. The constructor
 * calls StopCmdThread, disables dispatch, and starts a 300 ms timer that applies one command per
 * tick. It also starts a poller thread that fetches one command a second into fCmdList. The two
 * sides share only m_lock, which guards m_stop and m_problem. The destructor sets m_stop, wakes
 * the poller and joins it.
 */
#include "legacypacing.h"

#include "client/core/sujumukuai.h"
#include "shared/sccanshulei.h"
#include "shared/tcommandlist.h"

using namespace zn::client;

namespace zn::load {

using zn::rpc::WireValue;

namespace {

constexpr int kPollMs = 1000;
constexpr int kTickMs = 300;

}  // namespace

LegacyPacing::LegacyPacing(TDm1& dm, const Endpoint& endpoint) : m_dm(dm)
{
    m_dm.StopCmdThread();
    m_dm.SetDispatchEnabled(false);
    // A budget of 0 ms still applies one command per call.
    QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] { m_dm.DispatchCommands(0); });
    m_tick.start(kTickMs);
    m_poller = std::make_unique<JoinedThread>(
        [this, endpoint, id = m_dm.ClientID()] { poll(endpoint, id); });
}

LegacyPacing::~LegacyPacing()
{
    {
        std::lock_guard lock(m_lock);
        // m_stop is set under the lock, so the poller's wait predicate cannot miss it between its
        // check and its sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    // Blocks until the poller has left its loop, so no fetch touches m_dm after this point.
    m_poller.reset();
}

QString LegacyPacing::problem() const
{
    std::lock_guard lock(m_lock);
    return m_problem;
}

void LegacyPacing::poll(const Endpoint& endpoint, const QString& clientId)
{
    zn::rpc::RpcClient rpc;
    rpc.setSessionId(clientId);  // polling is for logged-in clients only
    if (!rpc.connectToServer(endpoint.host, endpoint.port, endpoint.connectionPassword)) {
        fail(QStringLiteral("the one-a-second polling cannot connect: ") + rpc.errorText());
        return;
    }
    // Loops until a fetch fails or pause reports a stop. A failure leaves problem() set, while a
    // stop leaves it unchanged.
    while (fetchOne(rpc, clientId) && pause()) {
    }
}

bool LegacyPacing::fetchOne(zn::rpc::RpcClient& rpc, const QString& clientId)
{
    const WireValue params = WireValue::array(0, {PackRecord(TsmGetCmd_In{clientId}), WireValue()});
    const auto reply = rpc.call(QualifiedMethodName("smGetCmd"), params);
    // A false result is a failure even when the transport succeeded.
    if (!reply.ok || !reply.result.toBool()) {
        fail(QStringLiteral("smGetCmd failed: ") + reply.error);
        return false;
    }
    try {
        const TCommandInfo cmd = TCommandList::CmdInfoFromOle(reply.params.at(1));
        // A reply that carries no command is accepted and adds nothing.
        if (cmd.IsCommand())
            m_dm.fCmdList.AddCommand(cmd);
    } catch (const zn::rpc::WireError& e) {
        fail(QStringLiteral("smGetCmd answered a malformed command: ") + e.message());
        return false;
    }
    return true;
}

void LegacyPacing::fail(const QString& problem)
{
    std::lock_guard lock(m_lock);
    m_problem = problem;
}

bool LegacyPacing::pause()
{
    std::unique_lock lock(m_lock);
    // wait_for with a predicate returns true once m_stop is set, so pause returns false at once
    // instead of waiting out the second.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return m_stop; });
}

}  // namespace zn::load
