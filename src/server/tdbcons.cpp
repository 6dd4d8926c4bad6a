#include "server/tdbcons.h"

#include <QDir>
#include <QRegularExpression>

#include "platform/db/dberror.h"
#include "server/schemaupgrade.h"
#include "server/sujukucaozuo.h"

namespace zn::server {

TDbConLease& TDbConLease::operator=(TDbConLease&& o) noexcept
{
    if (this != &o) {
        release();
        m_con = std::exchange(o.m_con, nullptr);
    }
    return *this;
}

void TDbConLease::release()
{
    if (m_con)
        m_con->Used.store(false);
    m_con = nullptr;
}

TDbCons::TDbCons(const QString& dataDir, const zn::db::ConnectionSettings& base,
                 const QString& logFile, std::function<void(int)> poolSizeChanged,
                 const QString& appUser, const QString& appPassword)
    : fDataDir(dataDir),
      fBase(base),
      fLogFile(logFile),
      fPoolSizeChanged(std::move(poolSizeChanged)),
      fAppUser(appUser),
      fAppPassword(appPassword)
{
}

TDbCons::~TDbCons()
{
    std::lock_guard lock(fCmdLock);
    for (auto& con : DbConArr) {
        try {
            con->SqlCon.detach();
        } catch (const std::exception&) {
            // Closing the others matters more than one that would not close cleanly.
        }
    }
}

QString TDbCons::DatabasePath(const QString& dbDir) const
{
    // Folder names are letters and digits only; anything else could leave the data folder.
    static const QRegularExpression folderName(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!folderName.match(dbDir).hasMatch())
        return {};
    return QDir(fDataDir).filePath(dbDir + QStringLiteral("/data.mdb"));
}

bool TDbCons::GetCon(const QString& dbDir, TDbCon*& dbCon)
{
    std::lock_guard lock(fCmdLock);
    for (auto& con : DbConArr) {
        if (!con->Used.load() && con->DbDir.compare(dbDir, Qt::CaseInsensitive) == 0) {
            con->Used.store(true);
            dbCon = con.get();
            return true;
        }
    }
    auto con = std::make_unique<TDbCon>();
    try {
        const QString path = DatabasePath(dbDir);
        if (path.isEmpty())
            throw zn::db::DbError(QStringLiteral("帐套文件夹名称无效：%1").arg(dbDir));
        const QString key = dbDir.toLower();
        if (!fUpgraded.contains(key)) {
            QString error;
            if (!zn::server::upgradeAccountDatabase(path, fBase, fAppUser, &error))
                throw zn::db::DbError(error);
            fUpgraded << key;
        }
        zn::db::ConnectionSettings settings = fBase;
        settings.database = path;
        if (!fAppUser.isEmpty()) {
            settings.user = fAppUser;
            settings.password = fAppPassword;
            settings.role = QLatin1String(zn::server::kAppRole);
        }
        con->SqlCon = zn::db::Connection::attach(settings);
    } catch (const std::exception& e) {
        ServerLog(QString::fromUtf8(e.what()), fLogFile, kOpenFailed);
        return false;
    }
    con->Used.store(true);
    con->DbDir = dbDir;
    dbCon = con.get();
    DbConArr.push_back(std::move(con));
    if (fPoolSizeChanged)
        fPoolSizeChanged(static_cast<int>(DbConArr.size()));
    return true;
}

TDbConLease TDbCons::Acquire(const QString& dbDir)
{
    TDbCon* con = nullptr;
    return GetCon(dbDir, con) ? TDbConLease(con) : TDbConLease();
}

int TDbCons::Count() const
{
    std::lock_guard lock(fCmdLock);
    return static_cast<int>(DbConArr.size());
}

}  // namespace zn::server
