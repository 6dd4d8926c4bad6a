/*
 * Writes server log entries to two files: a short log rewritten with new entries on top, and a
 * full log appended to and rotated by size. ServerLogWriter queues entries under its mutex; its
 * own thread swaps out the whole queue, writes it as one batch with the lock released, then
 * advances m_writtenCount and wakes flush callers. A process-wide registry of weak pointers, keyed
 * by cleaned absolute path, lets WriteServerLog find a held writer; without one, the entry is
 * written at once on the calling thread. One file mutex serializes every write on either path.
 */
#include "server/serverlog.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>

#include "shared/errorlog.h"

namespace zn::server {

namespace {

Q_LOGGING_CATEGORY(lcLog, "zelmor.server.log")

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The log's own notes, like transport events, are no failure of a method.
constexpr qint64 kLogEvent = 0;
// Bookkeeping of a queued entry besides its text.
constexpr qsizetype kEntryOverhead = 64;

using EntryLines = std::vector<QStringList>;

// A writer's thread and a direct write must not interleave in one file.
QMutex& fileMutex()
{
    // A function-local static is built on first use, thread-safely, so no static initialization
    // order matters.
    static QMutex mutex;
    return mutex;
}

void rotateFullLog(const QString& logPath, int files)
{
    // With files 3, .full.2 is removed, then .1 becomes .2 and the base becomes .1; going from
    // high to low means no rename lands on a file not yet moved. With files 1 or less, the current
    // full log itself is removed.
    QFile::remove(FullLogPath(logPath, std::max(files, 1) - 1));
    for (int i = files - 2; i >= 0; --i)
        QFile::rename(FullLogPath(logPath, i), FullLogPath(logPath, i + 1));
}

bool appendToFullLog(const QString& logPath, const EntryLines& entries,
                     const ServerLogLimits& limits)
{
    QFile f(FullLogPath(logPath));
    // The open permissions apply only when the file is created, so setPermissions also tightens an
    // existing file.
    const auto open = [&f] {
        return f.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly) &&
               f.setPermissions(kOwnerOnly);
    };
    if (!open())
        return false;
    qint64 size = f.size();
    for (const QStringList& lines : entries) {
        const QByteArray bytes = ErrorLogBytes(lines);
        // Rotation needs a non-empty file, so an entry larger than fullLogBytes goes into a fresh
        // file instead of rotating endlessly; at 8 MiB minus 100 bytes, a 200-byte entry rotates
        // first.
        if (size > 0 && size + bytes.size() > limits.fullLogBytes) {
            const bool flushed = f.flush();
            f.close();
            rotateFullLog(logPath, limits.fullLogFiles);
            if (!flushed || !open())
                return false;
            size = f.size();
        }
        if (f.write(bytes) != bytes.size())
            return false;
        size += bytes.size();
    }
    return f.flush();
}

bool rewriteLog(const QString& logPath, const EntryLines& entries)
{
    // The whole short log is read and rewritten each time; prepending in batch order leaves the
    // newest entry on top.
    QStringList lines = ReadErrorLogLines(logPath);
    for (const QStringList& entry : entries)
        PrependErrorLogEntry(lines, entry);
    const QByteArray bytes = ErrorLogBytes(lines);
    QSaveFile f(logPath);
    // QSaveFile writes a temporary file and renames it on commit; the fallback writes in place
    // where no temporary file can be made.
    f.setDirectWriteFallback(true);
    return f.open(QIODevice::WriteOnly) && f.setPermissions(kOwnerOnly) &&
           f.write(bytes) == bytes.size() && f.commit();
}

// True when both files took every entry.
bool writeEntries(const QString& logPath, const EntryLines& entries, const ServerLogLimits& limits)
{
    // A folder as log path would put the full log beside it, outside the data folder.
    if (logPath.isEmpty() || QFileInfo(logPath).isDir())
        return false;
    try {
        const QMutexLocker lock(&fileMutex());
        // The full log's result is kept rather than returned early, so the short log is still
        // rewritten; true needs both.
        const bool full = appendToFullLog(logPath, entries, limits);
        return rewriteLog(logPath, entries) && full;
    } catch (const std::exception&) {
        return false;
    }
}

QString registryKey(const QString& logPath)
{
    // Cleaning the absolute path makes different spellings of one file, such as a/../a/Log.txt and
    // a/Log.txt, one key.
    return QDir::cleanPath(QFileInfo(logPath).absoluteFilePath());
}

struct Registry {
    QMutex mutex;
    // Weak pointers never keep a writer alive; expired entries are erased by find.
    QHash<QString, std::weak_ptr<ServerLogWriter>> writers;
};

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

ServerLogWriter::ServerLogWriter(QString logPath, ServerLogLimits limits)
    : m_logPath(std::move(logPath)), m_limits(limits), m_thread(&ServerLogWriter::run, this)
{
}

ServerLogWriter::~ServerLogWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        // Setting the flag under the mutex means the thread cannot test its predicate and then
        // miss the notify.
        m_stopping = true;
    }
    m_wake.notify_one();
    // run returns only once the queue is empty, so this blocks until everything queued is written
    // or has failed.
    m_thread.join();
}

void ServerLogWriter::write(const QString& detail, qint64 errorNumber)
{
    Entry entry{QDateTime::currentDateTime(), LogSafeText(detail), errorNumber};
    // A 100-character detail is estimated at 200 + 64 = 264 bytes.
    const qsizetype bytes = entry.detail.size() * qsizetype(sizeof(QChar)) + kEntryOverhead;
    {
        const std::lock_guard lock(m_mutex);
        // Dropping the newest keeps what came first, which is usually the cause.
        if (!m_queue.empty() && (qsizetype(m_queue.size()) >= m_limits.queueEntries ||
                                 m_queuedBytes + bytes > m_limits.queueBytes)) {
            ++m_droppedPending;
            ++m_droppedTotal;
            return;
        }
        m_queue.push_back(std::move(entry));
        m_queuedBytes += bytes;
        // Only accepted entries are counted, so flush never waits for a dropped one.
        ++m_queuedCount;
    }
    m_wake.notify_one();
}

void ServerLogWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // The target is fixed now, so entries queued after the call are not waited for.
    const quint64 target = m_queuedCount;
    m_written.wait(lock, [&] { return m_writtenCount >= target; });
}

quint64 ServerLogWriter::droppedEntries() const
{
    const std::lock_guard lock(m_mutex);
    return m_droppedTotal;
}

quint64 ServerLogWriter::failedWrites() const
{
    const std::lock_guard lock(m_mutex);
    return m_failedWrites;
}

void ServerLogWriter::run()
{
    bool failing = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Even when stopping, a non-empty queue keeps the loop running until it is drained.
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;  // stopping, and everything is written
        std::vector<Entry> batch;
        // The swap leaves m_queue empty, so callers keep queuing during disk I/O; the byte total
        // resets because every entry has left.
        batch.swap(m_queue);
        m_queuedBytes = 0;
        // Drops happen only while the queue is full, so the note follows everything in it.
        if (m_droppedPending > 0) {
            batch.push_back({QDateTime::currentDateTime(),
                             QStringLiteral("日志队列已满，%1 条记录未写入").arg(m_droppedPending),
                             kLogEvent});
            m_droppedPending = 0;
        }
        // Captured under the lock, this matches the entries in the batch; anything queued during
        // the write has a higher number and waits for the next batch.
        const quint64 upTo = m_queuedCount;
        lock.unlock();

        EntryLines lines;
        lines.reserve(batch.size());
        for (const Entry& e : batch)
            lines.push_back(ErrorLogLines(e.when, e.detail, e.errorNumber));
        const bool ok = writeEntries(m_logPath, lines, m_limits);
        // One warning per spell of failures, not one per batch.
        if (!ok && !failing)
            qCWarning(lcLog) << "cannot write the log" << m_logPath;
        // A success resets the spell, so the next failure warns again.
        failing = !ok;

        lock.lock();
        if (!ok)
            ++m_failedWrites;
        // Advanced even on failure, so flush returns after a failed batch too.
        m_writtenCount = upTo;
        m_written.notify_all();
    }
}

std::shared_ptr<ServerLogWriter> ServerLogWriter::forPath(const QString& logPath)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    // operator[] inserts an empty weak pointer on first use; locking it yields null, so a writer
    // is made and stored.
    std::weak_ptr<ServerLogWriter>& slot = r.writers[registryKey(logPath)];
    if (auto writer = slot.lock())
        return writer;
    // Built with the path as given and default limits; only the key is cleaned.
    auto writer = std::make_shared<ServerLogWriter>(logPath);
    slot = writer;
    return writer;
}

std::shared_ptr<ServerLogWriter> ServerLogWriter::find(const QString& logPath)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    const auto it = r.writers.find(registryKey(logPath));
    if (it == r.writers.end())
        return nullptr;
    auto writer = it->lock();
    if (!writer)
        r.writers.erase(it);
    return writer;
}

QString FullLogPath(const QString& logPath, int rotation)
{
    const QFileInfo info(logPath);
    // completeBaseName stops at the last dot: Log.txt with rotation 2 gives Log.full.2.txt, and
    // a.tar.gz gives a.tar.full.gz.
    QString name = info.completeBaseName() + QStringLiteral(".full");
    if (rotation > 0)
        name += QLatin1Char('.') + QString::number(rotation);
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return QDir(info.path()).filePath(name);
}

void WriteServerLog(const QString& logPath, const QString& detail, qint64 errorNumber)
{
    try {
        // find never creates a writer, so a writer no one holds is bypassed.
        if (const auto writer = ServerLogWriter::find(logPath)) {
            writer->write(detail, errorNumber);
            return;
        }
        const EntryLines entry{
            ErrorLogLines(QDateTime::currentDateTime(), LogSafeText(detail), errorNumber)};
        // The direct path uses the default limits for rotation.
        if (!writeEntries(logPath, entry, ServerLogLimits{}))
            qCWarning(lcLog) << "cannot write the log" << logPath;
    } catch (const std::exception&) {
    }
}

}  // namespace zn::server
