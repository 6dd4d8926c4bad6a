/*
 * Covers two login-side pieces of the server. The first is the per-address login throttle, driven
 * by an injected clock that moves only when the test advances it. The second is the SQL
 * tokenizer's handling of quoted text, comments and brackets.
 */
#include <gtest/gtest.h>

#include "server/loginthrottle.h"
#include "server/sqlstatement.h"

using namespace zn::server;

using namespace std::chrono_literals;

TEST(LoginThrottle, FailuresFromOneAddressSlowItAloneAndAreForgotten)
{
    auto now = std::chrono::steady_clock::time_point{};
    // The clock lambda reads now by reference, so advancing now moves the throttle's time.
    LoginThrottle t([&] { return now; });
    const QString a = QStringLiteral("10.0.0.1");
    const QString b = QStringLiteral("10.0.0.2");
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) {
        EXPECT_EQ(t.DelayFor(a), 0ms);
        t.Failed(a);
    }
    EXPECT_EQ(t.DelayFor(a), LoginThrottle::kFirstDelay);
    t.Failed(a);
    // Each failure past the free ones doubles the delay. Twenty more failures are clamped at
    // kMaxDelay, and address b stays unaffected.
    EXPECT_EQ(t.DelayFor(a), 2 * LoginThrottle::kFirstDelay);
    for (int i = 0; i < 20; ++i)
        t.Failed(a);
    EXPECT_EQ(t.DelayFor(a), LoginThrottle::kMaxDelay);
    EXPECT_EQ(t.DelayFor(b), 0ms);

    now += LoginThrottle::kForgetAfter + 1s;
    EXPECT_EQ(t.DelayFor(a), 0ms);
    // Once kForgetAfter has passed, the old failures are dropped, so this failure counts as the
    // first.
    EXPECT_EQ(t.Failed(a), 1);

    for (int i = 0; i < 10; ++i)
        t.Failed(b);
    // A success clears the address's count at once, whatever it was.
    t.Succeeded(b);
    EXPECT_EQ(t.DelayFor(b), 0ms);
}

TEST(SqlStatement, TokensKeepQuotedTextWhole)
{
    using zn::server::sql::Token;
    // Each valid case tokenizes as select, one quoted item, from and x, which is four tokens, and
    // comments add none. Any unclosed quote, comment or bracket makes tokenize return false.
    struct {
        const char* sql;
        bool ok;
        int tokens;
    } const cases[] = {
        {"select 'it''s -- not a comment' from x", true, 4},
        {"select q'{a'b}' from x", true, 4},
        {"select \"A\"\"B\" from x /* c */", true, 4},
        {"select 'open", false, 0},
        {"select /* open", false, 0},
        {"select (1", false, 0},
        {"select 1)", false, 0},
    };
    for (const auto& c : cases) {
        QList<Token> tokens;
        EXPECT_EQ(zn::server::sql::tokenize(QString::fromUtf8(c.sql), tokens), c.ok) << c.sql;
        if (c.ok) {
            EXPECT_EQ(tokens.size(), c.tokens) << c.sql;
        }
    }
}
