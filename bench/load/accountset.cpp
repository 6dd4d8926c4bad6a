/*
 * Creates and fills the account set that the load tool measures. ensure() runs the server's
 * ensureDatabases, copies the template data.mdb into the folder when the database is missing,
 * registers the folder in main.mdb's ztlb table, then adds the operator and basic data.
 * Registration and basic data each count rows before inserting, so ensure() can run again on an
 * existing set. Every connection goes through attachFile, which reads its cache page count from
 * the server's ini file. Basic data goes in one transaction: categories first, then the partners,
 * staff and products that refer to them.
 */
#include "accountset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "catalogue.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/dbfiles.h"
#include "server/tservercontainer1.h"

using namespace zn::server;

namespace zn::load {

namespace {

// Category codes and record ids have the clock's 17-digit form; these lie in the past.
const QString kCustomerCategory = QStringLiteral("20230101000000001");
const QString kCarrierCategory = QStringLiteral("20230101000000002");
const QString kStaffCategory = QStringLiteral("20230101000000003");
const QString kProductCategory = QStringLiteral("20230101000000004");

// The index is padded to seven digits: recordId("2023010108", 12) is "20230101080000012".
QString recordId(const char* prefix, qsizetype index)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(index, 7, 10, QLatin1Char('0'));
}

// The same cache as the server asks for, whichever attaches first.
zn::db::Connection attachFile(const QString& path, const QString& dataDir)
{
    zn::db::ConnectionSettings settings;
    settings.database = QDir::toNativeSeparators(path);
    // The page count comes from the server's ini file, so the load tool and the server attach with
    // the same value.
    settings.cachePages = ReadCachePages(TServerPaths(dataDir).IniFile);
    return zn::db::Connection::attach(settings);
}

qint64 countOf(zn::db::Transaction& tra, const QString& sql, const QVariantList& params = {})
{
    // Reads column 0 of row 0 as an integer.
    return zn::db::query(tra, sql, params).value(0, 0).toLongLong();
}

void addCategories(zn::db::Transaction& tra)
{
    // %1 takes the table name; every category hangs under the all-zero root code with cc 1.
    const QString sql = QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values (?, ?, ?, 1)");
    const QString root = QStringLiteral("00000000000000000");
    // Two categories go into wldwfl, one into ygfl and one into spfl.
    zn::db::execute(tra, sql.arg(QLatin1String("wldwfl")),
                    {kCustomerCategory, QStringLiteral("客户"), root});
    zn::db::execute(tra, sql.arg(QLatin1String("wldwfl")),
                    {kCarrierCategory, QStringLiteral("承运商"), root});
    zn::db::execute(tra, sql.arg(QLatin1String("ygfl")),
                    {kStaffCategory, QStringLiteral("销售部"), root});
    zn::db::execute(tra, sql.arg(QLatin1String("spfl")),
                    {kProductCategory, QStringLiteral("五金建材"), root});
}

void addPartners(zn::db::Transaction& tra)
{
    const QString sql = QStringLiteral(
        "insert into wldwzl (id, dwmc, lxr, lxdh, lxdz, lbbh) values (?, ?, ?, ?, ?, ?)");
    // Handlers are assigned round robin by i % handlers().size(); phone numbers step by 37, so i =
    // 2 gives 0571-86120074.
    const QStringList& names = customers();
    for (qsizetype i = 0; i < names.size(); ++i)
        zn::db::execute(tra, sql,
                        {recordId("2023010108", i), names[i], handlers()[i % handlers().size()],
                         QStringLiteral("0571-8%1").arg(6120000 + i * 37),
                         QStringLiteral("工业园区%1号").arg(i + 1), kCustomerCategory});
    // Carriers get no contact person or address.
    for (qsizetype i = 0; i < carriers().size(); ++i)
        zn::db::execute(
            tra, sql,
            {recordId("2023010109", i), carriers()[i], QString(),
             QStringLiteral("400-8%1").arg(100000 + i * 11), QString(), kCarrierCategory});
}

void addStaffAndProducts(zn::db::Transaction& tra)
{
    for (qsizetype i = 0; i < handlers().size(); ++i)
        zn::db::execute(
            tra, QStringLiteral("insert into ygzl (id, ygxm, kdl, lbbh) values (?, ?, 0, ?)"),
            {recordId("2023010110", i), handlers()[i], kStaffCategory});
    const auto& list = products();
    for (std::size_t i = 0; i < list.size(); ++i)
        zn::db::execute(tra,
                        QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, lbbh) "
                                       "values (?, ?, ?, ?, ?, ?)"),
                        {recordId("2023010111", qsizetype(i)), list[i].name, list[i].spec,
                         list[i].unit, amountText(list[i].priceCents), kProductCategory});
}

}  // namespace

QString operatorName()
{
    return QStringLiteral("默认员工");
}

// The data folder is made absolute here, so later paths do not depend on the working directory.
LoadAccount::LoadAccount(const QString& dataDir, const QString& folder)
    : m_dataDir(QDir(dataDir).absolutePath()), m_folder(folder)
{
}

QString LoadAccount::databasePath() const
{
    // <dataDir>/<folder>/data.mdb.
    return QDir(m_dataDir).filePath(m_folder + QStringLiteral("/data.mdb"));
}

QString LoadAccount::logFile() const
{
    return TServerPaths(m_dataDir).LogFile;
}

bool LoadAccount::exists() const
{
    return QFileInfo::exists(databasePath());
}

zn::db::Connection LoadAccount::attach() const
{
    return attachFile(databasePath(), m_dataDir);
}

void LoadAccount::ensure() const
{
    QString error;
    // Failure throws with the server's error text before any file is copied.
    if (!zn::server::ensureDatabases(m_dataDir, {}, &error))
        throw std::runtime_error(error.toStdString());
    if (!exists())
        copyTemplate();
    registerInMaster();
    addBasicData();
}

void LoadAccount::recreate() const
{
    // Only the database file is removed; the ztlb row stays, and ensure() finds it and skips the
    // insert.
    if (exists() && !QFile::remove(databasePath()))
        throw std::runtime_error("cannot remove " + databasePath().toStdString());
    ensure();
}

void LoadAccount::copyTemplate() const
{
    const QDir dir(m_dataDir);
    // mkpath also succeeds when the folder exists; the copy runs only when no database is present,
    // since ensure() checks exists() first.
    if (!dir.mkpath(m_folder) ||
        !QFile::copy(dir.filePath(QStringLiteral("data.mdb")), databasePath()))
        throw std::runtime_error("cannot copy the template to " + databasePath().toStdString());
}

void LoadAccount::registerInMaster() const
{
    zn::db::Connection con =
        attachFile(QDir(m_dataDir).filePath(QStringLiteral("main.mdb")), m_dataDir);
    zn::db::Transaction tra(con);
    // A folder already registered returns before any insert or commit.
    if (countOf(tra, QStringLiteral("select count(*) from ztlb where ztdir = ?"), {m_folder}))
        return;
    QString name = QStringLiteral("压测");
    if (m_folder != QLatin1String(kDefaultFolder))
        name += QLatin1Char(' ') + m_folder;
    zn::db::execute(tra, QStringLiteral("insert into ztlb (ztm, ztdir, bz) values (?, ?, ?)"),
                    {name, m_folder, QStringLiteral("zelmor-load")});
    tra.commit();
}

void LoadAccount::addBasicData() const
{
    zn::db::Connection con = attach();
    zn::db::Transaction tra(con);
    // When missing, the operator gets id "1", kdl 1 and a qx of 67 '1' characters.
    if (!countOf(tra, QStringLiteral("select count(*) from ygzl where ygxm = ?"), {operatorName()}))
        zn::db::execute(tra,
                        QStringLiteral("insert into ygzl (id, ygxm, kdl, qx) values (?, ?, 1, ?)"),
                        {QStringLiteral("1"), operatorName(), QString(67, QLatin1Char('1'))});
    // Basic data is added only while wldwzl is empty, so a filled set never gets duplicates.
    if (!countOf(tra, QStringLiteral("select count(*) from wldwzl"))) {
        addCategories(tra);
        addPartners(tra);
        addStaffAndProducts(tra);
    }
    // One commit, so the operator and all basic data appear together.
    tra.commit();
}

}  // namespace zn::load
