/*
 * Drives edits of partner records. The constructor reads every partner id through smGetSj2;
 * change() writes a remark to one of them through smExCmd, which also re-reads the row and returns
 * it inside a change command. A reply is checked three ways: the call's result, the command's
 * message and table, and the remark in the re-read row. Construction throws when there are no
 * partners, since change() picks ids by index.
 */
#include "partneredits.h"

#include <stdexcept>

#include "platform/dataset/datapacket.h"
#include "shared/tuser.h"

namespace zn::load {

using zn::rpc::WireValue;

namespace {

// The permission position "往来单位修改".
constexpr std::uint8_t kEditPermission = 28;
// The writer's editor window, which the command names as its origin.
constexpr std::uint32_t kWindow = 0x00020311;

// Empty when the packet is unreadable, has no rows or lacks the field.
QString firstRowValue(const QString& packet, const char* field)
{
    zn::data::MemDataSet ds;
    if (!zn::data::fromXmlPacket(packet, ds) || ds.rowCount() < 1)
        return {};
    const int col = ds.fieldIndex(QLatin1String(field));
    return col < 0 ? QString() : ds.value(0, col).toString();
}

// The command primed in Out names the change message, the partner table and the editor window;
// isChange then checks what came back.
TCommandInfo changeCommand()
{
    TCommandInfo cmd;
    cmd.MessageID = PartnerEdits::kChanged;
    cmd.Par1 = WireValue(QLatin1String(PartnerEdits::kTable));
    cmd.CtrlFormHandle = kWindow;
    return cmd;
}

}  // namespace

PartnerEdits::PartnerEdits(LoadClient& client) : m_client(client), m_ids(readIds())
{
    if (m_ids.isEmpty())
        throw std::runtime_error("the account set has no partners; run zelmor-load seed first");
}

QStringList PartnerEdits::readIds()
{
    // One statement, so the reply must hold exactly one packet.
    const TsmGetSj_in in{m_client.sessionId(), m_client.user(), QxNone,
                         WireValue::stringArray({QStringLiteral("select id from wldwzl")})};
    const auto reply = m_client.call<zn::remote::smGetSj2>(in);
    TsmGetSj_Out out;
    const QString problem = checkedReply(reply, out);
    zn::data::MemDataSet ds;
    if (!problem.isEmpty() || !out.JgData.isArray() || out.JgData.count() != 1 ||
        !zn::data::fromXmlPacket(out.JgData.at(out.JgData.lowBound()).toString(), ds))
        throw std::runtime_error("reading the partners: " + problem.toStdString());
    QStringList ids;
    // Column 0 is id, the only column selected.
    for (int row = 0; row < ds.rowCount(); ++row)
        ids << ds.value(row, 0).toString();
    return ids;
}

QString PartnerEdits::change(int index, const QString& remark)
{
    // Indexes wrap round the ids: with 40 partners, index 45 edits the sixth partner.
    const QString id = m_ids.at(index % m_ids.size());
    const QString update = QStringLiteral("update wldwzl set bz = '%1' where id = '%2'");
    const QString reRead = QStringLiteral("select * from wldwzl where id = '%1'");
    const TsmExCmd_in in{m_client.sessionId(), m_client.user(), kEditPermission,
                         WireValue::stringArray({update.arg(remark, id)}),
                         WireValue::stringArray({reRead.arg(id)})};
    const auto reply = m_client.call<zn::remote::smExCmd>(in, {{}, changeCommand()});
    TsmExCmd_Out out;
    const QString problem = checkedReply(reply, out);
    if (!problem.isEmpty())
        return problem;
    // A reply whose call succeeded can still carry another command; that counts as a problem.
    if (!isChange(out.Cmd))
        return QStringLiteral("command %1 back instead of %2").arg(out.Cmd.MessageID).arg(kChanged);
    const QString saved = remarkIn(out.Cmd);
    return saved == remark
               ? QString()
               : QStringLiteral("the re-read row has \"%1\" instead of \"%2\"").arg(saved, remark);
}

QString PartnerEdits::remark(int round, int index)
{
    // Round 3, index 6 gives "同步压测 3-007".
    return QStringLiteral("同步压测 %1-%2").arg(round).arg(index + 1, 3, 10, QLatin1Char('0'));
}

bool PartnerEdits::isChange(const TCommandInfo& cmd)
{
    // stringIf is null when Par1 holds no string, so a non-string Par1 is rejected.
    const QString* table = cmd.Par1.stringIf();
    return cmd.MessageID == kChanged && table != nullptr && *table == QLatin1String(kTable);
}

QString PartnerEdits::remarkIn(const TCommandInfo& cmd)
{
    // The single re-read statement should yield exactly one packet; the remark comes from its BZ
    // field.
    if (!cmd.NeiRon.isArray() || cmd.NeiRon.count() != 1)
        return {};
    const QString* packet = cmd.NeiRon.at(cmd.NeiRon.lowBound()).stringIf();
    return packet == nullptr ? QString() : firstRowValue(*packet, "BZ");
}

}  // namespace zn::load
