#pragma once

#include <functional>
#include <memory>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "server/accountsetbackup.h"

namespace zn::server {

// Set.Ini, section "Backup".
struct BackupSettings {
    QTime time;      // "Time", HH:MM local time; invalid (the key empty) when nothing is scheduled
    QString folder;  // "Folder", absolute; a relative one is taken in the data folder
    int keepDays = 14;  // "KeepDays"
};
// Defaults: 02:30, the folder "backup" in the data folder, 14 days.
BackupSettings ReadBackupSettings(const TServerPaths& paths);

// A scheduled backup's file: "<ztdir>-yyyyMMdd-HHmmss.VkBak" in folder.
QString ScheduledBackupName(const QString& folder, const QString& ztdir, const QDateTime& at);

// Backs up every account set once a day at the time of the settings, while the service runs.
class BackupScheduler {
public:
    using Clock = std::function<QDateTime()>;
    // Makes one backup; the service's is AccountSetBackup::Make.
    using Maker = std::function<BackupOutcome(const QString& ztdir, const QString& target,
                                              const BackupControl& control)>;
    // The account sets' folders, from the master database.
    using AccountSets = std::function<QStringList()>;

    BackupScheduler(const TServerPaths& paths, const BackupSettings& settings, Maker maker,
                    AccountSets sets, Clock clock = &QDateTime::currentDateTime);
    ~BackupScheduler();  // Stop()
    BackupScheduler(const BackupScheduler&) = delete;
    BackupScheduler& operator=(const BackupScheduler&) = delete;

    // Checks the clock twice a minute on a thread of its own.
    void Start();
    // A backup in progress is cancelled and leaves nothing behind.
    void Stop();

    // One look at the clock: once the day's time has come and the day has not been backed up,
    // backs up every account set in turn; an account set's scheduled backups older than the kept
    // days are removed only after its new one verified. Returns the outcomes (none when nothing
    // was due). Failures go to the log with their numbers.
    QList<BackupOutcome> RunDue();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace zn::server
