#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"
#include "server/tservercontainer1.h"

namespace zn::server {

// What the calls and logins of an account set that is being restored are answered with.
inline const QString kRestoringText = QStringLiteral("账套正在恢复，请稍后再试");

// What a running service lends to a backup or a restore of one of its account sets.
class AccountSetHost {
public:
    class Hold {
    public:
        virtual ~Hold() = default;
    };
    virtual ~AccountSetHost() = default;

    // Holds new calls of the account set and waits for those in progress to end; the calls go
    // on when the hold goes. Nothing is written to the account set while the hold lives.
    virtual std::unique_ptr<Hold> PauseCalls(const QString& ztdir) = 0;
    // Takes the account set offline: its calls and logins are refused with kRestoringText and
    // its pooled connections are closed once the calls in progress have ended. When the hold
    // goes the account set serves again from its file, read afresh, and its logged-in clients
    // are told to reload what they show.
    virtual std::unique_ptr<Hold> TakeOffline(const QString& ztdir) = 0;
};

// How a long backup or restore reports its stages and is stopped.
struct BackupControl {
    std::function<void(const QString& stage)> progress;  // "正在复制数据库…" and the like
    const std::atomic<bool>* cancel = nullptr;  // once set: stop soon, leaving nothing behind
};

struct BackupOutcome {
    bool ok = false;
    QString message;         // for the administrator: what was done, or why not
    QString detail;          // for the log
    qint64 errorNumber = 0;  // 0 when ok
    QString file;            // the backup written, or the backup restored
    qint64 size = 0;         // bytes of that file
    qint64 notes = -1;       // delivery notes in it
    QDateTime finished;
};

// The last backup of an account set that verified.
struct LastGoodBackup {
    QDateTime time;  // invalid when there is none
    qint64 size = 0;
    QString file;
};

// Online backups and restores of one account set. A backup is a page copy taken while the
// database is in backup-lock mode, turned into a plain database file and verified before it is
// reported good: the engine validates it and its note count must equal the live count at the
// moment the lock was set. Plain copies made by earlier versions restore as well.
//
// Failures are written to the server's log (with their number and the engine's text) here, so
// that the console, the administration channel and the schedule log them alike; callers show
// the outcome's message and need not log it again. A cancelled operation is no failure: it is
// not logged, its outcome is not ok, has errorNumber 0 and a message saying so. Used from any
// thread; each call attaches on its own.
class AccountSetBackup {
public:
    static constexpr qint64 kBackupFailed = 201011120135;
    static constexpr qint64 kCheckFailed = 202612141510;
    static constexpr qint64 kRestoreFailed = 202612141511;
    static constexpr qint64 kLockEndFailed = 202612141512;

    // owner: the databases' owner (user, password, character set); host: the running service of
    // the data folder, null when none runs.
    AccountSetBackup(const TServerPaths& paths, const zn::db::ConnectionSettings& owner,
                     AccountSetHost* host);

    // Writes a verified backup of the account set in folder ztdir to target. An existing target
    // is replaced only once the new backup has verified; a failure leaves no file named target
    // that was not there before, and nothing half-written that looks like a backup. On success
    // the account set's last good backup is recorded. One backup or restore of an account set
    // runs at a time; another is refused with a message.
    BackupOutcome Make(const QString& ztdir, const QString& target,
                       const BackupControl& control = {});

    // Checks file as a backup of an account set (a database with an account set's tables that
    // the engine validates), asks confirm, then puts it in place of the account set's database,
    // which is offline meanwhile while the other account sets keep serving. Nothing changes
    // when the check fails or confirm says no.
    BackupOutcome Restore(const QString& ztdir, const QString& file,
                          const std::function<bool()>& confirm, const BackupControl& control = {});

    // Before a service starts: ends the backup-lock mode a crash left on any account-set
    // database of the data folder and removes half-written backups from backupFolder. Work
    // still running in this process (a service restarted meanwhile) is left alone. Returns what
    // it did, for the log.
    static QStringList Recover(const TServerPaths& paths, const zn::db::ConnectionSettings& owner,
                               const QString& backupFolder);

    // As Make recorded it in the data folder's Backups.ini (a section per account-set folder).
    static LastGoodBackup LastGood(const TServerPaths& paths, const QString& ztdir);

    // Backups.ini of the data folder, where the last good backups are kept, read and written
    // by one thread of the process at a time; others (the schedule) keep sections of their own.
    static QString ReadRecord(const TServerPaths& paths, const QString& section,
                              const QString& key);
    static bool WriteRecord(const TServerPaths& paths, const QString& section, const QString& key,
                            const QString& value);

private:
    QString claimKey(const QString& ztdir) const;
    QString databaseOf(const QString& ztdir) const;
    BackupOutcome makeClaimed(const QString& ztdir, const QString& target,
                              const BackupControl& control);
    void verifyBackup(const QString& pageCopy, const QString& part, qint64 notes) const;
    QString engineErrors(const QString& database) const;
    void recordLastGood(const QString& ztdir, const BackupOutcome& out) const;
    BackupOutcome restoreClaimed(const QString& ztdir, const QString& file,
                                 const std::function<bool()>& confirm,
                                 const BackupControl& control);
    qint64 checkRestorable(const QString& temp, const QString& file) const;

    const TServerPaths m_paths;
    const zn::db::ConnectionSettings m_owner;
    AccountSetHost* const m_host;
};

}  // namespace zn::server
