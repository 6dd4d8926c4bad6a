/*
 * Runs an in-process measurement on several threads at once. Each thread builds its step through
 * the factory on itself, waits at a shared latch until every thread has arrived, then repeats the
 * step until its own deadline. Each thread writes only its own slot of the outcome vector. A
 * thrown exception is kept as text, and after the threads are done the first failure in thread
 * order is rethrown.
 */
#include "timedthreads.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <latch>
#include <memory>
#include <QString>
#include <stdexcept>
#include <vector>

#include "joinedthread.h"

namespace zn::load {

namespace {

using Clock = std::chrono::steady_clock;

struct ThreadOutcome {
    double seconds = 0;
    QString failure;
};

void stepUntilOver(ThreadOutcome& outcome, const TimedStepFactory& makeStep, int index,
                   Arrival& arrival, int seconds)
{
    const TimedStep step = makeStep(index);
    arrival.waitForAll();
    const auto start = Clock::now();
    // The deadline counts from after the latch, so the factory's warm-up is never timed.
    const auto deadline = start + std::chrono::seconds(seconds);
    while (Clock::now() < deadline)
        step();
    // The elapsed time includes the overrun of the last step, so it is at least seconds.
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

void stepGuarded(ThreadOutcome& outcome, const TimedStepFactory& makeStep, int index,
                 std::latch& ready, int seconds)
{
    Arrival arrival(ready);
    try {
        stepUntilOver(outcome, makeStep, index, arrival, seconds);
    } catch (const std::exception& e) {
        outcome.failure = QString::fromUtf8(e.what());
    }
}

}  // namespace

double runTimedThreads(int threads, int seconds, const TimedStepFactory& makeStep)
{
    std::vector<ThreadOutcome> outcomes(static_cast<std::size_t>(threads));
    std::latch ready(threads);
    {
        std::vector<std::unique_ptr<JoinedThread>> workers;
        for (int i = 0; i < threads; ++i)
            workers.push_back(
                std::make_unique<JoinedThread>(stepGuarded, std::ref(outcomes[std::size_t(i)]),
                                               std::cref(makeStep), i, std::ref(ready), seconds));
    }
    // Slots are checked in index order, so thread 0's failure wins over thread 3's.
    double longest = 0;
    for (const ThreadOutcome& o : outcomes) {
        if (!o.failure.isEmpty())
            throw std::runtime_error("in-process: " + o.failure.toStdString());
        longest = std::max(longest, o.seconds);
    }
    return longest;
}

}  // namespace zn::load
