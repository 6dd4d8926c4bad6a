#pragma once

#include <optional>
#include <QDate>
#include <QString>
#include <QStringList>

// The quick periods of the date-range windows: a name chosen from a list becomes a start and an
// end date, counted from a given today. Weeks start on Sunday.
namespace zn::client {

struct DatePeriod {
    QDate start;
    QDate end;
    bool operator==(const DatePeriod&) const = default;
};

// The lists differ in names and, for the same name, in meaning: "今年" ends today in the
// statistics list but at the end of the month in the month reports.
enum class PeriodList {
    Statistics,  // 今天 ... 前3年, the reconciliation and day/customer/handler/product reports
    BatchSettlement,  // the short list of the batch settlement: 上周, 上月, 去年
    MonthReport,      // 近3月 ... 近3年, whole months
    YearReport,       // 近3年 ... 近7年, whole years
};

// The names in the order the list shows them.
QStringList QuickPeriodNames(PeriodList list);
// Empty for a name the list does not have or an invalid today.
std::optional<DatePeriod> QuickPeriod(PeriodList list, const QString& name, const QDate& today);

// The Sunday that starts the week of date.
QDate WeekStart(const QDate& date);
// The start moved to the first day of its month and the end to the last day of its month.
DatePeriod WholeMonths(const DatePeriod& period);
// The start moved to 1 January and the end to 31 December of their years.
DatePeriod WholeYears(const DatePeriod& period);

}  // namespace zn::client
