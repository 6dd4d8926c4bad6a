#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <QDateTime>
#include <QString>
#include <thread>
#include <vector>

namespace zn::server {

// Bounds of a ServerLogWriter; the defaults serve the service.
struct ServerLogLimits {
    qsizetype queueEntries = 10000;  // waiting entries before new ones are dropped
    qsizetype queueBytes = 8 << 20;  // their text, UTF-16 bytes
    qint64 fullLogBytes = 8 << 20;   // a full-log file is rotated before it would pass this
    int fullLogFiles = 3;            // Log.full.txt, Log.full.1.txt, Log.full.2.txt
};

// The server's error log, written by one thread of its own so that no caller (the accept
// thread least of all) waits for the disk. Every entry goes to two files in the same format:
//  - the log file itself (Log.txt): newest entry on top, the older lines cut to 100, as the
//    client's WriteErrorLog keeps it;
//  - the full log beside it (Log.full.txt): entries appended oldest first, rotated by size, so
//    that a burst of noise cannot push earlier entries out of the record.
// Both files are created with mode 0600, and an existing file's mode is tightened to it. Texts
// pass LogSafeText (digests blanked, cut to about 2 KB).
//
// One process-wide writer per log file: the service holds forPath(logFile) while it exists, and
// WriteServerLog (behind ServerLog) finds it. Without a held writer, WriteServerLog writes the
// entry at once, so tools and tests that run without the service see it straight away.
class ServerLogWriter {
public:
    explicit ServerLogWriter(QString logPath, ServerLogLimits limits = {});
    // Writes everything still queued, then ends the thread.
    ~ServerLogWriter();
    ServerLogWriter(const ServerLogWriter&) = delete;
    ServerLogWriter& operator=(const ServerLogWriter&) = delete;

    // Queues an entry stamped now and returns without touching the files. A full queue drops
    // the entry; the number dropped is logged as soon as the queue has been taken up.
    void write(const QString& detail, qint64 errorNumber);
    // Returns once every entry queued before the call has been written or has failed to be.
    void flush();

    const QString& logPath() const { return m_logPath; }
    quint64 droppedEntries() const;  // since construction
    quint64 failedWrites() const;    // batches that did not reach one of the files

    // The writer of logPath for the whole process, made on first use; it lives while someone
    // holds it. Spellings of one path share a writer.
    static std::shared_ptr<ServerLogWriter> forPath(const QString& logPath);
    // The held writer of logPath, or null.
    static std::shared_ptr<ServerLogWriter> find(const QString& logPath);

private:
    struct Entry {
        QDateTime when;
        QString detail;
        qint64 errorNumber = 0;
    };

    void run();

    const QString m_logPath;
    const ServerLogLimits m_limits;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;     // writer: work or stop
    std::condition_variable m_written;  // flush: a batch is done
    std::vector<Entry> m_queue;
    qsizetype m_queuedBytes = 0;
    quint64 m_queuedCount = 0;   // entries ever queued
    quint64 m_writtenCount = 0;  // of those, written or failed
    quint64 m_droppedPending = 0;
    quint64 m_droppedTotal = 0;
    quint64 m_failedWrites = 0;
    bool m_stopping = false;
    std::thread m_thread;  // last: starts once everything above exists
};

// The full log beside a log file: Log.txt gives Log.full.txt; rotation n > 0 gives
// Log.full.n.txt.
QString FullLogPath(const QString& logPath, int rotation = 0);

// One server log entry: queued to the held writer of logPath, else written at once. Never
// throws; a log that cannot be written is not the caller's failure.
void WriteServerLog(const QString& logPath, const QString& detail, qint64 errorNumber);

}  // namespace zn::server
