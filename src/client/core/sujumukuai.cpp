#include "client/core/sujumukuai.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include "client/core/appinfo.h"
#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/frmfuwuqipeizhi.h"
#include "client/core/getcmdthread.h"
#include "platform/dataset/datapacket.h"
#include "shared/my_net.h"
#include "shared/sccanshulei.h"
#include "shared/sqltext.h"
#include "shared/tuser.h"
#include "shared/vkerror.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

using zn::rpc::WireError;

namespace {

Q_LOGGING_CATEGORY(lcDm, "zelmor.client.core")

constexpr int kDispatchIntervalMs = 300;
// Small enough that the window stays responsive, large enough for a burst in one tick.
constexpr int kDispatchBudgetMs = 50;

enum class ConnectStep { SettingsDialog, Reconnect };
enum class OnRefusal { Nothing, QueryFailedBox, LogReStr };
enum class OnException { Log, ErrorBox };
enum class ReStrOnException { Keep, Clear, Abnormal };

TDm1*& Instance()
{
    static TDm1* dm = nullptr;
    return dm;
}

void SetTiShi(QWidget* TiShi, const QString& text)
{
    if (TiShi == nullptr)
        return;
    if (auto* label = qobject_cast<QLabel*>(TiShi))
        label->setText(text);
    else
        TiShi->setProperty("text", text);
    if (TiShi->isVisible())
        TiShi->repaint();
}

quint16 PortOrZero(int port)
{
    return port > 0 && port < 65536 ? static_cast<quint16>(port) : 0;
}

// The operator names come back as a bare XML packet.
struct UserListReply {
    QString Xml;
    static constexpr auto Fields() { return std::make_tuple(&UserListReply::Xml); }
};

template <class Out>
concept HasCmd = requires(Out o)
{
    o.Cmd;
};
template <class Out>
concept HasReStr = requires(Out o)
{
    o.ReStr;
};

QStringList XmlList(const WireValue& list)
{
    QStringList out;
    for (std::int32_t i = list.lowBound(); i <= list.highBound(); ++i)
        out << list.at(i).toString();
    return out;
}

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
            if (zn::data::fromBinaryPacket(list.at(i).toPacket(), ds, &why)) {
                out.append(std::move(ds));
                continue;
            }
        } catch (const WireError& e) {
            why = e.message();
        }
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
    if (reStr.size() <= head.size() + tail.size() || !reStr.startsWith(head) ||
        !reStr.endsWith(tail))
        return {};
    return reStr.mid(head.size(), reStr.size() - head.size() - tail.size());
}

// "OpenSql may be 0": no refresh statements.
WireValue OpenSqlValue(const QStringList& openSql)
{
    return openSql.isEmpty() ? WireValue::fromInt32(0) : WireValue::stringArray(openSql);
}

}  // namespace

// One remote operation: how it connects, what it shows, and how its reply is handled.
struct TRemoteOp {
    const char* method;
    const char* progress;
    ConnectStep connect = ConnectStep::Reconnect;
    OnRefusal onRefusal = OnRefusal::Nothing;
    qint64 refusalNumber = 0;
    OnException onException = OnException::Log;
    qint64 exceptionNumber = 0;
    ReStrOnException reStrOnException = ReStrOnException::Keep;
    bool appendsCmd = false;
};

namespace {

constexpr const char* kFetching = "正在取回数据。。。";
constexpr const char* kExecuting = "正在执行操作。。。";

// The reply handling table.
constexpr TRemoteOp kGetZtList{.method = "smGetZtLst",
                               .progress = "正在取回列表。。。",
                               .connect = ConnectStep::SettingsDialog,
                               .exceptionNumber = 201101251545};
constexpr TRemoteOp kGetUserNameList{
    .method = "smGetYhLb", .progress = "正在取回用户列表。。。", .exceptionNumber = 201101251541};
constexpr TRemoteOp kDenLuYanZen{
    .method = "smDlYz", .progress = "正在验证用户。。。", .exceptionNumber = 201101251618};
constexpr TRemoteOp kGetSj2{.method = "smGetSj2",
                            .progress = kFetching,
                            .onRefusal = OnRefusal::QueryFailedBox,
                            .onException = OnException::ErrorBox,
                            .exceptionNumber = 201102221436};
constexpr TRemoteOp kGetSj1{.method = "smGetSj",
                            .progress = kFetching,
                            .onRefusal = OnRefusal::QueryFailedBox,
                            .onException = OnException::ErrorBox,
                            .exceptionNumber = 201101251618};
constexpr TRemoteOp kExcSql{.method = "smExCmd",
                            .progress = kExecuting,
                            .exceptionNumber = 201101251618,
                            .reStrOnException = ReStrOnException::Clear,
                            .appendsCmd = true};
constexpr TRemoteOp kDjbcA{.method = "smDjbcA",
                           .progress = kExecuting,
                           .exceptionNumber = 201102131149,
                           .reStrOnException = ReStrOnException::Clear,
                           .appendsCmd = true};
constexpr TRemoteOp kDjBcU{.method = "smDjbcU",
                           .progress = kExecuting,
                           .exceptionNumber = 201102131149,
                           .reStrOnException = ReStrOnException::Clear,
                           .appendsCmd = true};
constexpr TRemoteOp kDjsh{.method = "smDjSh",
                          .progress = kExecuting,
                          .exceptionNumber = 201102131149,
                          .reStrOnException = ReStrOnException::Abnormal,
                          .appendsCmd = true};
constexpr TRemoteOp kDjZfHf{.method = "smDjZfHf",
                            .progress = kExecuting,
                            .exceptionNumber = 201102131149,
                            .reStrOnException = ReStrOnException::Abnormal,
                            .appendsCmd = true};
constexpr TRemoteOp kDjSc{.method = "smDjSc",
                          .progress = kExecuting,
                          .exceptionNumber = 201102131149,
                          .reStrOnException = ReStrOnException::Abnormal,
                          .appendsCmd = true};
constexpr TRemoteOp kGetNewBianHao{.method = "smGetNewBianHao",
                                   .progress = kFetching,
                                   .onRefusal = OnRefusal::LogReStr,
                                   .refusalNumber = 201102121459,
                                   .onException = OnException::ErrorBox,
                                   .exceptionNumber = 201101251618};

}  // namespace

TDm1* Dm1()
{
    return Instance();
}

TDm1::TDm1(QObject* parent) : QObject(parent)
{
    if (Instance() == nullptr)
        Instance() = this;
    ConfirmClose() = true;
    connect(&Timer1, &QTimer::timeout, this, &TDm1::Timer1Timer);
    Timer1.start(kDispatchIntervalMs);
}

TDm1::~TDm1()
{
    fCmdThread.reset();
    SqlCon1.disconnect();
    if (Instance() == this)
        Instance() = nullptr;
}

// ---- connecting

QString TDm1::ServerHost(bool resolveAgain)
{
    const TAppInfo_vk& app = AppInfo();
    if (app.LianJieLeiXin != ConDoName)
        return app.HostName;
    // The name is looked up again only when it may have changed.
    if (resolveAgain || fResolvedName != app.HostName || fResolvedHost.isEmpty()) {
        fResolvedName = app.HostName;
        fResolvedHost = ResolveHostIp(app.HostName);
    }
    return fResolvedHost;
}

bool TDm1::ConnectSqlCon1(const QString& host)
{
    fHost = host;
    fPort = PortOrZero(AppInfo().SuJuFuWuDuanKou);
    // After login the hello names the session, so that the server lets the calls through.
    SqlCon1.setSessionId(fClientID);
    if (!SqlCon1.connectToServer(fHost, fPort, ConnectionPassword(), zn::rpc::kConnectTimeoutMs))
        return false;
    ++fConnectionsMade;
    return true;
}

bool TDm1::dmConToServer(QWidget* TiShi)
{
    TfrmFuWuQiPeiZhi dialog;
    for (;;) {
        SqlCon1.disconnect();
        if (TiShi != nullptr)
            TiShi->hide();
        dialog.exec();
        if (!dialog.HadSave)
            return false;
        const QString host = ServerHost(true);
        SetTiShi(TiShi,
                 QStringLiteral(">>>正在连接到服务器，此操作视网络状况，需要数秒到数分钟。"));
        if (ConnectSqlCon1(host))
            return true;
        ShowErrorAndLog(QStringLiteral("连接到服务器失败！请检查服务端是否启动并配置正确."),
                        SqlCon1.errorText(), AppInfo().LogFile, 201003011454);
        SqlCon1.disconnect();
    }
}

bool TDm1::dmConToServer2(QWidget* TiShiFrm)
{
    // The connection of the last call serves this one: over a slow link a new connection and
    // its handshake cost more than the call. One the server has dropped meanwhile (idle, or
    // restarted) is replaced without a word; another server, port or session needs a new one.
    const QString host = ServerHost(false);
    if (host == fHost && PortOrZero(AppInfo().SuJuFuWuDuanKou) == fPort &&
        SqlCon1.sessionId() == fClientID && SqlCon1.isAlive())
        return true;
    SqlCon1.disconnect();
    SetTiShi(TiShiFrm, QStringLiteral("正在连接到服务器。。。"));
    if (ConnectSqlCon1(host))
        return true;
    ShowErrorAndLog(QStringLiteral("连接到服务器失败！"), SqlCon1.errorText(), AppInfo().LogFile,
                    201101231752);
    return dmConToServer(TiShiFrm);
}

bool TDm1::Connect(const TRemoteOp& op, QWidget* TiShi)
{
    return op.connect == ConnectStep::SettingsDialog ? dmConToServer(TiShi) : dmConToServer2(TiShi);
}

// ---- the one call path

TDm1::CallEnd TDm1::Call(const TRemoteOp& op, QWidget* TiShi, const std::optional<WireValue>& in,
                         const WireValue& primed, WireValue& reply)
{
    if (!Connect(op, TiShi))
        return CallEnd::NotConnected;
    SetTiShi(TiShi, QString::fromUtf8(op.progress));
    const WireValue params =
        in ? WireValue::array(0, {*in, primed}) : WireValue::array(0, {primed});
    const zn::rpc::RpcResult r = SqlCon1.call(QualifiedMethodName(op.method), params);
    if (!r.ok)
        throw VkError(r.error);
    reply = r.params.at(in ? 1 : 0);
    return r.result.toBool() ? CallEnd::Done : CallEnd::Refused;
}

template <class Out>
TDm1::CallEnd TDm1::Remote(const TRemoteOp& op, QWidget* TiShi, const std::optional<WireValue>& in,
                           Out& out, QString* ReStr, const std::function<void()>& onDone)
{
    try {
        WireValue reply;
        const CallEnd end = Call(op, TiShi, in, PackRecord(out), reply);
        if (end == CallEnd::NotConnected)
            return end;
        UnpackRecord(reply, out);
        if (end == CallEnd::Refused) {
            if constexpr (HasReStr<Out>)
                ReportRefusal(op, out.ReStr, ReStr);
            return end;
        }
        if constexpr (HasCmd<Out>) {
            if (op.appendsCmd)
                fCmdList.AddCommand(out.Cmd);
        }
        if (onDone)
            onDone();
        return end;
    } catch (const WireError& e) {
        ReportException(op, e.message(), ReStr);
    } catch (const VkError& e) {
        ReportException(op, e.text(), ReStr);
    }
    return CallEnd::Failed;
}

void TDm1::ReportRefusal(const TRemoteOp& op, const QString& replyReStr, QString* ReStr)
{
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

void TDm1::ReportException(const TRemoteOp& op, const QString& detail, QString* ReStr)
{
    if (op.onException == OnException::ErrorBox)
        ShowErrorAndLog(QStringLiteral("出现意外错误！"), detail, AppInfo().LogFile,
                        op.exceptionNumber);
    else
        Log(detail, op.exceptionNumber);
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
    if (Remote(kGetZtList, TiShi, std::nullopt, out, nullptr) != CallEnd::Done)
        return false;
    ZtLst = out.ZtLst;
    return true;
}

bool TDm1::dmGetUserNameList(QString& Xml, QWidget* TiShiFrm)
{
    UserListReply out;
    const WireValue in = PackRecord(TsmGetYhLb_In{ZtInfo().DirName});
    if (Remote(kGetUserNameList, TiShiFrm, in, out, nullptr) != CallEnd::Done)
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
    TsmDlYz_Out out{fClientID, ReStr, user.ToOle()};
    const WireValue in = PackRecord(TsmDlYz_In{ZtInfo().DirName});
    const CallEnd end = Remote(kDenLuYanZen, TiShiFrm, in, out, &ReStr, [&] {
        ReStr = out.ReStr;
        fClientID = out.Id;
        StartSession(out.YhOle);
    });
    // The server answers with the session id also when it refuses.
    if (end == CallEnd::Refused)
        fClientID = out.Id;
    return end == CallEnd::Done;
}

void TDm1::StartSession(const WireValue& YhOle)
{
    TUser user;
    user.FromOle(YhOle);
    CurrentUser() = user;
    StartCmdThread();
}

bool TDm1::dmGetSj2(const QStringList& Sql, QStringList& JgData, QWidget* TiShi,
                    std::uint8_t NeedQx)
{
    const TsmGetSj_in in{fClientID, CurrentUser().ToOle(), NeedQx, WireValue::stringArray(Sql)};
    TsmGetSj_Out out;
    return Remote(kGetSj2, TiShi, PackRecord(in), out, nullptr,
                  [&] { JgData = XmlList(out.JgData); }) == CallEnd::Done;
}

bool TDm1::dmGetSj1(const QStringList& Sql, QList<QByteArray>& JgData, QWidget* TiShi,
                    std::uint8_t NeedQx)
{
    const TsmGetSj_in in{fClientID, CurrentUser().ToOle(), NeedQx, WireValue::stringArray(Sql)};
    TsmGetSj_Out out;
    return Remote(kGetSj1, TiShi, PackRecord(in), out, nullptr,
                  [&] { JgData = PacketList(out.JgData); }) == CallEnd::Done;
}

bool TDm1::dmQuery(const QStringList& Sql, QList<zn::data::MemDataSet>& Out, QWidget* TiShi,
                   std::uint8_t NeedQx)
{
    Out.clear();
    const TsmGetSj_in in{fClientID, CurrentUser().ToOle(), NeedQx, WireValue::stringArray(Sql)};
    TsmGetSj_Out out;
    QList<zn::data::MemDataSet> read;
    if (Remote(kGetSj1, TiShi, PackRecord(in), out, nullptr,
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
    TsmExCmd_Out out{QString(), Cmd};
    return Remote(kExcSql, TiShi, PackRecord(in), out, &ReStr) == CallEnd::Done;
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
    return Remote(kDjbcA, TiShi, PackRecord(in), out, &ReStr, [&] { Lsh = out.Lsh; }) ==
           CallEnd::Done;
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
    return Remote(kDjBcU, TiShi, PackRecord(in), out, &ReStr) == CallEnd::Done;
}

bool TDm1::dmDjsh(std::uint8_t NeedQx, QString& ReStr, const QStringList& OpenSql, QWidget* TiShi,
                  bool IsSenHe, const TCommandInfo& Cmd, const QString& Tbname, const QString& Lsh)
{
    const TsmDjSh_in in{fClientID, CurrentUser().ToOle(), NeedQx, Lsh,
                        Tbname,    OpenSqlValue(OpenSql), IsSenHe};
    TsmDjSh_out out{QString(), Cmd};
    return Remote(kDjsh, TiShi, PackRecord(in), out, &ReStr) == CallEnd::Done;
}

bool TDm1::dmDjZfHf(std::uint8_t NeedQx, QString& ReStr, const QStringList& OpenSql, QWidget* TiShi,
                    bool YouXiao, const TCommandInfo& Cmd, const QString& Tbname,
                    const QString& Lsh)
{
    const TsmDjZfHf_in in{fClientID, CurrentUser().ToOle(), NeedQx, Lsh,
                          Tbname,    OpenSqlValue(OpenSql), YouXiao};
    TsmDjZfHf_out out{QString(), Cmd};
    return Remote(kDjZfHf, TiShi, PackRecord(in), out, &ReStr) == CallEnd::Done;
}

bool TDm1::dmDjSc(std::uint8_t NeedQx, QString& ReStr, QWidget* TiShi, const TCommandInfo& Cmd,
                  const QString& Tbname, const QString& Lsh)
{
    const TsmDjSc_in in{fClientID, CurrentUser().ToOle(), NeedQx, Lsh, Tbname};
    TsmDjSc_out out{QString(), Cmd};
    return Remote(kDjSc, TiShi, PackRecord(in), out, &ReStr) == CallEnd::Done;
}

QString TDm1::dmGetNewBianHao(const QString& StName, QWidget* TiShi)
{
    TsmGetNewBianHao_Out out;
    const WireValue in = PackRecord(TsmGetNewBianHao_in{fClientID, StName});
    if (Remote(kGetNewBianHao, TiShi, in, out, nullptr) != CallEnd::Done)
        return {};
    return out.ReStr;
}

// ---- the polling thread

void TDm1::StartCmdThread()
{
    fCmdThread.reset();
    TCmdThreadSettings settings;
    settings.Host = fHost;
    settings.Port = fPort;
    settings.Password = ConnectionPassword();
    settings.ClientID = fClientID;
    settings.PollIntervalMs = fPollIntervalMs;
    fCmdThread =
        std::make_unique<TGetCmdThread>(settings, fCmdList, XianCenCunZai, XianCenSouDonZonZhi);
    connect(fCmdThread.get(), &TGetCmdThread::ConnectionLost, this, &TDm1::ConnectionLost,
            Qt::QueuedConnection);
    if (!fCmdThread->StartConnected()) {
        fCmdThread.reset();
        throw VkError(QStringLiteral("数据同步线程无法连接到服务器"));
    }
}

void TDm1::StopCmdThread()
{
    if (!fCmdThread)
        return;
    fCmdThread->RequestStop();
    while (XianCenCunZai) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        fCmdThread->wait(10);
    }
    fCmdThread.reset();
}

// ---- the dispatch

void TDm1::SetDispatchEnabled(bool enabled)
{
    fDispatchEnabled = enabled;
    if (enabled)
        Timer1.start(kDispatchIntervalMs);
    else
        Timer1.stop();
}

void TDm1::Timer1Timer()
{
    // Stopped while forms handle commands: a form that opens a box runs a nested event loop.
    Timer1.stop();
    const auto again = qScopeGuard([this] {
        if (fDispatchEnabled)
            Timer1.start(kDispatchIntervalMs);
    });
    DispatchCommands(kDispatchBudgetMs);
}

int TDm1::DispatchCommands(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    int applied = 0;
    TCommandInfo cmd;
    while (fCmdList.GetFirstCommand(cmd)) {
        ApplyGlobalCommand(cmd);
        QList<QPointer<TFrmBase>> forms;
        for (TFrmBase* f : TFrmBase::OpenForms())
            forms.append(f);
        for (const QPointer<TFrmBase>& f : forms) {
            if (f.isNull())
                continue;
            try {
                f->ExecuteCmd(cmd);
            } catch (const std::exception& e) {
                // One failing form must not hold the queue up for everybody.
                qCWarning(lcDm) << f->metaObject()->className() << "ExecuteCmd" << cmd.MessageID
                                << e.what();
            }
        }
        fCmdList.DelFirstCommand();
        ++applied;
        if (clock.elapsed() >= budgetMs)
            break;
    }
    return applied;
}

void TDm1::CatchUp()
{
    QList<zn::data::MemDataSet> out;
    if (!dmQuery({QStringLiteral("select qx from ygzl where ygxm = ") +
                      zn::sql::Quoted(CurrentUser().Name),
                  QStringLiteral("select * from xtsz")},
                 out, nullptr, QxNone))
        return;
    if (!out[0].isEmpty())
        CurrentUser().QuanXian = out[0].value(0, 0).toString();
    ReadXtszRow(out[1], XtszInfo());
}

void TDm1::ApplyGlobalCommand(const TCommandInfo& Cmd)
{
    try {
        if (Cmd.MessageID == CmdQxChanged && Cmd.Par1.toString() == CurrentUser().Name)
            CurrentUser().QuanXian = Cmd.Par2.toString();
        if (Cmd.MessageID == CmdXtszChanged) {
            zn::data::MemDataSet ds;
            if (zn::data::fromXmlPacket(Cmd.NeiRon.at(0).toString(), ds))
                ReadXtszRow(ds, XtszInfo());
        }
        if (Cmd.MessageID == CmdCatchUp)
            CatchUp();
    } catch (const WireError& e) {
        qCWarning(lcDm) << "malformed command" << Cmd.MessageID << e.message();
    }
}

}  // namespace zn::client
