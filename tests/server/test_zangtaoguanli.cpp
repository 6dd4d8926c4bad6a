#include <gtest/gtest.h>

#include <deque>
#include <QDir>
#include <QFile>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/rpc/rpcclient.h"
#include "remotelogin.h"
#include "rpcpeer.h"
#include "server/adminpassword.h"
#include "server/serverclass.h"
#include "server/zangtaoguanli.h"
#include "serverfixture.h"
#include "shared/tcols_vk.h"
#include "shared/vkerror.h"

using namespace zn::server;

namespace {

// Answers from a script, in order; every text shown is kept.
class ScriptedPrompter : public AdminPrompter {
public:
    std::deque<QString> answers;  // passwords, file names, "y"/"n" for questions
    TZangTaoXinXi dialog;
    bool dialogAccepted = true;
    QStringList shown;

    bool InputPassword(const QString&, QString& text) override { return next(text); }
    bool Ask(const QString& question) override
    {
        shown << question;
        QString answer;
        return next(answer) && answer == QLatin1String("y");
    }
    void Info(const QString& text) override { shown << text; }
    void Error(const QString& text, const QString&, qint64 number) override
    {
        shown << text + QString::number(number);
    }
    bool EditZangTao(TZangTaoXinXi& info) override
    {
        info = dialog;
        return dialogAccepted && CheckZangTaoXinXi(info).isEmpty();
    }
    bool ChooseSaveFile(const QString&, const QString&, QString& path) override
    {
        return next(path);
    }
    bool ChooseOpenFile(const QString&, const QString&, QString& path) override
    {
        return next(path);
    }
    QString last() const { return shown.value(shown.size() - 1); }

private:
    bool next(QString& text)
    {
        if (answers.empty())
            return false;
        text = answers.front();
        answers.pop_front();
        return true;
    }
};

class Admin : public TZangTaoGuanLi {
public:
    using TZangTaoGuanLi::TZangTaoGuanLi;
    bool folderLocked = false;

protected:
    void RemoveFolder(const QString& path) override
    {
        if (folderLocked)
            throw VkError(QStringLiteral("文件夹删除失败！"));
        TZangTaoGuanLi::RemoveFolder(path);
    }
};

class ZangTaoGuanLi : public ::testing::Test {
protected:
    ZangTaoGuanLi()
    {
        zn::db::ConnectionSettings s;
        s.database = paths.MasterDb;
        master = zn::db::Connection::attach(s);
    }

    bool create(const QString& name, const QString& folder, const QString& password = "735")
    {
        ui.answers = {password};
        ui.dialog = {name, folder, QStringLiteral("备注")};
        return admin.Create();
    }
    int rowCount(const QString& sql)
    {
        zn::db::Transaction tra(master, zn::db::TxMode::ReadOnly);
        return zn::db::query(tra, sql).rowCount();
    }
    QString accountDb(const QString& folder) const
    {
        return paths.DataDir + folder + QStringLiteral("/data.mdb");
    }

    zn::test::DataFolder data;
    TServerPaths paths{data.path()};
    zn::db::Connection master;
    ScriptedPrompter ui;
    bool running = false;
    Admin admin{paths, {}, master, ui, [this] { return running; }};
};

TEST(ZangTaoXinXi, DialogChecks)
{
    const struct {
        TZangTaoXinXi in;
        QString refusal;
        QString folder;
    } cases[] = {
        {{" 一号店 ", " Shop01 ", " x "}, {}, "shop01"},
        {{"  ", "a", ""}, "账套名不能为空！", {}},
        {{"a", " ", ""}, "账套文件夹不能为空！", {}},
        {{"a", "shop-01", ""}, "账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！", {}},
        {{"a", "店1", ""}, "账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！", {}},
        {{"a", "../x", ""}, "账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！", {}},
    };
    for (auto c : cases) {
        EXPECT_EQ(CheckZangTaoXinXi(c.in), c.refusal) << c.in.Ztwjj.toStdString();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(c.in.Ztm, QStringLiteral("一号店"));
            EXPECT_EQ(c.in.Ztwjj, c.folder);
            EXPECT_EQ(c.in.BeiZu, QStringLiteral("x"));
        }
    }
}

TEST_F(ZangTaoGuanLi, CreatedAccountSetServesItsDefaultEmployee)
{
    running = true;  // creating is allowed while clients are served
    ASSERT_TRUE(create(QStringLiteral("一号店"), QStringLiteral("Shop01")))
        << ui.last().toStdString();
    EXPECT_EQ(ui.last(), QStringLiteral("创建成功！"));
    EXPECT_EQ(admin.FolderOf(QStringLiteral("一号店")), QStringLiteral("shop01"));

    TServerClassGroup sessions(paths.LogFile);
    TServerContainer1 container(paths, sessions);
    container.SetAddress(QHostAddress::LocalHost);
    ASSERT_TRUE(container.Start(0)) << container.ErrorText().toStdString();
    zn::rpc::RpcClient client;
    ASSERT_TRUE(
        client.connectToServer(zn::test::kLoopback, container.Port(), zn::test::kRpcPassword));
    TsmDlYz_Out who;
    EXPECT_TRUE(zn::test::logInAsDefaultEmployee(client, QStringLiteral("shop01"), &who));
}

TEST_F(ZangTaoGuanLi, CreateRefusesNamesAndFoldersTakenInAnyLetterCase)
{
    ASSERT_TRUE(create(QStringLiteral("Shop"), QStringLiteral("one")));
    EXPECT_FALSE(create(QStringLiteral("SHOP"), QStringLiteral("two")));
    EXPECT_EQ(ui.last(), QStringLiteral("已存在名为：SHOP 的账套！"));
    EXPECT_FALSE(create(QStringLiteral("other"), QStringLiteral("ONE")));
    EXPECT_EQ(ui.last(), QStringLiteral("文件夹：one 已被其他账套占用！"));
    // A folder left behind without a row is not taken over.
    QDir().mkpath(paths.DataDir + QStringLiteral("left"));
    QFile::copy(paths.TemplateDb, accountDb(QStringLiteral("left")));
    EXPECT_FALSE(create(QStringLiteral("left"), QStringLiteral("left")));
    EXPECT_EQ(ui.last(), QStringLiteral("创建账套数据库失败！"));
    EXPECT_EQ(rowCount(QStringLiteral("select * from ztlb")), 1);
}

TEST_F(ZangTaoGuanLi, DeleteRemovesRowAndFolderButKeepsTheRowOfAFolderThatStays)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    ASSERT_TRUE(create(QStringLiteral("乙"), QStringLiteral("b1")));

    admin.folderLocked = true;
    ui.answers = {"735", "y"};
    EXPECT_FALSE(admin.Delete(QStringLiteral("乙"), QStringLiteral("b1")));
    EXPECT_EQ(ui.last(), QStringLiteral("删除账套文件夹失败！请查看是否该文件夹被其他程序占用！"));
    EXPECT_EQ(rowCount(QStringLiteral("select * from ztlb where ztm = '乙'")), 1);

    admin.folderLocked = false;
    ui.answers = {"735", "n"};
    EXPECT_FALSE(admin.Delete(QStringLiteral("甲"), QStringLiteral("a1")));
    ui.answers = {"735", "y"};
    EXPECT_TRUE(admin.Delete(QStringLiteral("甲"), QStringLiteral("a1")));
    EXPECT_EQ(rowCount(QStringLiteral("select * from ztlb where ztm = '甲'")), 0);
    EXPECT_FALSE(QFileInfo::exists(paths.DataDir + QStringLiteral("a1")));
}

TEST_F(ZangTaoGuanLi, BackupTakesTheVkBakExtensionAndAsksBeforeOverwriting)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    const QString chosen = data.path() + QStringLiteral("/copy.bak");
    const QString written = data.path() + QStringLiteral("/copy.VkBak");
    ui.answers = {"735", chosen};
    ASSERT_TRUE(admin.Backup(QStringLiteral("a1")));
    EXPECT_EQ(ui.last(), QStringLiteral("备份账套数据库成功！"));
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_EQ(QFileInfo(written).size(), QFileInfo(accountDb(QStringLiteral("a1"))).size());

    ui.answers = {"735", chosen, "n"};
    EXPECT_FALSE(admin.Backup(QStringLiteral("a1")));
    EXPECT_EQ(ui.last(), QStringLiteral("文件已存在，确认覆盖目标文件吗？"));
    ui.answers = {"735", chosen, "y"};
    EXPECT_TRUE(admin.Backup(QStringLiteral("a1")));
}

TEST_F(ZangTaoGuanLi, RestoreBringsBackTheDataAndRefusesOtherFilesUntouched)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    const QString backup = data.path() + QStringLiteral("/a1.VkBak");
    ui.answers = {"735", backup};
    ASSERT_TRUE(admin.Backup(QStringLiteral("a1")));
    data.addOperator(QStringLiteral("a1"), QStringLiteral("张三"), QString(), QString());

    const QString notADatabase = data.path() + QStringLiteral("/Set.Ini");
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("[x]\r\n") > 0);
    f.close();
    const struct {
        QString file;
        QString refusal;
    } refused[] = {
        {notADatabase, "所选文件不是合法的数据库文件！"},
        {paths.MasterDb, "所选文件不是合法的数据库文件！"},  // a database, but no account set
        {data.path() + QStringLiteral("/missing.VkBak"), "备份文件不存在！"},
    };
    for (const auto& r : refused) {
        ui.answers = {"735", "y", r.file, "y"};
        EXPECT_FALSE(admin.Restore(QStringLiteral("甲"), QStringLiteral("a1")));
        EXPECT_EQ(ui.last(), r.refusal);
    }
    EXPECT_EQ(
        data.query(QStringLiteral("a1/data.mdb"), QStringLiteral("select * from ygzl")).rowCount(),
        2);

    ui.answers = {"735", "y", backup, "y"};
    ASSERT_TRUE(admin.Restore(QStringLiteral("甲"), QStringLiteral("a1")));
    EXPECT_EQ(ui.last(), QStringLiteral("恢复账套成功！"));
    EXPECT_EQ(
        data.query(QStringLiteral("a1/data.mdb"), QStringLiteral("select * from ygzl")).rowCount(),
        1);
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_FALSE(QFileInfo::exists(accountDb(QStringLiteral("a1")) + QStringLiteral(".restoring")));
}

TEST_F(ZangTaoGuanLi, EveryActionEndsOnAWrongPassword)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    const std::function<bool()> actions[] = {
        [&] { return admin.Create(); },
        [&] { return admin.Delete(QStringLiteral("甲"), QStringLiteral("a1")); },
        [&] { return admin.Backup(QStringLiteral("a1")); },
        [&] { return admin.Restore(QStringLiteral("甲"), QStringLiteral("a1")); },
        [&] { return admin.ChangePassword(); },
    };
    for (const auto& action : actions) {
        ui.answers = {"735 ", "y", "y", "y"};
        EXPECT_FALSE(action());
        EXPECT_EQ(ui.last(), QStringLiteral("输入密码错误！"));
    }
}

TEST_F(ZangTaoGuanLi, FileActionsAreRefusedWhileTheServiceRuns)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    running = true;
    const std::function<bool()> actions[] = {
        [&] { return admin.Delete(QStringLiteral("甲"), QStringLiteral("a1")); },
        [&] { return admin.Backup(QStringLiteral("a1")); },
        [&] { return admin.Restore(QStringLiteral("甲"), QStringLiteral("a1")); },
    };
    for (const auto& action : actions) {
        ui.answers = {"735", "y", data.path() + QStringLiteral("/x.VkBak"), "y"};
        EXPECT_FALSE(action());
        EXPECT_EQ(ui.last(), TZangTaoGuanLi::StopServiceFirstText());
        EXPECT_EQ(ui.answers.size(), 4u);  // not even the password was asked
    }
}

TEST_F(ZangTaoGuanLi, PasswordChangeStoresADigestAndAClearOneMatchesNothing)
{
    ui.answers = {"735", " neu ", "neu"};
    ASSERT_TRUE(admin.ChangePassword());
    EXPECT_EQ(ui.last(), QStringLiteral("密码修改成功！"));
    ui.answers = {"735", "a", "b"};
    EXPECT_FALSE(admin.ChangePassword());
    ui.answers = {"neu", "a", "b"};
    EXPECT_FALSE(admin.ChangePassword());
    EXPECT_EQ(ui.last(), QStringLiteral("您两次输入的密码不一致!"));

    {
        zn::db::Transaction tra(master);
        zn::db::execute(tra, QStringLiteral("update ztglmm set mm = 'old'"));
        tra.commit();
    }
    // The server stores its digest at start; until then the clear text is no password.
    ui.answers = {"old"};
    EXPECT_FALSE(admin.ZangTaoGuanLiMiMaYanZen());
    EXPECT_FALSE(VerifyAdminPassword(QStringLiteral("old"), QStringLiteral("old")));
}

TEST_F(ZangTaoGuanLi, ListHasTheFourColumnsSortedByName)
{
    ASSERT_TRUE(create(QStringLiteral("b"), QStringLiteral("b")));
    ASSERT_TRUE(create(QStringLiteral("a"), QStringLiteral("a")));
    TCols_vk cols;
    TZangTaoGuanLi::SetLbzd(cols);
    const auto list = admin.LoadList(cols);
    ASSERT_EQ(list.fieldCount(), 4);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.value(0, 0).toString(), QStringLiteral("a"));
    EXPECT_EQ(list.field(1).name.toUpper(), QStringLiteral("ZTDIR"));
}

TEST(AdminPassword, DigestsAreSaltedAndCheckedExactly)
{
    const QString a = HashAdminPassword(QStringLiteral("735"));
    EXPECT_NE(a, HashAdminPassword(QStringLiteral("735")));
    EXPECT_TRUE(VerifyAdminPassword(QStringLiteral("735"), a));
    for (const char* wrong : {"", "735 ", " 735", "7350"})
        EXPECT_FALSE(VerifyAdminPassword(QString::fromLatin1(wrong), a)) << wrong;
    for (const char* broken :
         {"pbkdf2-sha256$", "pbkdf2-sha256$0$AA==$AA==", "pbkdf2-sha256$x$y$z"})
        EXPECT_FALSE(VerifyAdminPassword(QStringLiteral("735"), QString::fromLatin1(broken)));
}

}  // namespace
