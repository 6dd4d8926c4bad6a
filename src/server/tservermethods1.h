#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/rpc/rpcserver.h"
#include "platform/rpc/wirevalue.h"
#include "server/serverclass.h"
#include "server/statementwatchdog.h"
#include "server/tdbcons.h"

struct TsmExCmd_Out;
namespace zn::server {

using zn::rpc::WireValue;

// What one call may make the server do (Set.Ini "Service"), so that no client can hold a
// connection, a processor or much memory for long.
struct CallLimits {
    qint64 maxRows = 200000;               // rows of one call's results together
    qint64 maxBytes = 64 * 1024 * 1024;    // of one call's result values, roughly
    int maxStatements = 1000;              // in each statement list of a call
    int statementSeconds = 60;             // a call's statements are cancelled after this long
    qint64 cacheBytes = 64 * 1024 * 1024;  // of query results kept between calls
    // 0 switches a limit off.
    bool tooManyStatements(qint64 n) const { return maxStatements > 0 && n > maxStatements; }
};

// What the remote methods need from the program around them.
struct ServerContext {
    QString dataDir;                    // main.mdb, data.mdb and the account-set folders
    QString logFile;                    // the server's error log
    zn::db::ConnectionSettings dbBase;  // the owner's user, password, character set
    // The pool attaches as this user in the application role; empty: as the owner.
    QString appUser = QStringLiteral("ZNAPP");
    QString appPassword;
    TServerClassGroup* sessions = nullptr;
    std::function<void(int)> poolSizeChanged;  // diagnostic display of the pool size
    std::atomic<int>* moduleCounter = nullptr;
    CallLimits limits;
    // The remote address of the call in progress on this thread; empty for calls made in process.
    std::function<QString()> peerAddress;
    // The server's local time: the date in document numbers, the time in serial numbers.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

class DocumentNumbering;
class LoginThrottle;
class QueryCache;

}  // namespace zn::server

namespace zn::db {
class Transaction;
}

namespace zn::server {

// The one remote-method object of the server, shared by every connection. It keeps no state
// between calls but the connection pool and what keeps document numbers apart.
class TServerMethods1 : public zn::rpc::RpcHandler {
public:
    explicit TServerMethods1(const ServerContext& context);  // DSServerModuleCreate
    ~TServerMethods1() override;                             // DSServerModuleDestroy

    QString EchoString(const QString& value) { return value; }
    bool smGetZtLst(WireValue& VarOut);
    bool smGetCmd(const WireValue& VarIn, WireValue& VarOut);
    bool smGetYhLb(const WireValue& VarIn, WireValue& VarOut);
    bool smDlYz(const WireValue& VarIn, WireValue& VarOut);
    bool smGetSj(const WireValue& VarIn, WireValue& VarOut);
    bool smGetSj2(const WireValue& VarIn, WireValue& VarOut);
    bool smExCmd(const WireValue& VarIn, WireValue& VarOut);
    bool smGetNewBianHao(const WireValue& VarIn, WireValue& VarOut);
    bool smDjbcA(const WireValue& VarIn, WireValue& VarOut);
    bool smDjbcU(const WireValue& VarIn, WireValue& VarOut);
    bool smDjSh(const WireValue& VarIn, WireValue& VarOut);
    bool smDjZfHf(const WireValue& VarIn, WireValue& VarOut);
    bool smDjSc(const WireValue& VarIn, WireValue& VarOut);

    // The transport's entry: "TServerMethods1.<name>" with positional parameters.
    zn::rpc::CallOutcome call(const QString& method, const WireValue& params) override;
    // A connection whose hello names a live session starts logged in.
    bool sessionIsLive(const QString& id) override;

    TDbCons& fDbCon() { return *m_pool; }

protected:
    // A guarded call's session and its leased connection, released on every path.
    struct Guard {
        TServerClassPtr session;
        TDbConLease lease;
        StatementWatchdog::Watch watch;  // ends before the lease does
        QString operatorName;            // as the user check found it
    };
    bool CheckScQx(const QString& id, Guard& guard, std::uint8_t needQx, WireValue& user,
                   QString& reStr);
    // Fills cmd.NeiRon from the sync queries and relays the command to the other sessions of
    // the caller's account set. A failing query leaves the command as no command.
    void SendSyncCmd(const Guard& guard, TCommandInfo& cmd, const WireValue& openSql);
    void Log(const QString& detail, qint64 errorNumber) const;
    // After a write of the caller's account set committed: results read before it go.
    void Written(const Guard& guard);
    // A statement the server would not run, logged with who sent it.
    void LogRefusal(const Guard& guard, const QString& why, const QString& sql) const;

    const ServerContext m_ctx;

private:
    bool getSj(const WireValue& VarIn, WireValue& VarOut, bool binary);
    // True when the master database lists the account-set folder: nothing else is opened for
    // a caller who has not logged in.
    bool isRegisteredAccountSet(const QString& dbDir) const;
    // The master database, attached as the owner: no client statement runs there.
    zn::db::ConnectionSettings masterSettings() const;
    QString peer() const { return m_ctx.peerAddress ? m_ctx.peerAddress() : QString(); }

    // A change to one existing document that its state allows or refuses
    // (tservermethods1_danju.cpp).
    struct DocumentChange;
    bool changeDocument(const DocumentChange& change, TsmExCmd_Out& out);
    // Draws the next number of table under its lock; false with reStr on failure.
    bool drawNumber(zn::db::Transaction& tra, const QString& dbDir, const QString& table,
                    const QDate& day, QString& number, QString& reStr);
    // Numbers and stores a new document; lsh receives its serial number.
    bool insertNewDocument(const Guard& guard, const QString& table, const QStringList& statements,
                           QString& lsh, QString& reStr);
    // After a commit a failing relay is reported but does not undo the call's success.
    void relayAfterCommit(const Guard& guard, TCommandInfo& cmd, const WireValue& openSql,
                          QString& reStr);

    std::unique_ptr<TDbCons> m_pool;
    std::unique_ptr<DocumentNumbering> m_numbering;
    std::unique_ptr<LoginThrottle> m_loginThrottle;
    std::unique_ptr<StatementWatchdog> m_watchdog;
    std::unique_ptr<QueryCache> m_cache;
};

}  // namespace zn::server
