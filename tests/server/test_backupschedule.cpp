/*
 * Tests BackupScheduler with a fake backup maker, a set list and a clock the test controls. On
 * each RunDue, once the day's time has passed and the day is not yet recorded as LastDay in
 * Backups.ini, the scheduler asks the maker for one file per account set. After a good backup it
 * removes that set's scheduled files older than the kept days. The fixture records the 9th as
 * done, so each scheduler starts as a folder that has been served before. Further tests cover
 * ReadBackupSettings' defaults and limits, failures, thread start and stop, one run on the real
 * engine, and the file name format.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

#include "server/backupschedule.h"
#include "serverfixture.h"
#include "shared/inicaozuo.h"

using namespace zn::server;

namespace {

// Error number of the failing maker, checked to arrive in the outcome and not in the scheduler's
// log.
constexpr qint64 kDiskFull = 202612149999;

// All test dates fall in December 2026; minutes default to 0.
QDateTime at(int day, int hour, int minute = 0)
{
    return {QDate(2026, 12, day), QTime(hour, minute)};
}

// Creates or truncates path with one byte; false when the file cannot be written, for example when
// its folder does not exist.
bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// A data folder without databases: the schedule only needs its files, a clock the test sets
// and a maker that writes a file, or fails.
class Schedule : public ::testing::Test {
protected:
    // The data folder has been served before: the 9th was its last day backed up.
    Schedule() { recordLastDay(QStringLiteral("2026-12-09")); }
    // Writes LastDay under Schedule in Backups.ini, the record the scheduler reads to know which
    // day was last done.
    void recordLastDay(const QString& day)
    {
        EXPECT_TRUE(WriteIniString(QStringLiteral("LastDay"), QStringLiteral("Schedule"), day,
                                   paths.DataDir + QStringLiteral("Backups.ini")));
    }
    // Replaces the server ini the settings are read from. Settings are read when a scheduler is
    // made, so this must come before scheduler().
    void setIni(const QByteArray& text)
    {
        QFile f(paths.IniFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    }
    QString log() const
    {
        QFile f(paths.LogFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The maker writes target, or returns the disk-full failure while failing is set. The set list
    // and the clock are read through lambdas on each call, so tests can change sets, now and
    // failing between runs.
    std::unique_ptr<BackupScheduler> scheduler()
    {
        return std::make_unique<BackupScheduler>(
            paths, ReadBackupSettings(paths),
            [this](const QString&, const QString& target, const BackupControl&) {
                if (!failing)
                    return write(target);
                BackupOutcome outcome;
                outcome.message = QStringLiteral("磁盘已满");
                outcome.errorNumber = kDiskFull;
                return outcome;
            },
            [this] { return sets; }, [this] { return now; });
    }
    // The fake maker's good backup.
    BackupOutcome write(const QString& target)
    {
        // Records the file name in made and reports ok only when the one-byte file was actually
        // written.
        made << QFileInfo(target).fileName();
        BackupOutcome outcome;
        outcome.ok = touch(target);
        outcome.file = target;
        return outcome;
    }
    // The files made by one look at the clock at t.
    QStringList runAt(BackupScheduler& s, const QDateTime& t)
    {
        // Sets the clock, runs one check, and returns the names made in it, in the order the maker
        // was called.
        now = t;
        made.clear();
        s.RunDue();
        return made;
    }
    QString folder() const { return paths.DataDir + QStringLiteral("backup"); }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    // Declared before paths, which is built from dir.path().
    QTemporaryDir dir;
    TServerPaths paths{dir.path()};
    QStringList sets{QStringLiteral("shop01"), QStringLiteral("shop02")};
    QDateTime now;
    bool failing = false;
    QStringList made;
};

// With no ini: 02:30, the backup folder inside the data folder, and 14 kept days.
TEST_F(Schedule, DefaultsWithoutSettings)
{
    const BackupSettings s = ReadBackupSettings(paths);
    EXPECT_EQ(s.time, QTime(2, 30));
    EXPECT_EQ(s.folder, QDir::cleanPath(paths.DataDir + QStringLiteral("backup")));
    EXPECT_EQ(s.keepDays, 14);
}

// Each case starts with no log, so logged shows whether that ini alone switched backups off. An
// empty Time switches off quietly; 24:00, 2.30 and 02:30:00 switch off and log. KeepDays of 0 or
// -5 becomes 1, and a non-number becomes 14; an empty Folder means backup.
TEST_F(Schedule, SettingsAreReadWithTheirLimits)
{
    const QString outside = QDir::cleanPath(dir.path() + QStringLiteral("/../elsewhere"));
    const struct {
        QByteArray ini;
        QTime time;
        QString folder;  // relative to the data folder unless absolute
        int keepDays;
        bool logged;
    } cases[] = {
        {"[Backup]\r\nTime=\r\n", {}, "backup", 14, false},
        {"[Backup]\r\nTime=7:05\r\nFolder=bk\r\nKeepDays=3\r\n", QTime(7, 5), "bk", 3, false},
        {"[Backup]\r\nTime=23:59\r\nFolder=\r\nKeepDays=0\r\n", QTime(23, 59), "backup", 1, false},
        {"[Backup]\r\nTime=24:00\r\nKeepDays=x\r\n", {}, "backup", 14, true},
        {"[Backup]\r\nTime=2.30\r\nFolder=" + outside.toUtf8() + "\r\n", {}, outside, 14, true},
        {"[Backup]\r\nTime=02:30:00\r\nKeepDays=-5\r\n", {}, "backup", 1, true},
    };
    for (const auto& c : cases) {
        QFile::remove(paths.LogFile);
        setIni(c.ini);
        const BackupSettings s = ReadBackupSettings(paths);
        EXPECT_EQ(s.time, c.time) << c.ini.constData();
        // Expected folders are resolved against DataDir; absoluteFilePath keeps an absolute
        // Folder, such as the one outside, as given.
        EXPECT_EQ(s.folder, QDir::cleanPath(QDir(paths.DataDir).absoluteFilePath(c.folder)))
            << c.ini.constData();
        EXPECT_EQ(s.keepDays, c.keepDays) << c.ini.constData();
        EXPECT_EQ(log().contains(QStringLiteral("定时备份已关闭")), c.logged) << c.ini.constData();
    }
}

// With the 9th done, the first check at or after 02:30 each day makes one file per set, named by
// the check's time. On the 11th nothing runs before the 09:15 check, whose files carry 091500.
TEST_F(Schedule, RunsEverySetOnceADayAtOrAfterItsTime)
{
    auto s = scheduler();
    const struct {
        QDateTime t;
        QStringList made;
    } steps[] = {
        {at(10, 0, 0), {}},
        {at(10, 2, 29), {}},
        {at(10, 2, 30), {"shop01-20261210-023000.VkBak", "shop02-20261210-023000.VkBak"}},
        {at(10, 2, 31), {}},
        {at(10, 23, 59), {}},
        {at(11, 2, 29), {}},
        {at(11, 9, 15), {"shop01-20261211-091500.VkBak", "shop02-20261211-091500.VkBak"}},
        {at(11, 9, 16), {}},
    };
    for (const auto& step : steps)
        EXPECT_EQ(runAt(*s, step.t), step.made) << step.t.toString().toStdString();
    EXPECT_EQ(files().size(), 4);
}

TEST_F(Schedule, AFirstStartWaitsForTheNextTimeOfDay)
{
    const struct {
        QDateTime firstLook;
        QDateTime firstBackup;
    } cases[] = {
        {at(10, 9, 0), at(11, 2, 30)},  // after the day's time: tomorrow's
        {at(10, 1, 0), at(10, 2, 30)},  // before it: today's
    };
    for (const auto& c : cases) {
        // Removing the record, including the one the fixture wrote, makes each scheduler a first
        // start. It makes nothing at its first look, even when the day's time has passed, and
        // waits for the next time of day.
        QFile::remove(paths.DataDir + QStringLiteral("Backups.ini"));
        auto s = scheduler();
        EXPECT_TRUE(runAt(*s, c.firstLook).isEmpty());
        EXPECT_TRUE(runAt(*s, c.firstBackup.addSecs(-60)).isEmpty());
        EXPECT_EQ(runAt(*s, c.firstBackup).size(), 2) << c.firstLook.toString().toStdString();
    }
}

// The first scheduler runs on the 10th; the server is then down until the 13th.
TEST_F(Schedule, AMissedDayRunsAtTheNextCheckAndARestartDoesNotRepeatADay)
{
    EXPECT_EQ(runAt(*scheduler(), at(10, 2, 30)).size(), 2);
    // The server was down on the 11th and 12th and starts again before the 13th's time.
    auto restarted = scheduler();
    // A new scheduler at 01:00 on the 13th runs at once for the missed days, naming its files
    // 010000.
    EXPECT_EQ(runAt(*restarted, at(13, 1, 0)),
              (QStringList{"shop01-20261213-010000.VkBak", "shop02-20261213-010000.VkBak"}));
    EXPECT_TRUE(runAt(*restarted, at(13, 2, 0)).isEmpty());
    // The same scheduler still runs the 13th's own backup at 02:30; later new schedulers that day
    // make nothing.
    EXPECT_EQ(runAt(*restarted, at(13, 2, 30)).size(), 2);
    EXPECT_TRUE(runAt(*scheduler(), at(13, 2, 31)).isEmpty());
    EXPECT_TRUE(runAt(*scheduler(), at(13, 23, 0)).isEmpty());
}

// LastDay goes into the same Backups.ini as a per-set Time key in section shop01, and writing it
// must leave that key as it was.
TEST_F(Schedule, TheDayDoneSharesBackupsIniWithTheEnginesSections)
{
    const QString record = paths.DataDir + QStringLiteral("Backups.ini");
    ASSERT_TRUE(WriteIniString(QStringLiteral("Time"), QStringLiteral("shop01"),
                               QStringLiteral("2026-12-01T02:30:00"), record));
    runAt(*scheduler(), at(10, 3, 0));
    EXPECT_EQ(ReadIniString(QStringLiteral("LastDay"), QStringLiteral("Schedule"), record, {}),
              QStringLiteral("2026-12-10"));
    EXPECT_EQ(ReadIniString(QStringLiteral("Time"), QStringLiteral("shop01"), record, {}),
              QStringLiteral("2026-12-01T02:30:00"));
}

// Files around the schedule's: only the account set's own scheduled backups beyond the kept
// days may go, and only after its new backup verified.
TEST_F(Schedule, RetentionRemovesOnlyOlderScheduledFilesOfTheSetAfterAGoodBackup)
{
    // The failed run on the 10th must leave every file. The good run at 02:30 on the 11th removes
    // only shop01's two scheduled files older than 14 days, counted to the second: 20261127-022959
    // goes, 20261127-023000 stays.
    sets = {QStringLiteral("shop01")};
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The new backup is made at 2026-12-11 02:30, 14 days after 2026-11-27 02:30.
    const QStringList old{"shop01-20261127-022959.VkBak", "shop01-20261101-000000.VkBak"};
    const QStringList kept{"shop01-20261127-023000.VkBak",   // just within the 14 days
                           "shop01-20261210-010000.VkBak",   // today, earlier
                           "shop02-20261101-000000.VkBak",   // another account set
                           "shop010-20261101-000000.VkBak",  // another account set
                           "shop01-20261101-000000.VkBak.tmp",
                           "shop01-20261101-000000.vkbak",
                           "shop01-20261101.VkBak",
                           "shop01-20261399-000000.VkBak",  // no date
                           "x-shop01-20261101-000000.VkBak",
                           "by hand.VkBak",
                           "notes.txt"};
    for (const QString& f : old + kept)
        ASSERT_TRUE(touch(QDir(folder()).filePath(f)));
    // A directory with a scheduled name must survive, since retention removes files only.
    QDir(folder()).mkdir(QStringLiteral("shop01-20261101-000001.VkBak"));

    failing = true;
    const auto s = scheduler();
    now = at(10, 2, 30);
    const QList<BackupOutcome> failed = s->RunDue();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_FALSE(failed[0].ok);
    EXPECT_EQ(files().size(), old.size() + kept.size());
    EXPECT_EQ(failed[0].errorNumber, kDiskFull);
    EXPECT_FALSE(log().contains(QString::number(kDiskFull)));  // the maker logged it

    failing = false;
    // A new scheduler still runs on the 11th; its good backup is what allows the old files to be
    // removed.
    EXPECT_EQ(runAt(*scheduler(), at(11, 2, 30)), QStringList{"shop01-20261211-023000.VkBak"});
    QStringList expected = kept;
    expected << "shop01-20261211-023000.VkBak";
    expected.sort();
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath("shop01-20261101-000001.VkBak")).isDir());
}

// With KeepDays=1, the 10th's file is exactly one day old on the 11th and stays; on the 12th it is
// two days old and goes.
TEST_F(Schedule, KeepDaysOfTheSettingsCount)
{
    setIni("[Backup]\r\nKeepDays=1\r\n");
    sets = {QStringLiteral("shop01")};
    auto s = scheduler();
    runAt(*s, at(10, 2, 30));
    runAt(*s, at(11, 2, 30));
    EXPECT_EQ(files().size(), 2);  // exactly one day old: kept
    runAt(*s, at(12, 2, 30));
    EXPECT_EQ(files(),
              (QStringList{"shop01-20261211-023000.VkBak", "shop01-20261212-023000.VkBak"}));
}

// With Time empty, no check at any hour makes a file, and the backup folder is never created.
TEST_F(Schedule, TimeEmptySwitchesItOff)
{
    setIni("[Backup]\r\nTime=\r\n");
    auto s = scheduler();
    for (int hour : {0, 2, 3, 23})
        EXPECT_TRUE(runAt(*s, at(10, hour, 59)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(Schedule, ARelativeFolderIsMadeInTheDataFolder)
{
    setIni("[Backup]\r\nFolder=saves/daily\r\n");
    runAt(*scheduler(), at(10, 2, 30));
    EXPECT_EQ(QDir(paths.DataDir + QStringLiteral("saves/daily")).entryList(QDir::Files),
              (QStringList{"shop01-20261210-023000.VkBak", "shop02-20261210-023000.VkBak"}));
}

TEST_F(Schedule, AFolderThatCannotBeMadeFailsEverySetWithoutAskingTheMaker)
{
    // A plain file named taken makes taken/sub impossible to create. Every set then fails with
    // kBackupFailed and a message naming the folder, the maker is never called, and the number is
    // logged.
    ASSERT_TRUE(touch(paths.DataDir + QStringLiteral("taken")));
    setIni("[Backup]\r\nFolder=taken/sub\r\n");
    now = at(10, 2, 30);
    const QList<BackupOutcome> outcomes = scheduler()->RunDue();
    ASSERT_EQ(outcomes.size(), 2);
    for (const BackupOutcome& o : outcomes) {
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorNumber, AccountSetBackup::kBackupFailed);
        EXPECT_TRUE(o.message.contains(QStringLiteral("taken/sub")));
    }
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(log().contains(QString::number(AccountSetBackup::kBackupFailed)));
}

// The maker throws for shop01, yet shop02 is still made and the exception text is logged. A check
// a minute later makes nothing, so the day counts as done despite the failure.
TEST_F(Schedule, AMakerThatThrowsFailsItsSetAndTheOthersGoOn)
{
    BackupScheduler s(
        paths, ReadBackupSettings(paths),
        [this](const QString& ztdir, const QString& target, const BackupControl&) {
            if (ztdir == QLatin1String("shop01"))
                throw std::runtime_error("engine broke");
            return write(target);
        },
        [this] { return sets; }, [this] { return now; });
    EXPECT_EQ(runAt(s, at(10, 2, 30)), QStringList{"shop02-20261210-023000.VkBak"});
    EXPECT_TRUE(log().contains(QStringLiteral("engine broke")));
    EXPECT_TRUE(runAt(s, at(10, 2, 31)).isEmpty());
}

// The set list throws, so RunDue passes the exception on without recording the day, and the next
// check a minute later makes both files.
TEST_F(Schedule, AMasterDatabaseThatFailsLeavesTheDayToBeDone)
{
    bool broken = true;
    BackupScheduler s(
        paths, ReadBackupSettings(paths),
        [this](const QString&, const QString& target, const BackupControl&) {
            return write(target);
        },
        [&]() -> QStringList {
            if (broken)
                throw std::runtime_error("master database unavailable");
            return sets;
        },
        [this] { return now; });
    now = at(10, 2, 30);
    EXPECT_THROW(s.RunDue(), std::runtime_error);
    broken = false;
    EXPECT_EQ(runAt(s, at(10, 2, 31)).size(), 2);
}

// The thread looks at once when started; stopping cancels the backup in progress, and the day
// stays to be done.
TEST_F(Schedule, StopCancelsTheBackupInProgress)
{
    // now is already the 10th's time, so Start checks at once on its own thread. The maker signals
    // its first call and then waits for the cancel flag. The checks after Stop rely on the maker
    // having seen the flag and returned by then.
    std::promise<void> started;
    std::atomic<bool> sawCancel{false};
    std::atomic<int> calls{0};
    now = at(10, 2, 30);
    BackupScheduler s(
        paths, ReadBackupSettings(paths),
        [&](const QString&, const QString&, const BackupControl& control) {
            if (calls++ == 0)
                started.set_value();
            // A null cancel pointer would skip the wait and leave sawCancel false.
            while (control.cancel != nullptr && !*control.cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawCancel = control.cancel != nullptr;
            BackupOutcome cancelled;
            cancelled.message = QStringLiteral("备份已取消");
            return cancelled;
        },
        [this] { return sets; }, [this] { return now; });
    s.Start();
    // The 60-second limit keeps a Start that never calls the maker from hanging the test.
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    s.Stop();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(calls, 1);
    // The cancelled backup left the day undone, so a new scheduler a minute later makes both
    // files.
    EXPECT_EQ(runAt(*scheduler(), at(10, 2, 31)).size(), 2);
}

// Needs the backup engine: the service's maker, on real account sets.
TEST(ScheduledBackups, OfRealAccountSetsVerifyAndBecomeTheLastGood)
{
    // Yesterday is recorded as done and the clock reads 23:59:59 today, past the default 02:30.
    // RunDue therefore backs up both real sets at once.
    zn::test::DataFolder data;
    data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
    data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop02"));
    const TServerPaths paths(data.path());
    AccountSetBackup engine(paths, {}, nullptr);
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_TRUE(WriteIniString(QStringLiteral("LastDay"), QStringLiteral("Schedule"),
                               now.date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")),
                               paths.DataDir + QStringLiteral("Backups.ini")));
    BackupScheduler s(
        paths, ReadBackupSettings(paths),
        [&engine](const QString& ztdir, const QString& target, const BackupControl& control) {
            return engine.Make(ztdir, target, control);
        },
        [] {
            return QStringList{QStringLiteral("shop01"), QStringLiteral("shop02")};
        },
        [&now] { return QDateTime(now.date(), QTime(23, 59, 59)); });
    const QList<BackupOutcome> outcomes = s.RunDue();
    ASSERT_EQ(outcomes.size(), 2);
    for (const QString& ztdir : {QStringLiteral("shop01"), QStringLiteral("shop02")}) {
        const QString file = ScheduledBackupName(paths.DataDir + QStringLiteral("backup"), ztdir,
                                                 QDateTime(now.date(), QTime(23, 59, 59)));
        // Each backup file opens as a database holding one ygzl row, and it is the file LastGood
        // reports for its set.
        EXPECT_EQ(data.query(QDir(data.path()).relativeFilePath(file),
                             QStringLiteral("select * from ygzl"))
                      .rowCount(),
                  1);
        EXPECT_EQ(AccountSetBackup::LastGood(paths, ztdir).file, file);
    }
    for (const BackupOutcome& o : outcomes)
        EXPECT_TRUE(o.ok) << o.message.toStdString();
}

TEST(ScheduledBackupName, CarriesTheSetAndTheTime)
{
    // Folder, set, a dash, date as yyyyMMdd, a dash, time as hhmmss, then .VkBak; at(3, 4, 5)
    // gives 20261203-040500.
    EXPECT_EQ(ScheduledBackupName(QStringLiteral("/b"), QStringLiteral("shop01"), at(3, 4, 5)),
              QStringLiteral("/b/shop01-20261203-040500.VkBak"));
}

}  // namespace
