/*
 * Each step requests one page through smGetSj2 and checks the reply's two XML packets against the
 * known count and the page's row count. probeCount runs a single such step on a connection of its
 * own to learn the count the server reports.
 */
#include "pageaction.h"

#include <stdexcept>

#include "platform/dataset/datapacket.h"
#include "platform/dataset/memdataset.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

namespace zn::load {

namespace {

// Reads ReStr from the reply's second parameter, so a failed call's message can be appended; empty
// when there is none.
QString reStrOf(const zn::rpc::RpcResult& reply)
{
    return reply.ok && reply.params.isArray() && reply.params.count() > 1
               ? UnpackRecord<TsmGetSj_Out>(reply.params.at(1)).ReStr
               : QString();
}

// The count from the first packet, or -1 when the packet is missing or unreadable.
qint64 countIn(const zn::rpc::WireValue& jgData)
{
    zn::data::MemDataSet ds;
    const bool ok = jgData.isArray() && jgData.count() > 0 &&
                    zn::data::fromXmlPacket(jgData.at(jgData.lowBound()).toString(), ds);
    return ok ? PageQuery::countOf(ds) : -1;
}

}  // namespace

QString PageAction::step(LoadClient& client)
{
    const int page = m_picker.next();
    const TsmGetSj_in in{client.sessionId(), client.user(), QxNone,
                         zn::rpc::WireValue::stringArray(PageQuery::statements(page))};
    const auto reply = client.call<zn::remote::smGetSj2>(in);
    const QString problem = replyProblem(reply);
    if (!problem.isEmpty())
        return problem + QLatin1Char(' ') + reStrOf(reply);
    const auto out = UnpackRecord<TsmGetSj_Out>(reply.params.at(1));
    // The first step with an unknown count adopts the reply's count; later steps are checked
    // against it.
    if (m_count < 0)
        m_count = countIn(out.JgData);
    return PageQuery::checkPackets(out.JgData, m_count, page);
}

qint64 probeCount(const Endpoint& endpoint)
{
    LoadClient client;
    if (!client.open(endpoint))
        throw std::runtime_error(client.errorText().toStdString());
    // With -1 notes, pagesVisited gives (-1+49)/50 = 0, clamped to 1, so the probe always asks for
    // page 1.
    PageAction probe(-1, 0);
    const QString problem = probe.step(client);
    if (!problem.isEmpty())
        throw std::runtime_error("the first page query failed: " + problem.toStdString());
    return probe.count();
}

}  // namespace zn::load
