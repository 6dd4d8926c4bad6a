/*
 * Measures how long the sales reports take when many clients ask for them at once. probe first
 * reads the date span of the seeded notes and builds two ReportView entries whose SQL is what the
 * report windows send. It runs each report once to learn its row count. For each client count and
 * each view, run then drives that many ReportAction clients for the given seconds, prints a step
 * line, and checks the median against kTargetMs. Any call that fails, or finds a different row
 * count, counts as an error and makes the exit code 1.
 */
#include <cstdio>
#include <memory>
#include <QDate>
#include <stdexcept>
#include <vector>

#include "client/statistics/frmxiaosoutonji.h"
#include "client/statistics/tonjitiaojian.h"
#include "driver.h"
#include "moduleread.h"
#include "report.h"
#include "scenario.h"
#include "shared/contract.h"
#include "steptable.h"
#include "target.h"

namespace zn::load {

namespace {

using zn::client::TFrmXiaoSouTonJiBase;
using Family = TFrmXiaoSouTonJiBase::Family;
using By = TFrmXiaoSouTonJiBase::By;

// The target is the median (p50) latency of one report call, in milliseconds.
constexpr double kTargetMs = 500;

// One sales report over one period, as its window sends it with the conditions left as they
// open (every note that is not voided).
struct ReportView {
    QString label;
    QString sql;
    // Stays -1 until probe has run the report once.
    int rows = -1;  // what every run must find
};

ReportView reportView(const QString& label, Family family, By by, const QDate& start,
                      const QDate& end)
{
    // Only the period is set; every other condition keeps its default.
    zn::client::TonJiConditions c;
    c.start = start;
    c.end = end;
    return {label, TFrmXiaoSouTonJiBase::ReportSql(family, by, c)};
}

ReadResult readReport(LoadClient& client, const ReportView& view)
{
    return readSets(client, {view.sql}, QxXiaoSouTonJi);
}

// A user who makes the same report again and again; each step is one call.
class ReportAction : public ClientAction {
public:
    explicit ReportAction(const ReportView& view) : m_view(view) {}

    // A call succeeds only when it finds exactly the rows probe found, so a changed result shows
    // up as an error naming both counts.
    QString step(LoadClient& client) override
    {
        const ReadResult r = readReport(client, m_view);
        if (!r.problem.isEmpty())
            return r.problem;
        const int rows = r.sets.first().rowCount();
        return rows == m_view.rows ? QString()
                                   : QStringLiteral("%1 rows, not %2").arg(rows).arg(m_view.rows);
    }

private:
    // This is a reference, so the ReportView must outlive the action. It does, because measure's
    // view comes from the vector run keeps for the whole measurement.
    const ReportView& m_view;
};

// The two reports over the seeded notes: the monthly detail over every month that holds notes
// and the customer overall report over the last twelve of them.
std::vector<ReportView> probe(const Endpoint& endpoint)
{
    LoadClient client;
    if (!client.open(endpoint))
        throw std::runtime_error(client.errorText().toStdString());
    const ReadResult span =
        readSets(client, {QStringLiteral("select min(ywrq), max(ywrq) from shdzbst")});
    if (!span.problem.isEmpty())
        throw std::runtime_error("the date span: " + span.problem.toStdString());
    // On a table with no rows, the minimum and maximum come back empty, which gives invalid dates.
    const QDate first = span.sets.first().value(0, 0).toDate();
    const QDate last = span.sets.first().value(0, 1).toDate();
    if (!first.isValid() || !last.isValid())
        throw std::runtime_error("the account set holds no notes; run zelmor-load seed first");
    // Whole months, as the month reports snap their dates.
    const QDate start(first.year(), first.month(), 1);
    // end is the last day of the last month. For example, a last note on the 9th of a July gives
    // the 31st of that July. yearBack is then the 1st of August a year earlier, which spans twelve
    // whole months.
    const QDate end = QDate(last.year(), last.month(), 1).addMonths(1).addDays(-1);
    const QDate yearBack = end.addDays(1).addYears(-1);
    std::vector<ReportView> views{
        reportView(QStringLiteral("销售明细情况月报表 %1 to %2")
                       .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate)),
                   Family::MinXi, By::Month, start, end),
        reportView(QStringLiteral("销售整体情况客户报表 %1 to %2")
                       .arg(yearBack.toString(Qt::ISODate), end.toString(Qt::ISODate)),
                   Family::ZenTi, By::Customer, yearBack, end),
    };
    for (ReportView& v : views) {
        const ReadResult r = readReport(client, v);
        if (!r.problem.isEmpty())
            throw std::runtime_error(v.label.toStdString() + ": " + r.problem.toStdString());
        // The first result set's row count becomes the figure every later run must match.
        v.rows = r.sets.first().rowCount();
    }
    return views;
}

class StatsScenario : public ReadingScenario {
public:
    QString name() const override { return QStringLiteral("stats"); }

    int run(const Options& options) override
    {
        const auto clientCounts = clientCountsOf(options);
        const int seconds = secondsOf(options);
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        const ServerTarget target(options);
        const std::vector<ReportView> views = probe(target.endpoint());
        std::printf("sales reports as their windows send them; %d s per line\n", seconds);
        std::int64_t errors = 0;
        // Every client count runs both reports in turn, so the output has one section per pair.
        for (const int n : clientCounts)
            for (const ReportView& v : views)
                errors += measure(target.endpoint(), v, n, seconds);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        return errors == 0 ? 0 : 1;
    }

private:
    static std::int64_t measure(const Endpoint& endpoint, const ReportView& view, int clients,
                                int seconds)
    {
        std::printf("\n%s, %d rows, %s\n  %s\n", qPrintable(view.label), view.rows,
                    qPrintable(plural(clients, "client")), qPrintable(view.sql));
        const ClientRun run = runClients(endpoint, clients, seconds, [&view](int) {
            return std::make_unique<ReportAction>(view);
        });
        printStepHeader();
        printStepLine("report", run.latency, run.errors);
        // With no calls timed, the target counts as not met.
        const bool met = run.latency.count() > 0 && run.latency.percentileMs(50) < kTargetMs;
        std::printf("  target p50 < %.0f ms: %s\n", kTargetMs, met ? "ok" : "NOT MET");
        printProblems(run.problems);
        return run.errors;
    }
};

}  // namespace

std::unique_ptr<Scenario> makeStatsScenario()
{
    return std::make_unique<StatsScenario>();
}

}  // namespace zn::load
