/*
 * Tests zn::data::Decimal, a fixed-point value held as int64 units plus a scale clamped to
 * 0..kMaxScale. Covered are parsing plain decimal text, formatting at exactly the scale, and
 * rescaling with half-away-from-zero rounding. Also covered are conversion from double, saturating
 * and checked arithmetic, comparison across scales, and storage in QVariant.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <QVariant>

#include "platform/dataset/decimal.h"

using zn::data::Decimal;

namespace zn::data {
// Makes gtest print a Decimal as its text in failure messages; it sits in Decimal's namespace so
// gtest finds it by argument-dependent lookup.
void PrintTo(const Decimal& d, std::ostream* os)
{
    *os << d.toString().toStdString();
}
}  // namespace zn::data

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Expected outcome of parsing one text; units and scale are checked only when ok is true.
struct ParseCase {
    const char* text;
    bool ok;
    std::int64_t units;
    int scale;
};

TEST(Decimal, ParsesPlainDecimalsOnly)
{
    // -123.4500 keeps its trailing zeros as units -1234500 at scale 4. 922337203685477.5808 would
    // need 9223372036854775808 units, one past kMax, so it is refused, while -9.223372036854775808
    // fits as kMin at scale 18.
    const ParseCase cases[] = {
        {"-123.4500", true, -1234500, 4},
        {"12", true, 12, 0},
        {".5", true, 5, 1},
        {"12.", true, 12, 0},
        {"+7.25", true, 725, 2},
        {"-0.0001", true, -1, 4},
        {"123456789012.3456", true, 1234567890123456, 4},
        {"9223372036854775807", true, kMax, 0},
        {"-9223372036854775808", true, kMin, 0},
        {"-9.223372036854775808", true, kMin, 18},
        {"9223372036854775808", false, 0, 0},
        {"922337203685477.5808", false, 0, 0},
        {"0.0000000000000000001", false, 0, 0},  // 19 decimals
        {"1e3", false, 0, 0},
        {"", false, 0, 0},
        {"-", false, 0, 0},
        {".", false, 0, 0},
        {" 1", false, 0, 0},
        {"1,5", false, 0, 0},
        {"1.2.3", false, 0, 0},
        {"--1", false, 0, 0},
        {"\xef\xbc\x91\xef\xbc\x92", false, 0, 0},  // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = Decimal::fromString(QString::fromUtf8(c.text));
        ASSERT_EQ(d.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(d->units(), c.units);
            EXPECT_EQ(d->scale(), c.scale);
        }
    }
}

TEST(Decimal, FormatsExactlyItsScale)
{
    // The text always has exactly scale decimals, with a 0 before the point below 1: -5 units at
    // scale 2 is -0.05.
    const std::tuple<std::int64_t, int, const char*> cases[] = {
        {1234500, 4, "123.4500"},
        {-5, 2, "-0.05"},
        {0, 2, "0.00"},
        {5, 0, "5"},
        {1234567890123456, 4, "123456789012.3456"},
        {kMin, 0, "-9223372036854775808"},
        {kMin, 18, "-9.223372036854775808"},
        {kMax, 18, "9.223372036854775807"},
    };
    for (const auto& [units, scale, text] : cases)
        EXPECT_EQ(Decimal(units, scale).toString(), QString::fromUtf8(text));
}

TEST(Decimal, RescalingRoundsHalfAwayFromZeroAndSaturates)
{
    // 2.345 to two decimals drops a 5, so the result moves away from zero to 2.35, and the
    // negative to -2.35.
    EXPECT_EQ(Decimal(2345, 3).rescaled(2).units(), 235);
    EXPECT_EQ(Decimal(-2345, 3).rescaled(2).units(), -235);
    EXPECT_EQ(Decimal(2344, 3).rescaled(2).units(), 234);
    EXPECT_EQ(Decimal(-15, 1).rescaled(0).units(), -2);
    EXPECT_EQ(Decimal(1, 0).rescaled(4).units(), 10000);
    // Widening kMax by four decimals would overflow, so rescaled saturates while tryRescaled
    // reports no value.
    EXPECT_EQ(Decimal(kMax, 0).rescaled(4).units(), kMax);
    EXPECT_EQ(Decimal(kMin, 0).rescaled(4).units(), kMin);
    EXPECT_FALSE(Decimal(kMax, 0).tryRescaled(1).has_value());
    EXPECT_EQ(Decimal(1, 25).scale(), Decimal::kMaxScale);  // out-of-range scales are clamped
    EXPECT_EQ(Decimal(1, -3).scale(), 0);
}

TEST(Decimal, FromDoubleUsesTheShortestText)
{
    // 0.1 + 0.2 is 0.30000000000000004 as a double and gives 30 units at scale 2. 2.345 as a
    // double lies slightly below 2.345, yet rounding its shortest text gives 235.
    const std::tuple<double, int, std::int64_t> cases[] = {
        {2.345, 2, 235}, {-2.345, 2, -235}, {0.1 + 0.2, 2, 30},
        {0.005, 2, 1},   {1234.5, 0, 1235}, {123456789012.3456, 4, 1234567890123456},
        {1e-30, 4, 0},   {1e300, 2, kMax},  {-1e300, 2, kMin},
    };
    for (const auto& [v, scale, units] : cases) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Decimal::fromDouble(v, scale).units(), units);
    }
    // fromDouble maps NaN to 0 and saturates huge values, while tryFromDouble refuses infinity and
    // anything beyond the unit range.
    EXPECT_EQ(Decimal::fromDouble(std::nan(""), 2).units(), 0);
    EXPECT_FALSE(Decimal::tryFromDouble(INFINITY, 2).has_value());
    EXPECT_FALSE(Decimal::tryFromDouble(1e300, 2).has_value());
}

TEST(Decimal, ArithmeticKeepsTheLargerScaleAndSaturates)
{
    // 1.5 + 0.25 is worked at the larger scale 2, as 150 + 25 units.
    EXPECT_EQ((Decimal(15, 1) + Decimal(25, 2)).toString(), "1.75");
    EXPECT_EQ((Decimal(15, 1) - Decimal(175, 2)).toString(), "-0.25");
    EXPECT_EQ((Decimal(125, 2) * Decimal(125, 2)).toString(), "1.56");  // 1.5625
    EXPECT_EQ((Decimal(25, 1) * Decimal(5, 1)).toString(), "1.3");      // 1.25, half away
    EXPECT_EQ((Decimal(-25, 1) * Decimal(5, 1)).toString(), "-1.3");
    EXPECT_EQ((Decimal(1234567890123456, 4) * Decimal::fromInt(1)).units(), 1234567890123456);
    EXPECT_EQ((Decimal(kMax, 0) + Decimal(1, 0)).units(), kMax);
    EXPECT_EQ((Decimal(kMin, 0) - Decimal(1, 0)).units(), kMin);
    // Negating kMin has no int64 result, so it saturates to kMax.
    EXPECT_EQ((-Decimal(kMin, 0)).units(), kMax);
    EXPECT_EQ((Decimal(kMax, 0) * Decimal(kMax, 0)).units(), kMax);
}

TEST(Decimal, CheckedArithmeticReportsWhatWouldSaturate)
{
    struct Case {
        const char* what;
        std::optional<Decimal> result;
        const char* expected;  // nullptr: does not fit
    };
    // 99999999999999 at 12.50, summed at scale 4: the total that used to read 922337203685477.58.
    const Decimal quantity = Decimal::fromInt(99999999999999);
    const Decimal price(1250, 2);
    // 99999999999999 × 12.50 is 1249999999999987.50, that is 124999999999998750 units at scale 2,
    // which fits. At scale 4 it would need 12499999999999875000 units, above kMax (about 9.22e18),
    // so that rescale reports no value. Adding at scale 4 likewise must first widen kMax to
    // kMax·10^4.
    const Case cases[] = {
        {"sum", Decimal(15, 1).tryAdd(Decimal(25, 2)), "1.75"},
        {"difference", Decimal(15, 1).trySub(Decimal(175, 2)), "-0.25"},
        {"product rounded", Decimal(25, 1).tryMul(Decimal(5, 1)), "1.3"},
        {"sum past the top", Decimal(kMax, 0).tryAdd(Decimal(1, 0)), nullptr},
        {"difference past the bottom", Decimal(kMin, 0).trySub(Decimal(1, 0)), nullptr},
        {"product past the top", Decimal(kMax, 0).tryMul(Decimal(2, 0)), nullptr},
        {"huge quantity times price", quantity.tryMul(price), "1249999999999987.50"},
        {"that amount at the sum scale", quantity.tryMul(price)->tryRescaled(4), nullptr},
        {"widening the scale overflows", Decimal(kMax, 0).tryAdd(Decimal(1, 4)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.result.has_value(), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(c.result->toString(), c.expected);
        }
    }
}

TEST(Decimal, ComparesByValueAcrossScales)
{
    EXPECT_EQ(Decimal(150, 2), Decimal(15, 1));
    EXPECT_LT(Decimal(-1, 0), Decimal(5, 1));
    EXPECT_LT(Decimal(kMax, 18), Decimal(10, 0));  // 9.22... < 10, no overflow on widening
    // compare returns -1 when the left value is smaller, here even with the scales 0 and 18 far
    // apart.
    EXPECT_EQ(Decimal(kMin, 0).compare(Decimal(kMax, 18)), -1);
}

TEST(Decimal, LivesInQVariant)
{
    const QVariant a = QVariant::fromValue(Decimal(150, 2));
    EXPECT_EQ(a, QVariant::fromValue(Decimal(15, 1)));
    EXPECT_NE(a, QVariant::fromValue(Decimal(16, 1)));
    EXPECT_EQ(a.toString(), "1.50");
    EXPECT_DOUBLE_EQ(a.toDouble(), 1.5);
    // The type is registered under its fully qualified name.
    EXPECT_TRUE(QMetaType::fromName("zn::data::Decimal").isValid());
}

}  // namespace
