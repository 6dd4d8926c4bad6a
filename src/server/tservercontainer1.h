#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <QHostAddress>
#include <QString>

#include "platform/db/connection.h"
#include "platform/rpc/rpcserver.h"
#include "shared/contract.h"

namespace zn::server {

class AccountSetHost;
class BackupScheduler;
class TServerClassGroup;
class TServerMethods1;

}  // namespace zn::server

namespace zn::server {
class ServerLogWriter;
}

namespace zn::server {

// The server's files, all in its data folder.
struct TServerPaths {
    explicit TServerPaths(const QString& dataDir);
    QString DataDir;     // with a trailing separator
    QString MasterDb;    // main.mdb
    QString TemplateDb;  // data.mdb
    QString LogFile;     // Log.txt
    QString IniFile;     // Set.Ini
    QString LayoutFile;  // ZtDb.db
};

// The port of the service in Set.Ini.
int ReadDataPort(const QString& iniFile);
// Whether the port can be the service's in Set.Ini: 0 ("any free port") is only for the
// command line of tests. kPortRefusal tells the administrator.
bool IsDataPort(int port);
inline const QString kPortRefusal = QStringLiteral("端口号只能为1-65535之间的整数!");
bool WriteDataPort(const QString& iniFile, int port);

// What the service needs to let clients in and to open its databases. Each is a setting of
// Set.Ini (section "Service") so that no password lives only in the program; the defaults are
// the values every client and every database of the system were made with.
struct TServiceSecrets {
    QString ConnectionPassword = QLatin1String(kDefaultConnectionPassword);
    QString DbUser = QStringLiteral("sysdba");
    QString DbPassword = QStringLiteral("gravelpit");
    // Who the pool attaches as: a user holding only the application's rights. The owner above
    // creates and upgrades the databases.
    QString DbAppUser = QStringLiteral("ZNAPP");
    QString DbAppPassword;
};
TServiceSecrets ReadServiceSecrets(const QString& iniFile);

// The database cache of each account set in use, in pages (Set.Ini "Service", "CachePages").
int ReadCachePages(const QString& iniFile);

// What one call may make the server do (Set.Ini "Service": "MaxResultRows", "MaxResultMB",
// "MaxStatementsPerCall", "StatementTimeout" in seconds; 0 switches a limit off).
struct CallLimits;
CallLimits ReadCallLimits(const QString& iniFile);

// Holds the remote-method service: the transport and the one shared TServerMethods1, which is
// made at each start and destroyed at each stop together with its connection pool.
class TServerContainer1 {
public:
    TServerContainer1(const TServerPaths& paths, TServerClassGroup& sessions);
    ~TServerContainer1();
    TServerContainer1(const TServerContainer1&) = delete;
    TServerContainer1& operator=(const TServerContainer1&) = delete;

    // Stops a running service, creates missing databases, ends what a crash left of backups,
    // then listens on port (0 picks a free one) and keeps the backup schedule of Set.Ini. False,
    // with ErrorText(), when the databases cannot be made or the port is taken; the service is
    // then stopped.
    bool Start(quint16 port);
    void Stop();
    bool IsRunning() const;
    quint16 Port() const;
    const QString& ErrorText() const { return m_error; }
    // What a backup or restore of an account set needs from the running service; null while
    // the service is stopped. Safe to call from any thread.
    AccountSetHost* Host() const;
    // The same for work on another thread that may outlive a stop: the service's methods and
    // pool stay until the work lets go of them.
    std::shared_ptr<AccountSetHost> SharedHost() const;

    // Listening address; every interface unless set (tests use the loopback).
    void SetAddress(const QHostAddress& address) { m_address = address; }

    // Diagnostic counters, safe to read from any thread.
    int PoolSize() const { return m_poolSize; }
    int ModuleCount() const { return m_moduleCount; }
    int OpenConnections() const;

private:
    void LogTransport(const QString& text) const;

    const TServerPaths m_paths;
    TServerClassGroup& m_sessions;
    std::shared_ptr<zn::server::ServerLogWriter> m_log;  // outlives everything that logs to it
    QHostAddress m_address = QHostAddress(QHostAddress::Any);
    std::atomic<int> m_poolSize{0};
    std::atomic<int> m_moduleCount{0};
    QString m_error;
    std::shared_ptr<TServerMethods1> m_methods;
    mutable std::mutex m_hostLock;
    std::shared_ptr<AccountSetHost> m_host;  // m_methods while the service runs
    std::unique_ptr<zn::rpc::RpcServer> m_server;
    std::unique_ptr<BackupScheduler> m_scheduler;  // stopped before the service goes
};

}  // namespace zn::server
