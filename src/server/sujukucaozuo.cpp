#include "server/sujukucaozuo.h"

#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "shared/errorlog.h"
#include "shared/gonyoumukuai.h"
#include "shared/tuser.h"

namespace {

constexpr qint64 kUserQueryFailed = 201101241450;
const QString kUserSql =
    QStringLiteral("select ID, ygxm, mm, Qx from ygzl where kdl = 1 and ygxm = ?");

}  // namespace

void ServerLog(const QString& detail, const QString& logFile, qint64 errorNumber)
{
    try {
        WriteErrorLog(detail, logFile, errorNumber);
    } catch (const std::exception&) {
    }
}

bool YonHuYanZen(zn::db::Connection& con, zn::rpc::WireValue& user, QString& reStr,
                 const QString& logFile)
{
    TUser u;
    u.FromOle(user);
    zn::data::MemDataSet rows;
    try {
        // The name is bound, not spliced into the text: a quote in it must not change the query.
        zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
        rows = zn::db::query(tra, kUserSql, {u.Name});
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
    QString stored = rows.value(0, 2).toString();
    if (stored.isEmpty())
        stored = Md5Hex(QString());
    if (u.Pass != stored) {
        reStr = QStringLiteral("用户密码错误！");
        return false;
    }
    u.ID = rows.value(0, 0).toString();
    u.QuanXian = rows.value(0, 3).toString();
    u.ToOle(user);
    return true;
}
