/*
 * Serves every remote method of the server through one shared object. A call enters at call(),
 * which matches the name against each method description, and Dispatch unpacks the positional
 * parameters by the method's shape before Serve runs the bound handler. Guarded handlers first go
 * through CheckScQx, which takes the session, a pooled connection of its account set, a statement
 * watch and a user and permission check, all held in a Guard until the handler returns. Reads
 * share one row and byte budget per call and may be answered from the result cache; a committed
 * write clears that account set's cached results and then relays a sync command to other sessions.
 * PauseCalls and TakeOffline lend the pool's gates to backups and restores as Hold objects.
 */
#include "server/tservermethods1.h"

#include <optional>
#include <QDir>
#include <thread>

#include "platform/dataset/datapacket.h"
#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/accessrules.h"
#include "server/dberrortext.h"
#include "server/documentnumbering.h"
#include "server/loginthrottle.h"
#include "server/querycache.h"
#include "server/sujukucaozuo.h"
#include "server/tmydataset.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

namespace zn::server {

using zn::rpc::CallOutcome;
using zn::rpc::WireError;

namespace {

// Error numbers passed to Log, one for each kind of failure, so that entries in the log can be
// told apart.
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
constexpr qint64 kLoginRefused = 202612131400;
constexpr qint64 kAccountSetOffline = 202612141530;

// Throws WireError naming what was expected; call() uses it on the parameter list and the
// bindings' checks use it on request fields, so a malformed request fails before any handler runs.
void requireArray(const WireValue& v, const char* what)
{
    if (!v.isArray())
        throw WireError(QStringLiteral("%1不是数组").arg(QLatin1String(what)));
}

// QxName gives an empty text for an index it does not know; the fallback still puts the index into
// the refusal message.
QString permissionName(std::uint8_t index)
{
    const QString name = QxName(index);
    return name.isEmpty() ? QStringLiteral("未知权限%1").arg(index) : name;
}

// getSj puts this in front of a more specific text, for example kQueryFailed + kTooLarge when a
// result exceeds the call's budget.
const QString kQueryFailed = QStringLiteral("201101261431数据库查询失败！");
const QString kTooLarge =
    QStringLiteral("查询结果太大，请缩小查询范围（例如缩短时间段或加上条件）后再试。");
const QString kTooManyStatements = QStringLiteral("一次提交的语句太多。");

}  // namespace

// Builds the pool from the context's folder, owner settings, log file, size callback and
// application user. A negative StatementTimeout is passed to the watchdog as zero seconds by
// std::max, and the cache gets the configured byte size.
TServerMethods1::TServerMethods1(const ServerContext& context)
    : m_ctx(context),
      m_pool(std::make_unique<TDbCons>(context.dataDir, context.dbBase, context.logFile,
                                       context.poolSizeChanged, context.appUser,
                                       context.appPassword)),
      m_numbering(std::make_unique<DocumentNumbering>()),
      m_loginThrottle(std::make_unique<LoginThrottle>()),
      m_watchdog(std::make_unique<StatementWatchdog>(
          std::chrono::seconds(std::max(0, context.limits.statementSeconds)))),
      m_cache(std::make_unique<QueryCache>(context.limits.cacheBytes))
{
    // The counter is optional; when the context supplies one it counts live instances, and the
    // destructor takes it back down.
    if (m_ctx.moduleCounter)
        ++*m_ctx.moduleCounter;
}

TServerMethods1::~TServerMethods1()
{
    // The watchdog, which watches pooled connections, is destroyed explicitly before the pool, so
    // this order holds whatever the members' declaration order. The counter drops only once both
    // are gone.
    m_watchdog.reset();
    m_pool.reset();
    if (m_ctx.moduleCounter)
        --*m_ctx.moduleCounter;
}

void TServerMethods1::Log(const QString& detail, qint64 errorNumber) const
{
    ServerLog(detail, m_ctx.logFile, errorNumber);
}

// Drops every cached result of the caller's account set; smExCmd calls this only after its
// transaction committed.
void TServerMethods1::Written(const Guard& guard)
{
    m_cache->Invalidate(guard.session->DbDir);
}

// Only meaningful after a lease was refused: it separates an account set taken offline for a
// restore from any other failure, so the caller gets kRestoringText instead of a generic error.
bool TServerMethods1::refusedOffline(const QString& dbDir, QString& reStr) const
{
    if (!m_pool->IsOffline(dbDir))
        return false;
    reStr = kRestoringText;
    return true;
}

namespace {

// A gate of the pool held for a backup or a restore, with what has to happen just before and
// just after the account set serves again.
template <class Gate>
class PoolHold : public AccountSetHost::Hold {
public:
    // The callbacks are moved in before the gate is constructed; holding the gate is what keeps
    // the account set paused or offline.
    PoolHold(TDbCons& pool, const QString& dbDir, std::function<void()> beforeOpen = {},
             std::function<void()> afterOpen = {})
        : m_beforeOpen(std::move(beforeOpen)), m_afterOpen(std::move(afterOpen))
    {
        m_gate.emplace(pool, dbDir);
    }
    // The order matters: beforeOpen runs while the gate still holds, the gate is released, and
    // only then afterOpen runs. For TakeOffline the cache is therefore cleared while no call can
    // refill it, and clients are told to catch up only once the account set serves again.
    ~PoolHold() override
    {
        if (m_beforeOpen)
            m_beforeOpen();
        m_gate.reset();
        if (m_afterOpen)
            m_afterOpen();
    }

private:
    std::function<void()> m_beforeOpen;
    std::function<void()> m_afterOpen;
    // Kept in an optional so the destructor can end the gate at a chosen point between the two
    // callbacks.
    std::optional<Gate> m_gate;
};

}  // namespace

// No callbacks: the pause ends when the returned Hold is destroyed.
std::unique_ptr<AccountSetHost::Hold> TServerMethods1::PauseCalls(const QString& ztdir)
{
    return std::make_unique<PoolHold<TDbCons::Pause>>(*m_pool, ztdir);
}

// Both callbacks capture this, so the returned Hold has to be released while this object is still
// alive.
std::unique_ptr<AccountSetHost::Hold> TServerMethods1::TakeOffline(const QString& ztdir)
{
    // No call ran while offline, but results kept from before describe the old file.
    const auto forget = [this, ztdir] { m_cache->Invalidate(ztdir); };
    // Runs after the gate is released, queuing CmdCatchUp for every session of that account set
    // through AddCmdToAll.
    const auto tellClients = [this, ztdir] {
        TCommandInfo cmd;
        cmd.MessageID = CmdCatchUp;
        m_ctx.sessions->AddCmdToAll(ztdir, cmd);
    };
    return std::make_unique<PoolHold<TDbCons::Offline>>(*m_pool, ztdir, forget, tellClients);
}

// Logged under kStatementFailed with the operator's name and the refusal reason, followed by the
// statement text.
void TServerMethods1::LogRefusal(const Guard& guard, const QString& why, const QString& sql) const
{
    Log(QStringLiteral("拒绝执行（操作员：%1）：%2 ML:").arg(guard.operatorName, why) + sql,
        kStatementFailed);
}

// Fills the guard step by step: session, leased connection, watch, then the user check and the
// permission check. Each failure undoes what was taken so far, always the watch before the lease,
// and leaves its text in reStr. The user record from the request goes through YonHuYanZen on the
// leased connection and is then read into a TUser.
bool TServerMethods1::CheckScQx(const QString& id, Guard& guard, std::uint8_t needQx,
                                WireValue& user, QString& reStr)
{
    guard.session = m_ctx.sessions->ScById(id);
    if (!guard.session) {
        reStr = QStringLiteral("服务器错误1");
        Log(QStringLiteral("GetScFail"), kNoSession);
        return false;
    }
    // The lease is keyed by the session's own DbDir, so a caller can only reach the account set it
    // logged into.
    guard.lease = m_pool->Acquire(guard.session->DbDir);
    if (!guard.lease) {
        // An offline account set gets the restore text; any other refusal gets the generic error
        // and a log entry.
        if (!refusedOffline(guard.session->DbDir, reStr)) {
            reStr = QStringLiteral("服务器错误2");
            Log(QStringLiteral("GetDbConFail"), kNoConnection);
        }
        return false;
    }
    // The watch starts before the user check, so the check's statements on this connection already
    // run under it.
    guard.watch = m_watchdog->watch(guard.lease.connection());
    if (!YonHuYanZen(guard.lease.connection(), user, reStr, m_ctx.logFile)) {
        guard.watch.reset();
        guard.lease.release();
        return false;
    }
    TUser u;
    u.FromOle(user);
    // Taken before the permission check; LogRefusal and CheckWrite later use this name.
    guard.operatorName = u.Name;
    if (!u.GetQuanXian(needQx)) {
        guard.watch.reset();
        guard.lease.release();
        reStr = QStringLiteral("该操作需要：") + permissionName(needQx) + QStringLiteral(" 权限");
        return false;
    }
    return true;
}

// Clears NeiRon first. Each statement's packet is stored at its own offset from lowBound, and an
// empty statement leaves an empty packet there. The row budget shrinks with every result but never
// below 1, because 0 would switch the limit off: with maxRows 200000, a first result of 200000
// rows leaves max(1, 0) = 1. Any refusal or database error sets MessageID to -1 and returns before
// relaying. A non-array openSql is relayed with an empty NeiRon.
void TServerMethods1::SendSyncCmd(const Guard& guard, TCommandInfo& cmd, const WireValue& openSql)
{
    // Only what the server read itself travels to the others: a client's own rows never do.
    cmd.NeiRon = WireValue();
    if (openSql.isArray()) {
        if (m_ctx.limits.tooManyStatements(openSql.count())) {
            Log(kTooManyStatements, kSyncQueryFailed);
            cmd.MessageID = -1;
            return;
        }
        QList<WireValue> packets(openSql.count());
        zn::db::QueryLimits limits{m_ctx.limits.maxRows, m_ctx.limits.maxBytes};
        TMyDataSet ds(guard.lease.connection());
        for (std::int32_t i = openSql.lowBound(); i <= openSql.highBound(); ++i) {
            const QString sql = openSql.at(i).toString().trimmed();
            if (sql.isEmpty())
                continue;
            try {
                // CheckQuery and the RequireQuery open can each refuse the text; either refusal
                // ends the relay.
                zn::server::CheckQuery(sql);
                ds.SetCommandText(sql);
                ds.Open(zn::server::RequireQuery(), limits);
            } catch (const zn::db::DbError& e) {
                Log(e.text() + QStringLiteral(" sql:") + sql, kSyncQueryFailed);
                cmd.MessageID = -1;
                return;
            } catch (const zn::server::StatementRefused& e) {
                LogRefusal(guard, e.why(), sql);
                cmd.MessageID = -1;
                return;
            }
            packets[i - openSql.lowBound()] = ds.GetXmlData();
            if (limits.maxRows > 0)
                limits.maxRows = std::max<qint64>(1, limits.maxRows - ds.GetRecordCount());
        }
        cmd.NeiRon = WireValue::array(openSql.lowBound(), std::move(packets));
    }
    // Relayed under the caller's id and account set.
    m_ctx.sessions->AddCmdToSc(guard.session->ID, guard.session->DbDir, cmd);
}

// Returns the request unchanged, always with success.
bool TServerMethods1::EchoString(const TEchoString& in, TEchoString& out)
{
    out = in;
    return true;
}

// Needs no session: it attaches to the master database with the owner settings for this call only,
// outside the pool, and lists ZTLB ordered by jlrq. Either failure is only logged and returns
// false.
bool TServerMethods1::smGetZtLst(const TNoIn&, TsmGetZtLst_Out& out)
{
    zn::db::Connection con;
    try {
        con = zn::db::Connection::attach(masterSettings());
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
    out.ZtLst = ds.GetXmlData();
    return true;
}

// A copy of the owner settings with the database set to main.mdb inside the data folder.
zn::db::ConnectionSettings TServerMethods1::masterSettings() const
{
    zn::db::ConnectionSettings settings = m_ctx.dbBase;
    settings.database = QDir(m_ctx.dataDir).filePath(QStringLiteral("main.mdb"));
    return settings;
}

// The folder is compared lowercased on both sides and passed as a bound parameter inside a
// read-only transaction. Any database error counts as not registered, so an unreachable master
// refuses the caller.
bool TServerMethods1::isRegisteredAccountSet(const QString& dbDir) const
{
    try {
        zn::db::Connection con = zn::db::Connection::attach(masterSettings());
        zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
        const auto rows = zn::db::query(
            tra, QStringLiteral("select count(*) from ztlb where lower(ztdir) = lower(?)"),
            {dbDir});
        return rows.value(0, 0).toInt() > 0;
    } catch (const zn::db::DbError& e) {
        Log(e.text(), kMasterUnreachable);
        return false;
    }
}

// Needs only a live session id: an unknown id returns false, otherwise its queued commands are
// taken at the session group's current time.
bool TServerMethods1::smGetCmd(const TsmGetCmd_In& in, TsmGetCmd_Out& out)
{
    const TServerClassPtr sc = m_ctx.sessions->ScById(in.ID);
    if (!sc)
        return false;
    out.Cmd = sc->scGetCmd(m_ctx.sessions->Now());
    return true;
}

// An unregistered folder never gets a lease and so takes the same failure path as a refused
// connection. The reason is only logged, with the folder cut to 40 characters.
bool TServerMethods1::smGetYhLb(const TsmGetYhLb_In& in, TsmGetYhLb_Out& out)
{
    TDbConLease lease;
    if (isRegisteredAccountSet(in.DbDir))
        lease = m_pool->Acquire(in.DbDir);
    if (!lease) {
        QString why;
        if (refusedOffline(in.DbDir, why))
            Log(QStringLiteral("操作员列表未给出（%1）：帐套 %2").arg(why, in.DbDir.left(40)),
                kAccountSetOffline);
        else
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
    out.Xml = ds.GetXmlData();
    return true;
}

// Every login attempt with a known address first waits the throttle's delay, even with a right
// password; in-process calls have an empty address and skip it. A registered, online account set
// is leased only for the user check and released before session work. The failure count from
// Failed goes into the log, and success is reported to the throttle.
bool TServerMethods1::smDlYz(const TsmDlYz_In& in, TsmDlYz_Out& out)
{
    const QString address = peer();
    // Guessing passwords from one address gets slower with every failure.
    if (!address.isEmpty())
        std::this_thread::sleep_for(m_loginThrottle->DelayFor(address));
    TDbConLease lease;
    if (isRegisteredAccountSet(in.ZtWjj))
        lease = m_pool->Acquire(in.ZtWjj);
    if (!lease && refusedOffline(in.ZtWjj, out.ReStr)) {
        Log(QStringLiteral("登录被拒绝（%1）：帐套 %2，地址 %3")
                .arg(out.ReStr, in.ZtWjj.left(40), address),
            kAccountSetOffline);
        return false;
    }
    if (!lease) {
        out.ReStr = QStringLiteral("服务端出错！1");
        Log(QStringLiteral("GetFail1"), kLoginNoConnection);
        return false;
    }
    if (!YonHuYanZen(lease.connection(), out.YhOle, out.ReStr, m_ctx.logFile)) {
        TUser u;
        u.FromOle(out.YhOle);
        const int failures = address.isEmpty() ? 0 : m_loginThrottle->Failed(address);
        Log(QStringLiteral("登录失败：操作员 %1，帐套 %2，地址 %3，连续失败 %4 次：%5")
                .arg(u.Name.left(50), in.ZtWjj.left(40), address)
                .arg(failures)
                .arg(out.ReStr),
            kLoginRefused);
        return false;
    }
    lease.release();
    if (!address.isEmpty())
        m_loginThrottle->Succeeded(address);
    TUser u;
    u.FromOle(out.YhOle);
    // A session id from the client is kept only for the same operator on the same account
    // set; any other, or one no longer alive, is replaced by a fresh one.
    const QString previous = std::exchange(out.Id, QString());
    if (!previous.isEmpty()) {
        const TServerClassPtr live = m_ctx.sessions->ScById(previous);
        if (live && live->Operator == u.Name &&
            live->DbDir.compare(in.ZtWjj, Qt::CaseInsensitive) == 0)
            out.Id = live->ID;
    }
    // AddASc gets out.Id, empty unless a matching session was found; the following lookup checks
    // that a session exists under the id left there.
    m_ctx.sessions->AddASc(out.Id, in.ZtWjj, u.Name);
    if (!m_ctx.sessions->ScById(out.Id)) {
        out.ReStr = QStringLiteral("服务器错误！3");
        Log(QStringLiteral("SetFail！"), kLoginNoSession);
        return false;
    }
    return true;
}

// All statements share one budget. bytesLeft tracks the true remainder while limits.maxBytes never
// drops below 1. With maxBytes 100, a first result of 60 bytes leaves bytesLeft 40 and a limit of
// 40; a second of 50 leaves bytesLeft -10 and a limit of 1. A kept result is served only while it
// fits what is left: 30 kept bytes pass at 40, but at -10 the statement runs again.
bool TServerMethods1::getSj(const TsmGetSj_in& in, TsmGetSj_Out& out, bool binary)
{
    Guard guard;
    WireValue user = in.User;
    if (!CheckScQx(in.Id, guard, in.NeedQx, user, out.ReStr))
        return false;
    if (m_ctx.limits.tooManyStatements(in.Sql.count())) {
        out.ReStr = kQueryFailed + kTooManyStatements;
        return false;
    }
    // Packets go in place as they come, so that a failure still returns the earlier ones.
    QList<WireValue> packets(in.Sql.count());
    const auto keep = [&] { out.JgData = WireValue::array(in.Sql.lowBound(), packets); };
    // One budget for the whole call.
    zn::db::QueryLimits limits{m_ctx.limits.maxRows, m_ctx.limits.maxBytes};
    qint64 bytesLeft = m_ctx.limits.maxBytes;
    // What a result takes from the call's budget.
    const auto spend = [&](qint64 rows, qint64 bytes) {
        bytesLeft -= bytes;
        if (limits.maxRows > 0)
            limits.maxRows = std::max<qint64>(1, limits.maxRows - rows);
        if (limits.maxBytes > 0)
            limits.maxBytes = std::max<qint64>(1, bytesLeft);
    };
    const QString& dbDir = guard.session->DbDir;
    TMyDataSet ds(guard.lease.connection());
    for (std::int32_t i = in.Sql.lowBound(); i <= in.Sql.highBound(); ++i) {
        const QString sql = in.Sql.at(i).toString();
        WireValue& packet = packets[i - in.Sql.lowBound()];
        std::uint64_t generation = 0;
        bool cacheable = false;
        try {
            // Closes the previous statement's result before each new one.
            ds.Close();
            zn::server::CheckQuery(sql);
            cacheable = QueryCache::IsCacheable(sql);
            if (cacheable) {
                // A kept result over the call's budget runs again, to fail as it would.
                const std::optional<QueryCache::Result> kept = m_cache->Find(dbDir, binary, sql);
                if (kept && (limits.maxRows <= 0 || kept->rows <= limits.maxRows) &&
                    (m_ctx.limits.maxBytes <= 0 || kept->bytes <= bytesLeft)) {
                    packet = kept->packet;
                    spend(kept->rows, kept->bytes);
                    continue;
                }
                // Read before the statement runs and passed to Store along with its result.
                generation = m_cache->Generation(dbDir);
            }
            ds.SetCommandText(sql);
            ds.Open(zn::server::RequireQuery(), limits);
        } catch (const zn::db::ResultTooLarge& e) {
            out.ReStr = kQueryFailed + kTooLarge;
            Log(e.text() + QStringLiteral(" ML:") + sql, kStatementFailed);
            // Returns the packets gathered so far; the failing statement's packet and later ones
            // stay empty.
            keep();
            return false;
        } catch (const zn::db::DbError& e) {
            out.ReStr = kQueryFailed;
            Log(e.text() + QStringLiteral(" ML:") + sql, kStatementFailed);
            keep();
            return false;
        } catch (const zn::server::StatementRefused& e) {
            out.ReStr = kQueryFailed;
            LogRefusal(guard, e.why(), sql);
            keep();
            return false;
        }
        qint64 bytes = 0;
        if (binary) {
            QByteArray data = ds.GetBinaryData();
            bytes = data.size();
            packet = WireValue::fromPacket(std::move(data));
        } else {
            QString data = ds.GetXmlData();
            // XML is counted at two bytes per QString character: 1000 characters count as 2000
            // bytes.
            bytes = 2 * data.size();
            packet = WireValue(std::move(data));
        }
        const qint64 rows = ds.GetRecordCount();
        spend(rows, bytes);
        if (cacheable)
            m_cache->Store(dbDir, generation, binary, sql, {packet, rows, bytes});
    }
    keep();
    return true;
}

// Binary packets; the cache keeps them apart from smGetSj2's XML by the binary flag.
bool TServerMethods1::smGetSj(const TsmGetSj_in& in, TsmGetSj_Out& out)
{
    return getSj(in, out, true);
}

bool TServerMethods1::smGetSj2(const TsmGetSj_in& in, TsmGetSj_Out& out)
{
    return getSj(in, out, false);
}

// Every statement runs in one transaction, so a refused or failing statement commits none of them.
// current names the statement being run for the log; it is cleared before commit, so a failing
// commit logs no statement.
bool TServerMethods1::smExCmd(const TsmExCmd_in& in, TsmExCmd_Out& out)
{
    Guard guard;
    WireValue user = in.User;
    if (!CheckScQx(in.Id, guard, in.NeedQx, user, out.ReStr))
        return false;
    if (m_ctx.limits.tooManyStatements(in.ExeSql.count())) {
        out.ReStr = QStringLiteral("201101261431") + kTooManyStatements;
        return false;
    }
    QString current;
    try {
        zn::db::Transaction tra(guard.lease.connection());
        for (std::int32_t i = in.ExeSql.lowBound(); i <= in.ExeSql.highBound(); ++i) {
            current = in.ExeSql.at(i).toString();
            // Checks each write against the requested permission and the operator before running
            // it; a refusal ends the whole call.
            zn::server::CheckWrite(in.NeedQx, current, guard.operatorName);
            zn::db::execute(tra, current, {}, zn::server::RequireWrite());
        }
        current.clear();
        tra.commit();
        Written(guard);
    } catch (const zn::db::DbError& e) {
        out.ReStr = QStringLiteral("201101261431") + UserErrorText(e);
        Log(e.text() + QStringLiteral(" ML:") + current, kStatementFailed);
        return false;
    } catch (const zn::server::StatementRefused& e) {
        out.ReStr = QStringLiteral("201101261431") + e.why();
        LogRefusal(guard, e.why(), current);
        return false;
    }
    // By now the write is committed. A std::exception escaping the relay returns false with a text
    // saying the command itself succeeded.
    try {
        SendSyncCmd(guard, out.Cmd, in.OpenSql);
    } catch (const std::exception&) {
        out.ReStr = QStringLiteral("命令执行成功，但数据同步发生错误，不影响正常使用。");
        return false;
    }
    return true;
}

// An empty id is never live.
bool TServerMethods1::sessionIsLive(const QString& id)
{
    return !id.isEmpty() && m_ctx.sessions->ScById(id) != nullptr;
}

// Trims each entry; the document-save checks call this only so that a bad list throws.
QStringList TServerMethods1::StatementTexts(const WireValue& list)
{
    QStringList out;
    for (std::int32_t i = list.lowBound(); i <= list.highBound(); ++i)
        out << list.at(i).toString().trimmed();
    return out;
}

// Built once. The initializer is positional, so its entries have to follow the order of
// zn::remote::Methods. The checks are captureless lambdas, so they convert to the plain function
// pointers of Binding.
const TServerMethods1::Bindings& TServerMethods1::AllBindings()
{
    using T = TServerMethods1;
    // What a method cannot take fails before its Out is read.
    const auto sql = [](const TsmGetSj_in& in) { requireArray(in.Sql, "Sql"); };
    const auto exeSql = [](const TsmExCmd_in& in) { requireArray(in.ExeSql, "ExeSql"); };
    // The document saves take their statements as texts.
    const auto newNote = [](const TsmDjbcA_in& in) { StatementTexts(in.ExeSql); };
    const auto changedNote = [](const TsmDjbcU_in& in) { StatementTexts(in.ExeSql); };
    static const Bindings bindings{
        {&T::EchoString},
        {&T::smGetZtLst},
        {&T::smGetCmd},
        {&T::smGetYhLb},
        {&T::smDlYz},
        {&T::smGetSj, sql},
        {&T::smGetSj2, sql},
        {&T::smExCmd, exeSql},
        {&T::smGetNewBianHao},
        {&T::smDjbcA, newNote},
        {&T::smDjbcU, changedNote},
        {&T::smDjSh},
        {&T::smDjZfHf},
        {&T::smDjSc},
    };
    return bindings;
}

// OutOnly takes the Out from params[0] and returns the bool with the updated Out. Echo returns the
// Out itself as the result, with the request repacked as its only returned parameter. Every other
// shape takes In and Out from params[0] and params[1] and returns both, and a successful login
// also reports the Out's Id as the connection's session.
template <class M>
CallOutcome TServerMethods1::Dispatch(const WireValue& params)
{
    using zn::remote::Shape;
    if constexpr (M::shape == Shape::OutOnly) {
        WireValue out = params.at(0);
        const bool ok = Serve<M>(out);
        return CallOutcome::success(WireValue::fromBool(ok), WireValue::array(0, {out}));
    } else if constexpr (M::shape == Shape::Echo) {
        const WireValue in = params.at(0);
        WireValue out;
        Serve<M>(in, out);
        return CallOutcome::success(
            out, WireValue::array(0, {PackRecord(UnpackRecord<typename M::In>(in))}));
    } else {
        const WireValue in = params.at(0);
        WireValue out = params.at(1);
        const bool ok = Serve<M>(in, out);
        CallOutcome outcome =
            CallOutcome::success(WireValue::fromBool(ok), WireValue::array(0, {in, out}));
        // A login lets the rest of the connection's calls through.
        if constexpr (M::access == zn::remote::Access::LogsIn) {
            if (ok)
                outcome.sessionEstablished = UnpackRecord<typename M::Out>(out).Id;
        }
        return outcome;
    }
}

// Names must start with the class name and a dot; an unknown name is echoed back cut to 80
// characters. A non-array parameter list throws WireError before any method is looked up.
CallOutcome TServerMethods1::call(const QString& method, const WireValue& params)
{
    const QString prefix = QLatin1String(ServerMethodsClass) + QLatin1Char('.');
    const auto unknown = [&] {
        return CallOutcome::failure(QStringLiteral("未知的远程方法：%1").arg(method.left(80)));
    };
    if (!method.startsWith(prefix))
        return unknown();
    const QString name = method.mid(prefix.size());
    requireArray(params, "参数");
    std::optional<CallOutcome> outcome;
    // Every description is visited, but only the first whose name matches is dispatched;
    // exceptions from Dispatch pass through to the transport.
    zn::remote::ForEachMethod([&](auto described) {
        using M = decltype(described);
        if (!outcome && name == QLatin1String(M::Name))
            outcome = Dispatch<M>(params);
    });
    return outcome ? *outcome : unknown();
}

}  // namespace zn::server
