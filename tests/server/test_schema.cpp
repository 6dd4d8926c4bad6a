/*
 * Exercises the databases that ensureDatabases builds: the master file main.mdb and the account
 * template data.mdb. SchemaTest creates both once per suite in a shared temporary folder. Each
 * test then works on its own copy of data.mdb through m_conn, and most tests seed it with
 * addBasicData first. The tests check what the schema refuses, by the error texts that DbError and
 * errorOf carry. They also check which columns triggers keep up to date, what the views add to the
 * tables, and what the record procedures return. The master file is not copied, so rows written to
 * it stay visible to later tests in the same run.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "../platform/db/dbfixture.h"
#include "server/adminpassword.h"
#include "server/dbfiles.h"
#include "server/schemaupgrade.h"

using namespace zn::server;

using namespace zn::db;
using zn::data::Decimal;
using zn::data::MemDataSet;
using zn::db::test::errorOf;
using zn::db::test::exec;
using zn::db::test::select;
using zn::server::createDatabaseFile;
using zn::server::ensureDatabases;

namespace {

// Collects the field names in column order, so a test can compare the whole shape of a result with
// one QStringList equality; an empty data set gives an empty list.
QStringList fieldNames(const MemDataSet& ds)
{
    QStringList names;
    for (int i = 0; i < ds.fieldCount(); ++i)
        names.append(ds.field(i).name);
    return names;
}

// Only the database path is set; every other member keeps the default of ConnectionSettings.
ConnectionSettings at(const QString& path)
{
    ConnectionSettings s;
    s.database = path;
    return s;
}

// Going through Decimal gives texts with the column's scale, which is what the expected strings
// below compare, e.g. a receivable of 45 reads "45.0000".
QString decimalText(const QVariant& v)
{
    return v.value<Decimal>().toString();
}

// The databases ensureDatabases makes, once per run; each test works on a copy of the template,
// as a new account set does.
class SchemaTest : public ::testing::Test {
protected:
    // Runs once before the first SchemaTest; the directory lives on the heap so it outlives each
    // test and is only removed in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_dataDir = new QTemporaryDir;
        QString error;
        // The error text from ensureDatabases is streamed into the failure message, so a broken
        // schema script shows its database error here.
        ASSERT_TRUE(ensureDatabases(s_dataDir->path(), ConnectionSettings{}, &error))
            << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder with both database files.
        delete s_dataDir;
        s_dataDir = nullptr;
    }

    // Each test gets a fresh copy of the template, so writes never reach the shared file or leak
    // into other tests.
    void SetUp() override
    {
        // The directory must be valid before filePath is used; the ASSERT ends SetUp otherwise.
        ASSERT_TRUE(m_dir.isValid());
        const QString copy = m_dir.filePath(QStringLiteral("data.mdb"));
        ASSERT_TRUE(QFile::copy(s_dataDir->filePath(QStringLiteral("data.mdb")), copy));
        // Attached only after the copy succeeded, since a failed ASSERT returns from SetUp first.
        m_conn = Connection::attach(at(copy));
    }

    // Tests open the master directly, not a copy, so rows they insert there remain for the rest of
    // the run.
    static QString masterPath() { return s_dataDir->filePath(QStringLiteral("main.mdb")); }

    // The default employee of a new account set, partners, employees, categories and one note.
    void addBasicData()
    {
        // Order matters: categories come before the records that name them, the partners and the
        // employee come before the note that names them in khmc, jsr and cydw, and the header L1
        // comes before its lines. The lines give the worked totals used later: sl 4 + 30 = 34 and
        // je 10 + 90 = 100, while the header's 100 - 10 - 20 leaves 70 outstanding.
        const char* statements[] = {
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement on two lines
            "insert into ygzl(id, ygxm, kdl, qx) values (001, '默认员工', 1,"
            "'1111111111111111111111111111111111111111111111111111111111111111111')",
            "insert into spfl (lbbh, lbmc, flbh, cc) values ('C1', '食品', null, 1)",
            "insert into spfl (lbbh, lbmc, flbh, cc) values ('C2', '饮料', 'C1', 2)",
            "insert into spfl (lbbh, lbmc, flbh, cc) values ('C3', '茶', 'C2', 3)",
            "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('W1', '客户', null, 1)",
            "insert into ygfl (lbbh, lbmc, flbh, cc) values ('Y1', '销售部', null, 1)",
            "insert into spzl (id, spmc, xhgg, lbbh) values ('P1', '绿茶', '500ml', 'C3')",
            "insert into spzl (id, spmc, xhgg, lbbh) values ('P2', '可乐', null, 'C2')",
            "insert into spzl (id, spmc) values ('P3', '杂项')",
            "insert into wldwzl (id, dwmc, lbbh) values ('D1', '甲公司', 'W1')",
            "insert into wldwzl (id, dwmc) values ('D2', '快运')",
            "insert into ygzl (id, ygxm, lbbh, kdl) values ('E1', '张三', 'Y1', 0)",
            "insert into shdzb (lsh, djbh, khmc, jsr, cydw, djje, yhje, yisje, ywrq) values "
            "('L1', 'No.1', '甲公司', '张三', '快运', 100, 10, 20, '2011-2-27')",
            "insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values "
            "('L1', 1, '绿茶', '500ml', 2.5, 4, 10)",
            "insert into shdcb (lsh, xh, spmc, dj, sl, je) values ('L1', 2, '可乐', 3, 30, 90)",
        };
        // Statements run one at a time through the fixture helper, in array order.
        for (const char* sql : statements)
            exec(m_conn, QString::fromUtf8(sql));
    }

    // Reads the first column of the first row as an int, which suits count(*) queries; one keeps
    // the raw QVariant so timestamps can be compared exactly.
    int count(const QString& sql) { return select(m_conn, sql).value(0, 0).toInt(); }
    QVariant one(const QString& sql) { return select(m_conn, sql).value(0, 0); }

    // Shared by every SchemaTest and set only by SetUpTestSuite.
    static QTemporaryDir* s_dataDir;
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the connection closes before the
    // temporary folder is deleted.
    Connection m_conn;
};

QTemporaryDir* SchemaTest::s_dataDir = nullptr;

}  // namespace

// ---------------------------------------------------------------- creating the files

TEST_F(SchemaTest, MasterDatabaseHoldsTheDefaultAdministrationPasswordAsADigest)
{
    // Uses the suite's master file, which ensureDatabases filled with its single password row.
    Connection master = Connection::attach(at(masterPath()));
    const auto ds = select(master, QStringLiteral("select * from ZTGLMM"));
    ASSERT_EQ(ds.rowCount(), 1);
    const QString stored = ds.value(0, 0).toString();
    // The stored value must not contain the password text itself; only VerifyAdminPassword can
    // match it.
    EXPECT_FALSE(stored.contains(QStringLiteral("735")));
    EXPECT_TRUE(VerifyAdminPassword(QStringLiteral("735"), stored));
    // The password column has to be wide enough to hold a digest, at least 100 characters.
    EXPECT_GE(ds.field(0).size, 100);
}

// Writes to the shared master; the final row count of 2 holds because no other test in this suite
// inserts into ztlb.
TEST_F(SchemaTest, AccountSetListChecksNamesAndFolders)
{
    Connection master = Connection::attach(at(masterPath()));
    const QString insert = QStringLiteral(
        "insert into ztlb(ztm, ztdir, bz, jlrq) values (?, ?, '', current_timestamp)");
    // The first account set; the cases below collide with its name or folder, or break the folder
    // rule.
    exec(master, insert, {QStringLiteral("总账"), QStringLiteral("shop01")});
    // Each case names the constraint text expected in the refusal of an insert that reuses name
    // and folder values.
    const struct {
        const char* name;
        const char* ztm;
        const char* ztdir;
        const char* expected;
    } cases[] = {
        {"sameNameOtherCase", "总账", "shop02", "PRIMARY or UNIQUE KEY"},
        {"sameFolder", "分店", "shop01", "PRIMARY or UNIQUE KEY"},
        {"folderWithHyphen", "分店", "shop-2", "CK_ZTLB_ZTDIR"},
        {"folderInCapitals", "分店", "Shop2", "CK_ZTLB_ZTDIR"},
    };
    // errorOf returns the database error text, so each case is checked for the constraint name it
    // should mention.
    for (const auto& c : cases) {
        const QString text =
            errorOf(master, insert, {QString::fromUtf8(c.ztm), QString::fromUtf8(c.ztdir)});
        EXPECT_TRUE(text.contains(QLatin1String(c.expected)))
            << c.name << ": " << text.toStdString();
    }
    // "Abc" is accepted, and then "ABC" with a different folder is refused, so the uniqueness of
    // ztm ignores letter case.
    exec(master, insert, {QStringLiteral("Abc"), QStringLiteral("abc")});
    EXPECT_FALSE(
        errorOf(master, insert, {QStringLiteral("ABC"), QStringLiteral("abc2")}).isEmpty());
    // Only the two accepted inserts are present, and jlrq is filled from current_timestamp.
    const auto ds = select(master, QStringLiteral("select * from ZTLB order by jlrq asc"));
    EXPECT_EQ(fieldNames(ds), (QStringList{"ZTM", "ZTDIR", "BZ", "JLRQ"}));
    EXPECT_EQ(ds.rowCount(), 2);
    EXPECT_TRUE(ds.value(0, 3).toDateTime().isValid());
}

// Uses its own folder rather than the fixture, because it needs a data folder that does not exist
// yet.
TEST(EnsureDatabases, CreatesMissingFilesOnlyAndLeavesExistingOnesAlone)
{
    QTemporaryDir dir;
    const QString dataDir = dir.filePath(QStringLiteral("data"));  // made on the way
    QString error;
    ASSERT_TRUE(ensureDatabases(dataDir, ConnectionSettings{}, &error)) << error.toStdString();
    const QString master = QDir(dataDir).filePath(QStringLiteral("main.mdb"));
    {
        Connection conn = Connection::attach(at(master));
        // Stores a password in the clear, so the second ensureDatabases call has one to convert.
        exec(conn, QStringLiteral("update ztglmm set mm = 'changed'"));
    }
    // Removing the template shows that a second run recreates a missing file while keeping the
    // existing master and its changed row.
    QFile::remove(QDir(dataDir).filePath(QStringLiteral("data.mdb")));
    ASSERT_TRUE(ensureDatabases(dataDir, ConnectionSettings{}, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(dataDir).filePath(QStringLiteral("data.mdb"))));
    Connection conn = Connection::attach(at(master));
    // A password kept in the clear, as older master databases did, is stored as its digest.
    const QString stored =
        select(conn, QStringLiteral("select mm from ztglmm")).value(0, 0).toString();
    EXPECT_TRUE(IsAdminPasswordHashed(stored)) << stored.toStdString();
    EXPECT_TRUE(VerifyAdminPassword(QStringLiteral("changed"), stored));
    // The digest itself does not verify as a password.
    EXPECT_FALSE(VerifyAdminPassword(stored, stored));
    // Exactly the two database files are left, with no temporary or backup files beside them.
    EXPECT_EQ(QDir(dataDir).entryList(QDir::Files), (QStringList{"data.mdb", "main.mdb"}));
}

TEST(EnsureDatabases, FailedCreationLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.mdb"));
    QString error;
    // The misspelled second statement makes the whole creation fail, so the table made by the
    // first statement must not survive as a file.
    EXPECT_FALSE(createDatabaseFile(
        path, QStringLiteral("create table a (x int);\ncreate tabel b (x int);"), {}, &error));
    // The text of the database's parse error is passed back through error.
    EXPECT_TRUE(error.contains(QStringLiteral("Token unknown"))) << error.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // An empty script is refused too, again without leaving a file.
    EXPECT_FALSE(createDatabaseFile(path, QString(), {}, &error));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A plain file where a folder or database is expected blocks both entry points.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // ensureDatabases refuses a data folder path that is a file and fills error.
    EXPECT_FALSE(ensureDatabases(blocker.fileName(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // createDatabaseFile refuses a target that already exists, even with a valid script.
    EXPECT_FALSE(createDatabaseFile(blocker.fileName(),
                                    QStringLiteral("select 1 from rdb$database;"), {}, &error));
}

TEST_F(SchemaTest, TemplateHoldsSystemCategoriesSettingsAndRuleButNoEmployee)
{
    // Each of the three category tables starts with a single row at level 0 that has no parent and
    // a non-empty name.
    for (const char* table : {"spfl", "wldwfl", "ygfl"}) {
        const auto ds =
            select(m_conn,
                   QStringLiteral("select lbbh, lbmc, flbh, cc from %1").arg(QLatin1String(table)));
        ASSERT_EQ(ds.rowCount(), 1) << table;
        EXPECT_EQ(ds.value(0, 3).toInt(), 0) << table;
        EXPECT_FALSE(ds.value(0, 2).isValid()) << table;
        EXPECT_FALSE(ds.value(0, 1).toString().isEmpty()) << table;
    }
    const auto xtsz = select(m_conn, QStringLiteral("select djxsw, slxsw, jexsw from xtsz"));
    ASSERT_EQ(xtsz.rowCount(), 1);
    // The template's xtsz row sets djxsw to 2.
    EXPECT_EQ(xtsz.value(0, 0).toInt(), 2);
    const auto rule = select(m_conn, QStringLiteral("select * from bhgz where stm = 'shdzbst'"));
    ASSERT_EQ(rule.rowCount(), 1);
    // fieldValue reads the current row, and a fresh select has none, so it yields an invalid
    // QVariant; value(0, ...) reads row 0 directly.
    EXPECT_EQ(rule.fieldValue(QStringLiteral("bhw")), QVariant());  // no current row
    EXPECT_EQ(rule.value(0, rule.fieldIndex(QStringLiteral("bhw"))).toString(),
              QStringLiteral("4223"));
    // The template has no ygzl rows; addBasicData adds the default employee.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ygzl")), 0);
}

// ---------------------------------------------------------------- constraints

TEST_F(SchemaTest, RefusedChangesReportTheTextsTheClientLooksFor)
{
    // Seeds the data every case collides with: L1/No.1, the partners D1 and D2, E1 '张三', and
    // categories C1 > C2 > C3.
    addBasicData();
    // expected lists words that must all appear in the error; absent names a table that must not
    // appear, which tells which of the two foreign-key kinds fired.
    const struct {
        const char* name;
        const char* sql;
        QStringList expected;
        const char* absent;
    } cases[] = {
        {"duplicateDjbh",
         "insert into shdzb (lsh, djbh) values ('L2', 'No.1')",
         {"PRIMARY or UNIQUE KEY"},
         ""},
        {"duplicateLsh",
         "insert into shdzb (lsh, djbh) values ('L1', 'No.2')",
         {"PRIMARY or UNIQUE KEY"},
         ""},
        {"unknownHandler",
         "insert into shdzb (lsh, djbh, jsr) values ('L2', 'No.2', '李四')",
         {"FOREIGN KEY", "ygzl"},
         "wldw"},
        {"unknownCustomer",
         "insert into shdzb (lsh, djbh, khmc) values ('L2', 'No.2', '乙公司')",
         {"FOREIGN KEY", "wldw"},
         "ygzl"},
        {"unknownCarrier",
         "insert into shdzb (lsh, djbh, cydw) values ('L2', 'No.2', '慢运')",
         {"FOREIGN KEY", "wldw"},
         "ygzl"},
        {"handlerChangedToUnknown",
         "update shdzb set jsr = '李四' where lsh = 'L1'",
         {"FOREIGN KEY", "ygzl"},
         "wldw"},
        {"customerChangedToUnknown",
         "update shdzb set khmc = '乙公司' where lsh = 'L1'",
         {"FOREIGN KEY", "wldw"},
         "ygzl"},
        {"productInNoCategory",
         "insert into spzl (id, spmc, lbbh) values ('P9', 'x', 'none')",
         {"FOREIGN KEY"},
         ""},
        {"partnerInNoCategory",
         "insert into wldwzl (id, dwmc, lbbh) values ('D9', 'x', 'none')",
         {"FOREIGN KEY"},
         ""},
        {"employeeInNoCategory",
         "insert into ygzl (id, ygxm, lbbh) values ('E9', 'x', 'none')",
         {"FOREIGN KEY"},
         ""},
        {"productMovedToNoCategory",
         "update spzl set lbbh = 'none' where id = 'P1'",
         {"FOREIGN KEY"},
         ""},
        {"duplicateProduct",
         "insert into spzl (id, spmc) values ('P1', '别的')",
         {"PRIMARY or UNIQUE KEY"},
         ""},
        {"duplicatePartnerName",
         "insert into wldwzl (id, dwmc) values ('D9', '甲公司')",
         {"PRIMARY or UNIQUE KEY"},
         ""},
        {"duplicateEmployeeName",
         "insert into ygzl (id, ygxm) values ('E9', '张三')",
         {"PRIMARY or UNIQUE KEY"},
         ""},
        {"duplicateTopCategory",
         "insert into spfl (lbbh, lbmc, flbh, cc) values ('C9', '食品', null, 1)",
         {"UNIQUE KEY"},
         ""},
        {"duplicateChildCategory",
         "insert into spfl (lbbh, lbmc, flbh, cc) values ('C9', '茶', 'C2', 3)",
         {"UNIQUE KEY"},
         ""},
        {"renameToSiblingName",
         "update spfl set lbmc = '商品' where lbbh = 'C1'",
         {"UNIQUE KEY"},
         ""},
        {"categoryUnderNoParent",
         "insert into spfl (lbbh, lbmc, flbh, cc) values ('C9', '新', 'none', 1)",
         {"FOREIGN KEY"},
         ""},
        {"deleteOperator",
         "delete from ygzl where ygxm = '默认员工'",
         {"CtrlMemberCanNotDelete"},
         ""},
        {"deleteCategoryWithOperator",
         "update ygzl set kdl = 1 where id = 'E1'; delete from ygfl where lbbh = 'Y1'",
         {"CtrlMemberCanNotDelete"},
         ""},
    };
    // Every case must fail; a statement that succeeds leaves text empty, and the contains checks
    // then fail.
    for (const auto& c : cases) {
        QString text;
        {
            Transaction tra(m_conn);
            try {
                // Splitting on ';' lets a case run two statements in one transaction:
                // deleteCategoryWithOperator first gives E1 kdl = 1 and then deletes its category
                // Y1, which is refused.
                for (const QString& sql : QString::fromUtf8(c.sql).split(u';'))
                    execute(tra, sql);
            } catch (const DbError& e) {
                text = e.text();
            }
        }  // rolled back: every case starts from the same data
        for (const QString& word : c.expected)
            EXPECT_TRUE(text.contains(word)) << c.name << ": " << text.toStdString();
        // An empty absent text skips this check.
        if (*c.absent) {
            EXPECT_FALSE(text.contains(QLatin1String(c.absent))) << c.name;
        }
    }
}

TEST_F(SchemaTest, AcceptedChanges)
{
    addBasicData();
    // Blank names are not looked up. Customer and carrier each accept any wldwzl name, so they can
    // be swapped. Category names only need to be unique under one parent of one table. Product
    // names may repeat under different ids. Renaming C1 to its own name passes.
    const char* cases[] = {
        "insert into shdzb (lsh, djbh) values ('L2', 'No.2')",
        "insert into shdzb (lsh, djbh, khmc, jsr, cydw) values ('L3', 'No.3', '', '', '')",
        "insert into shdzb (lsh, djbh, khmc, cydw) values ('L4', 'No.4', '快运', '甲公司')",
        "insert into spfl (lbbh, lbmc, flbh, cc) values ('C4', '饮料', null, 1)",
        "insert into spfl (lbbh, lbmc, flbh, cc) values ('C5', '食品', 'C1', 2)",
        "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('W2', '食品', null, 1)",
        "insert into spzl (id, spmc) values ('P4', '绿茶')",
        "update spfl set lbmc = '食品' where lbbh = 'C1'",
    };
    // errorOf gives an empty QString on success, so a failure prints the database text next to the
    // statement.
    for (const char* sql : cases)
        EXPECT_EQ(errorOf(m_conn, QString::fromUtf8(sql)), QString()) << sql;
}

TEST_F(SchemaTest, RenamingPartnerOrEmployeeLeavesDocumentsAlone)
{
    addBasicData();
    // Partner and employee names are copied into the note as text, so renaming or deleting the
    // record must not touch it.
    exec(m_conn, QStringLiteral("update wldwzl set dwmc = '甲公司（新）' where id = 'D1'"));
    exec(m_conn, QStringLiteral("update ygzl set ygxm = '张三丰' where id = 'E1'"));
    // D2 is named as the carrier of L1 and can still be deleted.
    exec(m_conn, QStringLiteral("delete from wldwzl where id = 'D2'"));
    const auto ds = select(m_conn, QStringLiteral("select khmc, jsr, cydw from shdzb"));
    EXPECT_EQ(ds.value(0, 0).toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(ds.value(0, 1).toString(), QStringLiteral("张三"));
    EXPECT_EQ(ds.value(0, 2).toString(), QStringLiteral("快运"));
    // Unchanged names are not checked again, so the note can still be edited and audited.
    EXPECT_EQ(
        errorOf(m_conn, QStringLiteral("update shdzb set bz = '改', yhje = 0 where lsh = 'L1'")),
        QString());
    // Auditing writes sh, ysh and shsj, and has to pass the name checks while khmc, jsr and cydw
    // stay unchanged.
    EXPECT_EQ(errorOf(m_conn, QStringLiteral("update shdzb set sh = '默认员工', ysh = 1, "
                                             "shsj = current_timestamp where lsh = 'L1'")),
              QString());
}

TEST_F(SchemaTest, DeletingCategoryTakesSubcategoriesAndRecords)
{
    addBasicData();
    // Deleting C1 takes C2 and C3 with it, and with them the products P1 and P2 filed under them.
    exec(m_conn, QStringLiteral("delete from spfl where lbbh = 'C1'"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from spfl where lbbh in ('C1', 'C2', 'C3')")),
              0);
    // P3 has no category, so it is the one product left.
    EXPECT_EQ(count(QStringLiteral("select count(*) from spzl")), 1);  // only the uncategorised
    exec(m_conn, QStringLiteral("delete from wldwfl where lbbh = 'W1'"));
    // W1 removes D1; D2 has no category and stays.
    EXPECT_EQ(count(QStringLiteral("select count(*) from wldwzl")), 1);
    exec(m_conn, QStringLiteral("delete from ygfl where lbbh = 'Y1'"));
    // E1 goes with Y1; the default employee has no category.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ygzl")), 1);  // the operator is kept
}

TEST_F(SchemaTest, DeletingHeaderDeletesItsLines)
{
    addBasicData();
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdcb")), 2);
    // The lines of L1 go with their header.
    exec(m_conn, QStringLiteral("delete from shdzb where lsh = 'L1'"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdcb")), 0);
    // A line for a header that no longer exists is refused.
    EXPECT_FALSE(
        errorOf(m_conn, QStringLiteral("insert into shdcb (lsh, xh) values ('L1', 1)")).isEmpty());
}

// ---------------------------------------------------------------- maintained columns

TEST_F(SchemaTest, NewNoteIsValidUnauditedAndStamped)
{
    addBasicData();
    // Every maintained column is given a value here, so the checks show the values the insert
    // supplied are replaced.
    exec(m_conn,
         QStringLiteral(
             "insert into shdzb (lsh, djbh, yx, ysh, sh, shsj, lrsj, djje, yhje, yinsje) values "
             "('L2', 'No.2', 0, 1, '某人', '2000-1-1', '2000-1-1', 50, 5, 999)"));
    const auto ds = select(
        m_conn,
        QStringLiteral("select yx, ysh, sh, shsj, lrsj, yinsje from shdzb where lsh = 'L2'"));
    // The note is stored valid (yx 1) and unaudited (ysh 0) with no auditor or audit time,
    // whatever the insert said.
    EXPECT_EQ(ds.value(0, 0).toInt(), 1);
    EXPECT_EQ(ds.value(0, 1).toInt(), 0);
    EXPECT_FALSE(ds.value(0, 2).isValid());
    EXPECT_FALSE(ds.value(0, 3).isValid());
    // lrsj is stamped with the current time, not the supplied 2000-1-1.
    EXPECT_GT(ds.value(0, 4).toDateTime().date().year(), 2000);
    // yinsje is recomputed as djje - yhje = 50 - 5 = 45, not the 999 that was supplied.
    EXPECT_EQ(decimalText(ds.value(0, 5)), QStringLiteral("45.0000"));

    // Writing lrsj stamps it again with the current time, and a new yhje recomputes yinsje: 50 -
    // 7.5 = 42.5.
    exec(m_conn, QStringLiteral("update shdzb set lrsj = '2000-1-1', yhje = 7.5 where lsh = 'L2'"));
    const auto after =
        select(m_conn, QStringLiteral("select lrsj, yinsje from shdzb where lsh = 'L2'"));
    EXPECT_GT(after.value(0, 0).toDateTime().date().year(), 2000);
    EXPECT_EQ(decimalText(after.value(0, 1)), QStringLiteral("42.5000"));
}

// Every note carries its lines' count and sums, whatever writes the lines; a change of them
// alone leaves the entry time.
TEST_F(SchemaTest, NoteCarriesItsLineTotals)
{
    addBasicData();
    // Reads the count of lines and the sums of sl and je from the header view, formatted as one
    // string so each step compares with a single literal.
    const auto totals = [this](const char* lsh) {
        const auto ds =
            select(m_conn, QStringLiteral("select mxts, mxsl, mxje from shdzbst where lsh = '%1'")
                               .arg(QLatin1String(lsh)));
        return QStringLiteral("%1 %2 %3")
            .arg(ds.value(0, 0).toInt())
            .arg(decimalText(ds.value(0, 1)), decimalText(ds.value(0, 2)));
    };
    // The two seeded lines: 4 + 30 = 34 and 10 + 90 = 100.
    EXPECT_EQ(totals("L1"), QStringLiteral("2 34.0000 100.0000"));
    const QVariant stamped = one(QStringLiteral("select lrsj from shdzb where lsh = 'L1'"));
    // The pause means a re-stamp of lrsj would give a different timestamp, so the equality below
    // would catch it.
    QThread::msleep(20);
    const struct {
        const char* sql;
        const char* totals;
    } steps[] = {
        {"insert into shdcb (lsh, xh, spmc, sl, je) values ('L1', 3, '杂项', null, 1.5)",
         "3 34.0000 101.5000"},
        {"update shdcb set sl = -6, je = -20 where lsh = 'L1' and xh = 1", "3 24.0000 71.5000"},
        {"delete from shdcb where lsh = 'L1' and xh = 2", "2 -6.0000 -18.5000"},
    };
    for (const auto& step : steps) {
        exec(m_conn, QString::fromUtf8(step.sql));
        EXPECT_EQ(totals("L1"), QLatin1String(step.totals)) << step.sql;
    }
    // Line writes changed only the totals, so lrsj keeps the stamp from before the steps.
    EXPECT_EQ(one(QStringLiteral("select lrsj from shdzb where lsh = 'L1'")), stamped);

    // A new note starts with none, whatever its insert says; deleting a note with lines works.
    exec(m_conn, QStringLiteral("insert into shdzb (lsh, djbh, mxts, mxsl, mxje) values "
                                "('L2', 'No.2', 9, 9, 9)"));
    EXPECT_EQ(totals("L2"), QStringLiteral("0 0.0000 0.0000"));
    // Deleting the header while it has lines succeeds, and its lines go with it.
    exec(m_conn, QStringLiteral("delete from shdzb where lsh = 'L1'"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdcb")), 0);
}

// The row version moves with every write of a note, whatever the statement says of it; the
// entry time only when a statement stamps it.
TEST_F(SchemaTest, VersionCountsEveryWriteWhileTheEntryTimeStays)
{
    addBasicData();  // L1 with two lines: each line's insert wrote the header's totals
    // Reads the header's bbh and lrsj through the view, as one comparable pair.
    const auto state = [this] {
        const auto ds =
            select(m_conn, QStringLiteral("select bbh, lrsj from shdzbst where lsh = 'L1'"));
        return std::pair{ds.value(0, 0).toInt(), ds.value(0, 1).toDateTime()};
    };
    const auto [inserted, entered] = state();
    // After the header insert and the two line inserts, bbh reads 2.
    EXPECT_EQ(inserted, 2);
    // Each statement must raise bbh by exactly one and leave lrsj alone. This includes setting bbh
    // to 99, setting lrsj to itself, and deleting a line, which reaches the header through its
    // totals.
    const char* writes[] = {
        "update shdzb set yisje = 5 where lsh = 'L1'",
        "update shdzb set yhje = 1, yinsje = djje - 1 where lsh = 'L1'",
        "update shdzb set sh = '张三', shsj = current_timestamp, ysh = 1 where lsh = 'L1'",
        "update shdzb set yx = 0 where lsh = 'L1'",
        "update shdzb set bbh = 99 where lsh = 'L1'",
        "update shdzb set lrsj = lrsj where lsh = 'L1'",
        "delete from shdcb where lsh = 'L1' and xh = 2",
    };
    int expected = inserted;
    for (const char* sql : writes) {
        exec(m_conn, QString::fromUtf8(sql));
        EXPECT_EQ(state(), std::pair(++expected, entered)) << sql;
    }
    // Writing a new lrsj value stamps the current time and still counts as one more write.
    exec(m_conn, QStringLiteral("update shdzb set lrsj = '2000-1-1' where lsh = 'L1'"));
    const auto [version, stamped] = state();
    EXPECT_EQ(version, expected + 1);
    // The new stamp is no earlier than the first one.
    EXPECT_GE(stamped, entered);
}

// ---------------------------------------------------------------- views

TEST_F(SchemaTest, HeaderViewAddsCategoriesAndBalance)
{
    addBasicData();
    const auto ds = select(m_conn, QStringLiteral("select * from shdzbst"));
    const QStringList columns = fieldNames(ds);
    const auto table = select(m_conn, QStringLiteral("select * from shdzb"));
    // The view repeats every shdzb column in table order and then adds four columns after them.
    EXPECT_EQ(columns.mid(0, table.fieldCount()), fieldNames(table));
    EXPECT_EQ(columns.mid(table.fieldCount()), (QStringList{"WLDWLBBH", "YGLBBH", "YSYE", "YJQ"}));
    ASSERT_EQ(ds.rowCount(), 1);
    // W1 is the category of D1, the customer of L1, and Y1 is the category of E1, its handler.
    EXPECT_EQ(ds.value(0, ds.fieldIndex("WLDWLBBH")).toString(), QStringLiteral("W1"));
    EXPECT_EQ(ds.value(0, ds.fieldIndex("YGLBBH")).toString(), QStringLiteral("Y1"));
    // YSYE = djje - yhje - yisje = 100 - 10 - 20 = 70.
    EXPECT_EQ(decimalText(ds.value(0, ds.fieldIndex("YSYE"))), QStringLiteral("70.0000"));
}

TEST_F(SchemaTest, SettledWhenNothingIsOutstanding)
{
    addBasicData();
    // Each case sets djje, yhje and yisje on L1 and expects the balance and yjq that the view
    // derives from them.
    const struct {
        const char* djje;
        const char* yhje;
        const char* yisje;
        const char* ysye;
        int yjq;
    } cases[] = {
        {"123456789012.3456", "0", "0", "123456789012.3456", 0},
        {"100", "10", "89.9999", "0.0001", 0},
        {"100", "10", "90", "0.0000", 1},
        {"100", "10", "95", "-5.0000", 1},
        {"0", "0", "0", "0.0000", 1},
        {"-20.5", "0", "0", "-20.5000", 1},
    };
    for (const auto& c : cases) {
        exec(m_conn,
             QStringLiteral("update shdzb set djje = %1, yhje = %2, yisje = %3 where lsh = 'L1'")
                 .arg(QLatin1String(c.djje), QLatin1String(c.yhje), QLatin1String(c.yisje)));
        const auto ds = select(m_conn, QStringLiteral("select ysye, yjq from shdzbst"));
        EXPECT_EQ(decimalText(ds.value(0, 0)), QLatin1String(c.ysye)) << c.djje << " " << c.yisje;
        EXPECT_EQ(ds.value(0, 1).toInt(), c.yjq) << c.djje << " " << c.yisje;
    }
    // Batch settlement makes the received amount what is receivable.
    exec(m_conn, QStringLiteral("update shdzb set djje = 50, yisje = 0 where lsh = 'L1'"));
    // yinsje holds djje - yhje, here 50 - 0 = 50, so copying it into yisje leaves a balance of 0
    // and yjq 1.
    exec(m_conn, QStringLiteral("update shdzb set yisje = yinsje where lsh = 'L1'"));
    EXPECT_EQ(one(QStringLiteral("select yjq from shdzbst")).toInt(), 1);
}

TEST_F(SchemaTest, LineViewCarriesHeaderAndCategories)
{
    addBasicData();
    // P0 shares the name '绿茶' with P1 but has another model and category, so the line view must
    // match products on both name and model.
    exec(m_conn, QStringLiteral(
                     "insert into spzl (id, spmc, xhgg, lbbh) values ('P0', '绿茶', '1L', 'C2')"));
    const auto ds = select(m_conn, QStringLiteral("select * from shdMxSt order by xh"));
    // The line view holds selected header columns, then the line columns, then three category
    // codes.
    EXPECT_EQ(fieldNames(ds),
              (QStringList{"LSH", "DJBH", "DDH",  "KHMC", "JSR", "YWRQ",     "LRSJ",   "CZY",
                           "YX",  "SH",   "SHSJ", "YSH",  "YJQ", "XH",       "SPMC",   "XHGG",
                           "DW",  "DJ",   "SL",   "JE",   "BZ",  "WLDWLBBH", "YGLBBH", "SPLBBH"}));
    ASSERT_EQ(ds.rowCount(), 2);
    const int splbbh = ds.fieldIndex(QStringLiteral("SPLBBH"));
    EXPECT_EQ(ds.value(0, splbbh).toString(), QStringLiteral("C3"));  // model matches P1
    // The second line, '可乐', has no model and is still matched to P2 in C2.
    EXPECT_EQ(ds.value(1, splbbh).toString(), QStringLiteral("C2"));
    EXPECT_EQ(ds.value(0, ds.fieldIndex("WLDWLBBH")).toString(), QStringLiteral("W1"));
    EXPECT_EQ(decimalText(ds.value(0, ds.fieldIndex("DJ"))), QStringLiteral("2.5000"));
}

TEST_F(SchemaTest, TemplateIsAtTheCurrentVersion)
{
    // The template's highest recorded schema version must equal accountSchemaVersion().
    EXPECT_EQ(one(QStringLiteral("select max(version) from zn_schema")).toInt(),
              accountSchemaVersion());
}

// Date and customer of the line view are the lines' copies of the header's: whoever writes
// them, they follow the header.
TEST_F(SchemaTest, LineViewDateAndCustomerFollowTheHeader)
{
    addBasicData();
    // The line supplies its own zb_ywrq and zb_khmc values that disagree with the header; the view
    // must still show the header's.
    exec(m_conn, QStringLiteral("insert into shdcb (lsh, xh, spmc, zb_ywrq, zb_khmc) values "
                                "('L1', 3, '杂项', '1999-1-1', '乙公司')"));
    // All three lines of L1 must show the same customer and date.
    auto expectAll = [this](const QString& khmc, const QDate& ywrq) {
        const auto ds = select(m_conn, QStringLiteral("select khmc, ywrq from shdmxst"));
        ASSERT_EQ(ds.rowCount(), 3);
        for (int r = 0; r < ds.rowCount(); ++r) {
            EXPECT_EQ(ds.value(r, 0).toString(), khmc) << r;
            EXPECT_EQ(ds.value(r, 1).toDate(), ywrq) << r;
        }
    };
    expectAll(QStringLiteral("甲公司"), QDate(2011, 2, 27));
    // Changing the header moves every line with it.
    exec(m_conn,
         QStringLiteral("update shdzb set khmc = '快运', ywrq = '2012-3-4' where lsh = 'L1'"));
    expectAll(QStringLiteral("快运"), QDate(2012, 3, 4));
    // Writing the lines' own copies directly does not change what the view shows.
    exec(m_conn, QStringLiteral("update shdcb set zb_khmc = '乙公司', zb_ywrq = null"));
    expectAll(QStringLiteral("快运"), QDate(2012, 3, 4));
}

TEST_F(SchemaTest, LastPriceIsTheNewestLineOfTheProduct)
{
    addBasicData();  // L1 of 2011-2-27 for 甲公司 sold 绿茶 500ml at 2.5
    // Each row gives a note's lsh, ywrq, customer and the price of one '绿茶' 500ml line.
    const char* notes[][4] = {
        {"L2", "2011-3-1", "甲公司", "2.8"},
        {"L3", "2011-3-1", "快运", "3.1"},  // same day as L2, later serial number
        {"L4", "2010-1-1", "甲公司", "9"},
    };
    for (const auto& n : notes) {
        exec(m_conn, QStringLiteral("insert into shdzb (lsh, djbh, khmc, ywrq) values "
                                    "('%1', 'No.%1', '%3', '%2')")
                         .arg(QLatin1String(n[0]), QLatin1String(n[1]), QString::fromUtf8(n[2])));
        exec(m_conn, QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj) values "
                                    "('%1', 1, '绿茶', '500ml', %2)")
                         .arg(QLatin1String(n[0]), QLatin1String(n[3])));
    }
    // Picks the newest line by ywrq, breaking ties by the larger lsh; an empty customer means any
    // customer.
    auto last = [this](const QString& customer) {
        const QString sql =
            QStringLiteral(
                "select first 1 dj from shdmxst where spmc = '绿茶' and xhgg = '500ml' ") +
            (customer.isEmpty() ? QString() : QStringLiteral("and khmc = '%1' ").arg(customer)) +
            QStringLiteral("order by ywrq desc, lsh desc");
        const auto ds = select(m_conn, sql);
        return ds.rowCount() == 0 ? QStringLiteral("none") : decimalText(ds.value(0, 0));
    };
    // L2 and L3 share 2011-3-1, and L3 wins on lsh. L4 is older despite its price.
    EXPECT_EQ(last({}), QStringLiteral("3.1000"));
    // For 甲公司, L2 of 2011-3-1 is newer than L1 of 2011-2-27 and L4 of 2010.
    EXPECT_EQ(last(QStringLiteral("甲公司")), QStringLiteral("2.8000"));
    EXPECT_EQ(last(QStringLiteral("乙公司")), QStringLiteral("none"));
    // Moving L2 a day later makes it the newest line overall, through the view's copy of the
    // header date.
    exec(m_conn, QStringLiteral("update shdzb set ywrq = '2011-3-2' where lsh = 'L2'"));
    EXPECT_EQ(last({}), QStringLiteral("2.8000"));
    EXPECT_EQ(last(QStringLiteral("快运")), QStringLiteral("3.1000"));
}

// ---------------------------------------------------------------- record procedures

TEST_F(SchemaTest, RecordProceduresReturnColumnsAndCategoryPath)
{
    addBasicData();
    // P5 gets a category code that none of the seeded categories uses.
    exec(m_conn,
         QStringLiteral(
             "insert into spzl (id, spmc, lbbh) values ('P5', '杂货', '00000000000000000')"));
    // Each case gives the procedure, the record id, the table the procedure reads, and the
    // expected path.
    const struct {
        const char* procedure;
        const char* id;
        const char* table;
        const char* lbpath;
    } cases[] = {
        {"fun_spxq", "P1", "spzl", "(所有)\\食品\\饮料\\茶"},
        {"fun_spxq", "P2", "spzl", "(所有)\\食品\\饮料"},
        {"fun_spxq", "P3", "spzl", "(所有)"},
        {"fun_spxq", "P5", "spzl", "(所有)\\商品"},
        {"fun_wldwxq", "D1", "wldwzl", "(所有)\\客户"},
        {"fun_wldwxq", "D2", "wldwzl", "(所有)"},
        {"fun_ygxxxq", "E1", "ygzl", "(所有)\\销售部"},
        {"fun_ygxxxq", "1", "ygzl", "(所有)"},
    };
    // The path starts with the label passed as the second argument, then lists category names from
    // the top down to the record's own, separated by backslashes. A record without a category gets
    // just the label.
    for (const auto& c : cases) {
        const auto ds = select(m_conn, QStringLiteral("select * from %1('%2', '(所有)')")
                                           .arg(QLatin1String(c.procedure), QLatin1String(c.id)));
        const auto record = select(m_conn, QStringLiteral("select * from %1 where id = '%2'")
                                               .arg(QLatin1String(c.table), QLatin1String(c.id)));
        ASSERT_EQ(ds.rowCount(), 1) << c.procedure << " " << c.id;
        // Every column of the record but the password digest, which no procedure hands out.
        QStringList expected = fieldNames(record);
        // removeAll does nothing for tables that have no MM column.
        expected.removeAll(QStringLiteral("MM"));
        // operator<< appends LBPATH to expected itself, which is why the loop below has to skip
        // it.
        EXPECT_EQ(fieldNames(ds), expected << QStringLiteral("LBPATH")) << c.procedure;
        for (const QString& name : expected) {
            if (name == QLatin1String("LBPATH"))
                continue;
            // Every column other than the path must equal the table's own row value for value.
            EXPECT_EQ(ds.value(0, ds.fieldIndex(name)), record.value(0, record.fieldIndex(name)))
                << c.procedure << " " << name.toStdString();
        }
        EXPECT_EQ(ds.value(0, ds.fieldIndex(QStringLiteral("LBPATH"))).toString(),
                  QString::fromUtf8(c.lbpath));
    }
    // An id with no record gives an empty result rather than a row of nulls.
    EXPECT_EQ(select(m_conn, QStringLiteral("select * from fun_spxq('none', '(所有)')")).rowCount(),
              0);
}
