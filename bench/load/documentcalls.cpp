/*
 * Wraps each document method on delivery notes as one call that sends the permission, command and
 * re-read query, then checks the reply. Every change method goes through changeCall, which unpacks
 * the reply as TsmExCmd_Out and asks commandProblem whether the relayed command is the one sent
 * and carries the note's row, or for a delete its serial. drawNumber and saveNew check their own
 * reply shapes directly.
 */
#include "documentcalls.h"

#include "editorsql.h"
#include "shared/sccanshulei.h"

namespace zn::load {

using zn::rpc::WireValue;

namespace {

// Permission positions of the delivery-note editor and list.
enum Permission : std::uint8_t {
    kAdd = 8,
    kEdit = 9,
    kDelete = 10,
    kAudit = 11,
    kWithdraw = 12,
    kVoid = 14,
    kRestore = 15,
};

enum Command : std::int32_t { kAdded = 1134, kChanged = 1135, kDeleted = 1136 };

// The list's or editor's window, which the command names as its origin.
constexpr std::uint32_t kWindow = 0x00010422;

// Par2 carries the serial only when one is known; a new note's command has none, since the serial
// comes back only with the reply.
TCommandInfo command(Command id, const QString& lsh = {})
{
    TCommandInfo cmd;
    cmd.MessageID = id;
    cmd.Par1 = WireValue(QLatin1String(NoteTables::kHeaderView));
    if (!lsh.isEmpty())
        cmd.Par2 = WireValue(lsh);
    cmd.CtrlFormHandle = kWindow;
    return cmd;
}

WireValue reRead(const QString& lsh)
{
    return WireValue::stringArray(openSql(lsh));
}

// Empty unless NeiRon is an array of exactly one element, which is read at the array's own lower
// bound rather than at index 0.
QString rowOf(const TCommandInfo& cmd)
{
    return cmd.NeiRon.isArray() && cmd.NeiRon.count() == 1
               ? cmd.NeiRon.at(cmd.NeiRon.lowBound()).toString()
               : QString();
}

// The relayed command must be the one sent, with the note's row read back by the re-read query
// (a failed query turns the command into -1).
QString commandProblem(const TCommandInfo& cmd, Command id, const QString& lsh)
{
    if (cmd.MessageID != id)
        return QStringLiteral("command %1 back instead of %2").arg(cmd.MessageID).arg(int(id));
    // A delete sends no re-read query, so there is no row to check and the serial in Par2 is
    // compared instead.
    if (id == kDeleted)
        return cmd.Par2.toString() == lsh ? QString() : QStringLiteral("1136 without the serial");
    // A substring match: the serial need only appear somewhere in the row's XML packet.
    return rowOf(cmd).contains(lsh)
               ? QString()
               : QStringLiteral("command %1 without the note's row").arg(int(id));
}

template <class M>
QString changeCall(LoadClient& client, const typename M::In& in, Command id, const QString& lsh)
{
    // The command is the second element of the list after the input; saveNew's method takes it as
    // the third.
    const auto reply = client.call<M>(in, {{}, command(id, lsh)});
    TsmExCmd_Out out;
    const QString problem = checkedReply(reply, out);
    return problem.isEmpty() ? commandProblem(out.Cmd, id, lsh) : problem;
}

}  // namespace

QString drawNumber(LoadClient& client, QString& number)
{
    const TsmGetNewBianHao_in in{client.sessionId(), QLatin1String(NoteTables::kHeaderView)};
    const auto reply = client.call<zn::remote::smGetNewBianHao>(in);
    const QString problem = replyProblem(reply);
    if (!problem.isEmpty())
        return problem;
    number = UnpackRecord<TsmGetNewBianHao_Out>(reply.params.at(1)).ReStr;
    return number.isEmpty() ? QStringLiteral("no number") : QString();
}

QString saveNew(LoadClient& client, const QStringList& statements, SavedNote& saved)
{
    // The re-read query names the serial placeholder because the note has no serial yet.
    const TsmDjbcA_in in{client.sessionId(),
                         client.user(),
                         kAdd,
                         WireValue::stringArray(statements),
                         reRead(serialPlaceholder()),
                         QLatin1String(NoteTables::kHeaderView)};
    const auto reply = client.call<zn::remote::smDjbcA>(in, {{}, {}, command(kAdded)});
    TsmDjbcA_out out;
    const QString problem = checkedReply(reply, out);
    // Filled before any check, so the caller sees whatever serial and row came back even when the
    // call failed.
    saved = {out.Lsh, rowOf(out.Cmd)};
    if (!problem.isEmpty())
        return problem;
    if (saved.lsh.isEmpty())
        return QStringLiteral("no serial back");
    return commandProblem(out.Cmd, kAdded, saved.lsh);
}

QString saveChanged(LoadClient& client, const QStringList& statements, const QString& lsh)
{
    // The serial goes both into the re-read query and into the call's own last field.
    const TsmDjbcU_in in{client.sessionId(),
                         client.user(),
                         kEdit,
                         WireValue::stringArray(statements),
                         reRead(lsh),
                         QLatin1String(NoteTables::kHeaderView),
                         lsh};
    return changeCall<zn::remote::smDjbcU>(client, in, kChanged, lsh);
}

QString audit(LoadClient& client, const QString& lsh, bool audited)
{
    const TsmDjSh_in in{client.sessionId(),
                        client.user(),
                        audited ? kAudit : kWithdraw,
                        lsh,
                        QLatin1String(NoteTables::kHeader),
                        reRead(lsh),
                        audited};
    // Audit and withdraw share the method; the flag and the permission tell them apart, and both
    // expect the changed command back.
    return changeCall<zn::remote::smDjSh>(client, in, kChanged, lsh);
}

QString setValid(LoadClient& client, const QString& lsh, bool valid)
{
    const TsmDjZfHf_in in{client.sessionId(),
                          client.user(),
                          valid ? kRestore : kVoid,
                          lsh,
                          QLatin1String(NoteTables::kHeader),
                          reRead(lsh),
                          valid};
    return changeCall<zn::remote::smDjZfHf>(client, in, kChanged, lsh);
}

QString deleteNote(LoadClient& client, const QString& lsh)
{
    // Unlike the other changes, no re-read query goes with a delete.
    const TsmDjSc_in in{client.sessionId(), client.user(), kDelete, lsh,
                        QLatin1String(NoteTables::kHeader)};
    return changeCall<zn::remote::smDjSc>(client, in, kDeleted, lsh);
}

}  // namespace zn::load
