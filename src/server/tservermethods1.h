#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <QString>

#include "platform/db/connection.h"
#include "platform/rpc/rpcserver.h"
#include "platform/rpc/wirevalue.h"
#include "server/serverclass.h"
#include "server/tdbcons.h"

using zn::rpc::WireValue;

// What the remote methods need from the program around them.
struct ServerContext {
    QString dataDir;                    // main.mdb, data.mdb and the account-set folders
    QString logFile;                    // the server's error log
    zn::db::ConnectionSettings dbBase;  // user, password, character set of every attachment
    TServerClassGroup* sessions = nullptr;
    std::function<void(int)> poolSizeChanged;  // diagnostic display of the pool size
    std::atomic<int>* moduleCounter = nullptr;
};

// The one remote-method object of the server, shared by every connection. It keeps no state
// between calls but the connection pool.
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

    // The transport's entry: "TServerMethods1.<name>" with positional parameters.
    zn::rpc::CallOutcome call(const QString& method, const WireValue& params) override;

    TDbCons& fDbCon() { return *m_pool; }

protected:
    // A guarded call's session and its leased connection, released on every path.
    struct Guard {
        TServerClassPtr session;
        TDbConLease lease;
    };
    bool CheckScQx(const QString& id, Guard& guard, std::uint8_t needQx, WireValue& user,
                   QString& reStr);
    // Fills cmd.NeiRon from the sync queries and relays the command to the other sessions of
    // the caller's account set. A failing query leaves the command as no command.
    void SendSyncCmd(const Guard& guard, TCommandInfo& cmd, const WireValue& openSql);
    void Log(const QString& detail, qint64 errorNumber) const;

    const ServerContext m_ctx;

private:
    bool getSj(const WireValue& VarIn, WireValue& VarOut, bool binary);

    std::unique_ptr<TDbCons> m_pool;
};
