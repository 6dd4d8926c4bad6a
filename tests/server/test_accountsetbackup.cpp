/*
 * Tests the account-set backup and restore engine against real databases in a temporary data
 * folder. The scenarios cover backups taken while a writer keeps committing, failures that must
 * leave both the output folder and the live database as they were, refusal of a second operation
 * on one account set, and recovery of a database left in backup-lock mode. They also cover
 * restores from plain copies and verified backups. TestHost stands in for the running service:
 * each hold it hands out locks callLock, which the writer thread also takes around every insert,
 * so a pause truly stops writes until the hold is destroyed. FileSizeLimit makes exactly one write
 * fail as on a full disk, and one test starts this same binary as a child and kills it mid-copy to
 * leave real half-finished state.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <thread>

#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/accountsetbackup.h"
#include "serverfixture.h"

using namespace zn::server;

namespace {

// Folder of the one account set every fixture creates; tests also pass it as SHOP1 and expect the
// engine to treat that as the same account set.
const QString kFolder = QStringLiteral("shop1");
// Each note carries a 400-character remark, so a few thousand notes make the database grow by
// megabytes, which the disk-full case relies on.
const QString kInsertNote = QStringLiteral("insert into shdzb (lsh, djbh, bz) values (?, ?, ?)");

// A running service as the engine sees it: every call of the account sets takes callLock, and
// the holds record what they were asked.
class TestHost : public AccountSetHost {
public:
    // Recursive because a hold's callback may call into the engine on the same thread, which
    // pauses again and locks a second time while the first hold still owns the lock.
    std::recursive_mutex callLock;
    // These count calls of PauseCalls and TakeOffline, and released counts destroyed holds, so
    // pauses + offlines == released means every hold ended.
    std::atomic<int> pauses{0};
    std::atomic<int> offlines{0};
    std::atomic<int> released{0};
    std::function<void()> onPause;    // runs once, while the first pause holds
    std::function<void()> onOffline;  // runs once, while the first offline hold holds

    std::unique_ptr<Hold> PauseCalls(const QString&) override
    {
        ++pauses;
        // std::exchange empties the callback before it runs, so a nested PauseCalls made from
        // inside onPause finds nothing to run and does not recurse.
        return holdRunning(std::exchange(onPause, {}));
    }
    std::unique_ptr<Hold> TakeOffline(const QString&) override
    {
        ++offlines;
        return holdRunning(std::exchange(onOffline, {}));
    }

private:
    // Owns a lock on callLock for its whole life; the destructor body counts the release before
    // the unique_lock member is destroyed, so the count rises while the lock is still held.
    class LockHold : public Hold {
    public:
        LockHold(std::recursive_mutex& m, std::atomic<int>& released)
            : m_lock(m), m_released(released)
        {
        }
        ~LockHold() override { ++m_released; }

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        std::atomic<int>& m_released;
    };
    // The lock is taken before the callback runs, so whatever the callback reads (such as the
    // writer's count) is fixed while no writer can commit.
    std::unique_ptr<Hold> holdRunning(const std::function<void()>& then)
    {
        auto hold = std::make_unique<LockHold>(callLock, released);
        if (then)
            then();
        return hold;
    }
};

// Global because the signal handler cannot be given state; the constructor of FileSizeLimit fills
// it before the handler can run.
rlimit savedFileSizeLimit{};

// Restores the saved limit from inside SIGXFSZ: the write that raised the signal still fails with
// EFBIG, but every later write passes.
extern "C" void liftFileSizeLimit(int)
{
    setrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
}

// A full disk for the first write that passes bytes: that write fails with EFBIG, and the limit
// is lifted at once, so that what runs after the failure (the end of the backup lock, the log)
// writes as usual.
class FileSizeLimit {
public:
    // The handler is installed before the limit is lowered, so SIGXFSZ never meets its default
    // action, which would end the test process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
        struct sigaction lift {};
        lift.sa_handler = liftFileSizeLimit;
        sigaction(SIGXFSZ, &lift, &m_oldAction);
        rlimit limit = savedFileSizeLimit;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit even if no write ever reached it, then puts back whatever handler was
    // there before.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
        sigaction(SIGXFSZ, &m_oldAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct sigaction m_oldAction {};
};

// A missing or unreadable file yields an empty array, so comparing with an older backup's bytes
// also catches a target that was deleted.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Being a void helper, a failed ASSERT_TRUE only leaves this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.addAccountSet(QStringLiteral("一号店"), kFolder);
        // Every test starts from these 200 notes (numbers 0 to 199); counts such as 240 or 250
        // below are built on them.
        addNotes(0, 200);
    }

    QString live(const QString& folder = kFolder) const
    {
        return paths.DataDir + folder + QStringLiteral("/data.mdb");
    }
    QString target(const QString& name = QStringLiteral("shop1.VkBak")) const
    {
        return out.filePath(name);
    }
    static zn::db::Connection attach(const QString& file)
    {
        zn::db::ConnectionSettings s;
        s.database = file;
        return zn::db::Connection::attach(s);
    }
    // Reads the first column of the first row as an integer inside a read-only transaction on a
    // fresh attachment.
    static qint64 scalar(const QString& file, const QString& sql)
    {
        zn::db::Connection con = attach(file);
        zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
        return zn::db::query(tra, sql).value(0, 0).toLongLong();
    }
    static qint64 notesIn(const QString& file)
    {
        return scalar(file, QStringLiteral("select count(*) from shdzb"));
    }
    static QVariantList noteValues(int n)
    {
        return {QStringLiteral("L%1").arg(n), QStringLiteral("D%1").arg(n),
                QString(400, QChar(u'货'))};
    }
    // One committed transaction per note, so each note is visible to a backup that starts after
    // the call returns.
    static void insertNote(zn::db::Connection& con, int n)
    {
        zn::db::Transaction tra(con);
        zn::db::execute(tra, kInsertNote, noteValues(n));
        tra.commit();
    }
    // All notes go in one transaction, far quicker than insertNote for the thousands some tests
    // add.
    void addNotes(int from, int count, const QString& folder = kFolder)
    {
        zn::db::Connection con = attach(live(folder));
        zn::db::Transaction tra(con);
        for (int i = from; i < from + count; ++i)
            zn::db::execute(tra, kInsertNote, noteValues(i));
        tra.commit();
    }
    // A database the engine finds sound and that is in no backup-lock mode.
    static void expectSound(const QString& file)
    {
        // An empty string from validateDatabase means the database passed.
        EXPECT_EQ(zn::db::validateDatabase({}, file), QString()) << file.toStdString();
        // 0 is the state outside backup-lock mode; the killed-copy test reads 1 while the lock is
        // still on.
        EXPECT_EQ(scalar(file, QStringLiteral("select mon$backup_state from mon$database")), 0);
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".delta")));
    }
    // Nothing in the output folder but what the test put there.
    void expectOnly(const QStringList& names) const
    {
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would also fail the check.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    }

    zn::test::DataFolder data;
    TServerPaths paths{data.path()};
    QTemporaryDir out;
    TestHost host;
    // Declared last because members are built in order: paths needs data, and the engine takes
    // paths and the host.
    AccountSetBackup engine{paths, {}, &host};
};

TEST_F(Backup, NotesSavedDuringTheBackupAreNotInItAndThoseBeforeAreAll)
{
    std::mutex m;
    std::condition_variable changed;
    int saved = 200;          // notes committed, guarded by m
    int savedAfterLock = -1;  // the count the pause saw
    std::atomic<bool> stop{false};
    // The writer stays attached throughout, so its committed pages may still sit in the cache
    // of its attachment when the lock is set.
    std::thread writer([&] {
        zn::db::Connection con = attach(live());
        // Numbers start at 1000 so they never meet the seeded 0 to 199; each insert holds
        // callLock, so none can commit while a pause hold is alive.
        for (int n = 1000; !stop.load(); ++n) {
            std::lock_guard call(host.callLock);
            insertNote(con, n);
            std::lock_guard lock(m);
            ++saved;
            changed.notify_all();
        }
    });
    {
        std::unique_lock lock(m);
        // Waits for 50 notes from the writer, so the writer is surely running when the backup
        // begins.
        changed.wait(lock, [&] { return saved >= 250; });
    }
    // Runs under the first pause hold; the writer is blocked on callLock, so this count is exactly
    // what was committed when the lock was set.
    host.onPause = [&] {
        std::lock_guard lock(m);
        savedAfterLock = saved;
    };
    BackupControl control;
    bool waited = false;
    // This wait can end only if the pause hold was released before the copy stage, since the
    // writer needs callLock to save more notes.
    control.progress = [&](const QString& stage) {
        // The copy starts only once the writer has saved more notes under the lock.
        if (waited || !stage.startsWith(QStringLiteral("正在复制数据库")))
            return;
        waited = true;
        std::unique_lock lock(m);
        // E.g. savedAfterLock 260: the copy waits until 290 are saved, and the backup must still
        // hold exactly 260.
        changed.wait(lock, [&] { return saved >= savedAfterLock + 30; });
    };
    const BackupOutcome outcome = engine.Make(kFolder, target(), control);
    // Stops and joins before the checks so the writer's attachment is closed when the files are
    // validated.
    stop = true;
    writer.join();

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString() << outcome.detail.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("备份账套数据库成功！"));
    EXPECT_EQ(outcome.errorNumber, 0);
    EXPECT_EQ(outcome.notes, savedAfterLock);
    EXPECT_EQ(notesIn(target()), savedAfterLock);
    // Greater than savedAfterLock + 29 means at least the 30 notes saved during the copy reached
    // the live database.
    EXPECT_GT(notesIn(live()), savedAfterLock + 29);
    EXPECT_EQ(outcome.file, target());
    EXPECT_EQ(outcome.size, QFileInfo(target()).size());
    EXPECT_TRUE(outcome.finished.isValid());
    expectSound(target());
    expectSound(live());
    expectOnly({QStringLiteral("shop1.VkBak")});
    EXPECT_EQ(host.pauses.load(), 1);
    EXPECT_EQ(host.released.load(), 1);

    // Asked as SHOP1 while the backup was made for shop1; a folder that never had a backup gets an
    // invalid time.
    const LastGoodBackup last = AccountSetBackup::LastGood(paths, QStringLiteral("SHOP1"));
    EXPECT_EQ(last.file, target());
    EXPECT_EQ(last.size, outcome.size);
    EXPECT_EQ(last.time.toSecsSinceEpoch(), outcome.finished.toSecsSinceEpoch());
    EXPECT_FALSE(AccountSetBackup::LastGood(paths, QStringLiteral("other")).time.isValid());
}

TEST_F(Backup, HoldsWhatAnOpenAttachmentCommittedWithoutAService)
{
    // Committed pages may still sit in the cache of an attachment that stays; the lock must
    // see them.
    zn::db::Connection stays = attach(live());
    for (int n = 300; n < 340; ++n)
        insertNote(stays, n);
    // With a null host nothing is paused; the backup must still see the 40 notes committed by the
    // attachment that stays open.
    AccountSetBackup alone(paths, {}, nullptr);
    const BackupOutcome outcome = alone.Make(kFolder, target());
    ASSERT_TRUE(outcome.ok) << outcome.detail.toStdString();
    // 240 = the 200 seeded notes plus numbers 300 to 339.
    EXPECT_EQ(outcome.notes, 240);
    EXPECT_EQ(notesIn(target()), 240);
    // The open attachment keeps working after the backup: one more note makes 241.
    insertNote(stays, 340);
    EXPECT_EQ(notesIn(live()), 241);
}

TEST_F(Backup, FailuresLeaveNothingBehindAndTheOlderBackupInPlace)
{
    // This good backup is the older one that every failure below must leave untouched, byte for
    // byte.
    ASSERT_TRUE(engine.Make(kFolder, target()).ok);
    const QByteArray older = bytesOf(target());
    const LastGoodBackup lastBefore = AccountSetBackup::LastGood(paths, kFolder);
    // With 2000 more notes the file passes 3 MiB, so the 1 MiB limit trips in the middle of the
    // copy, not on its first write.
    addNotes(500, 2000);  // more than a few chunks of the copy
    ASSERT_GT(QFileInfo(live()).size(), 3 << 20);
    const qint64 liveNotes = notesIn(live());
    // A plain file that one case tries to use as a folder.
    writeFile(out.filePath(QStringLiteral("plain.txt")), "x");
    const QString liveSize = QString::number(QFileInfo(live()).size());

    std::atomic<bool> cancel{false};
    const struct {
        const char* name;
        QString folder;
        QString target;
        bool diskFull;  // from the second chunk of the copy on
        bool cancel;
        QString message;  // how the message begins
        qint64 number;
    } cases[] = {
        {"missing folder", kFolder, out.filePath(QStringLiteral("no/x.VkBak")), false, false,
         QStringLiteral("备份文件夹不存在：") + out.filePath(QStringLiteral("no")),
         AccountSetBackup::kBackupFailed},
        {"folder is a file", kFolder, out.filePath(QStringLiteral("plain.txt/x.VkBak")), false,
         false, QStringLiteral("备份文件夹不存在："), AccountSetBackup::kBackupFailed},
        {"target is a folder", kFolder, out.path(), false, false,
         QStringLiteral("不能用作备份文件："), AccountSetBackup::kBackupFailed},
        {"unknown account set", QStringLiteral("nosuch"), target(), false, false,
         QStringLiteral("账套数据库不存在：nosuch"), AccountSetBackup::kBackupFailed},
        {"account set outside the data folder", QStringLiteral("../shop1"), target(), false, false,
         QStringLiteral("账套数据库不存在："), AccountSetBackup::kBackupFailed},
        {"disk full", kFolder, target(), true, false,
         QStringLiteral("备份数据库失败！磁盘空间不足"), AccountSetBackup::kBackupFailed},
        {"cancelled", kFolder, target(), false, true, QStringLiteral("操作已取消"), 0},
    };
    // Every case must fail without touching the older backup, the live database or the output
    // folder's other files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackupControl control;
        // Reset each round, since the cancelled case leaves it true.
        cancel = false;
        control.cancel = &cancel;
        // Before the copy the live database is written as well, and must not hit the limit.
        std::unique_ptr<FileSizeLimit> limit;
        // Acts only at the copy stage: cancels there in the cancelled case, and sets the 1 MiB
        // limit once in the disk-full case.
        control.progress = [&](const QString& stage) {
            if (!stage.startsWith(QStringLiteral("正在复制数据库")))
                return;
            cancel = c.cancel;
            if (c.diskFull && !limit)
                limit = std::make_unique<FileSizeLimit>(1 << 20);
        };
        const BackupOutcome outcome = engine.Make(c.folder, c.target, control);
        // Lifted before the checks so their own reads and writes run without it; in cases that
        // never reached the copy this does nothing.
        limit.reset();
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.startsWith(c.message))
            << outcome.message.toStdString() << " / " << outcome.detail.toStdString();
        EXPECT_EQ(outcome.errorNumber, c.number);
        EXPECT_EQ(bytesOf(target()), older);
        expectOnly({QStringLiteral("plain.txt"), QStringLiteral("shop1.VkBak")});
        expectSound(live());
        EXPECT_EQ(notesIn(live()), liveNotes);
    }
    // The disk-full failure and its error number must reach the log, while a cancellation is not
    // logged.
    const QString log = QString::fromUtf8(bytesOf(paths.LogFile));
    EXPECT_TRUE(log.contains(QStringLiteral("磁盘空间不足"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::number(AccountSetBackup::kBackupFailed)));
    EXPECT_FALSE(log.contains(QStringLiteral("操作已取消")));
    // The failures must not move the time of the last good backup.
    EXPECT_EQ(AccountSetBackup::LastGood(paths, kFolder).time, lastBefore.time);

    // Once the failures are over, the next backup replaces the older one.
    const BackupOutcome outcome = engine.Make(kFolder, target());
    ASSERT_TRUE(outcome.ok) << outcome.detail.toStdString();
    EXPECT_EQ(notesIn(target()), liveNotes);
    EXPECT_EQ(outcome.notes, liveNotes);
}

TEST_F(Backup, UnwritableFolderIsRefused)
{
    // Root writes into a folder without write permission; into /proc nobody writes.
    const bool root = geteuid() == 0;
    // Root ignores folder permissions, so it needs /proc, where creating a file fails for
    // everyone.
    const QString folder = root ? QStringLiteral("/proc") : out.filePath(QStringLiteral("locked"));
    if (!root) {
        ASSERT_TRUE(QDir().mkdir(folder));
        // Read and search but no write, so creating the backup inside must be refused.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    const BackupOutcome outcome = engine.Make(kFolder, folder + QStringLiteral("/x.VkBak"));
    if (!root) {
        // Write permission comes back so the check below and the temporary folder's removal can
        // work.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("备份文件夹不可写：") + folder);
    EXPECT_EQ(outcome.errorNumber, AccountSetBackup::kBackupFailed);
    // No pause means the check of the folder came before the service was paused.
    EXPECT_EQ(host.pauses.load(), 0);
}

TEST_F(Backup, OneOperationOfAnAccountSetAtATime)
{
    data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop2"));
    BackupOutcome second;
    BackupOutcome restore;
    BackupOutcome other;
    writeFile(target(QStringLiteral("plain.VkBak")), "x");
    // Runs inside the first backup's pause hold: the same account set, spelled SHOP1, must be
    // refused for both backup and restore, while another account set is served.
    host.onPause = [&] {
        second = engine.Make(QStringLiteral("SHOP1"), target(QStringLiteral("second.VkBak")));
        restore =
            engine.Restore(kFolder, target(QStringLiteral("plain.VkBak")), [] { return true; });
        other = engine.Make(QStringLiteral("shop2"), target(QStringLiteral("shop2.VkBak")));
    };
    const BackupOutcome first = engine.Make(kFolder, target());
    EXPECT_TRUE(first.ok) << first.detail.toStdString();
    // Both refusals share one message but carry different error numbers, checked below.
    for (const BackupOutcome* refused : {&second, &restore}) {
        EXPECT_FALSE(refused->ok);
        EXPECT_EQ(refused->message, QStringLiteral("该账套正在备份或恢复，请稍后再试"));
    }
    EXPECT_EQ(second.errorNumber, AccountSetBackup::kBackupFailed);
    EXPECT_EQ(restore.errorNumber, AccountSetBackup::kRestoreFailed);
    EXPECT_TRUE(other.ok) << other.detail.toStdString();
    // A refused backup creates no file.
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("second.VkBak"))));
    // The claim goes with the operation.
    EXPECT_TRUE(engine.Make(kFolder, target(QStringLiteral("second.VkBak"))).ok);
}

TEST_F(Backup, RecoverEndsAStalledDatabaseAndRemovesHalfBackups)
{
    {
        // Starts backup-lock mode directly, as a backup stopped before it ended it would leave it.
        zn::db::Connection con = attach(live());
        zn::db::Transaction tra(con);
        zn::db::execute(tra, QStringLiteral("alter database begin backup"));
        tra.commit();
    }
    // These 20 notes go to the .delta file beside the database, which must be merged back.
    addNotes(500, 20);  // into the delta
    ASSERT_TRUE(QFile::exists(live() + QStringLiteral(".delta")));
    // Leftovers of an unfinished backup of a.VkBak must go; the finished b.VkBak must stay.
    for (const char* name : {"a.VkBak.7-1.part", "a.VkBak.7-1.part-copy", "b.VkBak"})
        writeFile(target(QLatin1String(name)), "half");
    const QString restoring = live() + QStringLiteral(".restoring.7-2");
    writeFile(restoring, "half");

    // Returns one entry per thing it undid: here the lock mode, two backup leftovers and the
    // restoring file, at least two of them naming the account set.
    const QStringList done = AccountSetBackup::Recover(paths, {}, out.path());
    EXPECT_EQ(done.size(), 4) << done.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(done.filter(kFolder).size() >= 2) << done.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(restoring));
    expectSound(live());
    // 220 = 200 seeded + 20 from the delta.
    EXPECT_EQ(notesIn(live()), 220);
    expectOnly({QStringLiteral("b.VkBak")});
    // A second run finds nothing left to do.
    EXPECT_EQ(AccountSetBackup::Recover(paths, {}, out.path()), QStringList());
    // A backup-lock mode that was ended leaves the database fit for the next backup.
    EXPECT_TRUE(engine.Make(kFolder, target()).ok);
}

// Run by the test below in a process of its own: a backup that stops in the middle of its copy
// until the process is killed.
TEST(BackupChild, StopsInTheCopy)
{
    // Without the variable, set only by the parent test, this test skips so a normal run does
    // nothing.
    const QString dataDir = qEnvironmentVariable("ZN_BACKUP_CHILD_DATA");
    if (dataDir.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledInTheCopyIsRecoveredAtTheNextStart";
    AccountSetBackup engine(TServerPaths(dataDir), {}, nullptr);
    BackupControl control;
    // At the copy stage it prints a marker for the parent and then waits forever, so the copy is
    // still half done when the process is killed.
    control.progress = [](const QString& stage) {
        if (!stage.startsWith(QStringLiteral("正在复制数据库")))
            return;
        std::fputs("COPYING\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    engine.Make(kFolder, qEnvironmentVariable("ZN_BACKUP_CHILD_TARGET"), control);
    // Reached only if Make returned without ever reaching the copy stage.
    ADD_FAILURE() << "the backup was not stopped";
}

TEST_F(Backup, KilledInTheCopyIsRecoveredAtTheNextStart)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZN_BACKUP_CHILD_DATA"), data.path());
    env.insert(QStringLiteral("ZN_BACKUP_CHILD_TARGET"), target());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test binary, the /proc/self/exe link naming it, and runs only the child
    // test.
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=BackupChild.StopsInTheCopy")});
    QByteArray said;
    // No timeout; waitForReadyRead returns false if the child ends, which makes the assertion
    // below fail.
    while (!said.contains("COPYING") && child.waitForReadyRead(-1))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("COPYING")) << said.toStdString();
    // On Unix kill() sends SIGKILL, so no cleanup of the engine can run.
    child.kill();
    child.waitForFinished(-1);

    // What a kill -9 leaves: the database in backup-lock mode and half a copy.
    EXPECT_TRUE(QFile::exists(live() + QStringLiteral(".delta")));
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("*.part-copy")}, QDir::Files).size(), 1);
    EXPECT_FALSE(QFile::exists(target()));

    // Until then a backup is refused.
    const BackupOutcome refused = engine.Make(kFolder, target());
    EXPECT_EQ(refused.message,
              QStringLiteral("备份数据库失败！账套数据库仍处于上次未完成备份的锁定状态，"
                             "请重新启动服务后再试"));
    EXPECT_EQ(scalar(live(), QStringLiteral("select mon$backup_state from mon$database")), 1);

    const QStringList done = AccountSetBackup::Recover(paths, {}, out.path());
    // Two entries: ending the lock mode and removing the half copy.
    EXPECT_EQ(done.size(), 2) << done.join(QLatin1Char('\n')).toStdString();
    expectSound(live());
    expectOnly({});
    EXPECT_EQ(notesIn(live()), 200);
    EXPECT_TRUE(engine.Make(kFolder, target()).ok);
}

class Restore : public Backup {
protected:
    // The files a restore copies the backup to before it is put in place.
    QStringList restoring() const
    {
        // Temporary copies of a backup sit beside the live file under names starting
        // data.mdb.restoring.
        return QDir(paths.DataDir + kFolder)
            .entryList({QStringLiteral("data.mdb.restoring*")}, QDir::Files);
    }
    // A refused restore leaves the live file byte for byte, no temporary copy, and the service
    // never taken offline.
    void expectRefused(const BackupOutcome& outcome, const QByteArray& liveBefore)
    {
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.errorNumber, AccountSetBackup::kRestoreFailed);
        EXPECT_EQ(bytesOf(live()), liveBefore);
        EXPECT_EQ(restoring(), QStringList());
        EXPECT_EQ(host.offlines.load(), 0);
    }
};

TEST_F(Restore, RefusesWhatIsNoSoundBackup)
{
    ASSERT_TRUE(engine.Make(kFolder, target()).ok);
    const QByteArray good = bytesOf(target());
    writeFile(target(QStringLiteral("half.VkBak")), good.left(good.size() / 2));
    // Text with no database header, long enough not to be refused for size alone.
    writeFile(target(QStringLiteral("text.VkBak")), QByteArray("送货单\r\n").repeated(5000));
    writeFile(target(QStringLiteral("empty.VkBak")), {});
    {
        // A new empty database: a valid database file, but not one with the account set's tables.
        zn::db::ConnectionSettings s;
        s.database = target(QStringLiteral("foreign.VkBak"));
        zn::db::Connection::create(s);
    }
    // A single damaged page in the middle of the notes' data.
    QByteArray damaged = good;
    for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 8192; ++i)
        damaged[i] = char(0x5a);
    writeFile(target(QStringLiteral("damaged.VkBak")), damaged);

    const QString notDb = QStringLiteral("所选文件不是合法的数据库文件！");
    const QString broken = QStringLiteral("备份文件已损坏，不能恢复：");
    const struct {
        const char* file;
        QStringList messages;  // how the message may begin
    } cases[] = {
        {"half.VkBak", {notDb, broken}}, {"damaged.VkBak", {notDb, broken}},
        {"text.VkBak", {notDb}},         {"empty.VkBak", {notDb}},
        {"foreign.VkBak", {notDb}},      {"missing.VkBak", {QStringLiteral("备份文件不存在！")}},
    };
    const QByteArray before = bytesOf(live());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        bool asked = false;
        // The confirmation must not be asked for a file that fails verification.
        const BackupOutcome outcome = engine.Restore(kFolder, target(QLatin1String(c.file)), [&] {
            asked = true;
            return true;
        });
        EXPECT_TRUE(std::any_of(c.messages.begin(), c.messages.end(),
                                [&](const QString& m) { return outcome.message.startsWith(m); }))
            << outcome.message.toStdString() << " / " << outcome.detail.toStdString();
        EXPECT_FALSE(asked);
        expectRefused(outcome, before);
    }
    std::atomic<bool> cancel{false};
    BackupControl control;
    control.cancel = &cancel;
    // Cancels as soon as the copy of the backup file begins; a cancel has error number 0 and
    // leaves no temporary copy.
    control.progress = [&](const QString& stage) {
        cancel = stage.startsWith(QStringLiteral("正在复制备份文件"));
    };
    const BackupOutcome cancelled = engine.Restore(
        kFolder, target(), [] { return true; }, control);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.errorNumber, 0);
    EXPECT_EQ(restoring(), QStringList());

    bool asked = false;
    // A declined confirmation gives no message, changes nothing and takes nothing offline.
    const BackupOutcome declined = engine.Restore(kFolder, target(), [&] {
        asked = true;
        return false;
    });
    EXPECT_TRUE(asked);
    EXPECT_FALSE(declined.ok);
    EXPECT_EQ(declined.message, QString());
    EXPECT_EQ(bytesOf(live()), before);
    EXPECT_EQ(host.offlines.load(), 0);
    expectSound(live());
}

TEST_F(Restore, PlainCopiesAndVerifiedBackupsReplaceTheAccountSetOffline)
{
    // An earlier version's backup is the database file as it was.
    ASSERT_TRUE(QFile::copy(live(), target(QStringLiteral("plain.VkBak"))));
    // Live has 250 notes for the verified backup, then 300 after the second addNotes.
    addNotes(500, 50);
    ASSERT_TRUE(engine.Make(kFolder, target()).ok);
    addNotes(900, 50);
    const struct {
        const char* file;
        qint64 notes;
    } cases[] = {{"plain.VkBak", 200}, {"shop1.VkBak", 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const int offlines = host.offlines.load();
        bool tempReadyWhenOffline = false;
        qint64 liveWhenOffline = -1;
        // At offline time the temporary copy must already exist and the live file must still hold
        // its old notes.
        host.onOffline = [&] {
            tempReadyWhenOffline = restoring().size() == 1;
            liveWhenOffline = notesIn(live());
        };
        const BackupOutcome outcome =
            engine.Restore(kFolder, target(QLatin1String(c.file)), [] { return true; });
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString() << outcome.detail.toStdString();
        EXPECT_EQ(outcome.message, QStringLiteral("恢复账套成功！"));
        EXPECT_EQ(outcome.notes, c.notes);
        EXPECT_EQ(notesIn(live()), c.notes);
        EXPECT_TRUE(tempReadyWhenOffline);
        // E.g. the second round: live holds 270 (200 restored plus 70 added), so 270 differs from
        // the 250 being restored.
        EXPECT_NE(liveWhenOffline, c.notes);
        EXPECT_EQ(host.offlines.load(), offlines + 1);
        // Every pause and offline hold was released.
        EXPECT_EQ(host.released.load(), host.pauses.load() + host.offlines.load());
        EXPECT_EQ(restoring(), QStringList());
        expectSound(live());
        // Makes the live count differ from the next backup's count, so the check above can tell
        // old from new.
        addNotes(2000, 70);
    }
    // A database that was lost comes back from its backup.
    ASSERT_TRUE(QFile::remove(live()));
    const BackupOutcome outcome = engine.Restore(kFolder, target(), [] { return true; });
    ASSERT_TRUE(outcome.ok) << outcome.detail.toStdString();
    EXPECT_EQ(notesIn(live()), 250);
    // A folder that is not there is no account set to restore.
    EXPECT_EQ(engine.Restore(QStringLiteral("nosuch"), target(), [] { return true; }).message,
              QStringLiteral("恢复账套失败！账套文件夹不存在"));
}

}  // namespace
