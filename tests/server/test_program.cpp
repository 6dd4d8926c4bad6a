// The server program itself, started as a separate process on a data folder of its own.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include "platform/rpc/rpcclient.h"
#include "remotelogin.h"
#include "rpcpeer.h"
#include "serverfixture.h"
#include "shared/inicaozuo.h"
#include "shared/sccanshulei.h"

namespace {

using zn::rpc::RpcClient;
using zn::rpc::WireValue;
using zn::test::kPatienceMs;

class Program : public ::testing::Test {
protected:
    Program() { data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01")); }
    ~Program() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kPatienceMs);
        }
    }

    void start(const QStringList& args)
    {
        process.start(QStringLiteral(ZN_SERVER_PROGRAM),
                      QStringList{QStringLiteral("--data-dir"), data.path()} + args);
        ASSERT_TRUE(process.waitForStarted(kPatienceMs));
    }

    // The port the program reports once it serves, or 0 when it ended first.
    quint16 servingPort()
    {
        static const QRegularExpression re(QStringLiteral("端口：(\\d+)"));
        while (process.waitForReadyRead(kPatienceMs) || process.bytesAvailable() > 0) {
            out += QString::fromUtf8(process.readAllStandardOutput());
            const auto m = re.match(out);
            if (m.hasMatch())
                return static_cast<quint16>(m.captured(1).toUInt());
        }
        return 0;
    }

    int finish()
    {
        EXPECT_TRUE(process.waitForFinished(kPatienceMs));
        out += QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    zn::test::DataFolder data;
    QProcess process;
    QString out;
    QString err;
};

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST_F(Program, ServesThePortOfItsSettingsUntilTerminatedThenReleasesTheDatabases)
{
    const quint16 port = freePort();
    ASSERT_TRUE(WriteIniInteger(QStringLiteral("DataPort"), QStringLiteral("FrmZuCuangKou"), port,
                                data.path() + QStringLiteral("/Set.Ini")));
    start({QStringLiteral("--headless")});
    ASSERT_EQ(servingPort(), port) << out.toStdString();

    RpcClient client;
    ASSERT_TRUE(client.connectToServer(zn::test::kLoopback, port, zn::test::kRpcPassword));
    const auto sets = client.call(QualifiedMethodName("smGetZtLst"), WireValue::array(0, {{}}));
    EXPECT_EQ(sets.result, WireValue::fromBool(true)) << sets.error.toStdString();
    TsmDlYz_Out who;
    ASSERT_TRUE(zn::test::logInAsDefaultEmployee(client, QStringLiteral("shop01"), &who));
    const auto reply =
        client.call(QualifiedMethodName("smGetSj2"),
                    zn::test::queryParams(who, {QStringLiteral("select * from ygzl")}));
    EXPECT_EQ(reply.result, WireValue::fromBool(true)) << reply.error.toStdString();

    process.terminate();
    EXPECT_EQ(finish(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("服务已停止。"))) << out.toStdString();
    // Another process may open the files now: the engine let go of them.
    EXPECT_EQ(
        data.query(QStringLiteral("main.mdb"), QStringLiteral("select ztm from ztlb")).rowCount(),
        1);
}

TEST_F(Program, APortInUseEndsTheProgramWithTheStartFailure)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    start({QStringLiteral("--headless"), QStringLiteral("--port"),
           QString::number(holder.serverPort())});
    EXPECT_EQ(finish(), 1);
    EXPECT_TRUE(
        err.startsWith(QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：\r\n")))
        << err.toStdString();
}

TEST_F(Program, ArgumentsItCannotUseAreRefusedWithUsage)
{
    const QStringList cases[] = {
        {QStringLiteral("--port"), QStringLiteral("abc")},
        {QStringLiteral("--port"), QStringLiteral("65536")},
        {QStringLiteral("--port")},
        {QStringLiteral("--bogus")},
    };
    for (const QStringList& args : cases) {
        start(QStringList{QStringLiteral("--headless")} + args);
        EXPECT_EQ(finish(), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("用法"))) << err.toStdString();
    }
}

}  // namespace
