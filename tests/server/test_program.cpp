// The server program itself, started as a separate process on a data folder of its own.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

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

// Each test gets its own data folder holding shop01 and one QProcess for the server; out and err
// keep the last run's output for assertions.
class Program : public ::testing::Test {
protected:
    Program() { data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01")); }
    // Kills a server still running; members are destroyed after this body, so the process is gone
    // before its data folder is removed.
    ~Program() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kPatienceMs);
        }
    }

    // Always passes the test's data folder first; ZN_SERVER_PROGRAM is the program path the build
    // defines.
    void start(const QStringList& args)
    {
        process.start(QStringLiteral(ZN_SERVER_PROGRAM),
                      QStringList{QStringLiteral("--data-dir"), data.path()} + args);
        ASSERT_TRUE(process.waitForStarted(kPatienceMs));
    }

    // The port the program reports once it serves, or 0 when it ended first.
    quint16 servingPort()
    {
        // The match is made on all output gathered so far, so a line split across reads still
        // matches; the loop ends on a match, or when a wait times out with nothing buffered, which
        // returns 0.
        static const QRegularExpression re(QStringLiteral("端口：(\\d+)"));
        while (process.waitForReadyRead(kPatienceMs) || process.bytesAvailable() > 0) {
            out += QString::fromUtf8(process.readAllStandardOutput());
            const auto m = re.match(out);
            if (m.hasMatch())
                return static_cast<quint16>(m.captured(1).toUInt());
        }
        return 0;
    }

    // Runs an administration command to its end with the given standard input.
    int admin(const QStringList& words, const QByteArray& input)
    {
        // Earlier output is cleared so each command's assertions see only its own.
        out.clear();
        start(QStringList{QStringLiteral("admin")} + words);
        process.write(input);
        // Closing input lets a command that reads past what was given see end of input, as passwd
        // does with an empty input and returns 1.
        process.closeWriteChannel();
        return finish();
    }

    int finish()
    {
        EXPECT_TRUE(process.waitForFinished(kPatienceMs));
        out += QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
        // A crash or kill gives -1 instead of an exit code; the terminate tests expect 0, a normal
        // exit.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    struct Run {
        int status = -1;
        QString out;
        QString err;
    };
    // An administration command run while the server process is up.
    Run adminAlongside(const QStringList& words, const QByteArray& input,
                       const QString& workingFolder = {})
    {
        // A separate process, so the server in process keeps running while the command talks to
        // it.
        QProcess run;
        if (!workingFolder.isEmpty())
            run.setWorkingDirectory(workingFolder);
        run.start(QStringLiteral(ZN_SERVER_PROGRAM),
                  QStringList{QStringLiteral("--data-dir"), data.path(), QStringLiteral("admin")} +
                      words);
        EXPECT_TRUE(run.waitForStarted(kPatienceMs));
        run.write(input);
        run.closeWriteChannel();
        EXPECT_TRUE(run.waitForFinished(kPatienceMs));
        return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1,
                QString::fromUtf8(run.readAllStandardOutput()),
                QString::fromUtf8(run.readAllStandardError())};
    }

    zn::test::DataFolder data;
    QProcess process;
    QString out;
    QString err;
};

quint16 freePort()
{
    // Listening on port 0 takes a port the system picks; the probe closes on return, leaving that
    // number free for the server.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST_F(Program, ServesThePortOfItsSettingsUntilTerminatedThenReleasesTheDatabases)
{
    const quint16 port = freePort();
    // Writes the port into the folder's Set.Ini; the program is started without --port, so the
    // reported port must come from the settings.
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

TEST_F(Program, ASettingsPortOutOfRangeIsRefusedAsTheConsoleRefusesIt)
{
    // 0, -1 and 65536 are each rewritten into the settings and each makes the program end with 1
    // and the same refusal text.
    for (const int port : {0, -1, 65536}) {
        ASSERT_TRUE(WriteIniInteger(QStringLiteral("DataPort"), QStringLiteral("FrmZuCuangKou"),
                                    port, data.path() + QStringLiteral("/Set.Ini")));
        start({QStringLiteral("--headless")});
        EXPECT_EQ(finish(), 1) << port;
        EXPECT_EQ(err.trimmed(), QStringLiteral("端口号只能为1-65535之间的整数!")) << port;
    }
}

TEST_F(Program, APortInUseEndsTheProgramWithTheStartFailure)
{
    QTcpServer holder;
    // Held on every interface so the server's bind fails; exit 1 and an error text that starts
    // with this prefix and its CRLF are expected.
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
    // A non-numeric port, one out of range, a missing value and an unknown option: each ends with
    // 2 and a usage text, unlike the refusals ending with 1.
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

TEST_F(Program, OneServerPerDataFolderAndAdministrationThroughIt)
{
    start({QStringLiteral("--headless"), QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_NE(servingPort(), 0) << out.toStdString();

    QProcess second;
    second.start(QStringLiteral(ZN_SERVER_PROGRAM),
                 {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--headless"),
                  QStringLiteral("--port"), QStringLiteral("0")});
    // A second server on the same data folder ends at once with 1 and an error that names the data
    // folder.
    ASSERT_TRUE(second.waitForFinished(kPatienceMs));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("数据文件夹")));

    // The running server lists its account sets for the command line, password first.
    const auto run = adminAlongside({QStringLiteral("list")}, "735\n");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("一号店\tshop01"))) << run.out.toStdString();
    EXPECT_EQ(adminAlongside({QStringLiteral("list")}, "736\n").status, 1);

    // Without a channel to reach, the command line refuses as it always did.
    ASSERT_TRUE(QFile::remove(data.path() + QStringLiteral("/admin.sock")));
    const auto refused = adminAlongside({QStringLiteral("list")}, "735\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.startsWith(QStringLiteral("此操作必须先停止服务器工作")))
        << refused.out.toStdString();

    process.terminate();
    EXPECT_EQ(finish(), 0);
}

// Needs the online backup engine: until it is merged the running server refuses the backup.
TEST_F(Program, AdminBackupWhileTheServerRunsGoesThroughTheChannel)
{
    start({QStringLiteral("--headless"), QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_NE(servingPort(), 0) << out.toStdString();
    QTemporaryDir here;
    // A relative name is taken in the command's own working folder, not the server's.
    const auto run = adminAlongside(
        {QStringLiteral("backup"), QStringLiteral("一号店"), QStringLiteral("shop01-copy")},
        "735\n", here.path());
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    // The relative name gets .VkBak added and lands in the command's working folder, where it
    // opens as a database holding one ygzl row.
    const QString file = here.filePath(QStringLiteral("shop01-copy.VkBak"));
    ASSERT_TRUE(QFileInfo::exists(file)) << run.out.toStdString();
    zn::db::ConnectionSettings s;
    s.database = file;
    zn::db::Connection con = zn::db::Connection::attach(s);
    zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
    EXPECT_EQ(zn::db::query(tra, QStringLiteral("select ygxm from ygzl")).rowCount(), 1);
    // The copy is committed and detached before the server is stopped.
    tra.commit();
    con.detach();

    process.terminate();
    EXPECT_EQ(finish(), 0);
}

TEST_F(Program, AdministrationFromTheCommandLine)
{
    // Created as Shop02, the set is listed under the lower-case folder shop02.
    EXPECT_EQ(admin({QStringLiteral("create"), QStringLiteral("二号店"), QStringLiteral("Shop02")},
                    "735\n"),
              0)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("创建成功！")));
    EXPECT_EQ(admin({QStringLiteral("list")}, {}), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("二号店\tshop02"))) << out.toStdString();

    // A wrong password, a declined confirmation and an unknown set name each end with 1; --yes
    // below skips the confirmation, so only the password is read.
    EXPECT_EQ(admin({QStringLiteral("delete"), QStringLiteral("二号店")}, "736\ny\n"), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("输入密码错误！")));
    EXPECT_EQ(admin({QStringLiteral("delete"), QStringLiteral("二号店")}, "735\nn\n"), 1);
    EXPECT_EQ(admin({QStringLiteral("delete"), QStringLiteral("三号店")}, "735\n"), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("不存在名为：三号店 的账套！")));
    EXPECT_EQ(admin({QStringLiteral("--yes"), QStringLiteral("delete"), QStringLiteral("二号店")},
                    "735\n"),
              0);
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/shop02")));

    // Reads the current password, then the new one twice.
    EXPECT_EQ(admin({QStringLiteral("passwd")}, "735\nnew\nnew\n"), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("密码修改成功！")));
    EXPECT_EQ(admin({QStringLiteral("passwd")}, ""), 1);  // no password given at all
    // An unknown command and create with too few words are usage errors, ending with 2.
    EXPECT_EQ(admin({QStringLiteral("frobnicate")}, ""), 2);
    EXPECT_EQ(admin({QStringLiteral("create"), QStringLiteral("x")}, ""), 2);
}

}  // namespace
