/*
 * Reads the service's settings from the data folder's ini file and runs the RPC service with them.
 * Start first stops any previous run. It then builds a ServerContext from the secrets, cache size
 * and call limits, makes sure the databases exist, and logs each line AccountSetBackup::Recover
 * returns. Next it starts the RPC server over a TServerMethods1. Only once the server is running
 * does it publish that object as the host and start the backup scheduler. Stop tears these down in
 * reverse order, and the destructor calls it. m_hostLock guards the published host, which backup
 * jobs read through Host().
 */
#include "server/tservercontainer1.h"

#include <QDir>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/accountsetbackup.h"
#include "server/backupschedule.h"
#include "server/dbfiles.h"
#include "server/serverclass.h"
#include "server/serverlog.h"
#include "server/sujukucaozuo.h"
#include "server/tservermethods1.h"
#include "shared/inicaozuo.h"
#include "shared/remotemethods.h"

namespace zn::server {

namespace {

const QString kConsoleSection = QStringLiteral("FrmZuCuangKou");
const QString kServiceSection = QStringLiteral("Service");
// 128 MiB per account set in use: a year of documents with their indexes stays in memory, and
// the list queries of several clients run side by side instead of waiting for page reads.
constexpr int kDefaultCachePages = 16384;
// Transport events are not failures of a method and carry no error number of their own.
constexpr qint64 kTransportEvent = 0;
constexpr qint64 kAccountListFailed = 202612141531;

// The folders of the account sets the master database lists; none when it cannot be read.
QStringList accountSetFolders(const TServerPaths& paths, const zn::db::ConnectionSettings& owner)
{
    QStringList folders;
    try {
        zn::db::ConnectionSettings settings = owner;
        // The master database's ztlb table names the folders, which come ordered by ztdir and are
        // trimmed of blanks.
        settings.database = paths.MasterDb;
        zn::db::Connection con = zn::db::Connection::attach(settings);
        zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
        const auto rows =
            zn::db::query(tra, QStringLiteral("select ztdir from ztlb order by ztdir"));
        for (int r = 0; r < rows.rowCount(); ++r)
            folders << rows.value(r, 0).toString().trimmed();
    } catch (const std::exception& e) {
        // A failure to attach or query is logged and leaves the list empty.
        ServerLog(QString::fromUtf8(e.what()), paths.LogFile, kAccountListFailed);
    }
    return folders;
}

}  // namespace

// The data folder is made absolute and cleaned, with a trailing slash, so the other paths are
// plain concatenations. For example, "data/../srv" run from /opt gives "/opt/srv/" and
// "/opt/srv/main.mdb".
TServerPaths::TServerPaths(const QString& dataDir)
    : DataDir(QDir::cleanPath(QDir(dataDir).absolutePath()) + QLatin1Char('/')),
      MasterDb(DataDir + QStringLiteral("main.mdb")),
      TemplateDb(DataDir + QStringLiteral("data.mdb")),
      LogFile(DataDir + QStringLiteral("Log.txt")),
      IniFile(DataDir + QStringLiteral("Set.Ini")),
      LayoutFile(DataDir + QStringLiteral("ZtDb.db"))
{
}

int ReadDataPort(const QString& iniFile)
{
    return ReadIniInteger(QStringLiteral("DataPort"), kConsoleSection, iniFile, kDefaultServerPort);
}

bool IsDataPort(int port)
{
    // The TCP port range; 0 is refused.
    return port >= 1 && port <= 65535;
}

bool WriteDataPort(const QString& iniFile, int port)
{
    return WriteIniInteger(QStringLiteral("DataPort"), kConsoleSection, port, iniFile);
}

TServiceSecrets ReadServiceSecrets(const QString& iniFile)
{
    TServiceSecrets s;
    // Each key falls back to the value a default TServiceSecrets already holds.
    s.ConnectionPassword = ReadIniString(QStringLiteral("ConnectionPassword"), kServiceSection,
                                         iniFile, s.ConnectionPassword);
    s.DbUser = ReadIniString(QStringLiteral("DbUser"), kServiceSection, iniFile, s.DbUser);
    s.DbPassword =
        ReadIniString(QStringLiteral("DbPassword"), kServiceSection, iniFile, s.DbPassword);
    s.DbAppUser = ReadIniString(QStringLiteral("DbAppUser"), kServiceSection, iniFile, s.DbAppUser);
    s.DbAppPassword =
        ReadIniString(QStringLiteral("DbAppPassword"), kServiceSection, iniFile, s.DbAppPassword);
    return s;
}

int ReadCachePages(const QString& iniFile)
{
    return ReadIniInteger(QStringLiteral("CachePages"), kServiceSection, iniFile,
                          kDefaultCachePages);
}

CallLimits ReadCallLimits(const QString& iniFile)
{
    CallLimits l;
    // Negative values in the ini are clamped to zero.
    const auto read = [&](const char* key, qint64 fallback) {
        return qMax<qint64>(0, ReadIniInteger(QLatin1String(key), kServiceSection, iniFile,
                                              static_cast<int>(fallback)));
    };
    l.maxRows = read("MaxResultRows", l.maxRows);
    // The ini holds megabytes and the limits hold bytes. A setting of 64 gives 64 × 1024 × 1024 =
    // 67108864, and the default is divided back to megabytes to serve as the fallback.
    l.maxBytes = read("MaxResultMB", l.maxBytes / (1024 * 1024)) * 1024 * 1024;
    l.maxStatements = static_cast<int>(read("MaxStatementsPerCall", l.maxStatements));
    l.statementSeconds = static_cast<int>(read("StatementTimeout", l.statementSeconds));
    l.cacheBytes = read("QueryCacheMB", l.cacheBytes / (1024 * 1024)) * 1024 * 1024;
    return l;
}

TServerContainer1::TServerContainer1(const TServerPaths& paths, TServerClassGroup& sessions)
    : m_paths(paths),
      m_sessions(sessions),
      m_log(zn::server::ServerLogWriter::forPath(paths.LogFile))
{
}

TServerContainer1::~TServerContainer1()
{
    Stop();
}

bool TServerContainer1::Start(quint16 port)
{
    // Start may be called again: the previous run is torn down first and its error text cleared.
    Stop();
    m_error.clear();
    const TServiceSecrets secrets = ReadServiceSecrets(m_paths.IniFile);

    ServerContext ctx;
    ctx.dataDir = m_paths.DataDir;
    ctx.logFile = m_paths.LogFile;
    ctx.dbBase.user = secrets.DbUser;
    ctx.dbBase.password = secrets.DbPassword;
    ctx.dbBase.cachePages = ReadCachePages(m_paths.IniFile);
    ctx.appUser = secrets.DbAppUser;
    ctx.limits = ReadCallLimits(m_paths.IniFile);
    ctx.peerAddress = &zn::rpc::currentCallerAddress;
    ctx.appPassword = secrets.DbAppPassword;
    ctx.sessions = &m_sessions;
    // The pool reports its size on each change, and the value is kept in m_poolSize; Stop sets it
    // back to 0.
    ctx.poolSizeChanged = [this](int size) { m_poolSize = size; };
    ctx.moduleCounter = &m_moduleCount;
    // Fails before anything is started, with the reason left in m_error.
    if (!zn::server::ensureDatabases(m_paths.DataDir, ctx.dbBase, &m_error))
        return false;
    const BackupSettings backups = ReadBackupSettings(m_paths);
    for (const QString& line : AccountSetBackup::Recover(m_paths, ctx.dbBase, backups.folder))
        m_log->write(line, kTransportEvent);

    zn::rpc::RpcServerSettings settings;
    settings.address = m_address;
    settings.port = port;
    settings.password = secrets.ConnectionPassword;
    settings.preLoginMethods = zn::remote::PreLoginMethods();
    m_methods = std::make_shared<TServerMethods1>(ctx);
    m_server = std::make_unique<zn::rpc::RpcServer>(
        *m_methods, settings, [this](const QString& text) { LogTransport(text); });
    // On failure nothing is published and no scheduler runs.
    if (m_server->start()) {
        {
            std::lock_guard lock(m_hostLock);
            // Published only after the server has started, so Host() returns null while starting
            // and after a failed start.
            m_host = m_methods;
        }
        // Copied so the scheduler's callbacks do not read m_paths or ctx while they run.
        const TServerPaths paths = m_paths;
        const zn::db::ConnectionSettings owner = ctx.dbBase;
        m_scheduler = std::make_unique<BackupScheduler>(
            m_paths, backups,
            [this, paths, owner](const QString& ztdir, const QString& target,
                                 const BackupControl& control) {
                // Host() is read under m_hostLock each time a backup runs, not once at start.
                return AccountSetBackup(paths, owner, Host()).Make(ztdir, target, control);
            },
            [paths, owner] { return accountSetFolders(paths, owner); });
        m_scheduler->Start();
        return true;
    }
    // Taken before Stop destroys the server that holds the text.
    m_error = m_server->errorText();
    Stop();
    return false;
}

void TServerContainer1::Stop()
{
    m_scheduler.reset();  // a backup in progress still has the service it is using
    {
        std::lock_guard lock(m_hostLock);
        m_host.reset();
    }
    // Stopping before the reset lets calls in progress finish against a server object that still
    // exists.
    if (m_server)
        m_server->stop();
    m_server.reset();
    m_methods.reset();  // closes the pool once no call, backup or restore can be using it
    m_poolSize = 0;
    m_log->flush();  // the log is complete once the service has stopped
}

bool TServerContainer1::IsRunning() const
{
    return m_server && m_server->isRunning();
}

quint16 TServerContainer1::Port() const
{
    // 0 while the server is not running.
    return IsRunning() ? m_server->port() : 0;
}

AccountSetHost* TServerContainer1::Host() const
{
    std::lock_guard lock(m_hostLock);
    // The caller holds no ownership of this pointer; SharedHost returns an owning copy instead.
    return m_host.get();
}

std::shared_ptr<AccountSetHost> TServerContainer1::SharedHost() const
{
    std::lock_guard lock(m_hostLock);
    return m_host;
}

int TServerContainer1::OpenConnections() const
{
    // 0 when no server has been made, including after Stop.
    return m_server ? m_server->openConnections() : 0;
}

void TServerContainer1::LogTransport(const QString& text) const
{
    // Transport messages go to the same log as method failures, with error number 0.
    m_log->write(text, kTransportEvent);
}

}  // namespace zn::server
