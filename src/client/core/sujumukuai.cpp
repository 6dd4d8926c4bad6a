/*
 * Implements the data module: each public dm* operation builds the typed input and output of one
 * remote method and hands them, with that method's entry in the handling table, to Remote. Remote
 * connects through Call, which picks the plain reconnect or the settings-dialog loop, shows the
 * progress text and throws VkError on a failed call. It then unpacks the reply, reports a refusal
 * or a caught exception as the table entry says, queues the reply's command on the bus for writes
 * and runs the operation's onDone step. The state shared between calls is the session id
 * fClientID, set by login and sent with later calls, and the one registered instance that Dm1()
 * returns.
 */
#include "client/core/sujumukuai.h"

#include <QLoggingCategory>
#include <QWidget>

#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "platform/dataset/datapacket.h"
#include "shared/remotemethods.h"
#include "shared/tuser.h"
#include "shared/vkerror.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

using zn::rpc::WireError;

namespace {

// Category for the warning written when an error-log entry itself cannot be written.
Q_LOGGING_CATEGORY(lcDm, "zelmor.client.core")

enum class ConnectStep { SettingsDialog, Reconnect };
// What ReportRefusal does beyond copying the server's text into the caller's ReStr.
enum class OnRefusal { Nothing, QueryFailedBox, LogReStr };
// ErrorBox goes through ShowErrorAndLog with the log file; Log only writes the error log.
enum class OnException { Log, ErrorBox };
// What happens to the caller's ReStr when a call throws: it is left as is, emptied, or set to the
// fixed abnormal-operation text.
enum class ReStrOnException { Keep, Clear, Abnormal };

// The pointer is a function-local static, so the constructor, the destructor and Dm1() all share
// the same registration.
TDm1*& Instance()
{
    static TDm1* dm = nullptr;
    return dm;
}

// True when the reply type has a Cmd member; Remote uses it under if constexpr so reply types
// without Cmd still compile.
template <class Out>
concept HasCmd = requires(Out o)
{
    o.Cmd;
};

// Reads each element from lowBound to highBound inclusive as a string; an empty array gives an
// empty list.
QStringList XmlList(const WireValue& list)
{
    QStringList out;
    for (std::int32_t i = list.lowBound(); i <= list.highBound(); ++i)
        out << list.at(i).toString();
    return out;
}

// As XmlList, reading each element as a raw packet instead of a string.
QList<QByteArray> PacketList(const WireValue& list)
{
    QList<QByteArray> out;
    for (std::int32_t i = list.lowBound(); i <= list.highBound(); ++i)
        out << list.at(i).toPacket();
    return out;
}

// One readable binary packet per statement, else VkError saying what is wrong.
QList<zn::data::MemDataSet> DataSets(const WireValue& list, qsizetype statements)
{
    // Example: 3 statements and 2 results throw a VkError quoting 3 and 2; a reply that is not an
    // array always throws and is reported as 0 results.
    const int got = list.isArray() ? list.count() : 0;
    if (!list.isArray() || got != statements)
        throw VkError(
            QStringLiteral("查询结果个数不符：%1条语句，%2个结果").arg(statements).arg(got));
    QList<zn::data::MemDataSet> out;
    out.reserve(got);
    for (std::int32_t i = list.lowBound(); i <= list.highBound(); ++i) {
        zn::data::MemDataSet ds;
        QString why;
        try {
            // A packet fails either when fromBinaryPacket returns false with its reason in why, or
            // when reading the element throws WireError; both end in the same VkError below.
            if (zn::data::fromBinaryPacket(list.at(i).toPacket(), ds, &why)) {
                out.append(std::move(ds));
                continue;
            }
        } catch (const WireError& e) {
            why = e.message();
        }
        // The position in the message is 1-based relative to lowBound: with lowBound 0, element 1
        // is reported as the second result.
        throw VkError(
            QStringLiteral("第%1个查询结果无法读取：%2").arg(i - list.lowBound() + 1).arg(why));
    }
    return out;
}

// The right named by the server's refusal of a missing permission ("该操作需要：" + name +
// " 权限"); empty for any other refusal.
QString RefusedRight(const QString& reStr)
{
    static const QString head = QStringLiteral("该操作需要：");
    static const QString tail = QStringLiteral(" 权限");
    // The name must not be empty, so the text must be longer than head plus tail. Example:
    // "该操作需要：审核 权限" is 11 characters with a 6-character head and a 3-character tail, so mid(6, 2)
    // gives "审核".
    if (reStr.size() <= head.size() + tail.size() || !reStr.startsWith(head) ||
        !reStr.endsWith(tail))
        return {};
    return reStr.mid(head.size(), reStr.size() - head.size() - tail.size());
}

// "OpenSql may be 0": no refresh statements.
WireValue OpenSqlValue(const QStringList& openSql)
{
    // Where there are no refresh statements the server is sent the int 0, not an empty array.
    return openSql.isEmpty() ? WireValue::fromInt32(0) : WireValue::stringArray(openSql);
}

}  // namespace

// How one remote operation connects, what it shows, and how its reply is handled.
struct TRemoteHandling {
    // UTF-8 text shown on the busy panel before the call; Call converts it with fromUtf8.
    const char* progress;
    // SettingsDialog opens the dialog loop at once; Reconnect uses the live connection and reaches
    // the dialog only when that fails.
    ConnectStep connect = ConnectStep::Reconnect;
    OnRefusal onRefusal = OnRefusal::Nothing;
    // Error number written with the server's text when onRefusal is LogReStr.
    qint64 refusalNumber = 0;
    OnException onException = OnException::Log;
    // Error number written with the exception text, whether it is only logged or also shown.
    qint64 exceptionNumber = 0;
    ReStrOnException reStrOnException = ReStrOnException::Keep;
    // When true, the Cmd of a successful reply is queued on the command bus; this has an effect
    // only for reply types that have a Cmd.
    bool appendsCmd = false;
};

// The operation that calls the remote method M.
template <class M>
struct TRemoteOp : TRemoteHandling {
};

namespace {

constexpr const char* kFetching = "正在取回数据。。。";
constexpr const char* kExecuting = "正在执行操作。。。";

// The reply handling table.
constexpr TRemoteOp<remote::smGetZtLst> kGetZtList{{.progress = "正在取回列表。。。",
                                                    .connect = ConnectStep::SettingsDialog,
                                                    .exceptionNumber = 201101251545}};
constexpr TRemoteOp<remote::smGetYhLb> kGetUserNameList{
    {.progress = "正在取回用户列表。。。", .exceptionNumber = 201101251541}};
constexpr TRemoteOp<remote::smDlYz> kDenLuYanZen{
    {.progress = "正在验证用户。。。", .exceptionNumber = 201101251618}};
// The query entries show a refusal to the user and show exceptions in an error box; the entries
// above them only log exceptions and say nothing on refusal.
constexpr TRemoteOp<remote::smGetSj2> kGetSj2{{.progress = kFetching,
                                               .onRefusal = OnRefusal::QueryFailedBox,
                                               .onException = OnException::ErrorBox,
                                               .exceptionNumber = 201102221436}};
constexpr TRemoteOp<remote::smGetSj> kGetSj1{{.progress = kFetching,
                                              .onRefusal = OnRefusal::QueryFailedBox,
                                              .onException = OnException::ErrorBox,
                                              .exceptionNumber = 201101251618}};
// The write entries queue their reply's command on success and empty the caller's ReStr when the
// call throws.
constexpr TRemoteOp<remote::smExCmd> kExcSql{{.progress = kExecuting,
                                              .exceptionNumber = 201101251618,
                                              .reStrOnException = ReStrOnException::Clear,
                                              .appendsCmd = true}};
constexpr TRemoteOp<remote::smDjbcA> kDjbcA{{.progress = kExecuting,
                                             .exceptionNumber = 201102131149,
                                             .reStrOnException = ReStrOnException::Clear,
                                             .appendsCmd = true}};
constexpr TRemoteOp<remote::smDjbcU> kDjBcU{{.progress = kExecuting,
                                             .exceptionNumber = 201102131149,
                                             .reStrOnException = ReStrOnException::Clear,
                                             .appendsCmd = true}};
// The audit, void/restore and delete entries instead put the fixed abnormal-operation text into
// ReStr on an exception.
constexpr TRemoteOp<remote::smDjSh> kDjsh{{.progress = kExecuting,
                                           .exceptionNumber = 201102131149,
                                           .reStrOnException = ReStrOnException::Abnormal,
                                           .appendsCmd = true}};
constexpr TRemoteOp<remote::smDjZfHf> kDjZfHf{{.progress = kExecuting,
                                               .exceptionNumber = 201102131149,
                                               .reStrOnException = ReStrOnException::Abnormal,
                                               .appendsCmd = true}};
constexpr TRemoteOp<remote::smDjSc> kDjSc{{.progress = kExecuting,
                                           .exceptionNumber = 201102131149,
                                           .reStrOnException = ReStrOnException::Abnormal,
                                           .appendsCmd = true}};
// Its refusal is only logged with the server's text; dmGetNewBianHao passes no ReStr and returns
// an empty string.
constexpr TRemoteOp<remote::smGetNewBianHao> kGetNewBianHao{{.progress = kFetching,
                                                             .onRefusal = OnRefusal::LogReStr,
                                                             .refusalNumber = 201102121459,
                                                             .onException = OnException::ErrorBox,
                                                             .exceptionNumber = 201101251618}};

}  // namespace

TDm1* Dm1()
{
    return Instance();
}

TDm1::TDm1(QObject* parent)
    : QObject(parent), fBus([this](const QStringList& sql, QList<zn::data::MemDataSet>& out) {
          return dmQuery(sql, out, nullptr, QxNone);
      })
{
    // Only the first module created registers itself; later ones leave Dm1() pointing at the
    // first.
    if (Instance() == nullptr)
        Instance() = this;
    ConfirmClose() = true;
}

TDm1::~TDm1()
{
    // The registration is cleared only if this instance holds it, so destroying a later module
    // does not unregister the first.
    if (Instance() == this)
        Instance() = nullptr;
}

bool TDm1::dmConToServer(QWidget* TiShi)
{
    return fConnector.ConnectWithDialog(TiShi, fClientID);
}

bool TDm1::dmConToServer2(QWidget* TiShiFrm)
{
    return fConnector.Reconnect(TiShiFrm, fClientID);
}

// ---- the one call path

bool TDm1::Call(const TRemoteHandling& op, QWidget* TiShi, const QString& method,
                const WireValue& params, zn::rpc::RpcResult& reply)
{
    const bool connected =
        op.connect == ConnectStep::SettingsDialog ? dmConToServer(TiShi) : dmConToServer2(TiShi);
    // No call is made; Remote turns this into NotConnected and reports nothing further, since the
    // connector handles its own failures.
    if (!connected)
        return false;
    ShowProgress(TiShi, QString::fromUtf8(op.progress));
    reply = fConnector.Client().call(method, params);
    // A transport or server error becomes a VkError, so Remote reports it through the same
    // exception path as a broken reply.
    if (!reply.ok)
        throw VkError(reply.error);
    return true;
}

template <class M>
TDm1::CallEnd TDm1::Remote(const TRemoteOp<M>& op, QWidget* TiShi, const typename M::In& in,
                           typename M::Out& out, QString* ReStr,
                           const std::function<void()>& onDone)
{
    try {
        zn::rpc::RpcResult r;
        if (!Call(op, TiShi, remote::Qualified<M>(), remote::CallParams<M>(in, out), r))
            return CallEnd::NotConnected;
        const WireValue reply = remote::ReplyOut<M>(r.result, r.params);
        // The reply's result value decides between Done and Refused; the out record is unpacked in
        // both cases, so a refusal's ReStr is available to ReportRefusal.
        const CallEnd end = r.result.toBool() ? CallEnd::Done : CallEnd::Refused;
        UnpackRecord(reply, out);
        if (end == CallEnd::Refused) {
            // Only reply types with a ReStr report a refusal; for the others a refusal just
            // returns Refused.
            if constexpr (remote::HasReStr<typename M::Out>)
                ReportRefusal(op, out.ReStr, ReStr);
            return end;
        }
        if constexpr (HasCmd<typename M::Out>) {
            if (op.appendsCmd)
                fBus.Queue().AddCommand(out.Cmd);
        }
        // onDone runs inside the try, so a VkError it throws, as DataSets does, is reported like a
        // failed call and the operation ends Failed.
        if (onDone)
            onDone();
        return end;
    } catch (const WireError& e) {
        ReportException(op, e.message(), ReStr);
    } catch (const VkError& e) {
        ReportException(op, e.text(), ReStr);
    }
    // Reached only after one of the catch blocks has reported the exception.
    return CallEnd::Failed;
}

void TDm1::ReportRefusal(const TRemoteHandling& op, const QString& replyReStr, QString* ReStr)
{
    // The caller's ReStr gets the server's text on every refusal, whatever onRefusal says.
    if (ReStr != nullptr)
        *ReStr = replyReStr;
    switch (op.onRefusal) {
        case OnRefusal::Nothing:
            break;
        case OnRefusal::QueryFailedBox:
            // A missing right is a refusal, not a failure: said as the local checks say it.
            if (const QString right = RefusedRight(replyReStr); !right.isEmpty())
                ShowInfo(QStringLiteral("当前用户没有“") + right + QStringLiteral("”权限！"));
            else
                ShowInfo(QStringLiteral("数据库查询失败！") + replyReStr);
            break;
        case OnRefusal::LogReStr:
            Log(replyReStr, op.refusalNumber);
            break;
    }
}

void TDm1::ReportException(const TRemoteHandling& op, const QString& detail, QString* ReStr)
{
    if (op.onException == OnException::ErrorBox)
        ShowErrorAndLog(QStringLiteral("出现意外错误！"), detail, AppInfo().LogFile,
                        op.exceptionNumber);
    else
        Log(detail, op.exceptionNumber);
    // The ReStr rule applies only to callers that passed one; the box or log entry above is
    // written in any case.
    if (ReStr == nullptr)
        return;
    switch (op.reStrOnException) {
        case ReStrOnException::Keep:
            break;
        case ReStrOnException::Clear:
            ReStr->clear();
            break;
        case ReStrOnException::Abnormal:
            *ReStr = QStringLiteral("操作出现异常！");
            break;
    }
}

void TDm1::Log(const QString& detail, qint64 errorNumber)
{
    // A VkError from writing the log is caught and only sent as a warning, so reporting never
    // rethrows it out of Remote's catch blocks.
    try {
        WriteErrorLog(detail, AppInfo().LogFile, errorNumber);
    } catch (const VkError& e) {
        qCWarning(lcDm) << "error log not written:" << e.text() << errorNumber;
    }
}

// ---- the operations

bool TDm1::dmGetZtList(QString& ZtLst, QWidget* TiShi)
{
    TsmGetZtLst_Out out;
    // Sends no input; its table entry opens the settings dialog at once instead of reconnecting
    // first.
    if (Remote(kGetZtList, TiShi, TNoIn(), out, nullptr) != CallEnd::Done)
        return false;
    ZtLst = out.ZtLst;
    return true;
}

bool TDm1::dmGetUserNameList(QString& Xml, QWidget* TiShiFrm)
{
    TsmGetYhLb_Out out;
    if (Remote(kGetUserNameList, TiShiFrm, TsmGetYhLb_In{ZtInfo().DirName}, out, nullptr) !=
        CallEnd::Done)
        return false;
    Xml = out.Xml;
    return true;
}

bool TDm1::dmDenLuYanZen(const QString& UserName, const QString& UserPass, QString& ReStr,
                         QWidget* TiShiFrm)
{
    TUser user;
    user.Name = UserName;
    user.Pass = UserPass;
    // out is pre-filled with the current session id, ReStr and the user record before the call.
    TsmDlYz_Out out{fClientID, ReStr, user.ToOle()};
    const TsmDlYz_In in{ZtInfo().DirName};
    // On success the reply's text, session id and user record replace the local ones, and
    // StartSession starts the polling thread.
    const CallEnd end = Remote(kDenLuYanZen, TiShiFrm, in, out, &ReStr, [&] {
        ReStr = out.ReStr;
        fClientID = out.Id;
        StartSession(out.YhOle);
    });
    // The server answers with the session id also when it refuses.
    if (end == CallEnd::Refused)
        fClientID = out.Id;
    // On a refusal ReStr already holds the server's text from ReportRefusal; on an exception it
    // keeps its old value, because this entry uses Keep.
    return end == CallEnd::Done;
}

void TDm1::StartSession(const WireValue& YhOle)
{
    // The current operator becomes the server's user record, and the polling thread is pointed at
    // the host and port the connector last used, with the session id just received.
    TUser user;
    user.FromOle(YhOle);
    CurrentUser() = user;
    TCmdThreadSettings settings;
    settings.Host = fConnector.Host();
    settings.Port = fConnector.Port();
    settings.Password = ConnectionPassword();
    settings.ClientID = fClientID;
    fBus.StartCmdThread(settings);
}

bool TDm1::dmGetSj2(const QStringList& Sql, QStringList& JgData, QWidget* TiShi,
                    std::uint8_t NeedQx)
{
    // Each statement goes as one string element; JgData is converted only in onDone, so a refused
    // or failed call leaves JgData untouched.
    const TsmGetSj_in in{fClientID, CurrentUser().ToOle(), NeedQx, WireValue::stringArray(Sql)};
    TsmGetSj_Out out;
    return Remote(kGetSj2, TiShi, in, out, nullptr, [&] { JgData = XmlList(out.JgData); }) ==
           CallEnd::Done;
}

bool TDm1::dmGetSj1(const QStringList& Sql, QList<QByteArray>& JgData, QWidget* TiShi,
                    std::uint8_t NeedQx)
{
    const TsmGetSj_in in{fClientID, CurrentUser().ToOle(), NeedQx, WireValue::stringArray(Sql)};
    TsmGetSj_Out out;
    return Remote(kGetSj1, TiShi, in, out, nullptr, [&] { JgData = PacketList(out.JgData); }) ==
           CallEnd::Done;
}

bool TDm1::dmQuery(const QStringList& Sql, QList<zn::data::MemDataSet>& Out, QWidget* TiShi,
                   std::uint8_t NeedQx)
{
    // Out is cleared first and assigned only after a Done, so every false return leaves it empty.
    Out.clear();
    const TsmGetSj_in in{fClientID, CurrentUser().ToOle(), NeedQx, WireValue::stringArray(Sql)};
    TsmGetSj_Out out;
    QList<zn::data::MemDataSet> read;
    // DataSets checks the packet count against Sql.size() inside onDone; a mismatch throws, and
    // Remote reports it as a failure with kGetSj1's error box.
    if (Remote(kGetSj1, TiShi, in, out, nullptr,
               [&] { read = DataSets(out.JgData, Sql.size()); }) != CallEnd::Done)
        return false;
    Out = std::move(read);
    return true;
}

bool TDm1::dmExcSql(const QStringList& ExeSql, const QStringList& OpenSql, QString& ReStr,
                    QWidget* TiShi, const TCommandInfo& Cmd, std::uint8_t NeedQx)
{
    const TsmExCmd_in in{fClientID, CurrentUser().ToOle(), NeedQx, WireValue::stringArray(ExeSql),
                         OpenSqlValue(OpenSql)};
    // out is pre-filled with the caller's Cmd; on Done the Cmd unpacked from the reply is queued
    // on the bus.
    TsmExCmd_Out out{QString(), Cmd};
    return Remote(kExcSql, TiShi, in, out, &ReStr) == CallEnd::Done;
}

bool TDm1::dmDjbcA(const QStringList& ExeSql, const QStringList& OpenSql, QString& Lsh,
                   QString& ReStr, const QString& StName, QWidget* TiShi, const TCommandInfo& Cmd,
                   std::uint8_t NeedQx)
{
    const TsmDjbcA_in in{fClientID,
                         CurrentUser().ToOle(),
                         NeedQx,
                         WireValue::stringArray(ExeSql),
                         OpenSqlValue(OpenSql),
                         StName};
    TsmDjbcA_out out{QString(), QString(), Cmd};
    // Lsh is set only on Done; on any other outcome it keeps its value.
    return Remote(kDjbcA, TiShi, in, out, &ReStr, [&] { Lsh = out.Lsh; }) == CallEnd::Done;
}

bool TDm1::dmDjBcU(const QStringList& ExeSql, const QStringList& OpenSql, QString& ReStr,
                   const QString& Lsh, const QString& StName, QWidget* TiShi,
                   const TCommandInfo& Cmd, std::uint8_t NeedQx)
{
    const TsmDjbcU_in in{fClientID,
                         CurrentUser().ToOle(),
                         NeedQx,
                         WireValue::stringArray(ExeSql),
                         OpenSqlValue(OpenSql),
                         StName,
                         Lsh};
    TsmDjbcU_out out{QString(), Cmd};
    return Remote(kDjBcU, TiShi, in, out, &ReStr) == CallEnd::Done;
}

bool TDm1::dmDjsh(std::uint8_t NeedQx, QString& ReStr, const QStringList& OpenSql, QWidget* TiShi,
                  bool IsSenHe, const TCommandInfo& Cmd, const QString& Tbname, const QString& Lsh)
{
    const TsmDjSh_in in{fClientID, CurrentUser().ToOle(), NeedQx, Lsh,
                        Tbname,    OpenSqlValue(OpenSql), IsSenHe};
    TsmDjSh_out out{QString(), Cmd};
    return Remote(kDjsh, TiShi, in, out, &ReStr) == CallEnd::Done;
}

bool TDm1::dmDjZfHf(std::uint8_t NeedQx, QString& ReStr, const QStringList& OpenSql, QWidget* TiShi,
                    bool YouXiao, const TCommandInfo& Cmd, const QString& Tbname,
                    const QString& Lsh)
{
    const TsmDjZfHf_in in{fClientID, CurrentUser().ToOle(), NeedQx, Lsh,
                          Tbname,    OpenSqlValue(OpenSql), YouXiao};
    TsmDjZfHf_out out{QString(), Cmd};
    return Remote(kDjZfHf, TiShi, in, out, &ReStr) == CallEnd::Done;
}

bool TDm1::dmDjSc(std::uint8_t NeedQx, QString& ReStr, QWidget* TiShi, const TCommandInfo& Cmd,
                  const QString& Tbname, const QString& Lsh)
{
    const TsmDjSc_in in{fClientID, CurrentUser().ToOle(), NeedQx, Lsh, Tbname};
    TsmDjSc_out out{QString(), Cmd};
    return Remote(kDjSc, TiShi, in, out, &ReStr) == CallEnd::Done;
}

QString TDm1::dmGetNewBianHao(const QString& StName, QWidget* TiShi)
{
    TsmGetNewBianHao_Out out;
    const TsmGetNewBianHao_in in{fClientID, StName};
    // A refusal, a failure or no connection all give an empty string; on Done the new number comes
    // back in the reply's ReStr.
    if (Remote(kGetNewBianHao, TiShi, in, out, nullptr) != CallEnd::Done)
        return {};
    return out.ReStr;
}

}  // namespace zn::client
