/*
 * Checks that a server stays light while many idle clients are logged in. It measures one client
 * paging through the list on an idle server, then starts the crowd. While the crowd polls, it
 * samples the server's processor time and memory and measures the paging client again. The crowd
 * spreads its clients over at most 16 threads, each sleeping until its next member's poll is due;
 * a latch holds start() until every thread has logged its members in. Any error makes run() return
 * 1.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "driver.h"
#include "joinedthread.h"
#include "latency.h"
#include "loadclient.h"
#include "pageaction.h"
#include "report.h"
#include "scenario.h"
#include "serverprocess.h"
#include "shared/remotemethods.h"
#include "target.h"

namespace zn::load {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Percent of one core, over the watch period.
constexpr double kCpuTargetPercent = 10;
constexpr double kMemoryTargetMiB = 500;
// The busy list-page median may be at most this multiple of the idle one.
constexpr double kPageTargetRatio = 1.2;
// The crowd's connections are shared out over this many threads: each polls for its members
// in turn, which the server cannot tell from one thread per client.
constexpr int kCrowdThreads = 16;

struct CrowdSettings {
    int clients = 300;
    int seconds = 20;
    int pollMs = 1000;  // the client's polling thread waits this long when nothing is queued
};

// Client i leaves from 127.1.x.y, a machine of its own to the server's per-address cap.
QHostAddress addressOf(int i)
{
    return QHostAddress(quint32(0x7F010000u + quint32(i) + 1));
}

double msOf(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The clients that sit logged in: each holds its kept connection, idle, and polls for commands
// over a second connection of its session once per interval, as the client's polling thread
// does. Their polls are spread evenly over the interval.
class Crowd {
public:
    Crowd(const Endpoint& endpoint, const CrowdSettings& settings)
        : m_endpoint(endpoint),
          m_settings(settings),
          m_shares(std::size_t(std::min(kCrowdThreads, settings.clients))),
          m_ready(std::ptrdiff_t(m_shares.size()) + 1)
    {
    }
    ~Crowd() { stop(); }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Returns once every member has logged in. Throws std::runtime_error when one cannot.
    void start()
    {
        for (std::size_t t = 0; t < m_shares.size(); ++t)
            m_threads.push_back(std::make_unique<JoinedThread>([this, t] { work(t); }));
        m_ready.arrive_and_wait();
        for (const Share& share : m_shares)
            if (!share.failure.isEmpty()) {
                stop();
                throw std::runtime_error(share.failure.toStdString());
            }
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_lock);
            // Set under the lock so that a thread between checking the flag and waiting cannot
            // miss it.
            m_stop = true;
        }
        m_wake.notify_all();
        // Destroys the threads after the wake-up; polls() and problems() read the shares only
        // after this.
        m_threads.clear();
    }

    // After stop().
    Figures polls(double seconds) const
    {
        LatencyRecorder all;
        std::int64_t errors = 0;
        for (const Share& share : m_shares) {
            all.merge(share.polls);
            errors += share.errors;
        }
        return summarize(
            QStringLiteral("polls (%1)").arg(QLatin1String(zn::remote::smGetCmd::Name)), all,
            seconds, errors);
    }
    QStringList problems() const
    {
        QStringList all;
        for (const Share& share : m_shares)
            all << share.problems;
        // At most five across all shares, taken in thread order.
        return all.mid(0, 5);
    }

private:
    struct Member {
        LoadClient kept;
        LoadClient poll;
        Clock::time_point due;
    };
    struct Share {
        LatencyRecorder polls;
        std::int64_t errors = 0;
        QStringList problems;
        QString failure;
    };

    // Members t, t + threads, ...: their polls fall due in that order.
    void work(std::size_t t)
    {
        Share& share = m_shares[t];
        std::vector<std::unique_ptr<Member>> members;
        {
            Arrival arrival(m_ready);
            // Members i = t, t + T, ..., where T is the thread count: with 300 clients and 16
            // threads, thread 0 holds clients 0, 16, ..., 288.
            for (int i = int(t); i < m_settings.clients; i += int(m_shares.size())) {
                auto m = std::make_unique<Member>();
                Endpoint endpoint = m_endpoint;
                endpoint.localAddress = addressOf(i);
                // The poll connection joins the kept connection's session, so each member is one
                // logged-in client with two connections.
                if (!m->kept.open(endpoint) || !m->poll.attach(endpoint, m->kept)) {
                    share.failure = QStringLiteral("client %1: %2")
                                        .arg(i)
                                        .arg(m->kept.errorText() + m->poll.errorText());
                    return;
                }
                // Offsets within the first interval, spaced pollMs / clients apart: with 1000 ms
                // and 300 clients, client 150 polls at 500 ms. They count from the clock's epoch
                // until everyone has logged in.
                m->due = Clock::time_point(
                    milliseconds(qint64(m_settings.pollMs) * i / m_settings.clients));
                members.push_back(std::move(m));
            }
            arrival.waitForAll();
        }
        // The schedule starts only once every member of every thread has logged in, so login time
        // does not make polls overdue.
        const Clock::duration start = Clock::now().time_since_epoch();
        for (auto& m : members)
            m->due += start;
        while (true) {
            for (auto& m : members) {
                // An overdue member is polled at once; its next due time still steps a whole
                // interval from the planned one, so a late thread catches up.
                if (!sleepUntil(m->due))
                    return;
                poll(*m, share);
                m->due += milliseconds(m_settings.pollMs);
            }
        }
    }

    static void poll(Member& m, Share& share)
    {
        const auto reply = m.poll.call<zn::remote::smGetCmd>({m.poll.sessionId()});
        const QString problem = replyProblem(reply);
        if (problem.isEmpty()) {
            share.polls.add(m.poll.lastCallTime());
            return;
        }
        // A failed poll counts as an error and adds no latency; each share keeps its first five
        // problems.
        ++share.errors;
        if (share.problems.size() < 5)
            share.problems << problem;
    }

    // False when told to stop.
    bool sleepUntil(Clock::time_point when)
    {
        std::unique_lock lock(m_lock);
        // wait_until returns the predicate's value, which is true only when stopped, whether the
        // thread was woken or timed out.
        return !m_wake.wait_until(lock, when, [this] { return m_stop; });
    }

    const Endpoint m_endpoint;
    const CrowdSettings m_settings;
    std::vector<Share> m_shares;
    std::latch m_ready;  // the threads and start()
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::vector<std::unique_ptr<JoinedThread>> m_threads;
};

// One more client paging through the list, as the page scenario's client does.
Figures pagesOf(const Endpoint& endpoint, qint64 count, int seconds, const QString& label,
                QStringList& problems)
{
    // One client for the given seconds; its problems are added to the caller's list.
    const ClientRun run = runClients(
        endpoint, 1, seconds, [count](int) { return std::make_unique<PageAction>(count, 7u); });
    problems << run.problems;
    return summarize(label, run.latency, run.seconds, run.errors);
}

const char* verdict(bool met)
{
    return met ? "ok" : "NOT MET";
}

class CrowdScenario : public Scenario {
public:
    QString name() const override { return QStringLiteral("crowd"); }
    QString synopsis() const override
    {
        return QStringLiteral(
            "--server-program PATH --data-dir DIR [--clients 300] [--seconds 20] "
            "[--poll-ms 1000] [--account load]");
    }
    QStringList optionNames() const override
    {
        return {QStringLiteral("server-program"), QStringLiteral("data-dir"),
                QStringLiteral("account"),        QStringLiteral("clients"),
                QStringLiteral("seconds"),        QStringLiteral("poll-ms")};
    }

    int run(const Options& options) override
    {
        // The processor and memory figures come from the server's process, so the program path is
        // required.
        if (!options.has(QStringLiteral("server-program")))
            throw UsageError(QStringLiteral(
                "crowd reads the server's own processor time and memory: give --server-program"));
        CrowdSettings s;
        s.clients = options.integer(QStringLiteral("clients"), s.clients, 1, 1000);
        s.seconds = options.integer(QStringLiteral("seconds"), s.seconds, 1, 3600);
        s.pollMs = options.integer(QStringLiteral("poll-ms"), s.pollMs, 10, 60000);
        (void)ServerTarget::localAccount(options);  // throws when it has not been seeded
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));

        const ServerTarget target(options);
        const ServerProcess& server = *target.process();
        const qint64 count = probeCount(target.endpoint());
        std::printf("server process %lld; %lld valid notes; %d s per line\n", server.pid(), count,
                    s.seconds);
        QStringList problems;
        printFiguresHeader();
        const Figures idle = pagesOf(target.endpoint(), count, s.seconds,
                                     QStringLiteral("list page, idle server"), problems);
        printFigures(idle);
        printMemory("idle server", server);

        // Built after the idle measurement, so the idle figures see no crowd.
        Crowd crowd(target.endpoint(), s);
        const auto opening = Clock::now();
        crowd.start();
        std::printf("%s logged in and polling every %d ms (%.1f s to log them in)\n",
                    qPrintable(plural(s.clients, "client")), s.pollMs,
                    msOf(Clock::now() - opening) / 1000);
        const auto crowdStart = Clock::now();
        std::this_thread::sleep_for(milliseconds(2 * s.pollMs));  // every one has polled
        // The watch and the busy paging run one after the other, each for s.seconds, while the
        // crowd keeps polling through both.
        const auto [cpuPercent, peakBytes] = watch(server, s.seconds);
        const Figures busy = pagesOf(target.endpoint(), count, s.seconds,
                                     QStringLiteral("list page, with the crowd"), problems);
        printFigures(busy);
        crowd.stop();
        // The poll rate over the whole time the crowd polled, from the end of login to stop().
        const Figures polls = crowd.polls(msOf(Clock::now() - crowdStart) / 1000);
        printFigures(polls);
        problems << crowd.problems();

        const double peakMiB = double(peakBytes) / (1024.0 * 1024.0);
        const double ratio = idle.p50 > 0 ? busy.p50 / idle.p50 : 0;
        std::printf("  target: server processor %.1f%% of one core < %.0f%%: %s\n", cpuPercent,
                    kCpuTargetPercent, verdict(cpuPercent < kCpuTargetPercent));
        std::printf("  target: server memory at most %.0f MiB < %.0f MiB: %s\n", peakMiB,
                    kMemoryTargetMiB, verdict(peakMiB < kMemoryTargetMiB));
        std::printf("  target: list page p50 %.3f ms <= %.1f x %.3f ms: %s\n", busy.p50,
                    kPageTargetRatio, idle.p50, verdict(ratio <= kPageTargetRatio));
        printProblems(problems);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        // Status 1 when any paging call or poll failed.
        return idle.errors + busy.errors + polls.errors == 0 ? 0 : 1;
    }

private:
    static void printMemory(const char* when, const ServerProcess& server)
    {
        std::printf("  server, %s: %.1f MiB resident, %d threads\n", when,
                    double(server.residentBytes()) / (1024.0 * 1024.0), server.threads());
    }

    // The server's share of one core over the seconds, and its largest resident memory.
    static std::pair<double, qint64> watch(const ServerProcess& server, int seconds)
    {
        const double cpuBefore = server.cpuSeconds();
        const auto start = Clock::now();
        qint64 peak = server.residentBytes();
        // Sleeps until whole seconds after start so the sampling does not drift, and keeps the
        // largest resident size seen, the first sample included.
        for (int i = 0; i < seconds; ++i) {
            std::this_thread::sleep_until(start + std::chrono::seconds(i + 1));
            peak = std::max(peak, server.residentBytes());
        }
        const double elapsed = msOf(Clock::now() - start) / 1000;
        // Processor seconds used per elapsed second: 0.5 s over 20 s gives 2.5%.
        const double percent = 100 * (server.cpuSeconds() - cpuBefore) / elapsed;
        std::printf("  server with the crowd: %.1f%% of one core over %.1f s\n", percent, elapsed);
        printMemory("with the crowd", server);
        return {percent, peak};
    }
};

}  // namespace

std::unique_ptr<Scenario> makeCrowdScenario()
{
    return std::make_unique<CrowdScenario>();
}

}  // namespace zn::load
