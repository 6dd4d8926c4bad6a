/*
 * Tests the server error log writer through temporary folders. A ServerLogWriter takes entries
 * from any thread and writes each one to two files: the short log at the given path, which keeps
 * the newest entry on top and is trimmed, and the full log at FullLogPath, which is appended to
 * and rotated by size. entriesOf parses either file into head and detail pairs and checks the
 * format of every head, so each test reads back exactly what the writer produced. The tests cover
 * order across threads, owner-only file modes, cleaning of statements, rotation, writing out at
 * destruction, unwritable paths, a file that blocks, and the registry that maps a path to its held
 * writer.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

#include "server/serverlog.h"
#include "shared/errorlog.h"
#include "testsupport.h"

using namespace zn::server;

using zn::server::FullLogPath;
using zn::server::ServerLogLimits;
using zn::server::ServerLogWriter;
using zn::server::WriteServerLog;

// Readable failures for Qt strings.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A hex value written as a password inside update statements; the tests check that it never
// reaches either file and that asterisks take its place.
const QString kDigest = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");

// One entry of a log whose details are single lines.
struct Entry {
    // The head line is a timestamp and the error number, as matched by the pattern in entriesOf.
    QString head;
    QString detail;  // without the "    错误内容：" prefix
};

// Reads a log as alternating head and detail lines and pairs them two at a time. Each head must
// match the timestamp-and-number pattern, and each detail must carry the prefix, which is
// stripped. An odd last line is left out of the result but fails the even-count check, so a cut
// entry is reported rather than lost quietly.
std::vector<Entry> entriesOf(const QString& path)
{
    // Static, so the pattern is built once for all calls; the error number may be negative.
    static const QRegularExpression head(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d 错误号：-?\d+$)"));
    const QString prefix = QStringLiteral("    错误内容：");
    const QStringList lines = ReadErrorLogLines(path);
    std::vector<Entry> entries;
    // The condition i + 1 < size stops before a lone last line, so reading the pair never goes
    // past the list.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        EXPECT_TRUE(head.match(lines[i]).hasMatch()) << lines[i].toStdString();
        EXPECT_TRUE(lines[i + 1].startsWith(prefix)) << lines[i + 1].toStdString();
        entries.push_back({lines[i], lines[i + 1].mid(prefix.size())});
    }
    EXPECT_EQ(lines.size() % 2, 0);
    return entries;
}

QStringList detailsOf(const std::vector<Entry>& entries)
{
    QStringList details;
    for (const Entry& e : entries)
        details << e.detail;
    return details;
}

// Returns only the permission bits, such as 0600, or -1 when stat fails, so a missing file never
// matches an expected mode.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(ServerLogWriter, ThousandEntriesFromSeveralThreadsKeepTheEarlierOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.txt"));
    ServerLogWriter log(path);
    // The first entry has its own detail and error number, so it can be found exactly at the front
    // of the full log.
    log.write(QStringLiteral("账套打开失败"), 201101191445);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            // Padding i to three digits makes string order equal to numeric order, which the
            // is_sorted check below relies on: "009" sorts before "010", but "9" would sort after
            // "10".
            for (int i = 0; i < kPerThread; ++i)
                log.write(QStringLiteral("握手失败 %1-%2").arg(t).arg(i, 3, 10, QLatin1Char('0')),
                          0);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Entries are read back only after flush, because write hands them to the writer rather than
    // writing them in the calling thread.
    log.flush();
    EXPECT_EQ(log.droppedEntries(), 0u);
    EXPECT_EQ(log.failedWrites(), 0u);

    const std::vector<Entry> full = entriesOf(FullLogPath(path));
    // 1 + 4 × 250 = 1001 entries, none dropped, so the full log holds every one.
    ASSERT_EQ(full.size(), size_t(1 + kThreads * kPerThread));
    EXPECT_TRUE(full.front().head.endsWith(QStringLiteral("错误号：201101191445")));
    EXPECT_EQ(full.front().detail, QStringLiteral("账套打开失败"));
    // Each thread's entries in the order it wrote them.
    for (int t = 0; t < kThreads; ++t) {
        // The space before the thread number keeps one thread's filter from matching another
        // thread's entries.
        const QStringList mine = detailsOf(full).filter(QStringLiteral("握手失败 %1-").arg(t));
        ASSERT_EQ(mine.size(), kPerThread);
        EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
    }

    // Log.txt: the newest entries on top, cut to 100 older lines plus the newest entry.
    QStringList expected;
    // 51 entries are the newest one plus 50 older ones, which is the 100 older lines at two lines
    // per entry. Iterating from rbegin gives newest first, the order the short log uses.
    for (auto it = full.rbegin(); it != full.rbegin() + 51; ++it)
        expected << it->head << u"    错误内容：" + it->detail;
    EXPECT_EQ(ReadErrorLogLines(path), expected);
    // Lines end in CRLF, the last one included.
    EXPECT_TRUE(zn::test::readFile(path).endsWith("\r\n"));
}

TEST(ServerLogWriter, FilesAreForTheOwnerOnly)
{
    const struct {
        const char* name;
        bool existing;
    } cases[] = {{"new files", false}, {"world-readable files", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Log.txt"));
        const QString fullPath = FullLogPath(path);
        if (c.existing) {
            for (const QString& file : {path, fullPath}) {
                ASSERT_TRUE(zn::test::writeFile(file, "older\r\n"));
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
            }
        }
        {
            // The inner scope destroys the writer, so its entries are on disk before the files are
            // checked.
            ServerLogWriter log(path);
            log.write(QStringLiteral("x"), 1);
        }
        // Both files end at 0600 in either case. Older content is kept: at the bottom of the short
        // log and at the start of the full log.
        EXPECT_EQ(modeOf(path), 0600);
        EXPECT_EQ(modeOf(fullPath), 0600);
        EXPECT_EQ(ReadErrorLogLines(path).endsWith(QStringLiteral("older")), c.existing);
        EXPECT_EQ(zn::test::readFile(fullPath).startsWith("older\r\n"), c.existing);
    }
}

TEST(ServerLogWriter, StatementsAreCleanedInBothFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.txt"));
    // 10 KiB of 'a' after the prefix is far past kLogTextLimit, so this entry must be cut.
    const QString longStatement = u"查询失败 sql: select " + QString(10 * 1024, u'a');
    {
        ServerLogWriter log(path);
        log.write(u"更新失败 sql: update ygzl set mm = '" + kDigest + u"' where ID = 3", 1);
        log.write(longStatement, 2);
    }
    for (const QString& file : {path, FullLogPath(path)}) {
        SCOPED_TRACE(file.toStdString());
        const QString text = QString::fromUtf8(zn::test::readFile(file));
        EXPECT_FALSE(text.contains(kDigest));
        EXPECT_TRUE(text.contains(QStringLiteral("set mm = '********' where ID = 3")));
        // No run of kLogTextLimit + 1 characters from the original may survive, while the
        // truncation note still gives the original length.
        EXPECT_FALSE(text.contains(longStatement.left(kLogTextLimit + 1)));
        EXPECT_TRUE(text.contains(u"（已截断，原文共" + QString::number(longStatement.size())));
        // The margin of 400 leaves room for both heads, the masked update and the note, but not
        // for the uncut statement.
        EXPECT_LT(text.size(), kLogTextLimit + 400);
    }
}

TEST(ServerLogWriter, FullLogRotatesAtItsSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.txt"));
    ServerLogLimits limits;
    // At most 1 KiB per file and three files in all: the current one plus .1 and .2, so .3 must
    // never appear.
    limits.fullLogBytes = 1024;
    limits.fullLogFiles = 3;
    constexpr int kEntries = 60;
    {
        ServerLogWriter log(path, limits);
        for (int i = 1; i <= kEntries; ++i)
            log.write(QStringLiteral("entry %1").arg(i, 3, 10, QLatin1Char('0')), 7);
    }
    // Listed oldest first: .2, then .1, then the current file. Joining their details therefore
    // gives entry numbers in rising order.
    const QStringList files = {FullLogPath(path, 2), FullLogPath(path, 1), FullLogPath(path)};
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("/Log.full.2.txt")));
    EXPECT_FALSE(QFile::exists(FullLogPath(path, 3)));
    // The byte size of one entry as written, taken from the first two lines of the short log.
    // Every "entry NNN" entry has the same length, so this size stands for any of them.
    const qint64 entryBytes = ErrorLogBytes(ReadErrorLogLines(path).mid(0, 2)).size();
    QStringList kept;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const qint64 size = QFileInfo(file).size();
        EXPECT_LE(size, limits.fullLogBytes);
        if (file != files.last()) {
            // Each rotated file must be too full for one more entry, so rotation happens only when
            // the next entry would pass the limit.
            EXPECT_GT(size + entryBytes, limits.fullLogBytes);  // full up to the size
        }
        EXPECT_EQ(modeOf(file), 0600);
        kept += detailsOf(entriesOf(file));
    }
    // The newest entries without a gap; only the oldest went with the rotation.
    ASSERT_FALSE(kept.isEmpty());
    // Fewer than 60 kept shows that rotation dropped the oldest entries.
    ASSERT_LT(kept.size(), kEntries);
    // If 45 entries are kept, the first must be entry 016 and the rest follow it with no gap.
    const int first = kEntries - int(kept.size()) + 1;
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], QStringLiteral("entry %1").arg(first + i, 3, 10, QLatin1Char('0')));
}

TEST(ServerLogWriter, DestructorWritesWhatIsQueued)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.txt"));
    constexpr int kEntries = 500;
    {
        // 500 entries are handed over and the writer is destroyed at once; the check below needs
        // every one on disk, the last included.
        ServerLogWriter log(path);
        for (int i = 0; i < kEntries; ++i)
            log.write(QString::number(i), 1);
    }
    const QStringList details = detailsOf(entriesOf(FullLogPath(path)));
    ASSERT_EQ(details.size(), kEntries);
    EXPECT_EQ(details.last(), QString::number(kEntries - 1));
}

TEST(ServerLogWriter, UnwritablePlaceNeitherThrowsNorHangs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(zn::test::writeFile(dir.filePath(QStringLiteral("afile")), "x"));
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("missing/Log.txt"))},
        {"folder below a file", dir.filePath(QStringLiteral("afile/sub/Log.txt"))},
        {"a folder as log file", dir.path()},
        {"empty path", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each of the 20 writes must return without throwing, and flush then leaves at least
            // one failure counted.
            ServerLogWriter log(c.path);
            for (int i = 0; i < 20; ++i)
                EXPECT_NO_THROW(log.write(QStringLiteral("x"), 1));
            log.flush();
            EXPECT_GE(log.failedWrites(), 1u);
        }
        // The free function must also take the failure without throwing.
        EXPECT_NO_THROW(WriteServerLog(c.path, QStringLiteral("x"), 1));
    }
    // Nothing was created anywhere.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("afile")}));
    // With the folder itself given as the log path, the full log would sit beside that folder in
    // its parent, so that spot is checked too.
    EXPECT_FALSE(QFile::exists(
        QFileInfo(dir.path()).dir().filePath(QFileInfo(FullLogPath(dir.path())).fileName())));
}

// The read end of a named pipe; opening it lets a writer blocked on the pipe go on.
class PipeReader {
public:
    explicit PipeReader(QString path) : m_path(std::move(path)) {}
    ~PipeReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    // O_NONBLOCK lets the read end open while no writer has the pipe open yet. Once it is open, a
    // writer blocked in opening the pipe can go on.
    bool open()
    {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
        return m_fd >= 0;
    }

private:
    QString m_path;
    int m_fd = -1;
};

TEST(ServerLogWriter, StuckFileDoesNotHoldUpCallers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.txt"));
    // Opening a pipe without a reader blocks, as a hung network share would.
    const QString pipe = FullLogPath(path);
    // The full log path is made a FIFO, so the writer's open of it blocks until a reader appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    PipeReader reader(pipe);
    ServerLogLimits limits;
    // A 16-entry queue bounds what can pile up, so most of the 1000 writes must be dropped rather
    // than wait.
    limits.queueEntries = 16;  // what reaches the pipe stays below its buffer
    auto log = std::make_unique<ServerLogWriter>(path, limits);

    log->write(QStringLiteral("第一条"), 1);
    auto caller = std::async(std::launch::async, [&log] {
        for (int i = 0; i < 1000; ++i)
            log->write(QStringLiteral("噪声"), 0);
    });
    // A hang guard only: the writes return at once or never.
    const bool returned = caller.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    ASSERT_TRUE(reader.open());
    EXPECT_TRUE(returned);
    caller.wait();
    const quint64 dropped = log->droppedEntries();
    // 1000 − 2 × 16 = 968 is the lowest drop count accepted.
    EXPECT_GE(dropped, 1000u - 2 * limits.queueEntries);
    // Resetting destroys the writer, which writes out what is queued along with the notes of the
    // drops.
    log.reset();

    // Every entry is either in the log or counted in a note of the drops.
    const QStringList details = detailsOf(entriesOf(path));
    ASSERT_FALSE(details.isEmpty());
    // The short log is newest first, so the first entry written comes last and a drop note is on
    // top.
    EXPECT_EQ(details.last(), QStringLiteral("第一条"));
    EXPECT_TRUE(details.first().startsWith(QStringLiteral("日志队列已满")));
    static const QRegularExpression note(QStringLiteral("^日志队列已满，(\\d+) 条记录未写入$"));
    quint64 noted = 0;
    for (const QString& d : details) {
        if (const auto m = note.match(d); m.hasMatch())
            noted += m.captured(1).toULongLong();
    }
    // The counts in all the notes must add up to droppedEntries, and the noise entries written
    // plus those dropped must make 1000, so no entry goes missing without being counted.
    EXPECT_EQ(noted, dropped);
    EXPECT_EQ(details.count(QStringLiteral("噪声")) + dropped, 1000u);
}

TEST(ServerLogRegistry, HeldWriterServesEverySpellingOfThePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.txt"));
    // No writer is held for this path yet.
    EXPECT_EQ(ServerLogWriter::find(path), nullptr);

    // Without a writer the entry is on disk when the call returns.
    WriteServerLog(path, u"sql: update ygzl set mm = '" + kDigest + u"'", 1);
    // With no held writer, WriteServerLog writes in the calling thread, masks the value and
    // creates both files as owner-only.
    EXPECT_EQ(detailsOf(entriesOf(path)),
              QStringList({QStringLiteral("sql: update ygzl set mm = '********'")}));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(FullLogPath(path)), 0600);

    {
        // forPath hands out one shared writer per path. The same path spelled with "/./" resolves
        // to the same writer, and find sees it while it is held.
        const auto held = ServerLogWriter::forPath(path);
        EXPECT_EQ(ServerLogWriter::forPath(dir.path() + QStringLiteral("/./Log.txt")), held);
        EXPECT_EQ(ServerLogWriter::find(path), held);
        // With a writer held, WriteServerLog goes through that writer, so flush comes before the
        // files are read back.
        WriteServerLog(path, QStringLiteral("queued"), 2);
        held->flush();
        EXPECT_EQ(detailsOf(entriesOf(FullLogPath(path))).last(), QStringLiteral("queued"));
        EXPECT_EQ(detailsOf(entriesOf(path)).first(), QStringLiteral("queued"));
    }
    // Once the only holder leaves the scope, find returns null again.
    EXPECT_EQ(ServerLogWriter::find(path), nullptr);
}

}  // namespace
