/*
 * Makes one smGetSj read through a LoadClient and turns each binary packet of the reply into a
 * MemDataSet, stopping at the first problem; the reply must hold exactly one result per statement.
 */
#include "moduleread.h"

#include "platform/dataset/datapacket.h"
#include "shared/contract.h"
#include "shared/sccanshulei.h"

namespace zn::load {

ReadResult readSets(LoadClient& client, const QStringList& statements, std::uint8_t position)
{
    ReadResult r;
    const TsmGetSj_in in{client.sessionId(), client.user(), position,
                         zn::rpc::WireValue::stringArray(statements)};
    const auto reply = client.call<zn::remote::smGetSj>(in);
    TsmGetSj_Out out;
    r.problem = checkedReply(reply, out);
    if (!r.problem.isEmpty())
        return r;
    // A non-array JgData counts as 0, so two statements with no array give "0 results for 2
    // statements".
    if (!out.JgData.isArray() || out.JgData.count() != statements.size()) {
        r.problem = QStringLiteral("%1 results for %2 statements")
                        .arg(out.JgData.isArray() ? out.JgData.count() : 0)
                        .arg(statements.size());
        return r;
    }
    // Walks lowBound to highBound, so the index in a message is the array's own index.
    for (std::int32_t i = out.JgData.lowBound(); i <= out.JgData.highBound(); ++i) {
        zn::data::MemDataSet ds;
        QString why;
        if (!zn::data::fromBinaryPacket(out.JgData.at(i).toPacket(), ds, &why)) {
            r.problem = QStringLiteral("result %1 unreadable: %2").arg(i).arg(why);
            return r;
        }
        r.sets.append(std::move(ds));
    }
    return r;
}

}  // namespace zn::load
