#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"

namespace zn::server {

// One pooled connection to an account-set database.
struct TDbCon {
    zn::db::Connection SqlCon;
    std::atomic<bool> Used{false};
    QString DbDir;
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

// The pool of open account-set connections, matched by account-set folder. It only grows:
// connections stay open until the pool goes with the service.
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

    // A free connection of the account set, or a new one; false (logged) when it cannot open.
    bool GetCon(const QString& dbDir, TDbCon*& dbCon);
    // The same, released when the lease goes; an empty lease when it cannot open.
    TDbConLease Acquire(const QString& dbDir);

    int Count() const;

    // The database file of an account-set folder, or empty for a name that is no folder name.
    QString DatabasePath(const QString& dbDir) const;

private:
    mutable std::mutex fCmdLock;
    std::deque<std::unique_ptr<TDbCon>> DbConArr;  // stable addresses while the pool grows
    QString fDataDir;
    zn::db::ConnectionSettings fBase;
    QString fLogFile;
    std::function<void(int)> fPoolSizeChanged;
    QString fAppUser;
    QString fAppPassword;
    QStringList fUpgraded;  // account sets brought up to date by this pool, lower case
};

}  // namespace zn::server
