/*
 * Drives the account-set administration class TZangTaoGuanLi through a scripted prompter and a
 * real master database in a temporary data folder. ScriptedPrompter hands out answers in the order
 * the admin asks for them, so each test's answer list mirrors the admin's sequence of prompts: the
 * admin password first, then file names and yes/no confirmations. Tests cover creating, deleting,
 * backing up and restoring account sets, changing the password, and the listing. They also cover
 * the checks that depend on whether the service is running, which the fixture supplies through its
 * running flag. Some tests start the RPC server container and log in to show that a set is usable
 * afterwards.
 */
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
    // One queue serves every kind of prompt, so the order of its entries must match the order of
    // the admin's calls.
    std::deque<QString> answers;  // passwords, file names, "y"/"n" for questions
    TZangTaoXinXi dialog;
    bool dialogAccepted = true;
    QStringList shown;
    QStringList longWork;  // titles of RunLong

    // The prompt text is not recorded; only questions, information and errors go into shown.
    bool InputPassword(const QString&, QString& text) override { return next(text); }
    bool Ask(const QString& question) override
    {
        shown << question;
        QString answer;
        // Only the literal answer y counts as yes, and an exhausted script also answers no.
        return next(answer) && answer == QLatin1String("y");
    }
    void Info(const QString& text) override { shown << text; }
    void Error(const QString& text, const QString&, qint64 number) override
    {
        // The number is appended directly after the text, which lets tests search the last message
        // for the error number.
        shown << text + QString::number(number);
    }
    bool EditZangTao(TZangTaoXinXi& info) override
    {
        // The scripted dialog replaces the input wholesale. CheckZangTaoXinXi then trims and
        // normalizes it in place, so the admin receives the normalized values, and a refused
        // dialog counts as cancelled.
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
    void RunLong(
        const QString& title,
        const std::function<void(const std::function<void(const QString&)>&)>& work) override
    {
        longWork << title;
        // The work runs synchronously with a progress callback that drops its messages, so the
        // action has finished by the time RunLong returns.
        work([](const QString&) {});
    }
    // Gives an empty string when nothing has been shown, since value returns a default for index
    // -1.
    QString last() const { return shown.value(shown.size() - 1); }

private:
    bool next(QString& text)
    {
        // An empty script acts like the user cancelling the prompt.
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
    // When folderLocked is set, deletion fails the way it does when another program holds the
    // folder, and the disk is not touched.
    void RemoveFolder(const QString& path) override
    {
        if (folderLocked)
            throw VkError(QStringLiteral("文件夹删除失败！"));
        TZangTaoGuanLi::RemoveFolder(path);
    }
};

class ZangTaoGuanLi : public ::testing::Test {
protected:
    // Attaches to the master database that paths names inside the test's data folder. rowCount and
    // the password test read and write through this connection.
    ZangTaoGuanLi()
    {
        zn::db::ConnectionSettings s;
        s.database = paths.MasterDb;
        master = zn::db::Connection::attach(s);
    }

    // Create asks for the admin password and then opens the dialog, so one scripted answer is
    // enough. The dialog supplies the name, the folder and a fixed remark.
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
        // DataDir is prefixed without adding a separator, the same way the tests build folder
        // paths elsewhere.
        return paths.DataDir + folder + QStringLiteral("/data.mdb");
    }

    zn::test::DataFolder data;
    TServerPaths paths{data.path()};
    zn::db::Connection master;
    ScriptedPrompter ui;
    bool running = false;
    // Declared last, so paths, master and ui are already constructed when it is built. The lambda
    // lets a test change running after construction, and the admin sees the new value on its next
    // check.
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
    // Taken by copy because the check trims and lowercases its argument in place, and the checks
    // below read the normalized fields.
    for (auto c : cases) {
        // Name, folder and remark are trimmed, and the folder is lowercased, so Shop01 becomes
        // shop01. An empty name, an empty folder, and any folder with characters outside a-z and
        // 0-9 are each refused with their own message; examples are a hyphen, a non-Latin
        // character and a relative path.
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
    // Creation succeeds with running set, so it is not among the actions refused while the service
    // serves.
    running = true;  // creating is allowed while clients are served
    ASSERT_TRUE(create(QStringLiteral("一号店"), QStringLiteral("Shop01")))
        << ui.last().toStdString();
    EXPECT_EQ(ui.last(), QStringLiteral("创建成功！"));
    // The folder is stored lowercased even though the dialog gave Shop01.
    EXPECT_EQ(admin.FolderOf(QStringLiteral("一号店")), QStringLiteral("shop01"));

    TServerClassGroup sessions(paths.LogFile);
    TServerContainer1 container(paths, sessions);
    container.SetAddress(QHostAddress::LocalHost);
    // Port 0 lets the system choose a free port, which Port reads back.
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
    // Names compare ignoring letter case, and so do folders below.
    EXPECT_EQ(ui.last(), QStringLiteral("已存在名为：SHOP 的账套！"));
    EXPECT_FALSE(create(QStringLiteral("other"), QStringLiteral("ONE")));
    EXPECT_EQ(ui.last(), QStringLiteral("文件夹：one 已被其他账套占用！"));
    // A folder left behind without a row is not taken over.
    QDir().mkpath(paths.DataDir + QStringLiteral("left"));
    QFile::copy(paths.TemplateDb, accountDb(QStringLiteral("left")));
    // A folder that already holds a database but has no row in ztlb makes creation fail rather
    // than adopt it. The row count shows the failed attempt added no row.
    EXPECT_FALSE(create(QStringLiteral("left"), QStringLiteral("left")));
    EXPECT_EQ(ui.last(), QStringLiteral("创建账套数据库失败！"));
    EXPECT_EQ(rowCount(QStringLiteral("select * from ztlb")), 1);
}

TEST_F(ZangTaoGuanLi, DeleteRemovesRowAndFolderButKeepsTheRowOfAFolderThatStays)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    ASSERT_TRUE(create(QStringLiteral("乙"), QStringLiteral("b1")));

    admin.folderLocked = true;
    // The password, then the confirmation to delete.
    ui.answers = {"735", "y"};
    EXPECT_FALSE(admin.Delete(QStringLiteral("乙"), QStringLiteral("b1")));
    EXPECT_EQ(ui.last(), QStringLiteral("删除账套文件夹失败！请查看是否该文件夹被其他程序占用！"));
    // The row stays when its folder cannot be removed, so a set whose files remain is not lost
    // from the list.
    EXPECT_EQ(rowCount(QStringLiteral("select * from ztlb where ztm = '乙'")), 1);

    admin.folderLocked = false;
    ui.answers = {"735", "n"};
    // Declining the confirmation ends the action with nothing removed.
    EXPECT_FALSE(admin.Delete(QStringLiteral("甲"), QStringLiteral("a1")));
    ui.answers = {"735", "y"};
    EXPECT_TRUE(admin.Delete(QStringLiteral("甲"), QStringLiteral("a1")));
    EXPECT_EQ(rowCount(QStringLiteral("select * from ztlb where ztm = '甲'")), 0);
    EXPECT_FALSE(QFileInfo::exists(paths.DataDir + QStringLiteral("a1")));
}

// The following need the backup engine.
TEST_F(ZangTaoGuanLi, BackupTakesTheVkBakExtensionAndAsksBeforeOverwriting)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    data.addOperator(QStringLiteral("a1"), QStringLiteral("张三"), QString(), QString());
    const QString chosen = data.path() + QStringLiteral("/copy.bak");
    const QString written = data.path() + QStringLiteral("/copy.VkBak");
    // The password, then the file chosen in the save dialog. The extension is replaced with VkBak,
    // so copy.bak is written as copy.VkBak and no copy.bak appears.
    ui.answers = {"735", chosen};
    ASSERT_TRUE(admin.Backup(QStringLiteral("a1"))) << ui.last().toStdString();
    EXPECT_EQ(ui.longWork, QStringList{QStringLiteral("正在备份账套…")});
    EXPECT_FALSE(ui.last().contains(QStringLiteral("错误号"))) << ui.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(chosen));
    // The backup holds the default employee and the operator added above, two rows.
    EXPECT_EQ(
        data.query(QStringLiteral("copy.VkBak"), QStringLiteral("select * from ygzl")).rowCount(),
        2);

    const QDateTime before = QFileInfo(written).lastModified();
    // The target now exists, so a third answer confirms overwriting. Declining keeps the file's
    // modification time.
    ui.answers = {"735", chosen, "n"};
    EXPECT_FALSE(admin.Backup(QStringLiteral("a1")));
    EXPECT_EQ(ui.last(), QStringLiteral("文件已存在，确认覆盖目标文件吗？"));
    EXPECT_EQ(QFileInfo(written).lastModified(), before);
    ui.answers = {"735", chosen, "y"};
    EXPECT_TRUE(admin.Backup(QStringLiteral("a1")));
    EXPECT_TRUE(QFileInfo::exists(written));
}

TEST_F(ZangTaoGuanLi, AFailedBackupShowsTheEnginesMessageWithItsNumber)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    const QString target = data.path() + QStringLiteral("/missing/folder/x.VkBak");
    ui.answers = {"735", target};
    EXPECT_FALSE(admin.Backup(QStringLiteral("a1")));
    // The message ends with the number that Error received, because ScriptedPrompter appends it.
    EXPECT_TRUE(ui.last().contains(QStringLiteral("错误号为：2"))) << ui.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ZangTaoGuanLi, RestoreBringsBackTheDataAndRefusesOtherFilesUntouched)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    const QString backup = data.path() + QStringLiteral("/a1.VkBak");
    ui.answers = {"735", backup};
    ASSERT_TRUE(admin.Backup(QStringLiteral("a1"))) << ui.last().toStdString();
    // Earlier versions' backups are plain copies of the database.
    const QString plainCopy = data.path() + QStringLiteral("/old.VkBak");
    // Copies the database file as it stands now, with only the default employee, before the
    // operator below is added.
    ASSERT_TRUE(QFile::copy(accountDb(QStringLiteral("a1")), plainCopy));
    data.addOperator(QStringLiteral("a1"), QStringLiteral("张三"), QString(), QString());

    const QString notADatabase = data.path() + QStringLiteral("/Set.Ini");
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("[x]\r\n") > 0);
    f.close();
    const QString missing = data.path() + QStringLiteral("/missing.VkBak");
    // A text file, the master database and a missing path are each refused after being chosen.
    // Exactly one answer, the final y, is left over, so none of them reached the second
    // confirmation.
    for (const QString& file : {notADatabase, paths.MasterDb, missing}) {
        // The password, the first confirmation, the backup file, then the second confirmation that
        // names the set.
        ui.answers = {"735", "y", file, "y"};
        EXPECT_FALSE(admin.Restore(QStringLiteral("甲"), QStringLiteral("a1")));
        EXPECT_FALSE(ui.last().isEmpty());
        EXPECT_EQ(ui.answers.size(), 1u) << file.toStdString();  // never asked to confirm
    }
    EXPECT_EQ(ui.last(), QStringLiteral("备份文件不存在！"));
    ui.answers = {"735", "y", backup, "n"};
    // Declining the second confirmation leaves the live data with its two rows.
    EXPECT_FALSE(admin.Restore(QStringLiteral("甲"), QStringLiteral("a1")));
    EXPECT_EQ(
        data.query(QStringLiteral("a1/data.mdb"), QStringLiteral("select * from ygzl")).rowCount(),
        2);

    // Both the engine's backup and a raw database copy restore. Each round first adds an operator,
    // so the restore must bring the count back to one, and the source file remains afterwards.
    for (const QString& file : {backup, plainCopy}) {
        data.addOperator(QStringLiteral("a1"), QStringLiteral("李四"), QString(), QString());
        ui.answers = {"735", "y", file, "y"};
        ui.shown.clear();
        ui.longWork.clear();
        ASSERT_TRUE(admin.Restore(QStringLiteral("甲"), QStringLiteral("a1")))
            << ui.last().toStdString();
        EXPECT_TRUE(ui.shown.contains(QStringLiteral("请再次确认，您要将要恢复的账套名为：甲")));
        EXPECT_EQ(ui.longWork, QStringList{QStringLiteral("正在恢复账套…")});
        EXPECT_EQ(data.query(QStringLiteral("a1/data.mdb"), QStringLiteral("select * from ygzl"))
                      .rowCount(),
                  1);
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

TEST_F(ZangTaoGuanLi, BackupAndRestoreRunWhileTheServiceServes)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    ASSERT_TRUE(create(QStringLiteral("乙"), QStringLiteral("b1")));
    TServerClassGroup sessions(paths.LogFile);
    TServerContainer1 container(paths, sessions);
    container.SetAddress(QHostAddress::LocalHost);
    ASSERT_TRUE(container.Start(0)) << container.ErrorText().toStdString();
    running = true;
    // Built with a sixth argument that returns the running container's host, so backup and restore
    // go through the live service.
    Admin online{paths,
                 {},
                 master,
                 ui,
                 [this] { return running; },
                 [&container] { return container.Host(); }};
    zn::rpc::RpcClient other;
    ASSERT_TRUE(
        other.connectToServer(zn::test::kLoopback, container.Port(), zn::test::kRpcPassword));
    TsmDlYz_Out who;
    // A session on another set stays open while a1 is backed up and restored.
    ASSERT_TRUE(zn::test::logInAsDefaultEmployee(other, QStringLiteral("b1"), &who));

    const QString backup = data.path() + QStringLiteral("/a1.VkBak");
    ui.answers = {"735", backup};
    ASSERT_TRUE(online.Backup(QStringLiteral("a1"))) << ui.last().toStdString();
    data.addOperator(QStringLiteral("a1"), QStringLiteral("张三"), QString(), QString());
    ui.answers = {"735", "y", backup, "y"};
    ASSERT_TRUE(online.Restore(QStringLiteral("甲"), QStringLiteral("a1")))
        << ui.last().toStdString();
    EXPECT_EQ(
        data.query(QStringLiteral("a1/data.mdb"), QStringLiteral("select * from ygzl")).rowCount(),
        1);
    // After the restore the service is still up, and a1 accepts a new login.
    EXPECT_TRUE(container.IsRunning());
    zn::rpc::RpcClient client;
    ASSERT_TRUE(
        client.connectToServer(zn::test::kLoopback, container.Port(), zn::test::kRpcPassword));
    EXPECT_TRUE(zn::test::logInAsDefaultEmployee(client, QStringLiteral("a1"), &who));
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
        // The trailing space makes the password wrong, which shows passwords are compared exactly.
        // The spare y answers would let an action reach its confirmations if it skipped the check.
        ui.answers = {"735 ", "y", "y", "y"};
        EXPECT_FALSE(action());
        EXPECT_EQ(ui.last(), QStringLiteral("输入密码错误！"));
    }
}

// Backups and restores run online; deleting a set's files still needs the service stopped.
TEST_F(ZangTaoGuanLi, OnlyDeleteIsRefusedWhileTheServiceRuns)
{
    ASSERT_TRUE(create(QStringLiteral("甲"), QStringLiteral("a1")));
    running = true;
    const QString file = data.path() + QStringLiteral("/x.VkBak");
    const struct {
        std::function<bool()> action;
        std::deque<QString> answers;
        bool refused;
    } actions[] = {
        {[&] { return admin.Delete(QStringLiteral("甲"), QStringLiteral("a1")); },
         {"735", "n"},
         true},
        {[&] { return admin.Backup(QStringLiteral("a1")); }, {"735", file}, false},
        {[&] { return admin.Restore(QStringLiteral("甲"), QStringLiteral("a1")); },
         {"735", "y", file, "n"},
         false},
    };
    for (const auto& a : actions) {
        ui.answers = a.answers;
        // The result is ignored; the test looks only at the last message and at how many answers
        // were used.
        a.action();
        EXPECT_EQ(ui.last() == TZangTaoGuanLi::StopServiceFirstText(), a.refused);
        // A refusal comes before the password.
        EXPECT_EQ(ui.answers.size() == a.answers.size(), a.refused);
    }
    // None of the three actions removed the account database.
    EXPECT_TRUE(QFileInfo::exists(accountDb(QStringLiteral("a1"))));
}

TEST_F(ZangTaoGuanLi, PasswordChangeStoresADigestAndAClearOneMatchesNothing)
{
    // The current password, then the new one twice. " neu " and "neu" are accepted as equal, and
    // neu verifies later, so new entries are trimmed, whereas the wrong-password test shows the
    // current password is not.
    ui.answers = {"735", " neu ", "neu"};
    ASSERT_TRUE(admin.ChangePassword());
    EXPECT_EQ(ui.last(), QStringLiteral("密码修改成功！"));
    ui.answers = {"735", "a", "b"};
    EXPECT_FALSE(admin.ChangePassword());
    ui.answers = {"neu", "a", "b"};
    // neu now verifies, so the failure comes from the mismatched new entries.
    EXPECT_FALSE(admin.ChangePassword());
    EXPECT_EQ(ui.last(), QStringLiteral("您两次输入的密码不一致!"));

    {
        zn::db::Transaction tra(master);
        // Writes a clear-text value where a digest belongs.
        zn::db::execute(tra, QStringLiteral("update ztglmm set mm = 'old'"));
        tra.commit();
    }
    // The server stores its digest at start; until then the clear text is no password.
    ui.answers = {"old"};
    // The prompt checks the entry against the stored value as a digest, so the clear text old
    // matches nothing.
    EXPECT_FALSE(admin.ZangTaoGuanLiMiMaYanZen());
    EXPECT_FALSE(VerifyAdminPassword(QStringLiteral("old"), QStringLiteral("old")));
}

TEST_F(ZangTaoGuanLi, ListHasTheColumnsOfTheSetsAndTheirLastBackupSortedByName)
{
    ASSERT_TRUE(create(QStringLiteral("b"), QStringLiteral("b")));
    ASSERT_TRUE(create(QStringLiteral("a"), QStringLiteral("a")));
    TCols_vk cols;
    TZangTaoGuanLi::SetLbzd(cols);
    QStringList captions;
    for (const TColInfo_vk& c : cols.ColInfos)
        captions << c.CxXsm;
    // The captions are set name, folder, remark, creation date, last backup and backup size.
    EXPECT_EQ(captions,
              (QStringList{"账套名", "文件夹", "备注", "建立日期", "最后备份", "备份大小"}));
    const auto list = admin.LoadList(cols);
    ASSERT_EQ(list.fieldCount(), 6);
    ASSERT_EQ(list.rowCount(), 2);
    // Rows are sorted by name, so a comes first although b was created first.
    EXPECT_EQ(list.value(0, 0).toString(), QStringLiteral("a"));
    EXPECT_EQ(list.field(1).name.toUpper(), QStringLiteral("ZTDIR"));
    for (const char* field : {"BFSJ", "BFDX"})
        EXPECT_EQ(list.displayText(0, list.fieldIndex(QLatin1String(field))), QString());

    // A layout that leaves the backup columns out still gets them.
    cols.ColInfos.resize(2);
    const auto narrow = admin.LoadList(cols);
    // The two kept columns plus the two backup columns give four fields.
    EXPECT_EQ(narrow.fieldCount(), 4);
}

// Needs the backup engine.
TEST_F(ZangTaoGuanLi, ListShowsTheLastGoodBackup)
{
    ASSERT_TRUE(create(QStringLiteral("a"), QStringLiteral("a")));
    ASSERT_TRUE(create(QStringLiteral("b"), QStringLiteral("b")));
    const QString backup = data.path() + QStringLiteral("/b.VkBak");
    ui.answers = {"735", backup};
    ASSERT_TRUE(admin.Backup(QStringLiteral("b"))) << ui.last().toStdString();
    TCols_vk cols;
    TZangTaoGuanLi::SetLbzd(cols);
    const auto list = admin.LoadList(cols);
    const int time = list.fieldIndex(QStringLiteral("BFSJ"));
    const int size = list.fieldIndex(QStringLiteral("BFDX"));
    // Set a has no backup, so row 0 shows an empty time.
    EXPECT_EQ(list.displayText(0, time), QString());
    const QDateTime shown =
        QDateTime::fromString(list.displayText(1, time), QStringLiteral("yyyy-MM-dd HH:mm"));
    // The time is shown only to the minute, so the test allows up to two minutes of difference
    // from now.
    EXPECT_LE(qAbs(shown.secsTo(QDateTime::currentDateTime())), 120);
    // The size column uses the same formatting as SizeText applied to the file's byte count.
    EXPECT_EQ(list.displayText(1, size), TZangTaoGuanLi::SizeText(QFileInfo(backup).size()));
}

TEST(ZangTaoGuanLiText, SizesAreShownInTheirUnit)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {{0, "0 B"},
                 {1023, "1023 B"},
                 {1024, "1.0 KB"},
                 {1536, "1.5 KB"},
                 {12897485, "12.3 MB"},
                 {qint64(3) << 30, "3.0 GB"},
                 {qint64(5000) << 40, "5000.0 TB"},
                 {-1, "0 B"}};
    // Units step by 1024 with one decimal, so 1536 / 1024 gives 1.5 KB and 12897485 / 1048576
    // gives about 12.30 MB. Values below 1024 are whole bytes, TB is the largest unit so 5000 TB
    // stays in TB, and a negative size shows as 0 B.
    for (const auto& c : cases)
        EXPECT_EQ(TZangTaoGuanLi::SizeText(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(AdminPassword, DigestsAreSaltedAndCheckedExactly)
{
    const QString a = HashAdminPassword(QStringLiteral("735"));
    // Two digests of the same password differ because each gets its own salt, yet each one
    // verifies.
    EXPECT_NE(a, HashAdminPassword(QStringLiteral("735")));
    EXPECT_TRUE(VerifyAdminPassword(QStringLiteral("735"), a));
    for (const char* wrong : {"", "735 ", " 735", "7350"})
        EXPECT_FALSE(VerifyAdminPassword(QString::fromLatin1(wrong), a)) << wrong;
    for (const char* broken :
         {"pbkdf2-sha256$", "pbkdf2-sha256$0$AA==$AA==", "pbkdf2-sha256$x$y$z"})
        EXPECT_FALSE(VerifyAdminPassword(QStringLiteral("735"), QString::fromLatin1(broken)));
}

}  // namespace
