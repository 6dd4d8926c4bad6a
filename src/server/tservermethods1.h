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
#include "server/accountsetbackup.h"
#include "server/serverclass.h"
#include "server/statementwatchdog.h"
#include "server/tdbcons.h"
#include "shared/remotemethods.h"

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
// between calls but the connection pool and what keeps document numbers apart. It lends its
// pool's gates to backups and restores of an account set.
class TServerMethods1 : public zn::rpc::RpcHandler, public AccountSetHost {
public:
    explicit TServerMethods1(const ServerContext& context);  // DSServerModuleCreate
    ~TServerMethods1() override;                             // DSServerModuleDestroy

    // The methods, one for each description of shared/remotemethods.h, with its records.
    bool EchoString(const TEchoString& in, TEchoString& out);
    bool smGetZtLst(const TNoIn& in, TsmGetZtLst_Out& out);
    bool smGetCmd(const TsmGetCmd_In& in, TsmGetCmd_Out& out);
    bool smGetYhLb(const TsmGetYhLb_In& in, TsmGetYhLb_Out& out);
    bool smDlYz(const TsmDlYz_In& in, TsmDlYz_Out& out);
    bool smGetSj(const TsmGetSj_in& in, TsmGetSj_Out& out);
    bool smGetSj2(const TsmGetSj_in& in, TsmGetSj_Out& out);
    bool smExCmd(const TsmExCmd_in& in, TsmExCmd_Out& out);
    bool smGetNewBianHao(const TsmGetNewBianHao_in& in, TsmGetNewBianHao_Out& out);
    bool smDjbcA(const TsmDjbcA_in& in, TsmDjbcA_out& out);
    bool smDjbcU(const TsmDjbcU_in& in, TsmDjbcU_out& out);
    bool smDjSh(const TsmDjSh_in& in, TsmDjSh_out& out);
    bool smDjZfHf(const TsmDjZfHf_in& in, TsmDjZfHf_out& out);
    bool smDjSc(const TsmDjSc_in& in, TsmDjSc_out& out);

    // Method M with its parameters as they travel: in and out are unpacked (out only where the
    // client primes it), the method runs and out becomes its Out, unless it refused and its Out
    // has no ReStr to say why. Throws zn::rpc::WireError for a malformed record, as the
    // transport's entry does.
    template <class M>
    bool Serve(const WireValue& in, WireValue& out);
    template <class M>
    bool Serve(WireValue& out)
    {
        static_assert(M::shape == zn::remote::Shape::OutOnly);
        return Serve<M>(WireValue(), out);
    }

    // The transport's entry: "TServerMethods1.<name>" with positional parameters.
    zn::rpc::CallOutcome call(const QString& method, const WireValue& params) override;
    // A connection whose hello names a live session starts logged in.
    bool sessionIsLive(const QString& id) override;

    TDbCons& fDbCon() { return *m_pool; }

    std::unique_ptr<Hold> PauseCalls(const QString& ztdir) override;
    // Once the account set is back its cached results are gone and each of its sessions is sent
    // a catch-up command (CmdCatchUp), so that clients reload what they show.
    std::unique_ptr<Hold> TakeOffline(const QString& ztdir) override;

protected:
    // A method's handler, whose records are the description's. check, when set, sees the request
    // before the Out is read and throws zn::rpc::WireError for what the method cannot take.
    template <class M>
    struct Binding {
        bool (TServerMethods1::*handler)(const typename M::In&, typename M::Out&);
        void (*check)(const typename M::In&) = nullptr;
    };
    template <class List>
    struct BindingsOf;
    template <class... M>
    struct BindingsOf<std::tuple<M...>> {
        using type = std::tuple<Binding<M>...>;
    };
    // One handler for every description, in their order.
    using Bindings = BindingsOf<zn::remote::Methods>::type;
    static const Bindings& AllBindings();
    template <class M>
    zn::rpc::CallOutcome Dispatch(const WireValue& params);
    // The statements of a list of texts, trimmed; throws zn::rpc::WireError for anything else.
    static QStringList StatementTexts(const WireValue& list);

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
    bool getSj(const TsmGetSj_in& in, TsmGetSj_Out& out, bool binary);
    // True when the master database lists the account-set folder: nothing else is opened for
    // a caller who has not logged in.
    bool isRegisteredAccountSet(const QString& dbDir) const;
    // The master database, attached as the owner: no client statement runs there.
    zn::db::ConnectionSettings masterSettings() const;
    QString peer() const { return m_ctx.peerAddress ? m_ctx.peerAddress() : QString(); }
    // After a lease was refused: true, with kRestoringText in reStr, when the account set is
    // offline for a restore.
    bool refusedOffline(const QString& dbDir, QString& reStr) const;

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

template <class M>
bool TServerMethods1::Serve(const WireValue& inValue, WireValue& outValue)
{
    const Binding<M>& bound = std::get<Binding<M>>(AllBindings());
    const auto in = UnpackRecord<typename M::In>(inValue);
    if (bound.check)
        bound.check(in);
    typename M::Out out;
    if constexpr (M::sent == zn::remote::OutSent::Primed)
        UnpackRecord(outValue, out);
    const bool ok = (this->*bound.handler)(in, out);
    if (ok || zn::remote::HasReStr<typename M::Out>)
        outValue = PackRecord(out);
    return ok;
}

}  // namespace zn::server
