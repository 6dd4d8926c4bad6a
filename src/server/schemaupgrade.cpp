/*
 * Reads an account-set database's version and runs the numbered upgrade scripts in order up to
 * kCurrentVersion, then grants the application role when a user is named. Every step uses one
 * owner attachment without a role. A DbError from any step, including a missing script or an unfit
 * user name, becomes false with a message naming the path.
 */
#include "server/schemaupgrade.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/db/dberror.h"
#include "platform/db/sqlscript.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

static void initUpgradeResource()
{
    Q_INIT_RESOURCE(schema);
}

namespace zn::server {

namespace {

// Version n is reached by script account_00n.sql; version 1 is account.sql itself.
constexpr int kCurrentVersion = 6;

QString upgradeScript(int version)
{
    initUpgradeResource();
    // Version 2, for example, opens ":/schema/account_002.sql".
    QFile f(QStringLiteral(":/schema/account_%1.sql").arg(version, 3, 10, QLatin1Char('0')));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("缺少数据库升级脚本：%1").arg(version));
    return QString::fromUtf8(f.readAll());
}

int readVersion(db::Connection& con)
{
    db::Transaction tra(con, db::TxMode::ReadOnly);
    const auto tables = db::query(
        tra, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"),
        {QStringLiteral("ZN_SCHEMA")});
    // A database without the ZN_SCHEMA table is taken as version 1, the plain account.sql.
    if (tables.value(0, 0).toInt() == 0)
        return 1;
    const auto rows = db::query(tra, QStringLiteral("select max(version) from zn_schema"));
    return rows.value(0, 0).toInt();
}

void grantRole(db::Connection& con, const QString& appUser)
{
    // The name goes into DDL text: only a plain identifier may.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    // A letter followed by up to 30 letters, digits or underscores, so at most 31 characters.
    if (!plain.match(appUser).hasMatch())
        throw db::DbError(QStringLiteral("数据库应用用户名不合法：") + appUser.left(40));
    // Unquoted names are kept upper case in the system tables, so the lookup and the grant use
    // that form.
    const QString user = appUser.toUpper();
    db::Transaction tra(con);
    const auto granted =
        db::query(tra,
                  QStringLiteral("select count(*) from rdb$user_privileges where rdb$user = ? "
                                 "and rdb$relation_name = ? and rdb$privilege = 'M'"),
                  {user, QLatin1String(kAppRole)});
    // Granted only when the membership ('M') row is missing, so repeated upgrades do not grant
    // again.
    if (granted.value(0, 0).toInt() == 0)
        db::execute(tra, QStringLiteral("grant %1 to user %2").arg(QLatin1String(kAppRole), user));
    tra.commit();
}

}  // namespace

int accountSchemaVersion()
{
    return kCurrentVersion;
}

bool upgradeAccountDatabase(const QString& path, const db::ConnectionSettings& base,
                            const QString& appUser, QString* error)
{
    try {
        db::ConnectionSettings owner = base;
        owner.database = QDir::toNativeSeparators(path);
        // The role is cleared so that the owner works with its own rights, not the restricted
        // application role.
        owner.role.clear();
        db::Connection con = db::Connection::attach(owner);
        // Version 3, for example, runs account_004, 005 and 006 in that order; a database at the
        // current version runs none.
        for (int v = readVersion(con); v < kCurrentVersion; ++v)
            db::executeScript(con, upgradeScript(v + 1));
        if (!appUser.isEmpty())
            grantRole(con, appUser);
        con.detach();
    } catch (const db::DbError& e) {
        if (error)
            *error = QStringLiteral("升级帐套数据库 %1 失败：%2").arg(path, e.text());
        return false;
    }
    return true;
}

}  // namespace zn::server
