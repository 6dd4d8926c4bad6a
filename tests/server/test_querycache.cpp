/*
 * Tests QueryCache on four points: which statements it refuses to keep, how a stored result is
 * keyed and found again, how Invalidate and the generation passed to Store keep stale results out,
 * and how stored bytes stay within the limit given to the constructor. Each test stores results
 * built by resultOf and reads them back through Find. textOf turns each hit or miss into text.
 */
#include <gtest/gtest.h>

#include "server/querycache.h"

using namespace zn::server;

namespace {

// Builds a cached result whose packet is the given text. bytes is what the cache is charged for
// it: 100 unless a test needs a particular weight.
QueryCache::Result resultOf(const char* text, qint64 bytes = 100)
{
    return {zn::rpc::WireValue(QString::fromUtf8(text)), 1, bytes};
}

// A miss reads as "(none)", so a failed EXPECT_EQ prints readable text on both sides instead of a
// bare optional.
QString textOf(const std::optional<QueryCache::Result>& r)
{
    return r ? r->packet.toString() : QStringLiteral("(none)");
}

// Statements whose result can change without any write must not be cached: ones reading the clock,
// a generator, a random value, the current user or context variables. This holds for any letter
// case and even inside a quoted literal such as 'Now' or 'TODAY'. Plain reads must be cached,
// including a like pattern in Chinese text.
TEST(QueryCache, VolatileStatementsAreNotKept)
{
    const struct {
        const char* sql;
        bool kept;
    } cases[] = {
        {"select count(*) from shdzbst where yx = 1", true},
        {"select * from spzl where spmc like '%螺丝%'", true},
        {"select current_date from xtsz", false},
        {"select CURRENT_TIMESTAMP from xtsz", false},
        {"select cast('Now' as date) from xtsz", false},
        {"select * from shdzb where ywrq = 'TODAY'", false},
        {"select * from shdzb where ywrq > 'yesterday'", false},
        {"select localtime from xtsz", false},
        {"select gen_id(g, 1) from xtsz", false},
        {"select next value for g from xtsz", false},
        {"select rand() from xtsz", false},
        {"select current_user from xtsz", false},
        {"select rdb$get_context('SYSTEM', 'DB_NAME') from xtsz", false},
    };
    // The statement is streamed into the failure message so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(QueryCache::IsCacheable(QString::fromUtf8(c.sql)), c.kept) << c.sql;
}

// A result is found only under the same account set, the same third argument and the exact
// statement text. The account set name matches regardless of case (shop01 finds SHOP01), while one
// trailing space on the statement is already a miss.
TEST(QueryCache, ResultsArePerAccountSetStatementAndForm)
{
    QueryCache cache(1 << 20);
    const QString sql = QStringLiteral("select 1 from xtsz");
    // Passing the current Generation marks the result as read after the latest invalidation, so it
    // is kept.
    cache.Store(QStringLiteral("shop01"), cache.Generation(QStringLiteral("shop01")), true, sql,
                resultOf("binary"));
    EXPECT_EQ(textOf(cache.Find(QStringLiteral("SHOP01"), true, sql)), QStringLiteral("binary"));
    EXPECT_FALSE(cache.Find(QStringLiteral("shop01"), false, sql));
    EXPECT_FALSE(cache.Find(QStringLiteral("shop02"), true, sql));
    EXPECT_FALSE(cache.Find(QStringLiteral("shop01"), true, sql + u' '));
}

// Invalidate matches the account set regardless of case ("Shop01" drops shop01). It drops every
// result stored for it and leaves shop02's untouched.
TEST(QueryCache, AWriteDropsTheAccountSetsResultsAndWhatWasReadBeforeIt)
{
    QueryCache cache(1 << 20);
    const QString a = QStringLiteral("select 1 from xtsz");
    const QString b = QStringLiteral("select 2 from xtsz");
    cache.Store(QStringLiteral("shop01"), 0, true, a, resultOf("a"));
    cache.Store(QStringLiteral("shop02"), 0, true, a, resultOf("other"));
    // A query that read before the write stores after it: too late.
    const std::uint64_t before = cache.Generation(QStringLiteral("shop01"));
    cache.Invalidate(QStringLiteral("Shop01"));
    // The generation handed to Store was taken before Invalidate, so this result is refused. The
    // later store with a freshly read generation is kept.
    cache.Store(QStringLiteral("shop01"), before, true, b, resultOf("b"));
    EXPECT_FALSE(cache.Find(QStringLiteral("shop01"), true, a));
    EXPECT_FALSE(cache.Find(QStringLiteral("shop01"), true, b));
    EXPECT_EQ(textOf(cache.Find(QStringLiteral("shop02"), true, a)), QStringLiteral("other"));
    cache.Store(QStringLiteral("shop01"), cache.Generation(QStringLiteral("shop01")), true, b,
                resultOf("b"));
    EXPECT_EQ(textOf(cache.Find(QStringLiteral("shop01"), true, b)), QStringLiteral("b"));
}

// A 3500-byte result is below the per-result limit of 64000 / 16 = 4000. At most 18 such results
// fit in 64000 (18 × 3500 = 63000), so storing 40 must evict. sql(0) is read after every store and
// stays recent, so the oldest unread ones, starting with sql(1), go first.
TEST(QueryCache, MemoryIsBoundedLeastRecentlyUsedFirst)
{
    constexpr qint64 kMax = 64000;
    QueryCache cache(kMax);
    const auto sql = [](int i) { return QStringLiteral("select %1 from xtsz").arg(i); };
    cache.Store(QStringLiteral("s"), 0, true, sql(0), resultOf("first", 3500));
    for (int i = 1; i < 40; ++i) {
        cache.Store(QStringLiteral("s"), 0, true, sql(i), resultOf("r", 3500));
        ASSERT_TRUE(cache.Find(QStringLiteral("s"), true, sql(0)));  // used again: kept
    }
    EXPECT_LE(cache.Bytes(), kMax);
    EXPECT_LT(cache.Count(), 40);
    EXPECT_TRUE(cache.Find(QStringLiteral("s"), true, sql(39)));
    EXPECT_FALSE(cache.Find(QStringLiteral("s"), true, sql(1)));
    // One result may take a sixteenth of the whole at most; none when switched off.
    cache.Store(QStringLiteral("s"), 0, true, sql(40), resultOf("big", kMax / 16));
    EXPECT_FALSE(cache.Find(QStringLiteral("s"), true, sql(40)));
    // A cache built with a limit of 0 keeps nothing, not even a one-byte result.
    QueryCache off(0);
    off.Store(QStringLiteral("s"), 0, true, sql(0), resultOf("r", 1));
    EXPECT_FALSE(off.Find(QStringLiteral("s"), true, sql(0)));
}

}  // namespace
