/*
 * Tests of TDbCons, the pool of database connections per account-set folder: reuse across letter
 * case, leases that each hold a connection, refusal of folder names that name no database, and the
 * Pause and Offline guards that threads use to keep leases away from a set. The template databases
 * are built once per suite with ensureDatabases; each test copies the template data.mdb into
 * shop01 of its own temporary folder, so tests cannot see each other's changes. Threaded tests
 * record their steps in an Events list and spin on IsPaused or IsOffline to line up with the
 * guard's thread before acting.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/dbfiles.h"
#include "server/schemaupgrade.h"
#include "server/tdbcons.h"
#include "testsupport.h"

using namespace zn::server;

namespace {

// A data folder with the template and one account set "shop01".
class Pool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Allocated here and deleted in TearDownTestSuite, so one template folder lives across
        // every test of the suite.
        templateDir = new QTemporaryDir;
        QString error;
        ASSERT_TRUE(zn::server::ensureDatabases(templateDir->path(), {}, &error))
            << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete templateDir;
        templateDir = nullptr;
    }
    void SetUp() override
    {
        // dir is a per-test member, so each test starts from an untouched copy of the template
        // database.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shop01")));
        ASSERT_TRUE(QFile::copy(templateDir->filePath(QStringLiteral("data.mdb")),
                                dir.filePath(QStringLiteral("shop01/data.mdb"))));
    }
    QString logFile() const { return dir.filePath(QStringLiteral("Log.txt")); }

    static inline QTemporaryDir* templateDir = nullptr;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(Pool, FreeConnectionIsReusedWhateverTheLetterCase)
{
    int reported = 0;
    // The callback keeps the last count the pool reports, which after two lookups of one set is
    // still 1.
    TDbCons pool(dir.path(), {}, logFile(), [&](int n) { reported = n; });
    TDbCon* first = nullptr;
    ASSERT_TRUE(pool.GetCon(QStringLiteral("shop01"), first));
    // Hands the connection back without a lease, so the next lookup may reuse it instead of
    // opening another.
    first->Used = false;
    TDbCon* second = nullptr;
    ASSERT_TRUE(pool.GetCon(QStringLiteral("SHOP01"), second));
    // Same connection under an upper-case name shows folder names are matched regardless of letter
    // case.
    EXPECT_EQ(first, second);
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(reported, 1);
}

TEST_F(Pool, CallsInProgressHoldTheirOwnConnectionsWhichStayOpen)
{
    TDbCons pool(dir.path(), {}, logFile());
    TDbCon* a = nullptr;
    {
        TDbConLease one = pool.Acquire(QStringLiteral("shop01"));
        TDbConLease two = pool.Acquire(QStringLiteral("shop01"));
        ASSERT_TRUE(one && two);
        // Two leases out at once get distinct connections.
        EXPECT_NE(&one.connection(), &two.connection());
        zn::db::Transaction tra(one.connection(), zn::db::TxMode::ReadOnly);
        EXPECT_EQ(zn::db::query(tra, QStringLiteral("select count(*) from xtsz")).rowCount(), 1);
    }
    // Both leases ended with the block, yet the pool keeps both connections open; the two lookups
    // below reuse them, so the count stays 2.
    EXPECT_EQ(pool.Count(), 2);
    ASSERT_TRUE(pool.GetCon(QStringLiteral("shop01"), a));
    TDbCon* b = nullptr;
    ASSERT_TRUE(pool.GetCon(QStringLiteral("shop01"), b));
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_TRUE(a->SqlCon.isAttached() && b->SqlCon.isAttached());
}

TEST_F(Pool, MissingDatabaseIsRefusedAndLogged)
{
    TDbCons pool(dir.path(), {}, logFile());
    TDbConLease held = pool.Acquire(QStringLiteral("shop01"));
    // A folder with no database, a path leaving the data folder, an empty name and a name with a
    // space: each is refused and adds no connection, so the count stays at the held lease's 1.
    for (const char* folder : {"shop02", "../shop01", "", "shop 01"}) {
        TDbCon* con = nullptr;
        EXPECT_FALSE(pool.GetCon(QString::fromUtf8(folder), con)) << folder;
        EXPECT_EQ(pool.Count(), 1) << folder;
    }
    EXPECT_TRUE(zn::test::readFile(logFile()).contains("201101191445"));
}

namespace {

// What happened, in the order it happened, across threads.
class Events {
public:
    void add(const char* what)
    {
        std::lock_guard lock(m_lock);
        m_seen << QLatin1String(what);
    }
    QStringList seen() const
    {
        std::lock_guard lock(m_lock);
        return m_seen;
    }

private:
    // Mutable so the const seen can lock it too.
    mutable std::mutex m_lock;
    QStringList m_seen;
};

// Attaches straight to the file, outside any pool, and reads the highest version recorded in
// zn_schema.
int schemaVersion(const QString& path)
{
    zn::db::ConnectionSettings s;
    s.database = path;
    zn::db::Connection con = zn::db::Connection::attach(s);
    zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
    return zn::db::query(tra, QStringLiteral("select max(version) from zn_schema"))
        .value(0, 0)
        .toInt();
}

}  // namespace

TEST_F(Pool, APauseWaitsForTheLeasesOutAndHoldsNewOnesUntilItEnds)
{
    TDbCons pool(dir.path(), {}, logFile());
    Events events;
    // Held from the start, so the pause has a lease out that it must wait for.
    TDbConLease held = pool.Acquire(QStringLiteral("shop01"));
    ASSERT_TRUE(held);
    std::promise<void> endPause;
    std::thread pauser([&] {
        // Given in upper case; per the expected order it only returns after the held lease was
        // released.
        const TDbCons::Pause pause(pool, QStringLiteral("SHOP01"));
        events.add("paused");
        endPause.get_future().wait();
        events.add("resuming");
    });
    // A lease asked for while the pause waits is held back until the pause has ended: it
    // neither slips in before the pause nor opens a connection of its own.
    std::thread caller([&] {
        // IsPaused turns true while the pause is still waiting for the held lease, so the caller
        // asks before that lease goes back.
        while (!pool.IsPaused(QStringLiteral("shop01")))
            std::this_thread::yield();
        events.add("asking");
        const TDbConLease lease = pool.Acquire(QStringLiteral("shop01"));
        events.add(lease ? "leased" : "refused");
    });
    // Releasing only after the caller has asked fixes the order of asking and released, and shows
    // the waiting Acquire did not slip in ahead of the pause.
    while (!events.seen().contains(QStringLiteral("asking")))
        std::this_thread::yield();
    events.add("released");
    held.release();
    while (!events.seen().contains(QStringLiteral("paused")))
        std::this_thread::yield();
    // Ends the pause only once it has taken effect; leased coming after resuming proves Acquire
    // blocked for the pause's whole span.
    endPause.set_value();
    pauser.join();
    caller.join();
    EXPECT_EQ(events.seen(), QStringList({"asking", "released", "paused", "resuming", "leased"}));
    EXPECT_FALSE(pool.IsPaused(QStringLiteral("shop01")));
    EXPECT_EQ(pool.Count(), 1);  // the connection came back and was leased again
}

TEST_F(Pool, OfflineRefusesAtOnceClosesOnlyItsSetAndReopensUpToDate)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shop02")));
    ASSERT_TRUE(QFile::copy(templateDir->filePath(QStringLiteral("data.mdb")),
                            dir.filePath(QStringLiteral("shop02/data.mdb"))));
    int reported = 0;
    TDbCons pool(dir.path(), {}, logFile(), [&](int n) { reported = n; });
    TDbCon* other = nullptr;
    // Taken and wrapped in a lease before going offline, so shop02's connection stays in use
    // throughout.
    ASSERT_TRUE(pool.GetCon(QStringLiteral("shop02"), other));
    const TDbConLease otherLease(other);
    Events events;
    {
        TDbConLease held = pool.Acquire(QStringLiteral("shop01"));
        ASSERT_TRUE(held);
        EXPECT_EQ(pool.Count(), 2);
        std::promise<void> endOffline;
        std::thread restorer([&] {
            // Mixed case again; the expected order shows it returns only after the held shop01
            // lease was released, and it closes shop01's connection.
            const TDbCons::Offline offline(pool, QStringLiteral("Shop01"));
            events.add("offline");
            // The file can be replaced now: nothing of the pool holds it.
            QFile::remove(dir.filePath(QStringLiteral("shop01/data.mdb")));
            QString error;
            EXPECT_TRUE(createDatabaseFile(dir.filePath(QStringLiteral("shop01/data.mdb")),
                                           accountSchemaScript(), {}, &error))
                << error.toStdString();
            endOffline.get_future().wait();
        });
        while (!pool.IsOffline(QStringLiteral("shop01")))
            std::this_thread::yield();
        // Refused at once, while the lease in use keeps the set from closing.
        EXPECT_FALSE(pool.Acquire(QStringLiteral("SHOP01")));
        EXPECT_EQ(pool.Count(), 2);
        events.add("released");
        held.release();
        while (!events.seen().contains(QStringLiteral("offline")))
            std::this_thread::yield();
        // Only shop02's connection remains, and the count callback reported the drop to 1.
        EXPECT_EQ(pool.Count(), 1);
        EXPECT_EQ(reported, 1);
        EXPECT_FALSE(pool.Acquire(QStringLiteral("shop01")));
        // The other account set's connection is the same and still works.
        TDbConLease second = pool.Acquire(QStringLiteral("shop02"));
        ASSERT_TRUE(second);
        // Runs on the connection opened before going offline, showing it was not closed with
        // shop01.
        zn::db::Transaction tra(other->SqlCon, zn::db::TxMode::ReadOnly);
        EXPECT_EQ(zn::db::query(tra, QStringLiteral("select count(*) from xtsz")).rowCount(), 1);
        // Ending offline only after these checks keeps shop01 unavailable while they run; leaving
        // the block then releases the shop02 lease.
        endOffline.set_value();
        restorer.join();
    }
    EXPECT_EQ(events.seen(), QStringList({"released", "offline"}));
    EXPECT_FALSE(pool.IsOffline(QStringLiteral("shop01")));
    // The file put in place was of the first schema version: it is brought up to date again.
    TDbConLease back = pool.Acquire(QStringLiteral("shop01"));
    ASSERT_TRUE(back);
    back.release();
    // The first Acquire after offline ends brings the file that was swapped in up to the current
    // schema version.
    EXPECT_EQ(schemaVersion(dir.filePath(QStringLiteral("shop01/data.mdb"))),
              accountSchemaVersion());
}
