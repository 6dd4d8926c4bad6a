#include "server/backupschedule.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <thread>

#include "server/sujukucaozuo.h"
#include "shared/inicaozuo.h"

namespace zn::server {

namespace {

const QString kSection = QStringLiteral("Backup");
const QString kDefaultTime = QStringLiteral("02:30");
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
constexpr int kDefaultKeepDays = 14;
constexpr std::chrono::seconds kCheckEvery{30};

// "H:MM" or "HH:MM"; an invalid time for anything else.
QTime parseTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt()) : QTime();
}

// Backups.ini of the data folder; the engine keeps its sections there too.
QString recordFile(const TServerPaths& paths)
{
    return paths.DataDir + QStringLiteral("Backups.ini");
}

QDate readLastDay(const TServerPaths& paths)
{
    return QDate::fromString(
        AccountSetBackup::ReadRecord(paths, QStringLiteral("Schedule"), QStringLiteral("LastDay")),
        kDayFormat);
}

// The last day whose time has come at now.
QDate lastSlot(const QDateTime& now, const QTime& time)
{
    return now.time() >= time ? now.date() : now.date().addDays(-1);
}

// The day whose backup is due at now, or an invalid date. Once the day's time has come it is
// that day; before, a day missed while the server was down is still due. A record from a clock
// that was set back counts as none, and none is made by RunDue before anything is due.
QDate dueDay(const QDateTime& now, const QTime& time, QDate lastDay)
{
    const QDate slot = lastSlot(now, time);
    if (lastDay > now.date())
        return now.time() >= time ? now.date() : QDate();
    return lastDay < slot ? slot : QDate();
}

// Removes the account set's scheduled backups older than the kept days; the names carry their
// time. Other files in the folder, and other account sets' backups, are never touched.
void removeOld(const TServerPaths& paths, const BackupSettings& settings, const QString& ztdir,
               const QDateTime& now)
{
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(ztdir) +
                                  QStringLiteral("-(\\d{8}-\\d{6})\\.VkBak$"));
    const QDateTime cutoff = now.addDays(-settings.keepDays);
    const QDir folder(settings.folder);
    for (const QString& file : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch())
            continue;
        const QDateTime stamp = QDateTime::fromString(m.captured(1), kStampFormat);
        if (!stamp.isValid() || stamp >= cutoff)
            continue;
        QFile old(folder.filePath(file));
        if (!old.remove())
            ServerLog(
                QStringLiteral("无法删除过期的备份 %1：%2").arg(old.fileName(), old.errorString()),
                paths.LogFile, AccountSetBackup::kBackupFailed);
    }
}

}  // namespace

BackupSettings ReadBackupSettings(const TServerPaths& paths)
{
    BackupSettings s;
    const QString time =
        ReadIniString(QStringLiteral("Time"), kSection, paths.IniFile, kDefaultTime);
    s.time = parseTime(time);
    if (!time.isEmpty() && !s.time.isValid())
        ServerLog(QStringLiteral("Set.Ini [Backup] Time=%1 不是 HH:MM 形式的时间，定时备份已关闭。")
                      .arg(time),
                  paths.LogFile, AccountSetBackup::kBackupFailed);
    QString folder = ReadIniString(QStringLiteral("Folder"), kSection, paths.IniFile, {});
    if (folder.isEmpty())
        folder = QStringLiteral("backup");
    s.folder = QDir::cleanPath(QDir(paths.DataDir).absoluteFilePath(folder));
    s.keepDays = std::max(
        1, ReadIniInteger(QStringLiteral("KeepDays"), kSection, paths.IniFile, kDefaultKeepDays));
    return s;
}

QString ScheduledBackupName(const QString& folder, const QString& ztdir, const QDateTime& at)
{
    return QDir(folder).filePath(ztdir + QLatin1Char('-') + at.toString(kStampFormat) +
                                 QStringLiteral(".VkBak"));
}

struct BackupScheduler::Impl {
    Impl(const TServerPaths& p, const BackupSettings& s, Maker m, AccountSets a, Clock c)
        : paths(p), settings(s), maker(std::move(m)), sets(std::move(a)), clock(std::move(c))
    {
    }

    const TServerPaths paths;
    const BackupSettings settings;
    const Maker maker;
    const AccountSets sets;
    const Clock clock;

    std::atomic<bool> cancel{false};
    std::mutex running;  // one run at a time, from the thread or a direct call
    std::mutex waiting;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;

    void log(const QString& text, qint64 number) const { ServerLog(text, paths.LogFile, number); }
    QList<BackupOutcome> runDue();
    void writeLastDay(const QDate& day) const
    {
        if (!AccountSetBackup::WriteRecord(paths, QStringLiteral("Schedule"),
                                           QStringLiteral("LastDay"), day.toString(kDayFormat)))
            log(QStringLiteral("无法写入 ") + recordFile(paths), AccountSetBackup::kBackupFailed);
    }
    BackupOutcome backUp(const QString& ztdir);
    void loop();
};

QList<BackupOutcome> BackupScheduler::Impl::runDue()
{
    if (!settings.time.isValid())
        return {};
    const std::lock_guard lock(running);
    const QDateTime now = clock();
    const QDate lastDay = readLastDay(paths);
    // A data folder's first start waits for the next time of day instead of backing up at once:
    // a new installation, or a test's, is not backed up the moment it starts.
    if (!lastDay.isValid()) {
        writeLastDay(lastSlot(now, settings.time));
        return {};
    }
    const QDate day = dueDay(now, settings.time, lastDay);
    if (!day.isValid())
        return {};
    QList<BackupOutcome> outcomes;
    for (const QString& ztdir : sets()) {
        if (cancel)
            break;
        outcomes << backUp(ztdir);
    }
    if (cancel)
        return outcomes;  // the day is not done; the next start does it
    writeLastDay(day);
    return outcomes;
}

// The maker logs its own failures (a cancelled backup is none); the schedule logs those that
// never reached it.
BackupOutcome BackupScheduler::Impl::backUp(const QString& ztdir)
{
    const QDateTime now = clock();
    BackupOutcome outcome;
    QString unreported;
    if (!QDir().mkpath(settings.folder)) {
        unreported = QStringLiteral("无法创建备份文件夹：") + settings.folder;
    } else {
        BackupControl control;
        control.cancel = &cancel;
        try {
            outcome = maker(ztdir, ScheduledBackupName(settings.folder, ztdir, now), control);
        } catch (const std::exception& e) {
            unreported = QString::fromUtf8(e.what());
        }
    }
    if (outcome.ok)
        removeOld(paths, settings, ztdir, now);
    if (!unreported.isEmpty()) {
        outcome = {};
        outcome.message = unreported;
        outcome.errorNumber = AccountSetBackup::kBackupFailed;
        log(QStringLiteral("定时备份账套 %1 失败：%2").arg(ztdir, unreported), outcome.errorNumber);
    }
    return outcome;
}

void BackupScheduler::Impl::loop()
{
    std::unique_lock lock(waiting);
    while (!stopping) {
        lock.unlock();
        try {
            runDue();
        } catch (const std::exception& e) {
            log(QStringLiteral("定时备份出错：") + QString::fromUtf8(e.what()),
                AccountSetBackup::kBackupFailed);
        }
        lock.lock();
        wake.wait_for(lock, kCheckEvery, [this] { return stopping; });
    }
}

BackupScheduler::BackupScheduler(const TServerPaths& paths, const BackupSettings& settings,
                                 Maker maker, AccountSets sets, Clock clock)
    : d(std::make_unique<Impl>(paths, settings, std::move(maker), std::move(sets),
                               std::move(clock)))
{
}

BackupScheduler::~BackupScheduler()
{
    Stop();
}

void BackupScheduler::Start()
{
    if (d->thread.joinable())
        return;
    d->cancel = false;
    d->stopping = false;
    d->thread = std::thread([this] { d->loop(); });
}

void BackupScheduler::Stop()
{
    if (!d->thread.joinable())
        return;
    d->cancel = true;
    {
        const std::lock_guard lock(d->waiting);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->thread.join();
}

QList<BackupOutcome> BackupScheduler::RunDue()
{
    return d->runDue();
}

}  // namespace zn::server
