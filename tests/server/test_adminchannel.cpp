// The local administration channel of a running server, with the command line's side of it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTemporaryDir>

#include "rpcpeer.h"
#include "server/adminchannel.h"
#include "server/serverclass.h"
#include "server/tservercontainer1.h"
#include "server/zangtaoguanli.h"
#include "serverfixture.h"
#include "testsupport.h"

namespace {

// The command line's prompter with its answers given in advance.
class Scripted : public AdminPrompter {
public:
    QStringList passwords;  // each password prompt takes the next; none left: cancel
    // What EditZangTao hands back whenever asked.
    TZangTaoXinXi zangTao;
    // Answer to both the save and the open file dialogs.
    QString file;
    QStringList shown;  // questions, messages and errors, in order

    // Returning false is how the prompter cancels; an empty list cancels the next prompt.
    bool InputPassword(const QString&, QString& text) override
    {
        if (passwords.isEmpty())
            return false;
        text = passwords.takeFirst();
        return true;
    }
    // Records the question and always answers yes.
    bool Ask(const QString& question) override
    {
        shown << question;
        return true;
    }
    void Info(const QString& text) override { shown << text; }
    // The detail is dropped; the error number is appended to the text so tests can match on it.
    void Error(const QString& text, const QString&, qint64 errorNumber) override
    {
        shown << text + QStringLiteral("错误号为：") + QString::number(errorNumber);
    }
    bool EditZangTao(TZangTaoXinXi& info) override
    {
        info = zangTao;
        return true;
    }
    bool ChooseSaveFile(const QString&, const QString&, QString& path) override
    {
        path = file;
        return true;
    }
    bool ChooseOpenFile(const QString&, const QString&, QString& path) override
    {
        path = file;
        return true;
    }
};

class Channel : public ::testing::Test {
protected:
    Channel()
    {
        // The container must be started before the channel serves actions through its host.
        data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
        container.SetAddress(QHostAddress::LocalHost);
        EXPECT_TRUE(container.Start(0)) << container.ErrorText().toStdString();
        EXPECT_TRUE(channel.Open());
    }

    // Runs an action through the channel as the command line does.
    int run(const QStringList& words, const QStringList& passwords)
    {
        ui.passwords = passwords;
        // Cleared so ui.shown holds only this run's output.
        ui.shown.clear();
        return RunThroughAdminChannel(paths, words, ui);
    }

    // A client that speaks the protocol by hand.
    std::unique_ptr<QLocalSocket> connectRaw()
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(AdminChannel::SocketPath(paths));
        EXPECT_TRUE(socket->waitForConnected(zn::test::kPatienceMs));
        return socket;
    }
    static void send(QLocalSocket& socket, const QByteArray& bytes)
    {
        socket.write(bytes);
        // Loops until the buffer is flushed or a wait times out.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(zn::test::kPatienceMs)) {
        }
    }
    static void send(QLocalSocket& socket, const QJsonObject& message)
    {
        // One compact JSON object per line, as the protocol expects.
        send(socket, QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    }
    // The next message of the server; an empty object once it closed the connection.
    static QJsonObject receive(QLocalSocket& socket)
    {
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(zn::test::kPatienceMs))
                return {};
        }
        // A line that is not a JSON object gives an empty object.
        return QJsonDocument::fromJson(socket.readLine()).object();
    }
    // Drains whatever arrives; false only if a wait times out while the socket is still connected.
    static bool closedByServer(QLocalSocket& socket)
    {
        while (socket.state() != QLocalSocket::UnconnectedState) {
            socket.readAll();
            if (!socket.waitForReadyRead(zn::test::kPatienceMs) &&
                socket.state() != QLocalSocket::UnconnectedState)
                return false;
        }
        return true;
    }
    static QJsonObject action(const QStringList& words)
    {
        return {{QStringLiteral("action"), QJsonArray::fromStringList(words)}};
    }

    zn::test::DataFolder data;
    TServerPaths paths{data.path()};
    TServerClassGroup sessions{paths.LogFile};
    TServerContainer1 container{paths, sessions};
    // Declared after the container, which it reaches through the lambda.
    AdminChannel channel{paths, [this] { return container.SharedHost(); }};
    Scripted ui;
};

const QString kList = QStringLiteral("list");

TEST_F(Channel, TheSocketFileIsTheOwnersAloneAndGoesWithTheChannel)
{
    const QString path = AdminChannel::SocketPath(paths);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the owner may read or write the socket.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    channel.Stop();
    EXPECT_FALSE(QFile::exists(path));
    // With the channel stopped and its file gone, the command line refuses to run.
    EXPECT_EQ(run({kList}, {QStringLiteral("735")}), -1);  // no channel: the caller refuses
}

TEST_F(Channel, AStaleSocketFileIsReplaced)
{
    channel.Stop();
    QFile stale(AdminChannel::SocketPath(paths));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(channel.Open());
    EXPECT_EQ(run({kList}, {QStringLiteral("735")}), 0);
}

TEST_F(Channel, AWrongPasswordIsRefusedAndNothingRuns)
{
    // Only 735 is accepted by the fixture, so 736 is refused with a message and nothing runs.
    EXPECT_EQ(run({kList}, {QStringLiteral("736")}), 1);
    EXPECT_EQ(ui.shown, QStringList{QStringLiteral("输入密码错误！")});
    // With no password the prompt is cancelled and nothing is sent.
    EXPECT_EQ(run({kList}, {}), 1);  // no password given: nothing is sent
    container.Stop();                // the log is complete
    EXPECT_TRUE(zn::test::readFile(paths.LogFile).contains("202612141532"));
}

TEST_F(Channel, ListCreateAndPasswordChangeRunInTheServer)
{
    ui.zangTao = {QStringLiteral("二号店"), QStringLiteral("Shop02"), QString()};
    // Shop02 is listed as shop02, so the folder name is stored in lower case.
    EXPECT_EQ(run({QStringLiteral("create"), QStringLiteral("二号店"), QStringLiteral("Shop02")},
                  {QStringLiteral("735")}),
              0)
        << ui.shown.join('\n').toStdString();
    EXPECT_TRUE(ui.shown.contains(QStringLiteral("创建成功！")));
    EXPECT_EQ(run({kList}, {QStringLiteral("735")}), 0);
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[0].startsWith(QStringLiteral("一号店\tshop01\t")));
    EXPECT_TRUE(ui.shown[1].startsWith(QStringLiteral("二号店\tshop02\t")));

    // Three answers: the current password, the new one and its confirmation.
    EXPECT_EQ(run({QStringLiteral("passwd")},
                  {QStringLiteral("735"), QStringLiteral("new"), QStringLiteral("new")}),
              0);
    EXPECT_TRUE(ui.shown.contains(QStringLiteral("密码修改成功！")));
    // After the change the old password is refused and the new one accepted.
    EXPECT_EQ(run({kList}, {QStringLiteral("735")}), 1);
    EXPECT_EQ(run({kList}, {QStringLiteral("new")}), 0);
}

TEST_F(Channel, DeleteStaysRefusedWhileTheServiceRuns)
{
    // Delete is refused with the stop-the-service text, and the folder stays.
    EXPECT_EQ(run({QStringLiteral("delete"), QStringLiteral("一号店")}, {QStringLiteral("735")}),
              1);
    EXPECT_EQ(ui.shown, QStringList{TZangTaoGuanLi::StopServiceFirstText()});
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/shop01/data.mdb")));
    // With the service stopped the program still holds the folder, and the channel serves.
    container.Stop();
    EXPECT_EQ(run({kList}, {QStringLiteral("735")}), 0);
}

TEST_F(Channel, MalformedInputEndsOnlyThatConnection)
{
    // Not JSON, a JSON array, a line too long with no newline, and a good line followed by a
    // cut-off one: each ends its connection.
    const QByteArray cases[] = {
        "not json\n",
        "[1, 2]\n",
        QByteArray(AdminChannel::kMaxLineBytes + 100, 'x'),
        "{\"password\": \"735\"}\n{\"action\": \n",
    };
    for (const QByteArray& bytes : cases) {
        const auto socket = connectRaw();
        send(*socket, bytes);
        EXPECT_TRUE(closedByServer(*socket)) << bytes.left(40).toStdString();
    }
    // Well-formed, but no action the command line knows.
    const QJsonObject odd[] = {action({QStringLiteral("frobnicate")}),
                               action({QStringLiteral("backup")}),
                               {{QStringLiteral("action"), 5}}};
    // A known shape with an unknown action, backup without arguments, or a non-array action gets a
    // message and an end with ok false.
    for (const QJsonObject& request : odd) {
        const auto socket = connectRaw();
        send(*socket, QJsonObject{{QStringLiteral("password"), QStringLiteral("735")}});
        send(*socket, request);
        EXPECT_EQ(receive(*socket).value(QStringLiteral("text")).toString(),
                  QStringLiteral("账套管理命令或其参数不正确"));
        const QJsonObject end = receive(*socket);
        EXPECT_EQ(end.value(QStringLiteral("type")).toString(), QStringLiteral("end"));
        // The default true makes a missing ok field fail as well.
        EXPECT_FALSE(end.value(QStringLiteral("ok")).toBool(true));
    }
    EXPECT_EQ(run({kList}, {QStringLiteral("735")}), 0);
}

TEST_F(Channel, AClientThatVanishesMidActionCancelsItsQuestions)
{
    {
        // The socket is destroyed while the server waits for the new password, which must cancel
        // the change.
        const auto socket = connectRaw();
        send(*socket, QJsonObject{{QStringLiteral("password"), QStringLiteral("735")}});
        send(*socket, action({QStringLiteral("passwd")}));
        const QJsonObject question = receive(*socket);
        EXPECT_EQ(question.value(QStringLiteral("type")).toString(), QStringLiteral("password"));
        EXPECT_EQ(question.value(QStringLiteral("text")).toString(),
                  QStringLiteral("请输入新的密码："));
    }
    // The change was cancelled, and the channel serves on.
    EXPECT_EQ(run({kList}, {QStringLiteral("735")}), 0);
}

TEST_F(Channel, StoppingEndsConnectionsWaitingForTheirClient)
{
    const auto quiet = connectRaw();
    const auto asking = connectRaw();
    send(*asking, QJsonObject{{QStringLiteral("password"), QStringLiteral("735")}});
    send(*asking, action({QStringLiteral("passwd")}));
    EXPECT_EQ(receive(*asking).value(QStringLiteral("type")).toString(),
              QStringLiteral("password"));
    // Stop closes both a quiet connection and one waiting for its client's answer.
    channel.Stop();
    EXPECT_TRUE(closedByServer(*quiet));
    EXPECT_TRUE(closedByServer(*asking));
}

TEST(ChannelPath, AFolderTooDeepForASocketGetsNoChannelAndSaysSo)
{
    QTemporaryDir dir;
    // A 120-character folder name pushes the socket path past what a Unix socket address can hold.
    const QString deep = dir.filePath(QString(120, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const TServerPaths paths(deep);
    AdminChannel channel(paths, {});
    // Open fails and the failure is written to the log.
    EXPECT_FALSE(channel.Open());
    EXPECT_TRUE(zn::test::readFile(paths.LogFile).contains("202612141532"));
    channel.Stop();
}

}  // namespace
