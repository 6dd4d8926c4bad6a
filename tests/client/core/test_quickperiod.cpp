/*
 * Checks the quick date-period table. QuickPeriod turns a list kind, a period name and a reference
 * day into an optional start/end pair, and QuickPeriodNames gives each list's names in order. A
 * parameterised table pins exact dates around a fixed Tuesday, month and year ends, and a leap
 * February. Further tests walk every listed name, and check that these give no period: unknown
 * names, names from another list, an empty name or an invalid day. The last test checks that
 * WholeMonths and WholeYears widen a range out to calendar bounds.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "client/core/quickperiod.h"

using namespace zn::client;

namespace {

// One row of the table: the list, the period name as UTF-8, the reference day, and the expected
// first and last days, both inclusive.
struct Case {
    PeriodList list;
    const char* name;
    QDate today;
    QDate start;
    QDate end;
};

// Lets gtest print a failing row as list number, name and ISO day rather than raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << static_cast<int>(c.list) << ' ' << c.name << ' '
              << c.today.toString(Qt::ISODate).toStdString();
}

// 2011-03-15 is a Tuesday; 2011-03-13 the Sunday before it.
const QDate kTue(2011, 3, 15);
const QDate kSun(2011, 3, 13);
// Weeks in these cases run Sunday to Saturday, so kSun and kSat bound the week holding kTue. The
// current week seen from kSat is the full 13 to 19 March.
const QDate kSat(2011, 3, 19);
// Stepping back from it crosses the year: one week back is 25 to 31 December 2011, and one month
// back is all of December 2011.
const QDate kNewYear(2012, 1, 1);  // a Sunday
// One month back from 31 March 2012 must land on 29 February, and six months back in the month
// report starts on 1 October 2011.
const QDate kLeapEnd(2012, 3, 31);

// One-letter aliases keep each table row short.
constexpr auto S = PeriodList::Statistics;
constexpr auto B = PeriodList::BatchSettlement;
constexpr auto M = PeriodList::MonthReport;
constexpr auto Y = PeriodList::YearReport;

class QuickPeriodTable : public ::testing::TestWithParam<Case> {};

TEST_P(QuickPeriodTable, GivesTheDates)
{
    const Case& c = GetParam();
    // The name is converted from UTF-8 because the table holds narrow string literals.
    const auto period = QuickPeriod(c.list, QString::fromUtf8(c.name), c.today);
    // ASSERT stops the row before an empty optional would be dereferenced.
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ(period->start, c.start) << period->start.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(period->end, c.end) << period->end.toString(Qt::ISODate).toStdString();
}

// Current-period names end on today: from 15 March the current month is 1 to 15 March. Past-period
// names cover whole closed units. MonthReport ranges run to the end of today's month, and
// YearReport ranges to the end of today's year: 近3年 gives 2009-01-01 to 2011-03-31 under M, but to
// 2011-12-31 under Y.
INSTANTIATE_TEST_SUITE_P(
    Periods, QuickPeriodTable,
    ::testing::Values(Case{S, "今天", kTue, kTue, kTue},
                      Case{S, "昨天", kTue, {2011, 3, 14}, {2011, 3, 14}},
                      Case{S, "前天", kTue, {2011, 3, 13}, {2011, 3, 13}},
                      Case{S, "昨天", {2011, 3, 1}, {2011, 2, 28}, {2011, 2, 28}},
                      Case{S, "本周", kTue, kSun, kTue}, Case{S, "本周", kSun, kSun, kSun},
                      Case{S, "本周", kSat, kSun, kSat},
                      Case{S, "前1周", kTue, {2011, 3, 6}, {2011, 3, 12}},
                      Case{S, "前2周", kTue, {2011, 2, 27}, {2011, 3, 5}},
                      Case{S, "前3周", kTue, {2011, 2, 20}, {2011, 2, 26}},
                      Case{S, "前1周", kNewYear, {2011, 12, 25}, {2011, 12, 31}},
                      Case{S, "本月", kTue, {2011, 3, 1}, kTue},
                      Case{S, "前1月", kTue, {2011, 2, 1}, {2011, 2, 28}},
                      Case{S, "前2月", kTue, {2011, 1, 1}, {2011, 1, 31}},
                      Case{S, "前3月", kTue, {2010, 12, 1}, {2010, 12, 31}},
                      Case{S, "前1月", kLeapEnd, {2012, 2, 1}, {2012, 2, 29}},
                      Case{S, "今年", kTue, {2011, 1, 1}, kTue},
                      Case{S, "前1年", kTue, {2010, 1, 1}, {2010, 12, 31}},
                      Case{S, "前3年", kTue, {2008, 1, 1}, {2008, 12, 31}},
                      Case{B, "上周", kTue, {2011, 3, 6}, {2011, 3, 12}},
                      Case{B, "上月", kTue, {2011, 2, 1}, {2011, 2, 28}},
                      Case{B, "上月", kNewYear, {2011, 12, 1}, {2011, 12, 31}},
                      Case{B, "去年", kTue, {2010, 1, 1}, {2010, 12, 31}},
                      Case{B, "本周", kTue, kSun, kTue}, Case{B, "今年", kTue, {2011, 1, 1}, kTue},
                      Case{M, "近3月", kTue, {2011, 1, 1}, {2011, 3, 31}},
                      Case{M, "近6月", kTue, {2010, 10, 1}, {2011, 3, 31}},
                      Case{M, "近6月", kLeapEnd, {2011, 10, 1}, {2012, 3, 31}},
                      Case{M, "今年", kTue, {2011, 1, 1}, {2011, 3, 31}},
                      Case{M, "近2年", kTue, {2010, 1, 1}, {2011, 3, 31}},
                      Case{M, "近3年", kTue, {2009, 1, 1}, {2011, 3, 31}},
                      Case{Y, "近3年", kTue, {2009, 1, 1}, {2011, 12, 31}},
                      Case{Y, "近7年", kTue, {2005, 1, 1}, {2011, 12, 31}}));

// The joined string pins both which names each list has and their order.
TEST(QuickPeriod, ListsHoldTheirNamesInOrder)
{
    EXPECT_EQ(QuickPeriodNames(S).join(u' '),
              QStringLiteral("今天 昨天 前天 本月 前1月 前2月 前3月 本周 前1周 前2周 前3周 今年 "
                             "前1年 前2年 前3年"));
    EXPECT_EQ(QuickPeriodNames(B).join(u' '),
              QStringLiteral("今天 昨天 本月 上月 本周 上周 今年 去年"));
    EXPECT_EQ(QuickPeriodNames(M).join(u' '), QStringLiteral("近3月 近6月 今年 近2年 近3年"));
    EXPECT_EQ(QuickPeriodNames(Y).join(u' '), QStringLiteral("近3年 近4年 近5年 近6年 近7年"));
}

TEST(QuickPeriod, EveryListedNameHasAPeriodThatEndsNoEarlierThanItStarts)
{
    // Only kTue is used. Every name a list offers must be accepted by QuickPeriod for that same
    // list and must never give an inverted range.
    for (const PeriodList list : {S, B, M, Y}) {
        for (const QString& name : QuickPeriodNames(list)) {
            const auto p = QuickPeriod(list, name, kTue);
            ASSERT_TRUE(p.has_value()) << name.toStdString();
            EXPECT_LE(p->start, p->end) << name.toStdString();
        }
    }
}

TEST(QuickPeriod, UnknownNamesAndInvalidDaysGiveNothing)
{
    // A name valid in one list is refused in another: 前2月 is only in S and 上月 only in B.
    EXPECT_FALSE(QuickPeriod(B, QStringLiteral("前2月"), kTue).has_value());
    EXPECT_FALSE(QuickPeriod(S, QStringLiteral("上月"), kTue).has_value());
    EXPECT_FALSE(QuickPeriod(S, QString(), kTue).has_value());
    // An invalid QDate gives nothing even for a valid name.
    EXPECT_FALSE(QuickPeriod(S, QStringLiteral("今天"), QDate()).has_value());
}

TEST(QuickPeriod, WholeMonthsAndYearsWidenAPickedRange)
{
    // The start moves to day 1 of its month and the end to that month's last day, so 10 February
    // 2011 becomes 28 February.
    EXPECT_EQ(WholeMonths({{2011, 1, 20}, {2011, 2, 10}}),
              (DatePeriod{{2011, 1, 1}, {2011, 2, 28}}));
    // The same widening by year: June 2009 starts on 1 January, and February 2011 ends on 31
    // December.
    EXPECT_EQ(WholeYears({{2009, 6, 2}, {2011, 2, 10}}),
              (DatePeriod{{2009, 1, 1}, {2011, 12, 31}}));
}

}  // namespace
