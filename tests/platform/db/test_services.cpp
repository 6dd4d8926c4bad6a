/*
 * GoogleTest cases for the database service helpers that handle raw file copies taken in
 * backup-lock mode. restorePageCopy writes such a copy out as a new plain database, and
 * fixUpPageCopy turns one into a plain database in place. validateDatabase returns the engine's
 * validation report, while hasValidationErrors and isNotDatabase classify reports and errors. The
 * Services fixture builds a page copy from a DbTest database, and countIn attaches to any file to
 * count the rows of its table t.
 */
#include <QFile>

#include "dbfixture.h"
#include "platform/db/services.h"

namespace zn::db::test {

namespace {

class Services : public DbTest {
protected:
    // A path inside the test's temporary folder; the file need not exist.
    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    // Attaches with default settings to whichever file is named, so it works on copies as well as
    // on the fixture's own database.
    int countIn(const QString& database)
    {
        ConnectionSettings s;
        s.database = database;
        Connection con = Connection::attach(s);
        return test::select(con, QStringLiteral("select count(*) from t")).value(0, 0).toInt();
    }
    // A raw copy of the database taken while it is in backup-lock mode, with rows written
    // before and after the lock.
    void pageCopy(const QString& copy, int before, int after)
    {
        exec(QStringLiteral("create table t (id integer, txt varchar(100))"));
        // Each insert runs and commits on its own, with an 80-character text per row.
        const auto insert = [this](int from, int count) {
            for (int i = from; i < from + count; ++i)
                exec(QStringLiteral("insert into t values (?, ?)"),
                     {i, QString(80, QLatin1Char('x'))});
        };
        insert(0, before);
        // The file is copied between begin and end backup, so rows inserted after the lock must be
        // absent from the copy, which the tests check by counting.
        exec(QStringLiteral("alter database begin backup"));
        // An ASSERT inside a void helper returns only from pageCopy, not from the calling test.
        ASSERT_TRUE(QFile::copy(settings().database, copy));
        insert(before, after);
        exec(QStringLiteral("alter database end backup"));
    }
    // Default service settings, passed unchanged to every service call.
    ServiceSettings service;
};

}  // namespace

TEST_F(Services, PageCopyBecomesAPlainDatabaseWithTheRowsBeforeTheLock)
{
    // 500 rows before the lock and 300 after: the restored copy must hold 500, while the source
    // keeps all 800.
    pageCopy(file("raw.fdb"), 500, 300);
    const QString restored = file("restored.fdb");
    restorePageCopy(service, file("raw.fdb"), restored);
    EXPECT_EQ(countIn(restored), 500);
    // A sound database gives an empty report.
    EXPECT_EQ(validateDatabase(service, restored), QString());
    // The restored file is no longer in backup-lock mode: writes go to it and stay.
    {
        ConnectionSettings s;
        s.database = restored;
        Connection con = Connection::attach(s);
        test::exec(con, QStringLiteral("insert into t values (1, 'y')"));
        // Backup state 0 is checked after a write, which shows the restored database is out of
        // backup-lock mode.
        EXPECT_EQ(test::select(con, QStringLiteral("select mon$backup_state from mon$database"))
                      .value(0, 0)
                      .toInt(),
                  0);
    }
    // No delta file is left beside the restored database.
    EXPECT_FALSE(QFile::exists(restored + QStringLiteral(".delta")));
    EXPECT_EQ(countIn(settings().database), 800);
}

TEST_F(Services, PageCopyIsFixedUpInPlaceAndOtherFilesAreLeftAsTheyAre)
{
    pageCopy(file("raw.fdb"), 200, 100);
    // Returns true when it changed the file; the fixed copy then holds the 200 rows written before
    // the lock.
    ASSERT_TRUE(fixUpPageCopy(file("raw.fdb")));
    EXPECT_EQ(countIn(file("raw.fdb")), 200);
    EXPECT_EQ(validateDatabase(service, file("raw.fdb")), QString());
    {
        ConnectionSettings s;
        s.database = file("raw.fdb");
        Connection con = Connection::attach(s);
        EXPECT_EQ(test::select(con, QStringLiteral("select mon$backup_state from mon$database"))
                      .value(0, 0)
                      .toInt(),
                  0);
    }
    // A plain database, a fixed copy a second time, a short file and a text file stay as they
    // are.
    QFile text(file("short.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(30, 'a'));
    text.close();
    // Four inputs: the fixture's plain database, raw.fdb already fixed, a 30-byte text file and a
    // missing path. For each, fixUpPageCopy must return false and the first 64 bytes must stay as
    // they were; a missing file reads as an empty array both times.
    for (const QString& path :
         {settings().database, file("raw.fdb"), file("short.txt"), file("missing.fdb")}) {
        QFile f(path);
        const QByteArray before = f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
        f.close();
        EXPECT_FALSE(fixUpPageCopy(path)) << path.toStdString();
        const QByteArray after = f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
        EXPECT_EQ(after, before) << path.toStdString();
    }
}

TEST_F(Services, RestoreRefusesAnExistingTarget)
{
    // Ten rows and nothing after the lock; the throw must come from the existing target, whose
    // contents must survive.
    pageCopy(file("raw.fdb"), 10, 0);
    QFile existing(file("there.fdb"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    EXPECT_THROW(restorePageCopy(service, file("raw.fdb"), file("there.fdb")), DbError);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep"));
}

TEST_F(Services, ValidationOfWhatIsNoDatabaseThrows)
{
    QFile text(file("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(20000, 'a'));
    text.close();
    for (const QString& path : {file("notes.txt"), file("missing.fdb")}) {
        try {
            validateDatabase(service, path);
            ADD_FAILURE() << path.toStdString();
        } catch (const DbError& e) {
            // isNotDatabase must be true for the text file and false for the missing file, so a
            // missing path gives a different kind of error.
            EXPECT_EQ(isNotDatabase(e), path.endsWith(QStringLiteral(".txt"))) << e.what();
        }
    }
    // A failed restore from a non-database leaves no target file behind.
    EXPECT_THROW(restorePageCopy(service, file("notes.txt"), file("r.fdb")), DbError);
    EXPECT_FALSE(QFile::exists(file("r.fdb")));
}

TEST_F(Services, ValidationReportsADamagedDatabase)
{
    exec(QStringLiteral("create table t (id integer, txt varchar(100))"));
    exec(QStringLiteral("create index ix_t on t (id)"));
    for (int i = 0; i < 2000; ++i)
        exec(QStringLiteral("insert into t values (?, ?)"), {i, QString(80, QLatin1Char('x'))});
    // Detached before the file is validated and then overwritten directly.
    m_conn.detach();
    const QString path = settings().database;
    EXPECT_EQ(validateDatabase(service, path), QString());
    // Garbage over the start of every page in the second half of the file.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Treats the file as 8192-byte pages and writes 480 bytes at offset 32 of each page from the
    // middle page onward; for example, a 100-page file has pages 50 to 99 overwritten.
    for (qint64 page = f.size() / 8192 / 2; page < f.size() / 8192; ++page) {
        ASSERT_TRUE(f.seek(page * 8192 + 32));
        f.write(QByteArray(480, char(0x5a)));
    }
    f.close();
    // The engine either reports what it found or cannot get through the file at all.
    bool refused = false;
    // Either outcome counts as refusal: a report with errors, or a DbError that is not the
    // not-a-database kind.
    try {
        const QString report = validateDatabase(service, path);
        refused = hasValidationErrors(report);
        EXPECT_TRUE(report.contains(QStringLiteral("errors"))) << report.toStdString();
    } catch (const DbError& e) {
        refused = !isNotDatabase(e);
    }
    EXPECT_TRUE(refused);
}

TEST(ValidationReport, WarningsAloneAreNoErrors)
{
    const struct {
        const char* report;
        bool errors;
    } cases[] = {
        {"", false},
        {"Summary of validation errors\n-\tNumber of database page warnings\t: 2", false},
        {"Summary of validation errors\n-\tNumber of index page errors\t: 8", true},
        {"Summary of validation errors\n-\tNumber of record level errors\t: 1\n"
         "-\tNumber of data page warnings\t: 1",
         true},
        {"something unexpected", true},
    };
    // An empty report passes, warning counts alone pass, any error count fails even beside a
    // warning, and text that is no recognized summary counts as having errors.
    for (const auto& c : cases)
        EXPECT_EQ(hasValidationErrors(QString::fromUtf8(c.report)), c.errors) << c.report;
}

}  // namespace zn::db::test
