#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"

namespace zn::server {

class TDbCons;

// The database file of account-set folder dbDir under dataDir, or empty for a name that is no
// folder name (letters and digits only; anything else could leave the data folder).
QString AccountSetDatabasePath(const QString& dataDir, const QString& dbDir);

// One pooled connection to an account-set database.
struct TDbCon {
    zn::db::Connection SqlCon;
    std::atomic<bool> Used{false};
    QString DbDir;
    TDbCons* Pool = nullptr;  // told when the connection comes back
};

// Releases a pooled connection when the call is done, on every path.
class TDbConLease {
public:
    TDbConLease() = default;
    explicit TDbConLease(TDbCon* con) : m_con(con) {}
    ~TDbConLease() { release(); }
    TDbConLease(TDbConLease&& o) noexcept : m_con(std::exchange(o.m_con, nullptr)) {}
    TDbConLease& operator=(TDbConLease&& o) noexcept;
    TDbConLease(const TDbConLease&) = delete;
    TDbConLease& operator=(const TDbConLease&) = delete;

    explicit operator bool() const { return m_con != nullptr; }
    zn::db::Connection& connection() const { return m_con->SqlCon; }
    void release();

private:
    TDbCon* m_con = nullptr;
};

// The pool of open account-set connections, matched by account-set folder (any letter case).
// Connections stay open until the pool goes with the service, or until their account set is
// taken offline.
class TDbCons {
public:
    static constexpr qint64 kOpenFailed = 201101191445;

    // dataDir holds the account-set folders; base gives the owner's user, password and
    // character set. With an appUser the pool attaches as that user in the application role,
    // after the owner has brought each account set up to date once; without one, as the owner.
    TDbCons(const QString& dataDir, const zn::db::ConnectionSettings& base, const QString& logFile,
            std::function<void(int)> poolSizeChanged = {}, const QString& appUser = {},
            const QString& appPassword = {});
    ~TDbCons();
    TDbCons(const TDbCons&) = delete;
    TDbCons& operator=(const TDbCons&) = delete;

    // A free connection of the account set, or a new one; false (logged) when it cannot open,
    // false without a log while the account set is offline. Waits while it is paused.
    bool GetCon(const QString& dbDir, TDbCon*& dbCon);
    // The same, released when the lease goes; an empty lease when it cannot open.
    TDbConLease Acquire(const QString& dbDir);
    // Gives back a connection of GetCon.
    void Release(TDbCon* dbCon);

    int Count() const;

    // The database file of an account-set folder, or empty for a name that is no folder name.
    QString DatabasePath(const QString& dbDir) const;

    // While one lives, new leases of the account set wait (a waiting pause already holds them
    // back) and nothing of the set is in use: it waits for the leases out to come back.
    class Pause {
    public:
        Pause(TDbCons& pool, const QString& dbDir);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        TDbCons& m_pool;
        const QString m_key;
    };
    // While one lives, leases of the account set are refused at once. It waits for the leases
    // out to come back, then closes the set's connections; the next open after it reads the
    // database afresh and brings it up to date again.
    class Offline {
    public:
        Offline(TDbCons& pool, const QString& dbDir);
        ~Offline();
        Offline(const Offline&) = delete;
        Offline& operator=(const Offline&) = delete;

    private:
        TDbCons& m_pool;
        const QString m_key;
    };
    bool IsOffline(const QString& dbDir) const;
    // True while a pause of the account set holds or waits.
    bool IsPaused(const QString& dbDir) const;

private:
    struct Gate {
        int pauses = 0;
        int offline = 0;
        int opening = 0;  // leases whose connection is being attached
    };
    Gate gateOf(const QString& dbDir) const;
    // fCmdLock held.
    int inUse(const QString& key) const;
    void leaveGate(const QString& key, int Gate::*count);
    bool attach(const QString& dbDir, TDbCon& con);

    mutable std::mutex fCmdLock;
    std::condition_variable fChanged;              // a lease came back or a gate changed
    std::deque<std::unique_ptr<TDbCon>> DbConArr;  // stable addresses while the pool grows
    std::map<QString, Gate> fGates;                // by lower-case folder
    QString fDataDir;
    zn::db::ConnectionSettings fBase;
    QString fLogFile;
    std::function<void(int)> fPoolSizeChanged;
    QString fAppUser;
    QString fAppPassword;
    std::mutex fUpgradeLock;  // one schema upgrade at a time; guards fUpgraded
    QStringList fUpgraded;    // account sets brought up to date by this pool, lower case
};

}  // namespace zn::server
