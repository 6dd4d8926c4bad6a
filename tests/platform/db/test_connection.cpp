/*
 * GoogleTest cases for Connection and Transaction against the fresh database that DbTest creates
 * for each test. They check the dialect and character set of the created file, detaching and
 * reattaching, and moving a connection. Further cases cover errors when opening and rows committed
 * on one connection being visible through another. The last group follows the transaction
 * lifecycle: rollback on destruction, explicit end, read-only mode and a detached connection.
 */
#include <QFileInfo>

#include "dbfixture.h"

using namespace zn::db;
using zn::db::test::DbTest;

using ConnectionTest = DbTest;

TEST_F(ConnectionTest, CreateWritesDialect3Utf8Database)
{
    EXPECT_TRUE(m_conn.isAttached());
    EXPECT_TRUE(QFileInfo::exists(settings().database));
    // Both monitoring and system tables used here hold a single row, so the cross join yields
    // exactly one row with both values.
    const auto ds = select(QStringLiteral(
        "select mon$sql_dialect d, trim(rdb$character_set_name) cs from mon$database, "
        "rdb$database"));
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.value(0, 0).toInt(), 3);
    EXPECT_EQ(ds.value(0, 1).toString(), QStringLiteral("UTF8"));
}

TEST_F(ConnectionTest, DetachAndAttachAgain)
{
    m_conn.detach();
    EXPECT_FALSE(m_conn.isAttached());
    m_conn.detach();  // a second detach does nothing
    // Move-assigning a new attachment replaces the detached connection.
    m_conn = Connection::attach(settings());
    EXPECT_TRUE(m_conn.isAttached());
}

TEST_F(ConnectionTest, MovedConnectionKeepsTheAttachment)
{
    // The moved-from connection reports itself detached, while the new owner can still run
    // statements.
    Connection other = std::move(m_conn);
    EXPECT_FALSE(m_conn.isAttached());
    ASSERT_TRUE(other.isAttached());
    Transaction tra(other);
    EXPECT_EQ(execute(tra, QStringLiteral("select 1 from rdb$database")), 1);
}

TEST_F(ConnectionTest, OpenFailuresAreDbErrors)
{
    ConnectionSettings missing = settings();
    missing.database = m_dir.filePath(QStringLiteral("missing.fdb"));
    EXPECT_THROW(Connection::attach(missing), DbError);
    // create refuses the path SetUp already created, and default settings carry no database path
    // at all.
    EXPECT_THROW(Connection::create(settings()), DbError);  // exists already
    EXPECT_THROW(Connection::attach(ConnectionSettings{}), DbError);
}

TEST_F(ConnectionTest, SecondConnectionInTheSameProcessSeesCommittedRows)
{
    exec(QStringLiteral("create table t (x integer)"));
    // A second attachment in the same process; its committed insert must be visible to a later
    // select through m_conn.
    Connection second = Connection::attach(settings());
    {
        Transaction tra(second);
        execute(tra, QStringLiteral("insert into t values (?)"), {42});
        tra.commit();
    }
    const auto ds = select(QStringLiteral("select x from t"));
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.value(0, 0).toInt(), 42);
}

TEST_F(ConnectionTest, TransactionRollsBackOnDestruction)
{
    exec(QStringLiteral("create table t (x integer)"));
    {
        // Leaves scope without commit or rollback, so the destructor rolls back and the table
        // stays empty.
        Transaction tra(m_conn);
        execute(tra, QStringLiteral("insert into t values (1)"));
    }
    EXPECT_EQ(select(QStringLiteral("select x from t")).rowCount(), 0);
}

TEST_F(ConnectionTest, CommitAndRollbackEndTheTransaction)
{
    exec(QStringLiteral("create table t (x integer)"));
    Transaction tra(m_conn);
    execute(tra, QStringLiteral("insert into t values (1)"));
    tra.rollback();
    EXPECT_FALSE(tra.isActive());
    // A second rollback on an ended transaction does nothing, but commit and execute on it both
    // throw.
    tra.rollback();  // nothing left to roll back
    EXPECT_THROW(tra.commit(), DbError);
    EXPECT_THROW(execute(tra, QStringLiteral("select 1 from rdb$database")), DbError);
    EXPECT_EQ(select(QStringLiteral("select x from t")).rowCount(), 0);
}

TEST_F(ConnectionTest, ReadOnlyTransactionRefusesWrites)
{
    exec(QStringLiteral("create table t (x integer)"));
    Transaction tra(m_conn, TxMode::ReadOnly);
    try {
        execute(tra, QStringLiteral("insert into t values (1)"));
        FAIL() << "the insert went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("read-only"))) << e.what();
    }
}

TEST(ConnectionNoDb, TransactionOnDetachedConnectionIsDbError)
{
    // A default-constructed connection is not attached, and starting a transaction on it throws
    // DbError.
    Connection none;
    EXPECT_THROW(Transaction tra(none), DbError);
}
