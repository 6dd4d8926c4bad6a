/*
 * Backs up and restores the database of one account set, and tidies up after interrupted runs when
 * the service starts. Make claims the set in the process, checks the target folder, puts the
 * database into the engine's backup-lock mode while host calls are briefly paused and a snapshot
 * is started, copies the file, ends the lock, then checks the copy before renaming it onto the
 * target and recording it in Backups.ini. Restore copies a backup beside the database, validates
 * it, asks for confirmation, then takes the set offline and renames the copy over the database.
 * attempt turns every failure into a BackupOutcome, and SetClaim and Leftovers undo their work on
 * every exit.
 */
#include "server/accountsetbackup.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <thread>
#include <vector>

#include "platform/db/dberror.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/settings/inifile.h"
#include "server/sujukucaozuo.h"
#include "server/tdbcons.h"

namespace zn::server {

using zn::db::DbError;

namespace {

// File name of the database inside each account set folder, as Recover looks for it.
const QString kDatabaseFile = QStringLiteral("data.mdb");
// Marks restore copies; Recover deletes any "data.mdb.restoring*" that no running restore holds.
const QString kRestoring = QStringLiteral(".restoring");
const QString kBusyText = QStringLiteral("该账套正在备份或恢复，请稍后再试");
const QString kBackupFailedText = QStringLiteral("备份数据库失败！");
const QString kRestoreFailedText = QStringLiteral("恢复账套失败！");
const QString kNotDatabaseText = QStringLiteral("所选文件不是合法的数据库文件！");
const QString kDamagedText = QStringLiteral("备份文件已损坏，不能恢复：");
const QString kCheckFailedText = QStringLiteral("备份校验失败，备份文件已删除：");
// One MiB: the unit of reading, writing back, pausing and progress in copyFile.
constexpr qint64 kChunk = 1 << 20;

// A failure with what the administrator is told. Number 0: a step both operations share, told
// behind the operation's own failure text and number.
struct Refusal {
    // A non-zero number is told as it stands; 0 makes attempt use the operation's number and put
    // its failure text in front of the message.
    qint64 number = 0;
    QString message;
    QString detail;
};
// Thrown by checkCancel; attempt answers it with a message only and logs nothing.
struct Cancelled {};

// 1572864 bytes gives "1.5 MB".
QString sizeText(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Names the engine has never seen: a file it failed on may stay open in it under its name until
// the process ends, and a later file of that name would be taken for the old one.
QString uniqueSuffix()
{
    static std::atomic<int> next{0};
    // With process id 4321, the third call gives ".4321-3": unique within the process and across
    // restarts.
    return QStringLiteral(".%1-%2").arg(::getpid()).arg(++next);
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// One backup or restore of an account set at a time in the process.
class SetClaim {
public:
    // The key comes from claimKey, so folder names differing only in case share one claim. A
    // second claim throws a Refusal with the caller's operation number, which attempt reports as
    // busy.
    SetClaim(const QString& key, qint64 number) : m_key(key)
    {
        std::lock_guard lock(mutex());
        if (busy().contains(m_key))
            throw Refusal{number, kBusyText, {}};
        busy().insert(m_key);
    }
    ~SetClaim()
    {
        // Runs on every exit of the operation, throws included, so a failed run never blocks the
        // next one.
        std::lock_guard lock(mutex());
        busy().remove(m_key);
    }
    SetClaim(const SetClaim&) = delete;
    SetClaim& operator=(const SetClaim&) = delete;

    // Whether any backup or restore runs in the process: the service may be restarted
    // meanwhile, and its recovery must leave that work's lock and files alone.
    static bool Held(const QString& key)
    {
        std::lock_guard lock(mutex());
        return busy().contains(key);
    }
    static bool AnyHeld()
    {
        std::lock_guard lock(mutex());
        return !busy().isEmpty();
    }

private:
    // Function-local statics are built on first use, and that first use is thread-safe.
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QSet<QString>& busy()
    {
        static QSet<QString> s;
        return s;
    }
    const QString m_key;
};

// Files a failed or cancelled operation must not leave behind.
class Leftovers {
public:
    explicit Leftovers(QStringList files) : m_files(std::move(files)) {}
    // Removes the files on success as well; by then they have been renamed or removed, so nothing
    // is left under those names.
    ~Leftovers()
    {
        for (const QString& f : m_files)
            QFile::remove(f);
    }
    Leftovers(const Leftovers&) = delete;
    Leftovers& operator=(const Leftovers&) = delete;

private:
    const QStringList m_files;
};

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Lets copyFile close the descriptor itself and check the result, without the destructor
    // closing it a second time.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

[[noreturn]] void throwWriteFailure(int err, const QString& path)
{
    const QString detail = errnoText(err) + QStringLiteral("：") + path;
    // Out-of-space and over-quota errors get their own message; number 0 lets the operation's text
    // and number lead.
    if (err == ENOSPC || err == EFBIG || err == EDQUOT)
        throw Refusal{0, QStringLiteral("磁盘空间不足，写入文件失败：") + path, detail};
    throw Refusal{0, QStringLiteral("写入文件失败：") + path, detail};
}

int openForWriting(const QString& path)
{
    // O_TRUNC empties a stale file of the same name; mode 0660 is still reduced by the umask.
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                  0660);
}

void report(const BackupControl& control, const QString& stage)
{
    if (control.progress)
        control.progress(stage);
}

void checkCancel(const BackupControl& control)
{
    // cancel is an optional flag, polled before each chunk and once after verification.
    if (control.cancel && control.cancel->load())
        throw Cancelled{};
}

// Copies from to to in chunks, every write checked and the result on the disk before it
// returns, so that a full disk never leaves a short file that looks whole.
void copyFile(const QString& from, const QString& to, const BackupControl& control,
              const QString& stage)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw Refusal{0, QStringLiteral("无法读取文件：") + from, in.errorString()};
    Fd out(openForWriting(to));
    if (out.get() < 0)
        throwWriteFailure(errno, to);
    // At least 1, so an empty file never divides by zero; an empty file breaks on its first read
    // and reports nothing.
    const qint64 total = qMax<qint64>(in.size(), 1);
    std::vector<char> buffer(kChunk);
    qint64 done = 0;
    auto chunkStart = std::chrono::steady_clock::now();
    // -1 makes the first chunk report. From then on each 5% step reports once: a 100 MiB file
    // reports "0%" after the first chunk, then "5%" after the fifth.
    int shown = -1;
    for (;;) {
        checkCancel(control);
        const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            throw Refusal{0, QStringLiteral("无法读取文件：") + from, in.errorString()};
        if (n == 0)
            break;
        // Loops over partial writes and retries on EINTR; a write of zero bytes is taken as a full
        // disk.
        for (qint64 written = 0; written < n;) {
            const ssize_t w = ::write(out.get(), buffer.data() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                throwWriteFailure(w < 0 ? errno : ENOSPC, to);
            written += w;
        }
        // Written back a chunk at a time, with a pause as long as the writing took: a disk kept
        // busy by the copy would hold up every commit of the clients behind it.
        ::sync_file_range(
            out.get(), done, n,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        done += n;
        // Sleeps as long as the chunk took, e.g. 40 ms of copying then 40 ms of rest; chunkStart
        // is reset after the sleep so the rest is not timed.
        std::this_thread::sleep_for(std::chrono::steady_clock::now() - chunkStart);
        chunkStart = std::chrono::steady_clock::now();
        // Capped at 100 in case more bytes arrive than the size seen at open.
        const int percent = int(done * 100 / total);
        if (percent / 5 != shown) {
            shown = percent / 5;
            report(control, stage + QString::number(qMin(percent, 100)) + QLatin1Char('%'));
        }
    }
    // fsync puts the data on disk before success is reported, and close's error is checked too;
    // release keeps Fd from closing again.
    if (::fsync(out.get()) != 0 || ::close(out.release()) != 0)
        throwWriteFailure(errno, to);
}

void renameOver(const QString& from, const QString& to)
{
    std::error_code ec;
    // std::filesystem::rename replaces an existing target in one step on the same file system;
    // names are encoded as QFile encodes them for the local file system.
    std::filesystem::rename(QFile::encodeName(from).toStdString(),
                            QFile::encodeName(to).toStdString(), ec);
    if (ec)
        throw Refusal{0, QStringLiteral("无法写入文件：") + to,
                      QString::fromStdString(ec.message()) + QStringLiteral("：") + to};
}

zn::db::Connection attachAs(zn::db::ConnectionSettings owner, const QString& database)
{
    // owner is a copy, so only its database changes: the same user and password on another file.
    owner.database = database;
    return zn::db::Connection::attach(owner);
}

qint64 scalar(zn::db::Connection& con, const QString& sql)
{
    zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
    return zn::db::query(tra, sql).value(0, 0).toLongLong();
}

void run(zn::db::Connection& con, const QString& sql)
{
    zn::db::Transaction tra(con);
    zn::db::execute(tra, sql);
    tra.commit();
}

// 0 normal, 1 in backup-lock mode, 2 merging the delta back.
qint64 backupState(zn::db::Connection& con)
{
    return scalar(con, QStringLiteral("select mon$backup_state from mon$database"));
}

qint64 countNotes(zn::db::Transaction& tra)
{
    return zn::db::query(tra, QStringLiteral("select count(*) from shdzb"))
        .value(0, 0)
        .toLongLong();
}

qint64 countNotes(zn::db::Connection& con)
{
    zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
    return countNotes(tra);
}

// Whether the database holds an account set's tables.
bool hasAccountTables(zn::db::Connection& con)
{
    // 2 means both tables exist.
    return scalar(con, QStringLiteral("select count(*) from rdb$relations where "
                                      "rdb$relation_name in ('YGZL', 'SHDZB')")) == 2;
}

zn::db::ServiceSettings serviceOf(const zn::db::ConnectionSettings& owner)
{
    zn::db::ServiceSettings s;
    s.user = owner.user;
    s.password = owner.password;
    return s;
}

// The backup-lock mode of one attachment's database, ended on every path once begun.
class BackupLock {
public:
    BackupLock(zn::db::Connection& con, const QString& logFile) : m_con(con), m_logFile(logFile) {}
    ~BackupLock()
    {
        // Ends the lock only if begin succeeded and end has not run. A DbError is logged rather
        // than thrown, since this can run while another exception unwinds.
        if (!m_locked)
            return;
        try {
            end();
        } catch (const DbError& e) {
            ServerLog(e.text(), m_logFile, AccountSetBackup::kLockEndFailed);
        }
    }
    BackupLock(const BackupLock&) = delete;
    BackupLock& operator=(const BackupLock&) = delete;

    void begin()
    {
        run(m_con, QStringLiteral("alter database begin backup"));
        m_locked = true;
    }
    void end()
    {
        // Cleared first so a failing end is not tried again by the destructor; its DbError reaches
        // attempt.
        m_locked = false;
        run(m_con, QStringLiteral("alter database end backup"));
    }

private:
    zn::db::Connection& m_con;
    const QString m_logFile;
    bool m_locked = false;
};

BackupOutcome succeeded(const QString& message, const QString& file, qint64 size, qint64 notes)
{
    BackupOutcome out;
    out.ok = true;
    out.message = message;
    out.file = file;
    out.size = size;
    out.notes = notes;
    // The finished time is what recordLastGood stores as Time.
    out.finished = QDateTime::currentDateTime();
    return out;
}

// Runs one operation and turns its failures into the outcome, logged with their number.
template <class Work>
BackupOutcome attempt(const QString& logFile, qint64 number, const QString& failedText, Work&& work)
{
    BackupOutcome out;
    try {
        // A success returns here and is not logged.
        return work();
    } catch (const Cancelled&) {
        out.message = QStringLiteral("操作已取消，未留下任何文件。");
        return out;
    } catch (Refusal& r) {
        if (r.number == 0)
            r.message = failedText + r.message;
        out.errorNumber = r.number != 0 ? r.number : number;
        out.message = r.message;
        // An empty detail repeats the message, so the log line always has both.
        out.detail = r.detail.isEmpty() ? r.message : r.detail;
    } catch (const DbError& e) {
        out.errorNumber = number;
        out.message = failedText + QStringLiteral("数据库引擎报告错误。");
        out.detail = e.text();
    } catch (const std::exception& e) {
        out.errorNumber = number;
        out.message = failedText;
        out.detail = QString::fromLocal8Bit(e.what());
    }
    ServerLog(out.message + QStringLiteral(" ") + out.detail, logFile, out.errorNumber);
    return out;
}

QString backupsIni(const TServerPaths& paths)
{
    // DataDir is joined without a separator, as in claimKey, so it must end with one.
    return paths.DataDir + QStringLiteral("Backups.ini");
}

// Each record change loads, edits and saves the whole file, so all access in the process goes
// through this one lock or one save could undo another.
std::mutex& backupsIniMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

AccountSetBackup::AccountSetBackup(const TServerPaths& paths,
                                   const zn::db::ConnectionSettings& owner, AccountSetHost* host)
    : m_paths(paths), m_owner(owner), m_host(host)
{
}

QString AccountSetBackup::claimKey(const QString& ztdir) const
{
    return m_paths.DataDir + ztdir.toLower();
}

QString AccountSetBackup::databaseOf(const QString& ztdir) const
{
    const QString path = AccountSetDatabasePath(m_paths.DataDir, ztdir);
    // An empty path or a missing file fails as a backup failure.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw Refusal{kBackupFailed, QStringLiteral("账套数据库不存在：") + ztdir, {}};
    return path;
}

BackupOutcome AccountSetBackup::Make(const QString& ztdir, const QString& target,
                                     const BackupControl& control)
{
    // The claim is taken inside attempt so a busy set comes back as an outcome; the target is made
    // absolute once, before the folder checks.
    return attempt(m_paths.LogFile, kBackupFailed, kBackupFailedText, [&] {
        SetClaim claim(claimKey(ztdir), kBackupFailed);
        return makeClaimed(ztdir, QFileInfo(target).absoluteFilePath(), control);
    });
}

BackupOutcome AccountSetBackup::makeClaimed(const QString& ztdir, const QString& target,
                                            const BackupControl& control)
{
    const QString database = databaseOf(ztdir);
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw Refusal{kBackupFailed, QStringLiteral("备份文件夹不存在：") + folder, {}};
    // canonicalFilePath is empty for a target that does not exist yet, so the comparison only
    // refuses an existing file that is the database itself.
    if (targetInfo.isDir() ||
        targetInfo.canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        throw Refusal{kBackupFailed, QStringLiteral("不能用作备份文件：") + target, {}};

    // Both working names start from the target plus a unique suffix, so Recover finds them as
    // "*.part" and "*.part-copy" in the backup folder.
    const QString unique = target + uniqueSuffix();
    const QString pageCopy = unique + QStringLiteral(".part-copy");
    const QString part = unique + QStringLiteral(".part");
    Leftovers leftovers({pageCopy, part});
    {
        // Creating the page copy early shows the folder is writable before anything is locked; the
        // empty file is later truncated by copyFile or removed by Leftovers.
        Fd probe(openForWriting(pageCopy));
        if (probe.get() < 0) {
            const QString why = errnoText(errno);
            throw Refusal{kBackupFailed, QStringLiteral("备份文件夹不可写：") + folder,
                          why + QStringLiteral("：") + pageCopy};
        }
    }
    // Twice the database size, because the page copy and the part file exist side by side: a 500
    // MB database needs 1000 MB. An invalid storage query skips this check.
    const qint64 need = 2 * QFileInfo(database).size();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() < need)
        throw Refusal{kBackupFailed,
                      QStringLiteral("备份文件夹空间不足：需要") + sizeText(need) +
                          QStringLiteral("，可用") + sizeText(storage.bytesAvailable()),
                      {}};

    report(control, QStringLiteral("正在锁定数据库…"));
    zn::db::Connection con = attachAs(m_owner, database);
    // Only a crash leaves the lock on; the service ends it when it starts.
    if (backupState(con) != 0)
        throw Refusal{
            0, QStringLiteral("账套数据库仍处于上次未完成备份的锁定状态，请重新启动服务后再试"),
            database};
    // Declared before begin, so any throw after begin still ends the lock.
    BackupLock lock(con, m_paths.LogFile);
    // The count sees the database as the snapshot began; nothing is written between its start
    // and the lock, so the copy holds exactly the notes it counts. Counting after the pause
    // keeps the clients' wait short.
    zn::db::Connection counting = attachAs(m_owner, database);
    // Held in an optional so the snapshot can end before the long copy.
    std::optional<zn::db::Transaction> snapshot;
    {
        const std::unique_ptr<AccountSetHost::Hold> hold =
            m_host ? m_host->PauseCalls(ztdir) : nullptr;
        snapshot.emplace(counting, zn::db::TxMode::Snapshot);
        lock.begin();
    }
    const qint64 notes = countNotes(*snapshot);
    snapshot.reset();
    // The snapshot and its attachment go before the copy so they hold nothing in the engine during
    // it.
    counting.detach();
    // While the lock is on, the engine keeps changes in the .delta file, so the main file copied
    // here stays as it was when the lock began.
    copyFile(database, pageCopy, control, QStringLiteral("正在复制数据库…"));
    report(control, QStringLiteral("正在结束数据库锁定…"));
    // Ended explicitly so a failure reaches attempt instead of only the log.
    lock.end();
    con.detach();

    report(control, QStringLiteral("正在校验备份…"));
    // The target is replaced only after the check passes, and a cancel is still honoured between
    // the check and the rename.
    verifyBackup(pageCopy, part, notes);
    checkCancel(control);
    renameOver(part, target);

    const BackupOutcome out =
        succeeded(QStringLiteral("备份账套数据库成功！"), target, QFileInfo(target).size(), notes);
    // Recorded after the rename; a failed record is only logged and the backup still counts as
    // made.
    recordLastGood(ztdir, out);
    return out;
}

void AccountSetBackup::verifyBackup(const QString& pageCopy, const QString& part,
                                    qint64 notes) const
{
    const auto failed = [](const QString& reason, const QString& detail) {
        // Every check failure carries kCheckFailed, and Leftovers then removes the part file.
        return Refusal{kCheckFailed, kCheckFailedText + reason, detail};
    };
    try {
        // When fixUpPageCopy returns true, the page copy itself becomes the part file; otherwise
        // restorePageCopy writes the part file from it through the service.
        if (zn::db::fixUpPageCopy(pageCopy))
            renameOver(pageCopy, part);
        else
            zn::db::restorePageCopy(serviceOf(m_owner), pageCopy, part);
        QFile::remove(pageCopy);
        const QString problems = engineErrors(part);
        if (!problems.isEmpty())
            throw failed(QStringLiteral("数据库引擎校验发现错误"), problems);
        // Attaching the part file shows it opens as an account set; its note count must equal the
        // count taken in the snapshot.
        zn::db::Connection con = attachAs(m_owner, part);
        if (!hasAccountTables(con))
            throw failed(QStringLiteral("备份中缺少账套的数据表"), {});
        const qint64 inBackup = countNotes(con);
        if (inBackup != notes)
            throw failed(
                QStringLiteral("备份中有%1张送货单，备份开始时有%2张").arg(inBackup).arg(notes),
                {});
        con.detach();
    } catch (const DbError& e) {
        throw failed(QStringLiteral("数据库引擎报告错误"), e.text());
    }
}

QString AccountSetBackup::engineErrors(const QString& database) const
{
    const QString report = zn::db::validateDatabase(serviceOf(m_owner), database);
    // An empty report or one with errors is returned as it is; a report with only warnings is
    // logged and treated as no problems.
    if (report.isEmpty() || zn::db::hasValidationErrors(report))
        return report;
    ServerLog(QStringLiteral("数据库引擎校验只发现警告，数据完整：") + report +
                  QStringLiteral("：") + database,
              m_paths.LogFile, kCheckFailed);
    return {};
}

void AccountSetBackup::recordLastGood(const QString& ztdir, const BackupOutcome& out) const
{
    // The section is the lower-cased folder name; Time is ISO, Size in bytes, File the target
    // path.
    std::lock_guard lock(backupsIniMutex());
    zn::settings::IniFile ini(backupsIni(m_paths));
    const QString section = ztdir.toLower();
    ini.writeString(section, QStringLiteral("Time"), out.finished.toString(Qt::ISODate));
    ini.writeString(section, QStringLiteral("Size"), QString::number(out.size));
    ini.writeString(section, QStringLiteral("File"), out.file);
    if (!ini.save())
        ServerLog(QStringLiteral("无法记录最近一次备份：") + ini.path(), m_paths.LogFile,
                  kBackupFailed);
}

QString AccountSetBackup::ReadRecord(const TServerPaths& paths, const QString& section,
                                     const QString& key)
{
    std::lock_guard lock(backupsIniMutex());
    // A missing file, section or key reads as empty.
    return zn::settings::IniFile(backupsIni(paths)).readString(section, key, {});
}

bool AccountSetBackup::WriteRecord(const TServerPaths& paths, const QString& section,
                                   const QString& key, const QString& value)
{
    std::lock_guard lock(backupsIniMutex());
    zn::settings::IniFile ini(backupsIni(paths));
    ini.writeString(section, key, value);
    return ini.save();
}

LastGoodBackup AccountSetBackup::LastGood(const TServerPaths& paths, const QString& ztdir)
{
    std::lock_guard lock(backupsIniMutex());
    const zn::settings::IniFile ini(backupsIni(paths));
    const QString section = ztdir.toLower();
    LastGoodBackup last;
    // Missing entries give an invalid time, size 0 and an empty file name.
    last.time =
        QDateTime::fromString(ini.readString(section, QStringLiteral("Time"), {}), Qt::ISODate);
    last.size = ini.readString(section, QStringLiteral("Size"), {}).toLongLong();
    last.file = ini.readString(section, QStringLiteral("File"), {});
    return last;
}

BackupOutcome AccountSetBackup::Restore(const QString& ztdir, const QString& file,
                                        const std::function<bool()>& confirm,
                                        const BackupControl& control)
{
    return attempt(m_paths.LogFile, kRestoreFailed, kRestoreFailedText, [&] {
        SetClaim claim(claimKey(ztdir), kRestoreFailed);
        // The backup path is made absolute before the checks compare it with the database.
        return restoreClaimed(ztdir, QFileInfo(file).absoluteFilePath(), confirm, control);
    });
}

BackupOutcome AccountSetBackup::restoreClaimed(const QString& ztdir, const QString& file,
                                               const std::function<bool()>& confirm,
                                               const BackupControl& control)
{
    // An account set whose database was lost is restored as well; its folder must be there.
    const QString database = AccountSetDatabasePath(m_paths.DataDir, ztdir);
    const QString folder = m_paths.DataDir + ztdir;
    if (database.isEmpty() || !QFileInfo(folder).isDir())
        throw Refusal{kRestoreFailed, kRestoreFailedText + QStringLiteral("账套文件夹不存在"),
                      folder};
    if (!QFileInfo(file).isFile())
        throw Refusal{kRestoreFailed, QStringLiteral("备份文件不存在！"), file};
    // Smaller than the header page of any database.
    if (QFileInfo(file).size() < 1024 ||
        QFileInfo(file).canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        throw Refusal{kRestoreFailed, kNotDatabaseText, file};
    // Beside the database, so that putting it in place is one rename on the same disk.
    const QString temp = database + kRestoring + uniqueSuffix();
    Leftovers leftovers({temp});
    copyFile(file, temp, control, QStringLiteral("正在复制备份文件…"));

    report(control, QStringLiteral("正在校验备份文件…"));
    const qint64 notes = checkRestorable(temp, file);
    // Declining returns a default outcome without logging, and Leftovers deletes the copy.
    if (confirm && !confirm())
        return BackupOutcome{};

    report(control, QStringLiteral("正在恢复账套…"));
    {
        // Clients are kept off the set only while the delta is removed and the file replaced;
        // without a host no one is taken offline.
        const std::unique_ptr<AccountSetHost::Hold> hold =
            m_host ? m_host->TakeOffline(ztdir) : nullptr;
        // A delta left by a backup lock belongs to the database being replaced.
        QFile::remove(database + QStringLiteral(".delta"));
        renameOver(temp, database);
    }
    // Reports the size of the database now in place and the note count found in the check.
    return succeeded(QStringLiteral("恢复账套成功！"), file, QFileInfo(database).size(), notes);
}

qint64 AccountSetBackup::checkRestorable(const QString& temp, const QString& file) const
{
    const auto refused = [&](const QString& message, const QString& why) {
        // The detail is the reason plus the backup file's path.
        return Refusal{kRestoreFailed, message, why + QStringLiteral("：") + file};
    };
    // The engine's validation comes first: it reads a damaged file without harm, while an
    // attachment of our own that fails on a damaged page may not come off it again.
    QString problems;
    try {
        problems = engineErrors(temp);
    } catch (const DbError& e) {
        // isNotDatabase separates a file that is no database from a damaged one.
        throw refused(zn::db::isNotDatabase(e)
                          ? kNotDatabaseText
                          : kDamagedText + QStringLiteral("文件不完整或无法读取"),
                      e.text());
    }
    if (!problems.isEmpty())
        throw refused(kDamagedText + QStringLiteral("数据库引擎校验发现错误"), problems);
    try {
        // Only runs once validation has passed; any engine error here means the file is not an
        // account set.
        zn::db::Connection con = attachAs(m_owner, temp);
        if (!hasAccountTables(con))
            throw refused(kNotDatabaseText, QStringLiteral("缺少账套的数据表"));
        const qint64 notes = countNotes(con);
        con.detach();
        return notes;
    } catch (const DbError& e) {
        throw refused(kNotDatabaseText, e.text());
    }
}

// Meant for service start: each set folder holding data.mdb that no running operation claims loses
// its restore copies and has a leftover backup lock ended; then, with no operation running in the
// process, half-made backups are deleted from backupFolder. Returns one message per action or
// failure.
QStringList AccountSetBackup::Recover(const TServerPaths& paths,
                                      const zn::db::ConnectionSettings& owner,
                                      const QString& backupFolder)
{
    QStringList done;
    const QDir data(paths.DataDir);
    for (const QString& name : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString database = data.filePath(name + QLatin1Char('/') + kDatabaseFile);
        // The key has the same form as claimKey, so a set busy in this process is skipped.
        if (!QFileInfo(database).isFile() || SetClaim::Held(paths.DataDir + name.toLower()))
            continue;
        const QDir folder(data.filePath(name));
        for (const QString& temp :
             folder.entryList({kDatabaseFile + kRestoring + QLatin1Char('*')}, QDir::Files)) {
            if (QFile::remove(folder.filePath(temp)))
                done << QStringLiteral("已删除未完成的恢复文件：") + folder.filePath(temp);
        }
        // Only a database in backup-lock mode has a delta; the others are not opened here.
        if (!QFile::exists(database + QStringLiteral(".delta")))
            continue;
        try {
            zn::db::Connection con = attachAs(owner, database);
            if (backupState(con) != 0) {
                run(con, QStringLiteral("alter database end backup"));
                done << QStringLiteral("已结束账套“%1”数据库的备份锁定").arg(name);
            }
            con.detach();
        } catch (const DbError& e) {
            // A set whose lock cannot be ended is logged and listed, and the loop goes on to the
            // next set.
            ServerLog(e.text() + QStringLiteral("：") + database, paths.LogFile, kLockEndFailed);
            done << QStringLiteral("未能结束账套“%1”数据库的备份锁定：%2").arg(name, e.text());
        }
    }
    const QDir backups(backupFolder);
    // The backup folder may hold part files of any set, so they are removed only when no backup or
    // restore runs at all.
    if (!backupFolder.isEmpty() && backups.exists() && !SetClaim::AnyHeld()) {
        const QStringList half = backups.entryList(
            {QStringLiteral("*.part"), QStringLiteral("*.part-copy")}, QDir::Files);
        for (const QString& name : half) {
            if (QFile::remove(backups.filePath(name)))
                done << QStringLiteral("已删除未完成的备份文件：") + backups.filePath(name);
        }
    }
    return done;
}

}  // namespace zn::server
