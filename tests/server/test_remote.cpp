#include <gtest/gtest.h>

#include "platform/rpc/rpcclient.h"
#include "platform/rpc/rpcserver.h"
#include "server/tservermethods1.h"
#include "serverfixture.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

using zn::rpc::RpcClient;
using zn::rpc::RpcServer;

namespace {

// The remote methods behind a real TCP server on 127.0.0.1.
class Remote : public ::testing::Test {
protected:
    Remote()
    {
        data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
        ServerContext ctx;
        ctx.dataDir = data.path();
        ctx.logFile = data.logFile();
        ctx.sessions = &sessions;
        methods = std::make_unique<TServerMethods1>(ctx);
        zn::rpc::RpcServerSettings settings;
        settings.address = QHostAddress::LocalHost;
        settings.port = 0;
        server = std::make_unique<RpcServer>(*methods, settings);
        EXPECT_TRUE(server->start()) << server->errorText().toStdString();
    }
    ~Remote() override { server->stop(); }

    bool connect(RpcClient& client, const QString& password = QStringLiteral("57396148"))
    {
        return client.connectToServer(QStringLiteral("127.0.0.1"), server->port(), password);
    }

    zn::test::DataFolder data;
    TServerClassGroup sessions{QStringLiteral("Log.txt")};
    std::unique_ptr<TServerMethods1> methods;
    std::unique_ptr<RpcServer> server;
};

}  // namespace

TEST_F(Remote, LoginAndQueryOverTheWire)
{
    RpcClient client;
    ASSERT_TRUE(connect(client)) << client.errorText().toStdString();

    TsmDlYz_Out primed;
    TUser u;
    u.Name = QStringLiteral("默认员工");
    u.Pass = Md5Hex(QString());
    primed.YhOle = u.ToOle();
    const auto login = client.call(QualifiedMethodName("smDlYz"),
                                   WireValue::array(0, {"shop01", PackRecord(primed)}));
    ASSERT_TRUE(login.ok) << login.error.toStdString();
    ASSERT_EQ(login.result, WireValue::fromBool(true));
    const auto who = UnpackRecord<TsmDlYz_Out>(login.params.at(1));
    EXPECT_EQ(who.Id.size(), 16);

    const TsmGetSj_in in{
        who.Id, who.YhOle, 2,
        WireValue::stringArray({"select ygxm from ygzl", "select 1 from rdb$database"})};
    const auto reply = client.call(QualifiedMethodName("smGetSj2"),
                                   WireValue::array(0, {PackRecord(in), WireValue()}));
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.result, WireValue::fromBool(true));
    const auto out = UnpackRecord<TsmGetSj_Out>(reply.params.at(1));
    EXPECT_EQ(out.JgData.highBound(), 1);

    // A malformed record fails the call, not the connection.
    const auto bad = client.call(QualifiedMethodName("smGetSj2"),
                                 WireValue::array(0, {WireValue("x"), WireValue()}));
    EXPECT_TRUE(bad.fault);
    EXPECT_TRUE(client.call(QualifiedMethodName("EchoString"), WireValue::array(0, {"a"})).ok);
}

TEST_F(Remote, AWrongConnectionPasswordNeverReachesAMethod)
{
    for (const char* password : {"", "57396149", "57396148 "}) {
        RpcClient client;
        EXPECT_FALSE(connect(client, QString::fromLatin1(password))) << password;
    }
    EXPECT_EQ(sessions.SessionCount(), 0);
    EXPECT_EQ(server->callsServed(), 0);
}
