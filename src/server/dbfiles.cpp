/*
 * Creates the server's two database files from schema scripts compiled in as Qt resources and gets
 * them ready at startup. ensureDatabases makes the data folder and creates main.mdb and data.mdb
 * only where absent, through createDatabaseFile, which runs the script into a ".creating" file and
 * renames it into place. It then turns any clear-text administration password in main.mdb into a
 * digest and upgrades data.mdb to the current account version. Database errors in these steps end
 * as false with a Chinese message in *error.
 */
#include "server/dbfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/dberror.h"
#include "platform/db/sqlscript.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/adminpassword.h"
#include "server/schemaupgrade.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper sits outside zn::server and
// readResource calls it from within.
static void initSchemaResource()
{
    Q_INIT_RESOURCE(schema);
}

namespace zn::server {

namespace {

// A resource that cannot be opened yields an empty string, which createDatabaseFile then refuses
// as a missing script.
QString readResource(const QString& name)
{
    initSchemaResource();
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Lets callers write `return fail(...)`; error may be null, and then only false is returned.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Runs the script into a new database at path; throws DbError.
void buildDatabase(const QString& path, const QString& script, const db::ConnectionSettings& base)
{
    db::ConnectionSettings settings = base;
    settings.database = QDir::toNativeSeparators(path);
    db::Connection conn = db::Connection::create(settings);
    db::executeScript(conn, script);
    conn.detach();
}

// A new master database keeps the default administration password as a digest only.
QString masterScriptWithPassword()
{
    // The update is appended to the schema so that it runs in the same script; it sets every row
    // of ztglmm to the digest of the default password.
    return masterSchemaScript() + QStringLiteral("\nupdate ztglmm set mm = '%1';\n")
                                      .arg(HashAdminPassword(QLatin1String(kDefaultAdminPassword)));
}

// An older master database kept the administration password in the clear: keep the password,
// store its digest instead.
void hashClearAdminPassword(const QString& path, const db::ConnectionSettings& base)
{
    db::ConnectionSettings settings = base;
    settings.database = QDir::toNativeSeparators(path);
    // Attaches to the existing file instead of creating one, since main.mdb may come from an older
    // install.
    db::Connection conn = db::Connection::attach(settings);
    {
        db::Transaction tra(conn);
        const auto rows = db::query(tra, QStringLiteral("select mm from ztglmm"));
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QString stored = rows.value(i, 0).toString();
            // Rows that already hold a digest are skipped, so after the first start this changes
            // nothing.
            if (IsAdminPasswordHashed(stored))
                continue;
            // Rows are matched by their old clear value. When two rows share one, the first update
            // rewrites both and the second then matches nothing.
            db::execute(tra, QStringLiteral("update ztglmm set mm = ? where mm = ?"),
                        {HashAdminPassword(stored), stored});
        }
        tra.commit();
    }
    conn.detach();
}

}  // namespace

QString masterSchemaScript()
{
    return readResource(QStringLiteral("master.sql"));
}

QString accountSchemaScript()
{
    return readResource(QStringLiteral("account.sql"));
}

bool createDatabaseFile(const QString& path, const QString& script,
                        const db::ConnectionSettings& base, QString* error)
{
    // The absolute path keeps the message and the temporary name independent of the working
    // directory.
    const QString target = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(target))
        return fail(error, QStringLiteral("数据库文件已存在：") + target);
    if (script.trimmed().isEmpty())
        return fail(error, QStringLiteral("缺少数据库结构脚本：") + target);
    // A leftover of an interrupted run is ours to replace.
    const QString temp = target + QStringLiteral(".creating");
    // A leftover from an interrupted run is removed so the new build starts from nothing.
    QFile::remove(temp);
    try {
        buildDatabase(temp, script, base);
    } catch (const db::DbError& e) {
        // A failed script leaves a partial file, which is removed so that nothing stays behind.
        QFile::remove(temp);
        return fail(error, QStringLiteral("创建数据库 %1 失败：%2").arg(target, e.text()));
    }
    // QFile::rename does not overwrite, so a file that appeared at target meanwhile makes this
    // fail rather than be replaced.
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("无法将新数据库改名为：") + target);
    }
    return true;
}

bool ensureDatabases(const QString& dataDir, const db::ConnectionSettings& base, QString* error)
{
    const QDir dir(dataDir);
    if (!QDir().mkpath(dir.absolutePath()))
        return fail(error, QStringLiteral("无法创建数据文件夹：") + dir.absolutePath());
    // The master script is built with its password digest even when main.mdb already exists and it
    // goes unused.
    const struct {
        const char* file;
        QString script;
    } databases[] = {{"main.mdb", masterScriptWithPassword()}, {"data.mdb", accountSchemaScript()}};
    for (const auto& db : databases) {
        const QString path = dir.absoluteFilePath(QLatin1String(db.file));
        // The first failure stops the loop, so data.mdb is not attempted when main.mdb could not
        // be made.
        if (!QFileInfo::exists(path) && !createDatabaseFile(path, db.script, base, error))
            return false;
    }
    try {
        // Runs on every start, also against a main.mdb that existed before.
        hashClearAdminPassword(dir.absoluteFilePath(QStringLiteral("main.mdb")), base);
    } catch (const db::DbError& e) {
        return fail(error, QStringLiteral("无法读取管理密码：") + e.text());
    }
    // New account sets are copies of the template: they start at the current version.
    return upgradeAccountDatabase(dir.absoluteFilePath(QStringLiteral("data.mdb")), base, {},
                                  error);
}

}  // namespace zn::server
