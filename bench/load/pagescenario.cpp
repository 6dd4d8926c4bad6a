/*
 * Runs the "page" subcommand. It asks the server for the note count and, when the database file is
 * local, requires the file to give the same count. For each client count it then measures page
 * loads through the server. When the database is local, it also measures in process as a baseline
 * and compares server p50 latency with 1.5 times the in-process p50 plus 1 ms. Figures print as
 * each run ends; any error in any run makes the exit status 1.
 */
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "accountset.h"
#include "driver.h"
#include "inprocess.h"
#include "pageaction.h"
#include "pagequery.h"
#include "report.h"
#include "scenario.h"
#include "target.h"

namespace zn::load {

namespace {

void printTargetCheck(const char* against, double serverP50, double inProcessP50)
{
    // Example: an in-process p50 of 2.0 ms allows the server up to 4.0 ms.
    const double limit = 1.5 * inProcessP50 + 1.0;
    std::printf("  target (%s): p50 %.3f <= 1.5 x %.3f + 1 = %.3f ms: %s\n", against, serverP50,
                inProcessP50, limit, serverP50 <= limit ? "ok" : "NOT MET");
}

void printInProcess(const InProcessRun& run, int threads)
{
    printFigures(summarize(QStringLiteral("in-process, ") + plural(threads, "thread"), run.both,
                           run.seconds, run.errors));
    printFigures(summarize(QStringLiteral("  count statement"), run.count, run.seconds, 0));
    printFigures(summarize(QStringLiteral("  page statement"), run.page, run.seconds, 0));
    printFigures(summarize(QStringLiteral("  + XML packets"), run.withXml, run.seconds, 0));
}

struct PageSettings {
    std::vector<int> clientCounts;
    int seconds = 10;
    std::optional<LoadAccount> account;  // the database file, when the server runs here
};

class PageScenario : public Scenario {
public:
    QString name() const override { return QStringLiteral("page"); }
    QString synopsis() const override
    {
        return QStringLiteral(
            "--data-dir DIR [--clients 1,8] [--seconds 10] [--account load] "
            "[--host H --port P] [--delay MS] [--connect kept|per-call]");
    }
    QStringList optionNames() const override
    {
        return ServerTarget::optionNames()
               << QStringLiteral("clients") << QStringLiteral("seconds");
    }

    int run(const Options& options) override
    {
        const PageSettings settings = read(options);
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        const ServerTarget target(options);
        const qint64 count = probeCount(target.endpoint());
        // The in-process runs and the server must see the same notes, or their page checks and
        // timings would not compare.
        if (settings.account && countValidNotes(*settings.account) != count)
            throw std::runtime_error("the server counts other notes than the database file");
        std::printf("%lld valid notes; %d-row pages 1 to %d at random; %d s per line\n", count,
                    PageQuery::kRowsPerPage, PageQuery::pagesVisited(count), settings.seconds);
        printFiguresHeader();
        const std::int64_t errors = measureAll(settings, target, count);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        return errors == 0 ? 0 : 1;
    }

private:
    static PageSettings read(const Options& options)
    {
        PageSettings s;
        // Client counts default to 1 and 8, each from 1 to 256; seconds run from 1 to 3600.
        s.clientCounts = options.integers(QStringLiteral("clients"), {1, 8}, 1, 256);
        s.seconds = options.integer(QStringLiteral("seconds"), 10, 1, 3600);
        s.account = ServerTarget::localAccount(options);
        return s;
    }

    // In-process figures (when the database is here) and server figures for each client count.
    static std::int64_t measureAll(const PageSettings& s, const ServerTarget& target, qint64 count)
    {
        std::optional<double> baseline;
        std::int64_t errors = 0;
        // The single-thread in-process run happens once and serves as the baseline for every
        // client count.
        if (s.account) {
            const InProcessRun single = measureInProcess(*s.account, count, 1, s.seconds);
            printInProcess(single, 1);
            baseline = single.both.percentileMs(50);
            errors += single.errors;
        }
        for (const int n : s.clientCounts) {
            std::optional<double> same;
            // For one client the single-thread baseline already matches, so only counts above one
            // get a parallel in-process run.
            if (s.account && n > 1) {
                const InProcessRun parallel = measureInProcess(*s.account, count, n, s.seconds);
                printInProcess(parallel, n);
                same = parallel.both.percentileMs(50);
                errors += parallel.errors;
            }
            errors += throughServer(target, n, s.seconds, count, baseline, same);
        }
        return errors;
    }

    static std::int64_t throughServer(const ServerTarget& target, int clients, int seconds,
                                      qint64 count, std::optional<double> baseline,
                                      std::optional<double> sameConcurrency)
    {
        // Seeds 1000+i give each client its own page sequence, the same from run to run.
        const ClientRun run = runClients(target.endpoint(), clients, seconds, [count](int i) {
            return std::make_unique<PageAction>(count, unsigned(1000 + i));
        });
        const Figures f = summarize(QStringLiteral("server, ") + plural(clients, "client"),
                                    run.latency, run.seconds, run.errors);
        printFigures(f);
        // A target line prints only for the baselines that were measured.
        if (baseline)
            printTargetCheck("in-process, 1 thread", f.p50, *baseline);
        if (sameConcurrency)
            printTargetCheck("in-process, as many threads", f.p50, *sameConcurrency);
        printProblems(run.problems);
        return run.errors;
    }
};

}  // namespace

// Gives the tool the page scenario as a Scenario.
std::unique_ptr<Scenario> makePageScenario()
{
    return std::make_unique<PageScenario>();
}

}  // namespace zn::load
