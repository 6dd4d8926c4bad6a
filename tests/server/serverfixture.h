/*
 * Gives each test its own data folder, filled from a template made in a temporary directory on the
 * first call to templateFolder. Each DataFolder copies main.mdb and data.mdb into its own
 * temporary directory, which is removed with it. addAccountSet and addOperator write through exec,
 * which opens a connection and commits one transaction per call. query reads through a read-only
 * transaction.
 */
#pragma once

// A data folder with the master database, the template and account sets made from it, for the
// server's tests. The template is made once per test program and copied.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/dbfiles.h"
#include "shared/gonyoumukuai.h"

using namespace zn::server;

namespace zn::test {

// The lambda runs only on the first call, when the static is initialised. A failure is reported
// through EXPECT_TRUE, but the path is returned all the same. The directory lives until the
// program exits.
inline const QString& templateFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        QString error;
        const bool ok = zn::server::ensureDatabases(dir.path(), {}, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

class DataFolder {
public:
    DataFolder()
    {
        // The copies go into this folder's own directory, so tests can write without touching the
        // template.
        for (const char* f : {"main.mdb", "data.mdb"})
            QFile::copy(QDir(templateFolder()).filePath(QLatin1String(f)),
                        m_dir.filePath(QLatin1String(f)));
    }
    QString path() const { return m_dir.path(); }
    QString logFile() const { return m_dir.filePath(QStringLiteral("Log.txt")); }

    // A new account set folder with the default employee, registered in main.mdb.
    void addAccountSet(const QString& name, const QString& folder)
    {
        // ASSERT_TRUE returns from this void function on failure, so no registration is attempted
        // for a folder that was not made.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(folder));
        ASSERT_TRUE(QFile::copy(m_dir.filePath(QStringLiteral("data.mdb")),
                                m_dir.filePath(folder + QStringLiteral("/data.mdb"))));
        exec(QStringLiteral("main.mdb"),
             QStringLiteral("insert into ztlb (ztm, ztdir, bz) values (?, ?, '')"), {name, folder});
        // The default employee gets id 001, kdl 1 and a qx of 67 '1' characters.
        exec(folder + QStringLiteral("/data.mdb"),
             QStringLiteral("insert into ygzl(id, ygxm, kdl, qx) values (001, '默认员工', 1,'%1')")
                 .arg(QString(67, QLatin1Char('1'))));
    }
    // An operator with a password and a permission string.
    void addOperator(const QString& folder, const QString& name, const QString& password,
                     const QString& qx, int kdl = 1)
    {
        // The name fills both id and ygxm. A null password is bound as a null QString; any other,
        // even an empty one, is stored as its Md5Hex.
        exec(folder + QStringLiteral("/data.mdb"),
             QStringLiteral("insert into ygzl (id, ygxm, kdl, mm, qx) values (?, ?, ?, ?, ?)"),
             {name, name, kdl, password.isNull() ? QString() : Md5Hex(password), qx});
    }
    void exec(const QString& file, const QString& sql, const QVariantList& params = {})
    {
        // A connection and a transaction per call, committed before returning, so each change is
        // stored before the server under test opens the file.
        zn::db::ConnectionSettings s;
        s.database = m_dir.filePath(file);
        zn::db::Connection con = zn::db::Connection::attach(s);
        zn::db::Transaction tra(con);
        zn::db::execute(tra, sql, params);
        tra.commit();
    }
    zn::data::MemDataSet query(const QString& file, const QString& sql)
    {
        zn::db::ConnectionSettings s;
        s.database = m_dir.filePath(file);
        zn::db::Connection con = zn::db::Connection::attach(s);
        // Read-only, so a query cannot change the database it checks.
        zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
        return zn::db::query(tra, sql);
    }

private:
    // QTemporaryDir removes the folder and everything in it when the DataFolder is destroyed.
    QTemporaryDir m_dir;
};

}  // namespace zn::test
