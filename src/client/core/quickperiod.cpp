#include "client/core/quickperiod.h"

#include <array>
#include <span>

namespace zn::client {

namespace {

enum class Kind {
    DaysBack,      // n days before today, one day long
    ThisWeek,      // Sunday of this week to today
    WeeksBack,     // the whole week n weeks back
    ThisMonth,     // first of this month to today
    MonthsBack,    // the whole month n months back
    ThisYear,      // 1 January to today
    YearsBack,     // the whole year n years back
    RecentMonths,  // n months up to today, in whole months
    RecentYears,   // from 1 January n years back to today, in whole months
    YearSpan,      // n years up to today, in whole years
};

struct Entry {
    const char* name;
    Kind kind;
    int n;
};

constexpr std::array kStatistics{
    Entry{"今天", Kind::DaysBack, 0},    Entry{"昨天", Kind::DaysBack, 1},
    Entry{"前天", Kind::DaysBack, 2},    Entry{"本月", Kind::ThisMonth, 0},
    Entry{"前1月", Kind::MonthsBack, 1}, Entry{"前2月", Kind::MonthsBack, 2},
    Entry{"前3月", Kind::MonthsBack, 3}, Entry{"本周", Kind::ThisWeek, 0},
    Entry{"前1周", Kind::WeeksBack, 1},  Entry{"前2周", Kind::WeeksBack, 2},
    Entry{"前3周", Kind::WeeksBack, 3},  Entry{"今年", Kind::ThisYear, 0},
    Entry{"前1年", Kind::YearsBack, 1},  Entry{"前2年", Kind::YearsBack, 2},
    Entry{"前3年", Kind::YearsBack, 3},
};

constexpr std::array kBatchSettlement{
    Entry{"今天", Kind::DaysBack, 0},  Entry{"昨天", Kind::DaysBack, 1},
    Entry{"本月", Kind::ThisMonth, 0}, Entry{"上月", Kind::MonthsBack, 1},
    Entry{"本周", Kind::ThisWeek, 0},  Entry{"上周", Kind::WeeksBack, 1},
    Entry{"今年", Kind::ThisYear, 0},  Entry{"去年", Kind::YearsBack, 1},
};

// "近2年" and "近3年" of the month reports start on 1 January of last year and the year before.
constexpr std::array kMonthReport{
    Entry{"近3月", Kind::RecentMonths, 3}, Entry{"近6月", Kind::RecentMonths, 6},
    Entry{"今年", Kind::RecentYears, 0},   Entry{"近2年", Kind::RecentYears, 1},
    Entry{"近3年", Kind::RecentYears, 2},
};

constexpr std::array kYearReport{
    Entry{"近3年", Kind::YearSpan, 3}, Entry{"近4年", Kind::YearSpan, 4},
    Entry{"近5年", Kind::YearSpan, 5}, Entry{"近6年", Kind::YearSpan, 6},
    Entry{"近7年", Kind::YearSpan, 7},
};

std::span<const Entry> EntriesOf(PeriodList list)
{
    switch (list) {
        case PeriodList::Statistics:
            return kStatistics;
        case PeriodList::BatchSettlement:
            return kBatchSettlement;
        case PeriodList::MonthReport:
            return kMonthReport;
        case PeriodList::YearReport:
            return kYearReport;
    }
    return {};
}

QDate MonthStart(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate MonthEnd(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

DatePeriod PeriodOf(const Entry& e, const QDate& today)
{
    switch (e.kind) {
        case Kind::DaysBack: {
            const QDate day = today.addDays(-e.n);
            return {day, day};
        }
        case Kind::ThisWeek:
            return {WeekStart(today), today};
        case Kind::WeeksBack: {
            const QDate sunday = WeekStart(today.addDays(-7 * e.n));
            return {sunday, sunday.addDays(6)};
        }
        case Kind::ThisMonth:
            return {MonthStart(today), today};
        case Kind::MonthsBack: {
            const QDate month = today.addMonths(-e.n);
            return {MonthStart(month), MonthEnd(month)};
        }
        case Kind::ThisYear:
            return {QDate(today.year(), 1, 1), today};
        case Kind::YearsBack: {
            const int year = today.year() - e.n;
            return {QDate(year, 1, 1), QDate(year, 12, 31)};
        }
        case Kind::RecentMonths:
            return WholeMonths({today.addMonths(-(e.n - 1)), today});
        case Kind::RecentYears:
            return WholeMonths({QDate(today.year() - e.n, 1, 1), today});
        case Kind::YearSpan:
            return WholeYears({today.addYears(-(e.n - 1)), today});
    }
    return {};
}

}  // namespace

QStringList QuickPeriodNames(PeriodList list)
{
    QStringList names;
    for (const Entry& e : EntriesOf(list))
        names << QString::fromUtf8(e.name);
    return names;
}

std::optional<DatePeriod> QuickPeriod(PeriodList list, const QString& name, const QDate& today)
{
    if (!today.isValid())
        return std::nullopt;
    for (const Entry& e : EntriesOf(list)) {
        if (name == QString::fromUtf8(e.name))
            return PeriodOf(e, today);
    }
    return std::nullopt;
}

QDate WeekStart(const QDate& date)
{
    // dayOfWeek counts Monday 1 to Sunday 7.
    return date.addDays(-(date.dayOfWeek() % 7));
}

DatePeriod WholeMonths(const DatePeriod& period)
{
    return {MonthStart(period.start), MonthEnd(period.end)};
}

DatePeriod WholeYears(const DatePeriod& period)
{
    return {QDate(period.start.year(), 1, 1), QDate(period.end.year(), 12, 31)};
}

}  // namespace zn::client
