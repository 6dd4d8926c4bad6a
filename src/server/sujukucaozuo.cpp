#include "server/sujukucaozuo.h"

#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/serverlog.h"
#include "shared/gonyoumukuai.h"
#include "shared/tuser.h"

namespace zn::server {

namespace {

constexpr qint64 kUserQueryFailed = 201101241450;
// The database compares the digest: it never leaves the digest table, not even to the server.
const QString kUserSql = QStringLiteral("select id, qx, ok from fun_dlyz(?, ?)");

}  // namespace

void ServerLog(const QString& detail, const QString& logFile, qint64 errorNumber)
{
    zn::server::WriteServerLog(logFile, detail, errorNumber);
}

bool YonHuYanZen(zn::db::Connection& con, zn::rpc::WireValue& user, QString& reStr,
                 const QString& logFile)
{
    TUser u;
    u.FromOle(user);
    // Longer than any stored name or digest: no such operator, no such password.
    if (u.Name.size() > 50) {
        reStr = QStringLiteral("此用户不存在！");
        return false;
    }
    if (u.Pass.size() > 64) {
        reStr = QStringLiteral("用户密码错误！");
        return false;
    }
    zn::data::MemDataSet rows;
    try {
        // The name is bound, not spliced into the text: a quote in it must not change the query.
        zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
        rows = zn::db::queryPrepared(tra, kUserSql, {u.Name, u.Pass});
        tra.commit();
    } catch (const zn::db::DbError& e) {
        reStr = QStringLiteral("用户验证失败！");
        ServerLog(e.text() + QStringLiteral(" Sql:") + kUserSql, logFile, kUserQueryFailed);
        return false;
    }
    if (rows.rowCount() != 1) {
        reStr = QStringLiteral("此用户不存在！");
        return false;
    }
    if (rows.value(0, 2).toInt() != 1) {
        reStr = QStringLiteral("用户密码错误！");
        return false;
    }
    u.ID = rows.value(0, 0).toString();
    u.QuanXian = rows.value(0, 1).toString();
    u.ToOle(user);
    return true;
}

}  // namespace zn::server
