#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/dbfiles.h"
#include "server/tdbcons.h"
#include "testsupport.h"

using namespace zn::server;

namespace {

// A data folder with the template and one account set "shop01".
class Pool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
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
    TDbCons pool(dir.path(), {}, logFile(), [&](int n) { reported = n; });
    TDbCon* first = nullptr;
    ASSERT_TRUE(pool.GetCon(QStringLiteral("shop01"), first));
    first->Used = false;
    TDbCon* second = nullptr;
    ASSERT_TRUE(pool.GetCon(QStringLiteral("SHOP01"), second));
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
        EXPECT_NE(&one.connection(), &two.connection());
        zn::db::Transaction tra(one.connection(), zn::db::TxMode::ReadOnly);
        EXPECT_EQ(zn::db::query(tra, QStringLiteral("select count(*) from xtsz")).rowCount(), 1);
    }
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
    for (const char* folder : {"shop02", "../shop01", "", "shop 01"}) {
        TDbCon* con = nullptr;
        EXPECT_FALSE(pool.GetCon(QString::fromUtf8(folder), con)) << folder;
        EXPECT_EQ(pool.Count(), 1) << folder;
    }
    EXPECT_TRUE(zn::test::readFile(logFile()).contains("201101191445"));
}
