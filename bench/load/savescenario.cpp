/*
 * Measures how fast new notes are saved through the server and, when the server runs on a local
 * account set, how that compares with saving straight into the database. For each client count of
 * --clients, runClients drives that many SaveAction clients for --seconds, each step saving one
 * freshly generated note. The rates are kept in a Rate list in the same order. With a local
 * account, compareInProcess then times in-process saves at the same thread counts, breaks down the
 * server's own steps, and checks each server rate against kTargetShare of the matching in-process
 * rate. The exit code is 1 when any server call failed, else 0.
 */
#include <cstdio>
#include <optional>
#include <QDate>
#include <vector>

#include "documentcalls.h"
#include "driver.h"
#include "editorsql.h"
#include "inprocesssave.h"
#include "notegen.h"
#include "report.h"
#include "scenario.h"
#include "target.h"

namespace zn::load {

namespace {

// One simulated user saving notes: each step builds the insert for the next generated note, dated
// today, and hands back saveNew's answer as the step's result; the SavedNote it fills is dropped.
class SaveAction : public ClientAction {
public:
    // Each action owns its generator, so clients draw their notes from separate sequences rather
    // than one shared one.
    explicit SaveAction(int lines) : m_notes(NoteGenerator::contentsOnly(lines)) {}

    QString step(LoadClient& client) override
    {
        SavedNote saved;
        return saveNew(client, newNoteSql(m_notes.next(), QDate::currentDate()), saved);
    }

private:
    NoteGenerator m_notes;
};

}  // namespace

std::unique_ptr<ClientAction> makeSaveAction(int lines)
{
    return std::make_unique<SaveAction>(lines);
}

namespace {

// Settings of one run as read from the options; whether account is set also decides whether run
// makes the in-process comparison.
struct SaveSettings {
    std::vector<int> clientCounts;
    int seconds = 20;
    int lines = 5;
    std::optional<LoadAccount> account;  // the database file, when the server runs here
};

struct Rate {
    int clients;
    double savesPerSecond;
};

// The server's own steps (transport, the user check, the number, the re-read and relay) may
// cost at most this much of the rate the database reaches alone at the same concurrency.
constexpr double kTargetShare = 0.6;

// Worked through: an in-process rate of 200 saves/s gives a limit of 0.6 × 200 = 120, so a server
// rate of 130 prints ok and 110 prints NOT MET. The check only prints; it does not change the exit
// code.
void printTargetCheck(const Rate& server, double inProcess)
{
    const double limit = kTargetShare * inProcess;
    std::printf(
        "  target (%s >= %.0f%% of the in-process rate with as many threads): %.1f >= "
        "%.1f saves/s: %s\n",
        qPrintable(plural(server.clients, "client")), 100 * kTargetShare, server.savesPerSecond,
        limit, server.savesPerSecond >= limit ? "ok" : "NOT MET");
}

class SaveScenario : public Scenario {
public:
    QString name() const override { return QStringLiteral("save"); }
    QString synopsis() const override
    {
        return QStringLiteral(
            "--data-dir DIR [--clients 1,4] [--seconds 20] [--lines 5] [--account load] "
            "[--host H --port P] [--delay MS] [--connect kept|per-call]");
    }
    QStringList optionNames() const override
    {
        return ServerTarget::optionNames()
               << QStringLiteral("clients") << QStringLiteral("seconds") << QStringLiteral("lines");
    }

    int run(const Options& options) override
    {
        const SaveSettings settings = read(options);
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        const ServerTarget target(options);
        std::printf(
            "new notes of %d lines through smDjbcA, as the editor sends them; %d s per line\n",
            settings.lines, settings.seconds);
        printFiguresHeader();
        // Summed over every client count; any failed call makes the exit code 1.
        std::int64_t errors = 0;
        std::vector<Rate> rates;
        for (const int n : settings.clientCounts)
            rates.push_back(throughServer(target, n, settings, errors));
        // Only a local run can time the database alone, since that needs the account's own file.
        if (settings.account)
            compareInProcess(settings, rates);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        return errors == 0 ? 0 : 1;
    }

private:
    static SaveSettings read(const Options& options)
    {
        SaveSettings s;
        // Each client count lies in 1..256, defaulting to 1 then 4; seconds lies in 1..3600 and
        // lines in 0..100.
        s.clientCounts = options.integers(QStringLiteral("clients"), {1, 4}, 1, 256);
        s.seconds = options.integer(QStringLiteral("seconds"), 20, 1, 3600);
        s.lines = options.integer(QStringLiteral("lines"), 5, 0, 100);
        s.account = ServerTarget::localAccount(options);
        return s;
    }

    static Rate throughServer(const ServerTarget& target, int clients, const SaveSettings& s,
                              std::int64_t& errors)
    {
        // Each client gets its own SaveAction; the index runClients passes to the factory is
        // ignored.
        const ClientRun run = runClients(target.endpoint(), clients, s.seconds,
                                         [&s](int) { return makeSaveAction(s.lines); });
        const Figures f = summarize(QStringLiteral("server, ") + plural(clients, "client"),
                                    run.latency, run.seconds, run.errors);
        printFigures(f);
        printProblems(run.problems);
        errors += run.errors;
        // The rate kept for the target check is the server's calls per second from the summary.
        return {clients, f.callsPerSecond};
    }

    static void compareInProcess(const SaveSettings& s, const std::vector<Rate>& rates)
    {
        std::vector<double> inProcessRates;
        // One in-process run per server rate, with as many threads as that run had clients, so
        // inProcessRates[i] lines up with rates[i].
        for (const Rate& r : rates) {
            const InProcessSaves run =
                measureInProcessSaves(*s.account, r.clients, s.seconds, s.lines);
            printInProcess(run, r.clients);
            // Saves per second: for example, 2400 timed saves in 20 s gives 120.
            inProcessRates.push_back(double(run.latency.count()) / run.seconds);
        }
        printServerSteps(measureServerSteps(*s.account, s.seconds, s.lines));
        for (std::size_t i = 0; i < rates.size(); ++i)
            printTargetCheck(rates[i], inProcessRates[i]);
    }

    static void printServerSteps(const ServerSteps& steps)
    {
        printFigures(
            summarize(QStringLiteral("in-process, server's steps"), steps.total, steps.seconds, 0));
        // Then each phase of ServerSteps gets its own line, indented under the total.
        for (int p = 0; p < ServerSteps::kPhases; ++p)
            printFigures(summarize(
                QStringLiteral("  ") + QLatin1String(ServerSteps::name(ServerSteps::Phase(p))),
                steps.phases[std::size_t(p)], steps.seconds, 0));
    }

    static void printInProcess(const InProcessSaves& run, int threads)
    {
        printFigures(summarize(QStringLiteral("in-process, ") + plural(threads, "thread"),
                               run.latency, run.seconds, 0));
    }
};

}  // namespace

std::unique_ptr<Scenario> makeSaveScenario()
{
    return std::make_unique<SaveScenario>();
}

}  // namespace zn::load
