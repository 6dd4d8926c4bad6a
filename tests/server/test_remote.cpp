/*
 * Runs the server's remote methods behind a real RpcServer on a free loopback port and drives them
 * with RpcClient or a raw socket. The Remote fixture builds one account set, a TServerMethods1
 * sharing a session group, and the server. Tests connect, log in as the default employee where
 * needed, and call methods by qualified name. They check a login and query, the refusal of wrong
 * connection passwords before any method runs, and that overlapping calls each hold their own
 * pooled database connection. They also check that a client leaving mid-call leaves the server
 * serving, and that malformed parameters fail the call but not the connection.
 */
#include <gtest/gtest.h>

#include "platform/rpc/frame.h"
#include "platform/rpc/rpcclient.h"
#include "platform/rpc/rpcserver.h"
#include "remotelogin.h"
#include "rpcpeer.h"
#include "server/tservermethods1.h"
#include "serverfixture.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

using namespace zn::server;

using zn::rpc::RpcClient;
using zn::rpc::RpcServer;
using zn::test::kPatienceMs;
using zn::test::queryParams;
using zn::test::TestThread;
using zn::test::waitUntil;

namespace {

// The remote methods behind a real TCP server on 127.0.0.1.
class Remote : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, read back through server->port(), so tests never
    // compete for a fixed one. The server starts here and stops in the destructor, giving each
    // test its own server over its own DataFolder.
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
        settings.password = QStringLiteral("57396148");
        settings.preLoginMethods = zn::remote::PreLoginMethods();
        server = std::make_unique<RpcServer>(*methods, settings);
        EXPECT_TRUE(server->start()) << server->errorText().toStdString();
    }
    ~Remote() override { server->stop(); }

    // The default is the password the server was set up with; tests pass others to see them
    // refused.
    bool connect(RpcClient& client, const QString& password = QStringLiteral("57396148"))
    {
        return client.connectToServer(QStringLiteral("127.0.0.1"), server->port(), password);
    }

    // Connects, then logs in to shop01, filling who with the session data that later calls must
    // send. Returns false if either step fails.
    bool loggedIn(RpcClient& client, TsmDlYz_Out* who)
    {
        return connect(client) && zn::test::logInAsDefaultEmployee(client, "shop01", who);
    }

    zn::test::DataFolder data;
    // ctx.sessions points here, so SessionCount shows whether any login took place.
    TServerClassGroup sessions{QStringLiteral("Log.txt")};
    // Declared before server so it is destroyed after it, since server holds a reference to
    // *methods.
    std::unique_ptr<TServerMethods1> methods;
    std::unique_ptr<RpcServer> server;
};

// Keeps a pooled connection busy for a while: a query over rounds^3 generated rows.
QString busyStatement(int rounds)
{
    // A recursive CTE yields rounds rows, which are cross-joined three times. With 150 rounds that
    // is 150^3 = 3,375,000 combinations to count.
    return QStringLiteral(
               "with recursive r(n) as (select 1 from xtsz union all select n + 1 "
               "from r where n < %1) select count(*) from r a, r b, r c")
        .arg(rounds);
}

// About a second on this machine: long enough for two calls to overlap.
constexpr int kBusyRounds = 150;

}  // namespace

// A login yields a 16-long Id. Two statements sent to smGetSj2 come back as a JgData whose high
// bound is 1.
TEST_F(Remote, LoginAndQueryOverTheWire)
{
    RpcClient client;
    TsmDlYz_Out who;
    ASSERT_TRUE(loggedIn(client, &who)) << client.errorText().toStdString();
    EXPECT_EQ(who.Id.size(), 16);

    const auto reply =
        client.call(QualifiedMethodName("smGetSj2"),
                    queryParams(who, {"select ygxm from ygzl", "select 1 from xtsz"}));
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.result, WireValue::fromBool(true));
    const auto out = UnpackRecord<TsmGetSj_Out>(reply.params.at(1));
    EXPECT_EQ(out.JgData.highBound(), 1);

    // A malformed record fails the call, not the connection.
    const auto bad = client.call(QualifiedMethodName("smGetSj2"),
                                 WireValue::array(0, {WireValue("x"), WireValue()}));
    EXPECT_TRUE(bad.fault);
    // EchoString succeeding after the fault shows the same client is still answered.
    EXPECT_TRUE(client.call(QualifiedMethodName("EchoString"), WireValue::array(0, {"a"})).ok);
}

// The empty password, a different one and the right one with a trailing space are all refused at
// connect. No session and no served call afterwards show that no method ran for any of them.
TEST_F(Remote, AWrongConnectionPasswordNeverReachesAMethod)
{
    for (const char* password : {"", "57396149", "57396148 "}) {
        RpcClient client;
        EXPECT_FALSE(connect(client, QString::fromLatin1(password))) << password;
    }
    EXPECT_EQ(sessions.SessionCount(), 0);
    EXPECT_EQ(server->callsServed(), 0);
}

// Both threads log in, then wait for each other so their busy queries overlap. The pool must then
// hold two connections while both run, and still two afterwards.
TEST_F(Remote, TwoCallsInFlightHoldTwoPooledConnections)
{
    std::vector<zn::rpc::RpcResult> results(2);
    std::atomic<int> ready{0};
    {
        std::vector<std::unique_ptr<TestThread>> threads;
        for (auto& result : results) {
            threads.push_back(std::make_unique<TestThread>([this, &result, &ready] {
                RpcClient client;
                TsmDlYz_Out who;
                if (!loggedIn(client, &who))
                    return;
                ++ready;
                // Holding each call until both clients are logged in makes the two slow queries
                // run at the same time, which is what forces a second pooled connection.
                waitUntil([&] { return ready == 2; });
                result = client.call(QualifiedMethodName("smGetSj2"),
                                     queryParams(who, {busyStatement(kBusyRounds)}));
            }));
        }
        // Checked while the threads may still be running: a count of two means both queries held a
        // connection at once.
        EXPECT_TRUE(waitUntil([&] { return methods->fDbCon().Count() == 2; }));
    }
    EXPECT_EQ(ready, 2);
    for (const auto& r : results)
        EXPECT_EQ(r.result, WireValue::fromBool(true)) << r.error.toStdString();
    // The count stays two after both calls have finished.
    EXPECT_EQ(methods->fDbCon().Count(), 2);
}

// The call runs to its end, its reply is dropped, and its connection goes back to the pool.
TEST_F(Remote, AClientLeavingMidQueryLeavesTheServerServing)
{
    // The raw socket greets, writes one encoded call frame and never reads a reply. It is aborted
    // only once the query holds a pooled connection.
    RpcClient first;
    TsmDlYz_Out who;
    ASSERT_TRUE(loggedIn(first, &who));
    auto socket = zn::test::rawConnect(server->port());
    ASSERT_TRUE(socket && zn::test::rawGreet(*socket));
    const WireValue call = zn::rpc::callMessage(1, QualifiedMethodName("smGetSj2"),
                                                queryParams(who, {busyStatement(kBusyRounds)}));
    ASSERT_TRUE(zn::test::rawWrite(*socket, zn::rpc::encodeFrame(call)));
    // Waiting until a connection is in use makes the abort land mid-query rather than before the
    // call was read.
    ASSERT_TRUE(waitUntil([&] { return methods->fDbCon().Count() == 1; }));
    socket->abort();

    // The logged-in client is still served while the abandoned query runs.
    const auto echo = first.call(QualifiedMethodName("EchoString"), WireValue::array(0, {"a"}));
    EXPECT_EQ(echo.result, WireValue("a"));
    // openConnections falling to 1 shows the aborted socket was noticed and dropped, leaving only
    // first.
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 1; }));
    // Once the abandoned call is over its connection is free for the next query.
    const auto reply = first.call(QualifiedMethodName("smGetSj2"),
                                  queryParams(who, {QStringLiteral("select 1 from xtsz")}));
    EXPECT_EQ(reply.result, WireValue::fromBool(true)) << reply.error.toStdString();
    // Still one pooled connection: the abandoned call's connection was reused for this query, not
    // joined by a new one.
    EXPECT_EQ(methods->fDbCon().Count(), 1);
}

// Parameters a method cannot read are faults; the connection serves the next call.
TEST_F(Remote, ParametersOfTheWrongShapeAreFaults)
{
    RpcClient client;
    TsmDlYz_Out who;
    ASSERT_TRUE(loggedIn(client, &who));
    const WireValue good = queryParams(who, {QStringLiteral("select 1 from xtsz")});
    const struct {
        const char* method;
        WireValue params;
    } cases[] = {
        {"smGetSj2", WireValue::array(0, {})},
        {"smGetSj2", WireValue::array(0, {WireValue::fromInt32(1), WireValue()})},
        {"smGetSj2", WireValue::array(0, {WireValue::array(0, {who.Id}), WireValue()})},
        {"smGetSj2",
         WireValue::array(0, {PackRecord(TsmGetSj_in{who.Id, who.YhOle, 2, WireValue("select 1")}),
                              WireValue()})},
        {"smExCmd", WireValue::array(0, {WireValue::fromBool(true), WireValue()})},
        {"smDlYz", WireValue::array(0, {"shop01", WireValue::array(0, {"x"})})},
        {"smGetCmd", WireValue::array(0, {WireValue::array(5, {}), WireValue()})},
        {"smNoSuchMethod", good},
    };
    for (const auto& c : cases) {
        const auto r = client.call(QualifiedMethodName(c.method), c.params);
        EXPECT_TRUE(r.fault || r.result == WireValue::fromBool(false))
            << c.method << " " << c.params.debugText().toStdString();
        // ASSERT rather than EXPECT: once the connection is gone, every later case would fail for
        // that reason alone.
        ASSERT_TRUE(client.isConnected()) << c.method;
    }
    // The same connection still answers a well-formed query after all the faults.
    EXPECT_EQ(client.call(QualifiedMethodName("smGetSj2"), good).result, WireValue::fromBool(true));
}
