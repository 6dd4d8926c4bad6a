/*
 * Measures how long changes made by one client take to show up on another client's open form. A
 * ChangingClient sends a burst of changes through a future, while the ReceivingClient's polling
 * thread, dispatch timer and CountingForm run in this thread's event loop. The form counts
 * arrivals and quits the loop once all are in; otherwise patience ends the round. Rounds are
 * separated by a random settle time, and the run stops at the first round with any problem. Each
 * completed round's time until all changes arrived is recorded, and the summary compares the worst
 * of them with kTargetMs.
 */
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>

#include "changingclient.h"
#include "latency.h"
#include "receivingclient.h"
#include "report.h"
#include "scenario.h"
#include "target.h"

namespace zn::load {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The bound on every round's all-applied time, in milliseconds.
constexpr double kTargetMs = 3000;
// Between rounds: at least a poll, plus a random part so that the bursts meet the polling
// thread's wait and the dispatch timer at every point of their cycles, not always the same one.
milliseconds settleTime()
{
    // bounded(1000) gives 0..999, so a pause lasts 1000 to 1999 ms.
    return milliseconds(1000 + QRandomGenerator::global()->bounded(1000));
}

struct SyncSettings {
    int changes = 100;
    int rounds = 5;
    // Left empty unless --poll-ms is given; when given, it lies in 1..60000.
    std::optional<int> pollMs;  // the client's own wait when none is given
};

// Times from the writer's first call.
struct RoundFigures {
    Clock::duration writes{};
    Clock::duration first{};  // until the form had the first change
    Clock::duration all{};    // until it had them all
    int received = 0;
    QStringList problems;
};

// A duration in milliseconds, with fractions, for printing.
double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs this thread's event loop for the given time, so the receiver keeps polling and dispatching
// between rounds.
void runEventsFor(milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// How long a round may take before it counts as lost.
milliseconds patience(const SyncSettings& s)
{
    // For 100 changes: 30000 + 100 × 100 = 40000 ms.
    return milliseconds(30000 + s.changes * 100);
}

RoundFigures figuresOf(const Burst& burst, CountingForm& form, int changes)
{
    RoundFigures f;
    f.writes = burst.end - burst.start;
    f.received = form.received();
    f.problems = form.takeProblems();
    if (!burst.problem.isEmpty())
        f.problems.prepend(burst.problem);
    // first and all stay zero when nothing arrived.
    if (f.received > 0) {
        f.first = form.firstAt() - burst.start;
        f.all = form.lastAt() - burst.start;
    }
    // A shortfall is reported as such only when the burst itself had no problem, since a failed
    // write already explains missing changes.
    if (f.received < changes && burst.problem.isEmpty())
        f.problems << QStringLiteral("%1 of %2 changes arrived").arg(f.received).arg(changes);
    return f;
}

// The writer's burst while the receiving client runs its event loop (polling thread, dispatch
// timer, form), until the form has every change, a write fails or patience runs out.
RoundFigures measureRound(ReceivingClient& receiver, ChangingClient& writer, int round,
                          const SyncSettings& s)
{
    QEventLoop loop;
    CountingForm& form = receiver.form();
    // The form quits the loop once this round's changes have all arrived.
    form.expect({round, s.changes, [&loop] { loop.quit(); }});
    // Clears the expectation whenever this function leaves, so the form no longer holds the
    // callback that refers to this local loop.
    const auto stopCounting = qScopeGuard([&form] { form.expect({}); });
    QTimer::singleShot(patience(s), &loop, &QEventLoop::quit);
    std::future<Burst> burst = writer.startBurst(round, s.changes, [&loop] {
        // Queued, so the quit is delivered through the loop's own thread rather than called from
        // the writer's side.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns on whichever comes first: all changes in, the burst's callback, or the end of
    // patience.
    loop.exec();
    // get waits for the burst to finish if it has not finished yet.
    return figuresOf(burst.get(), form, s.changes);
}

void printRound(int round, const RoundFigures& f)
{
    std::printf("%5d %10.1f %17.1f %15.1f %16.1f %9d\n", round, ms(f.writes), ms(f.first),
                ms(f.all), ms(f.all - f.writes), f.received);
    printProblems(f.problems);
    std::fflush(stdout);
}

void printSummary(const LatencyRecorder& applied, const SyncSettings& s, bool failed)
{
    if (applied.count() == 0) {
        std::printf("no round completed\n");
        return;
    }
    const double max = applied.maxMs();
    std::printf("all applied: median %.1f ms, max %.1f ms over %s\n", applied.percentileMs(50), max,
                qPrintable(plural(int(applied.count()), "round")));
    // Counts as missed when any round failed, even if the recorded rounds stayed under the bound.
    const bool met = !failed && max <= kTargetMs;
    std::printf(
        "target: %d changes applied on the other client within %.0f ms in every round: "
        "%s (max %.1f ms)\n",
        s.changes, kTargetMs, met ? "met" : "missed", max);
}

class SyncScenario : public Scenario {
public:
    QString name() const override { return QStringLiteral("sync"); }
    QString synopsis() const override
    {
        return QStringLiteral(
            "--data-dir DIR [--changes 100] [--rounds 5] [--poll-ms MS] [--account load] "
            "[--host H --port P] [--delay MS] [--connect kept|per-call]");
    }
    QStringList optionNames() const override
    {
        return ServerTarget::optionNames() << QStringLiteral("changes") << QStringLiteral("rounds")
                                           << QStringLiteral("poll-ms");
    }
    // The receiving client opens a form, so the process needs a QApplication.
    bool needsWidgets() const override { return true; }

    int run(const Options& options) override
    {
        const SyncSettings s = read(options);
        // Fails early when the account set has not been seeded.
        ServerTarget::localAccount(options);
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        const ServerTarget target(options);
        ChangingClient writer(target.endpoint());
        ReceivingClient receiver(target.endpoint(), s.pollMs);
        printPlan(s);
        const bool failed = measureAll(receiver, writer, s);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        return failed ? 1 : 0;
    }

private:
    static SyncSettings read(const Options& options)
    {
        SyncSettings s;
        s.changes = options.integer(QStringLiteral("changes"), 100, 1, 10000);
        s.rounds = options.integer(QStringLiteral("rounds"), 5, 1, 1000);
        if (options.has(QStringLiteral("poll-ms")))
            s.pollMs = options.integer(QStringLiteral("poll-ms"), 0, 1, 60000);
        return s;
    }

    static void printPlan(const SyncSettings& s)
    {
        std::printf(
            "writer: one session, %d partner remark edits (smExCmd, command 1135) as fast "
            "as the server answers\n",
            s.changes);
        std::printf(
            "receiver: the client core logged in, one open form; its own polling thread and "
            "300 ms dispatch timer\n");
        if (s.pollMs)
            std::printf("polling thread's wait when nothing was queued: %d ms\n", *s.pollMs);
        std::printf("times from the writer's first call; %s\n",
                    qPrintable(plural(s.rounds, "round")));
        std::printf("%5s %10s %17s %15s %16s %9s\n", "round", "writes ms", "first applied ms",
                    "all applied ms", "after writes ms", "received");
    }

    // True when a round failed; the rounds after it are not run.
    static bool measureAll(ReceivingClient& receiver, ChangingClient& writer, const SyncSettings& s)
    {
        LatencyRecorder applied;
        bool failed = false;
        // Stops after the first round with any problem; that round's all-applied time is not
        // recorded.
        for (int round = 1; round <= s.rounds && !failed; ++round) {
            // Every round, the first included, is preceded by a settle time with events running.
            runEventsFor(settleTime());
            const RoundFigures f = measureRound(receiver, writer, round, s);
            printRound(round, f);
            failed = !f.problems.isEmpty();
            if (!failed)
                applied.add(f.all);
        }
        printSummary(applied, s, failed);
        return failed;
    }
};

}  // namespace

std::unique_ptr<Scenario> makeSyncScenario()
{
    return std::make_unique<SyncScenario>();
}

}  // namespace zn::load
