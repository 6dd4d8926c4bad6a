#include "server/tservermethods1.h"

#include <QDir>

#include "platform/dataset/datapacket.h"
#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/documentnumbering.h"
#include "server/sujukucaozuo.h"
#include "server/tmydataset.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

using zn::rpc::CallOutcome;
using zn::rpc::WireError;

namespace {

constexpr qint64 kNoSession = 201101262148;
constexpr qint64 kNoConnection = 201101262149;
constexpr qint64 kSyncQueryFailed = 201101272257;
constexpr qint64 kStatementFailed = 201101261431;
constexpr qint64 kUserListNoConnection = 201101231811;
constexpr qint64 kUserListQueryFailed = 201101231816;
constexpr qint64 kMasterUnreachable = 201101201341;
constexpr qint64 kAccountListFailed = 201101201346;
constexpr qint64 kLoginNoConnection = 201101241438;
constexpr qint64 kLoginNoSession = 201101231733;

void requireArray(const WireValue& v, const char* what)
{
    if (!v.isArray())
        throw WireError(QStringLiteral("%1不是数组").arg(QLatin1String(what)));
}

QString permissionName(std::uint8_t index)
{
    const QString name = QxName(index);
    return name.isEmpty() ? QStringLiteral("未知权限%1").arg(index) : name;
}

// An array with the bounds of `like`, every element empty.
WireValue emptyArrayLike(const WireValue& like)
{
    return WireValue::array(like.lowBound(), QList<WireValue>(like.count()));
}

WireValue withElement(const WireValue& array, std::int32_t index, const WireValue& element)
{
    QList<WireValue> items = array.asArray().items;
    items[index - array.lowBound()] = element;
    return WireValue::array(array.lowBound(), std::move(items));
}

}  // namespace

TServerMethods1::TServerMethods1(const ServerContext& context)
    : m_ctx(context),
      m_pool(std::make_unique<TDbCons>(context.dataDir, context.dbBase, context.logFile,
                                       context.poolSizeChanged)),
      m_numbering(std::make_unique<DocumentNumbering>())
{
    if (m_ctx.moduleCounter)
        ++*m_ctx.moduleCounter;
}

TServerMethods1::~TServerMethods1()
{
    m_pool.reset();
    if (m_ctx.moduleCounter)
        --*m_ctx.moduleCounter;
}

void TServerMethods1::Log(const QString& detail, qint64 errorNumber) const
{
    ServerLog(detail, m_ctx.logFile, errorNumber);
}

bool TServerMethods1::CheckScQx(const QString& id, Guard& guard, std::uint8_t needQx,
                                WireValue& user, QString& reStr)
{
    guard.session = m_ctx.sessions->ScById(id);
    if (!guard.session) {
        reStr = QStringLiteral("服务器错误1");
        Log(QStringLiteral("GetScFail"), kNoSession);
        return false;
    }
    guard.lease = m_pool->Acquire(guard.session->DbDir);
    if (!guard.lease) {
        reStr = QStringLiteral("服务器错误2");
        Log(QStringLiteral("GetDbConFail"), kNoConnection);
        return false;
    }
    if (!YonHuYanZen(guard.lease.connection(), user, reStr, m_ctx.logFile)) {
        guard.lease.release();
        return false;
    }
    TUser u;
    u.FromOle(user);
    if (!u.GetQuanXian(needQx)) {
        guard.lease.release();
        reStr = QStringLiteral("该操作需要：") + permissionName(needQx) + QStringLiteral(" 权限");
        return false;
    }
    return true;
}

void TServerMethods1::SendSyncCmd(const Guard& guard, TCommandInfo& cmd, const WireValue& openSql)
{
    if (openSql.isArray()) {
        cmd.NeiRon = emptyArrayLike(openSql);
        TMyDataSet ds(guard.lease.connection());
        for (std::int32_t i = openSql.lowBound(); i <= openSql.highBound(); ++i) {
            const QString sql = openSql.at(i).toString().trimmed();
            if (sql.isEmpty())
                continue;
            try {
                ds.SetCommandText(sql);
                ds.Open();
            } catch (const zn::db::DbError& e) {
                Log(e.text() + QStringLiteral(" sql:") + sql, kSyncQueryFailed);
                cmd.MessageID = -1;
                return;
            }
            cmd.NeiRon = withElement(cmd.NeiRon, i, ds.GetXmlData());
        }
    }
    m_ctx.sessions->AddCmdToSc(guard.session->ID, guard.session->DbDir, cmd);
}

bool TServerMethods1::smGetZtLst(WireValue& VarOut)
{
    zn::db::ConnectionSettings settings = m_ctx.dbBase;
    settings.database = QDir(m_ctx.dataDir).filePath(QStringLiteral("main.mdb"));
    zn::db::Connection con;
    try {
        con = zn::db::Connection::attach(settings);
    } catch (const zn::db::DbError& e) {
        Log(e.text(), kMasterUnreachable);
        return false;
    }
    TMyDataSet ds(con);
    ds.SetCommandText(QStringLiteral("select * from ZTLB order by jlrq asc"));
    try {
        ds.Open();
    } catch (const zn::db::DbError& e) {
        Log(e.text(), kAccountListFailed);
        return false;
    }
    VarOut = PackRecord(TsmGetZtLst_Out{ds.GetXmlData()});
    return true;
}

bool TServerMethods1::smGetCmd(const WireValue& VarIn, WireValue& VarOut)
{
    const auto in = UnpackRecord<TsmGetCmd_In>(VarIn);
    const TServerClassPtr sc = m_ctx.sessions->ScById(in.ID);
    if (!sc)
        return false;
    VarOut = TCommandList::CmdInfoToOle(sc->scGetCmd(m_ctx.sessions->Now()));
    return true;
}

bool TServerMethods1::smGetYhLb(const WireValue& VarIn, WireValue& VarOut)
{
    const auto in = UnpackRecord<TsmGetYhLb_In>(VarIn);
    TDbConLease lease = m_pool->Acquire(in.DbDir);
    if (!lease) {
        Log(QStringLiteral("Get Connection Fail！"), kUserListNoConnection);
        return false;
    }
    TMyDataSet ds(lease.connection());
    ds.SetCommandText(QStringLiteral("Select ygxm from ygzl where kdl = 1 order by ygxm asc"));
    try {
        ds.Open();
    } catch (const zn::db::DbError& e) {
        Log(e.text(), kUserListQueryFailed);
        return false;
    }
    VarOut = ds.GetXmlData();
    return true;
}

bool TServerMethods1::smDlYz(const WireValue& VarIn, WireValue& VarOut)
{
    const auto in = UnpackRecord<TsmDlYz_In>(VarIn);
    auto out = UnpackRecord<TsmDlYz_Out>(VarOut);
    const bool ok = [&] {
        TDbConLease lease = m_pool->Acquire(in.ZtWjj);
        if (!lease) {
            out.ReStr = QStringLiteral("服务端出错！1");
            Log(QStringLiteral("GetFail1"), kLoginNoConnection);
            return false;
        }
        if (!YonHuYanZen(lease.connection(), out.YhOle, out.ReStr, m_ctx.logFile))
            return false;
        lease.release();
        m_ctx.sessions->AddASc(out.Id, in.ZtWjj);
        if (!m_ctx.sessions->ScById(out.Id)) {
            out.ReStr = QStringLiteral("服务器错误！3");
            Log(QStringLiteral("SetFail！"), kLoginNoSession);
            return false;
        }
        return true;
    }();
    VarOut = PackRecord(out);
    return ok;
}

bool TServerMethods1::getSj(const WireValue& VarIn, WireValue& VarOut, bool binary)
{
    auto in = UnpackRecord<TsmGetSj_in>(VarIn);
    requireArray(in.Sql, "Sql");
    TsmGetSj_Out out;
    const bool ok = [&] {
        Guard guard;
        if (!CheckScQx(in.Id, guard, in.NeedQx, in.User, out.ReStr))
            return false;
        out.JgData = emptyArrayLike(in.Sql);
        TMyDataSet ds(guard.lease.connection());
        for (std::int32_t i = in.Sql.lowBound(); i <= in.Sql.highBound(); ++i) {
            const QString sql = in.Sql.at(i).toString();
            try {
                ds.Close();
                ds.SetCommandText(sql);
                ds.Open();
            } catch (const zn::db::DbError& e) {
                out.ReStr = QStringLiteral("201101261431数据库查询失败！");
                Log(e.text() + QStringLiteral(" ML:") + sql, kStatementFailed);
                return false;
            }
            const WireValue packet =
                binary ? WireValue::fromPacket(ds.GetBinaryData()) : WireValue(ds.GetXmlData());
            out.JgData = withElement(out.JgData, i, packet);
        }
        return true;
    }();
    VarOut = PackRecord(out);
    return ok;
}

bool TServerMethods1::smGetSj(const WireValue& VarIn, WireValue& VarOut)
{
    return getSj(VarIn, VarOut, true);
}

bool TServerMethods1::smGetSj2(const WireValue& VarIn, WireValue& VarOut)
{
    return getSj(VarIn, VarOut, false);
}

bool TServerMethods1::smExCmd(const WireValue& VarIn, WireValue& VarOut)
{
    auto in = UnpackRecord<TsmExCmd_in>(VarIn);
    requireArray(in.ExeSql, "ExeSql");
    auto out = UnpackRecord<TsmExCmd_Out>(VarOut);
    const bool ok = [&] {
        Guard guard;
        if (!CheckScQx(in.Id, guard, in.NeedQx, in.User, out.ReStr))
            return false;
        QString current;
        try {
            zn::db::Transaction tra(guard.lease.connection());
            for (std::int32_t i = in.ExeSql.lowBound(); i <= in.ExeSql.highBound(); ++i) {
                current = in.ExeSql.at(i).toString();
                zn::db::execute(tra, current);
            }
            current.clear();
            tra.commit();
        } catch (const zn::db::DbError& e) {
            out.ReStr = QStringLiteral("201101261431") + e.text();
            Log(e.text() + QStringLiteral(" ML:") + current, kStatementFailed);
            return false;
        }
        try {
            SendSyncCmd(guard, out.Cmd, in.OpenSql);
        } catch (const std::exception&) {
            out.ReStr = QStringLiteral("命令执行成功，但数据同步发生错误，不影响正常使用。");
            return false;
        }
        return true;
    }();
    VarOut = PackRecord(out);
    return ok;
}

CallOutcome TServerMethods1::call(const QString& method, const WireValue& params)
{
    const QString prefix = QLatin1String(ServerMethodsClass) + QLatin1Char('.');
    if (!method.startsWith(prefix))
        return CallOutcome::failure(QStringLiteral("未知的远程方法：%1").arg(method.left(80)));
    const QString name = method.mid(prefix.size());
    requireArray(params, "参数");
    using TwoParam = bool (TServerMethods1::*)(const WireValue&, WireValue&);
    static const std::pair<const char*, TwoParam> kMethods[] = {
        {"smGetCmd", &TServerMethods1::smGetCmd},
        {"smGetYhLb", &TServerMethods1::smGetYhLb},
        {"smDlYz", &TServerMethods1::smDlYz},
        {"smGetSj", &TServerMethods1::smGetSj},
        {"smGetSj2", &TServerMethods1::smGetSj2},
        {"smExCmd", &TServerMethods1::smExCmd},
        {"smGetNewBianHao", &TServerMethods1::smGetNewBianHao},
        {"smDjbcA", &TServerMethods1::smDjbcA},
        {"smDjbcU", &TServerMethods1::smDjbcU},
        {"smDjSh", &TServerMethods1::smDjSh},
        {"smDjZfHf", &TServerMethods1::smDjZfHf},
        {"smDjSc", &TServerMethods1::smDjSc},
    };
    if (name == QLatin1String("EchoString")) {
        const QString v = params.at(0).toString();
        return CallOutcome::success(EchoString(v), WireValue::array(0, {v}));
    }
    if (name == QLatin1String("smGetZtLst")) {
        WireValue out = params.at(0);
        const bool ok = smGetZtLst(out);
        return CallOutcome::success(WireValue::fromBool(ok), WireValue::array(0, {out}));
    }
    for (const auto& [n, fn] : kMethods) {
        if (name == QLatin1String(n)) {
            const WireValue in = params.at(0);
            WireValue out = params.at(1);
            const bool ok = (this->*fn)(in, out);
            return CallOutcome::success(WireValue::fromBool(ok), WireValue::array(0, {in, out}));
        }
    }
    return CallOutcome::failure(QStringLiteral("未知的远程方法：%1").arg(method.left(80)));
}
