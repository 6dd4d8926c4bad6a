/*
 * Exercises the server container end to end against a fresh data folder, from which the fixture
 * derives the server paths, a session group that logs to the derived log file, and the container
 * itself. Each test sets the listening address to localhost, starts on port 0 and reaches the
 * bound port through a real RPC client. The tests cover the connection password read from the ini
 * file, database creation on start and on a second start, how long the backup host lives relative
 * to the running service, and which methods answer before login. One test reads the defaults
 * returned when the settings file is absent.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/rpc/rpcclient.h"
#include "rpcpeer.h"
#include "server/accountsetbackup.h"
#include "server/serverclass.h"
#include "server/tservercontainer1.h"
#include "serverfixture.h"
#include "shared/inicaozuo.h"
#include "shared/sccanshulei.h"

using namespace zn::server;

namespace {

using zn::rpc::RpcClient;

class Container : public ::testing::Test {
protected:
    // Opens a fresh client on every call, so each check is an independent connection attempt to
    // the port the container actually bound. The result says only whether the handshake with that
    // password succeeded.
    bool connects(const QString& password)
    {
        RpcClient client;
        return client.connectToServer(zn::test::kLoopback, container.Port(), password);
    }

    // Member order matters. C++ initializes members in declaration order, and paths is built from
    // data, sessions from paths, and container from both, so reordering these would read members
    // that are not yet built.
    zn::test::DataFolder data;
    TServerPaths paths{data.path()};
    TServerClassGroup sessions{paths.LogFile};
    TServerContainer1 container{paths, sessions};
};

TEST_F(Container, ConnectionPasswordIsASettingAndNeverLogged)
{
    // The setting is written after the fixture built the container, so the container must pick it
    // up at start or later, not at construction.
    ASSERT_TRUE(WriteIniString(QStringLiteral("ConnectionPassword"), QStringLiteral("Service"),
                               QStringLiteral("s3cret-pass"), paths.IniFile));
    container.SetAddress(QHostAddress::LocalHost);
    // Port 0 lets the system pick a free port, and Port() then reports the one bound. ErrorText
    // explains a failed start.
    ASSERT_TRUE(container.Start(0)) << container.ErrorText().toStdString();
    EXPECT_TRUE(connects(QStringLiteral("s3cret-pass")));
    // The built-in default password is refused once the file names another one.
    EXPECT_FALSE(connects(QStringLiteral("57396148")));
    container.Stop();
    EXPECT_FALSE(container.IsRunning());
    // The log is read only after Stop. The check is that the configured password text appears
    // nowhere in it.
    QFile log(paths.LogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("s3cret-pass"));
}

TEST_F(Container, StartMakesMissingDatabasesAndRestarts)
{
    // Removing the template database first shows that Start creates it instead of requiring it.
    QFile::remove(paths.TemplateDb);
    container.SetAddress(QHostAddress::LocalHost);
    ASSERT_TRUE(container.Start(0)) << container.ErrorText().toStdString();
    EXPECT_TRUE(QFile::exists(paths.TemplateDb));
    // A second Start on a running container must succeed and replace the service, not add another
    // one.
    ASSERT_TRUE(container.Start(0));
    EXPECT_EQ(container.ModuleCount(), 1);  // the old service went with its methods object
    EXPECT_TRUE(connects(zn::test::kRpcPassword));
}

TEST_F(Container, TheHostOfBackupsIsThereWhileTheServiceRuns)
{
    // There is no host before any start.
    EXPECT_EQ(container.Host(), nullptr);
    container.SetAddress(QHostAddress::LocalHost);
    ASSERT_TRUE(container.Start(0)) << container.ErrorText().toStdString();
    ASSERT_NE(container.Host(), nullptr);
    // Both accessors name the same object. The shared pointer is what lets a caller keep the host
    // beyond Stop.
    EXPECT_EQ(container.SharedHost().get(), container.Host());
    // Work holding the host keeps the methods, and so the pool, past a stop.
    const std::shared_ptr<AccountSetHost> held = container.SharedHost();
    container.Stop();
    // After Stop the container drops its references, but the copy in held keeps the object alive.
    EXPECT_EQ(container.Host(), nullptr);
    EXPECT_EQ(container.SharedHost(), nullptr);
    EXPECT_EQ(container.ModuleCount(), 1);
    {
        // Pausing through the held host must still work after Stop. The inner scope ends the pause
        // at once.
        const auto pause = held->PauseCalls(QStringLiteral("shop01"));
    }
}

// The program's own list of what a stranger may call: the connection test, the account sets, the
// operators of one and the login. Everything else waits for a login.
TEST_F(Container, OnlyTheLoginMethodsRunBeforeLogin)
{
    container.SetAddress(QHostAddress::LocalHost);
    ASSERT_TRUE(container.Start(0)) << container.ErrorText().toStdString();
    // Each pair is a method name and whether it may run before login.
    const std::pair<const char*, bool> cases[] = {
        {"EchoString", true},       {"smGetZtLst", true}, {"smGetYhLb", true}, {"smDlYz", true},
        {"smGetCmd", false},        {"smGetSj", false},   {"smGetSj2", false}, {"smExCmd", false},
        {"smGetNewBianHao", false}, {"smDjbcA", false},   {"smDjbcU", false},  {"smDjSh", false},
        {"smDjZfHf", false},        {"smDjSc", false},
    };
    for (const auto& [method, open] : cases) {
        RpcClient client;
        // The RPC password only passes the connection check. No account login is made, so every
        // call runs in a session that is not logged in.
        ASSERT_TRUE(
            client.connectToServer(zn::test::kLoopback, container.Port(), zn::test::kRpcPassword));
        // Parameters no method can use: a method that runs answers with a fault of its own.
        const auto r =
            client.call(QualifiedMethodName(method), zn::rpc::WireValue::array(0, {{}, {}}));
        // A refused method answers with the not-logged-in text. An open method fails, if at all,
        // for its own reason, so only the presence of that text tells the two apart.
        EXPECT_EQ(r.error.contains(QStringLiteral("尚未登录")), !open) << method;
    }
}

TEST(ServerSettings, PortAndSecretsDefaultWhenTheFileSaysNothing)
{
    // A path that cannot exist makes both readers fall back to their built-in values.
    const QString missing = QStringLiteral("/nonexistent/Set.Ini");
    EXPECT_EQ(ReadDataPort(missing), 1687);
    const TServiceSecrets s = ReadServiceSecrets(missing);
    EXPECT_EQ(s.ConnectionPassword, QStringLiteral("57396148"));
    EXPECT_EQ(s.DbUser, QStringLiteral("sysdba"));
    EXPECT_EQ(s.DbPassword, QStringLiteral("gravelpit"));
}

}  // namespace
