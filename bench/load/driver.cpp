/*
 * Runs a number of simulated clients in parallel, one thread, connection and ClientAction each,
 * and merges their figures. Each thread fills only its own Worker; runClients reads the workers
 * only after the threads are gone, then throws the first failure or returns the merged run. Within
 * a thread a client opens, takes one untimed step, waits for the others at the latch, then steps
 * until its deadline.
 */
#include "driver.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <latch>
#include <stdexcept>
#include <vector>

#include "joinedthread.h"

namespace zn::load {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kProblemsKept = 5;

struct Worker {
    std::unique_ptr<ClientAction> action;
    ClientRun run;
    QString failure;
};

// Every error is counted, but only the first kProblemsKept texts are kept.
void note(ClientRun& run, const QString& problem)
{
    ++run.errors;
    if (run.problems.size() < kProblemsKept)
        run.problems << problem;
}

QString guardedStep(ClientAction& action, LoadClient& client)
{
    // An exception becomes a problem text, so it counts as one error instead of ending the thread.
    try {
        return action.step(client);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

void stepUntil(Worker& w, LoadClient& client, Clock::time_point deadline)
{
    const auto start = Clock::now();
    // The deadline is checked before each step, so the last step may end after it; seconds is
    // measured to the real end.
    while (Clock::now() < deadline) {
        const QString problem = guardedStep(*w.action, client);
        w.run.latency.add(client.lastCallTime());
        if (!problem.isEmpty())
            note(w.run, problem);
        // A lost connection stops only this client, whose seconds then come out shorter.
        if (!client.isConnected()) {
            note(w.run, QStringLiteral("connection lost; this client stops"));
            break;
        }
    }
    w.run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

void work(Worker& w, const Endpoint& endpoint, Arrival& arrival, int seconds)
{
    LoadClient client;
    if (!client.open(endpoint)) {
        w.failure = client.errorText();
        return;
    }
    const QString first = guardedStep(*w.action, client);
    if (!first.isEmpty()) {
        w.failure = QStringLiteral("first call: ") + first;
        return;
    }
    arrival.waitForAll();
    stepUntil(w, client, Clock::now() + std::chrono::seconds(seconds));
}

void workGuarded(Worker& w, const Endpoint& endpoint, std::latch& ready, int seconds)
{
    Arrival arrival(ready);
    try {
        work(w, endpoint, arrival, seconds);
    } catch (const std::exception& e) {
        w.failure = QString::fromUtf8(e.what());
    }
}

ClientRun merged(const std::vector<Worker>& workers)
{
    ClientRun all;
    for (const Worker& w : workers) {
        all.latency.merge(w.run.latency);
        all.errors += w.run.errors;
        // Clients run side by side, so the run lasts as long as its longest client rather than
        // their sum.
        all.seconds = std::max(all.seconds, w.run.seconds);
        for (const QString& p : w.run.problems)
            if (all.problems.size() < kProblemsKept)
                all.problems << p;
    }
    return all;
}

}  // namespace

ClientRun runClients(const Endpoint& endpoint, int clients, int seconds,
                     const ActionFactory& makeAction)
{
    std::vector<Worker> workers(static_cast<std::size_t>(clients));
    for (int i = 0; i < clients; ++i)
        workers[std::size_t(i)].action = makeAction(i);
    std::latch ready(clients);
    {
        std::vector<std::unique_ptr<JoinedThread>> threads;
        for (Worker& w : workers)
            threads.push_back(std::make_unique<JoinedThread>(
                workGuarded, std::ref(w), std::cref(endpoint), std::ref(ready), seconds));
    }
    for (const Worker& w : workers)
        if (!w.failure.isEmpty())
            throw std::runtime_error(w.failure.toStdString());
    return merged(workers);
}

}  // namespace zn::load
