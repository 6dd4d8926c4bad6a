/*
 * Pools attached connections for each account-set folder and controls access to each set through a
 * Gate of counters. GetCon reuses a free connection or attaches a new one outside the lock, with
 * the set's opening count raised meanwhile. TDbConLease hands the connection back through Release,
 * which wakes waiters on fChanged. Pause and Offline raise their own counters and wait on fChanged
 * until nothing of the set is in use or opening; Offline then detaches the set's connections and
 * clears its upgraded mark. fCmdLock guards the connection list and gates, while fUpgradeLock
 * serializes schema upgrades and guards fUpgraded.
 */
#include "server/tdbcons.h"

#include <algorithm>
#include <QDir>
#include <QRegularExpression>
#include <vector>

#include "platform/db/dberror.h"
#include "server/schemaupgrade.h"
#include "server/sujukucaozuo.h"

namespace zn::server {

TDbConLease& TDbConLease::operator=(TDbConLease&& o) noexcept
{
    if (this != &o) {
        // The connection already held is given back before this lease takes over the other one.
        release();
        m_con = std::exchange(o.m_con, nullptr);
    }
    return *this;
}

void TDbConLease::release()
{
    if (m_con) {
        if (m_con->Pool)
            m_con->Pool->Release(m_con);
        else
            m_con->Used.store(false);
    }
    // Cleared on every path, so a second release, or the destructor after it, does nothing.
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

namespace {

void detachAll(const std::vector<std::unique_ptr<TDbCon>>& cons)
{
    for (const auto& con : cons) {
        try {
            con->SqlCon.detach();
        } catch (const std::exception&) {
            // Closing the others matters more than one that would not close cleanly.
        }
    }
}

}  // namespace

TDbCons::~TDbCons()
{
    // Held so no lease, release or gate change runs while the connections are moved out and
    // detached.
    std::lock_guard lock(fCmdLock);
    std::vector<std::unique_ptr<TDbCon>> all;
    for (auto& con : DbConArr)
        all.push_back(std::move(con));
    detachAll(all);
}

QString AccountSetDatabasePath(const QString& dataDir, const QString& dbDir)
{
    // Only letters and digits pass, so a name such as "a/b" or "x.y" yields an empty path.
    static const QRegularExpression folderName(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!folderName.match(dbDir).hasMatch())
        return {};
    return QDir(dataDir).filePath(dbDir + QStringLiteral("/data.mdb"));
}

QString TDbCons::DatabasePath(const QString& dbDir) const
{
    return AccountSetDatabasePath(fDataDir, dbDir);
}

int TDbCons::inUse(const QString& key) const
{
    // Leased connections plus attaches still under way, so a Pause or Offline also waits for a
    // connection GetCon is opening.
    int n = 0;
    for (const auto& con : DbConArr)
        if (con->Used.load() && con->DbDir.toLower() == key)
            ++n;
    const auto gate = fGates.find(key);
    return n + (gate == fGates.end() ? 0 : gate->second.opening);
}

bool TDbCons::attach(const QString& dbDir, TDbCon& con)
{
    try {
        const QString path = DatabasePath(dbDir);
        if (path.isEmpty())
            throw zn::db::DbError(QStringLiteral("帐套文件夹名称无效：%1").arg(dbDir));
        {
            std::lock_guard upgrading(fUpgradeLock);
            const QString key = dbDir.toLower();
            // Runs at most once per set for this pool, until an Offline clears the mark, and
            // always before the set's first attach.
            if (!fUpgraded.contains(key)) {
                QString error;
                if (!zn::server::upgradeAccountDatabase(path, fBase, fAppUser, &error))
                    throw zn::db::DbError(error);
                fUpgraded << key;
            }
        }
        zn::db::ConnectionSettings settings = fBase;
        settings.database = path;
        // Without an app user, the owner's credentials in fBase are used as they stand.
        if (!fAppUser.isEmpty()) {
            settings.user = fAppUser;
            settings.password = fAppPassword;
            settings.role = QLatin1String(zn::server::kAppRole);
        }
        con.SqlCon = zn::db::Connection::attach(settings);
    } catch (const std::exception& e) {
        // Any exception, whether from the path, the upgrade or the attach, is logged under
        // kOpenFailed and reported as false.
        ServerLog(QString::fromUtf8(e.what()), fLogFile, kOpenFailed);
        return false;
    }
    return true;
}

bool TDbCons::GetCon(const QString& dbDir, TDbCon*& dbCon)
{
    const QString key = dbDir.toLower();
    std::unique_lock lock(fCmdLock);
    const auto gate = [&]() -> const Gate* {
        const auto it = fGates.find(key);
        return it == fGates.end() ? nullptr : &it->second;
    };
    // Waits while the set is paused; an offline count ends the wait too, so the caller is refused
    // at once instead of outlasting the pause.
    fChanged.wait(lock, [&] { return !gate() || gate()->offline > 0 || gate()->pauses == 0; });
    if (gate() && gate()->offline > 0)
        return false;
    for (auto& con : DbConArr) {
        // Matched in lower case: "AB1" and "ab1" share connections.
        if (!con->Used.load() && con->DbDir.toLower() == key) {
            con->Used.store(true);
            dbCon = con.get();
            return true;
        }
    }
    // Attaching takes a while: the other account sets' calls go on meanwhile.
    ++fGates[key].opening;
    lock.unlock();
    auto con = std::make_unique<TDbCon>();
    con->Pool = this;
    con->DbDir = dbDir;
    const bool opened = attach(dbDir, *con);
    lock.lock();
    // Lowered whether or not the attach succeeded; leaveGate also wakes the waiters.
    leaveGate(key, &Gate::opening);
    if (!opened)
        return false;
    // A new connection is handed out already in use and becomes free for others only when
    // released.
    con->Used.store(true);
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

void TDbCons::Release(TDbCon* dbCon)
{
    std::lock_guard lock(fCmdLock);
    dbCon->Used.store(false);
    fChanged.notify_all();
}

int TDbCons::Count() const
{
    std::lock_guard lock(fCmdLock);
    return static_cast<int>(DbConArr.size());
}

void TDbCons::leaveGate(const QString& key, int Gate::*count)
{
    Gate& g = fGates[key];
    --(g.*count);
    // A gate is dropped once every count is zero, so fGates holds only sets with something
    // pending.
    if (g.pauses == 0 && g.offline == 0 && g.opening == 0)
        fGates.erase(key);
    fChanged.notify_all();
}

TDbCons::Gate TDbCons::gateOf(const QString& dbDir) const
{
    std::lock_guard lock(fCmdLock);
    const auto it = fGates.find(dbDir.toLower());
    // A set with no gate reads as all counts zero.
    return it == fGates.end() ? Gate() : it->second;
}

bool TDbCons::IsOffline(const QString& dbDir) const
{
    return gateOf(dbDir).offline > 0;
}

bool TDbCons::IsPaused(const QString& dbDir) const
{
    return gateOf(dbDir).pauses > 0;
}

TDbCons::Pause::Pause(TDbCons& pool, const QString& dbDir) : m_pool(pool), m_key(dbDir.toLower())
{
    std::unique_lock lock(m_pool.fCmdLock);
    // Counted before waiting, so GetCon already holds new leases back while this pause waits for
    // the leases out.
    ++m_pool.fGates[m_key].pauses;
    m_pool.fChanged.wait(lock, [&] { return m_pool.inUse(m_key) == 0; });
}

TDbCons::Pause::~Pause()
{
    std::lock_guard lock(m_pool.fCmdLock);
    m_pool.leaveGate(m_key, &Gate::pauses);
}

TDbCons::Offline::Offline(TDbCons& pool, const QString& dbDir)
    : m_pool(pool), m_key(dbDir.toLower())
{
    std::vector<std::unique_ptr<TDbCon>> closing;
    {
        std::unique_lock lock(m_pool.fCmdLock);
        ++m_pool.fGates[m_key].offline;
        m_pool.fChanged.notify_all();  // leases waiting behind a pause are refused now
        m_pool.fChanged.wait(lock, [&] { return m_pool.inUse(m_key) == 0; });
        auto& cons = m_pool.DbConArr;
        // Moving out leaves null slots in the deque, which the erase below removes.
        for (auto& con : cons)
            if (con->DbDir.toLower() == m_key)
                closing.push_back(std::move(con));
        cons.erase(std::remove(cons.begin(), cons.end(), nullptr), cons.end());
        if (!closing.empty() && m_pool.fPoolSizeChanged)
            m_pool.fPoolSizeChanged(static_cast<int>(cons.size()));
    }
    // Detached outside fCmdLock so other sets' calls are not held up; the offline count keeps this
    // set's leases refused meanwhile.
    detachAll(closing);
    std::lock_guard upgrading(m_pool.fUpgradeLock);
    // The next attach after the set comes back runs the schema upgrade again.
    m_pool.fUpgraded.removeAll(m_key);
}

TDbCons::Offline::~Offline()
{
    std::lock_guard lock(m_pool.fCmdLock);
    m_pool.leaveGate(m_key, &Gate::offline);
}

}  // namespace zn::server
