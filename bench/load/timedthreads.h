#pragma once

#include <functional>

namespace zn::load {

// One repetition of an in-process measurement; it records what it measures itself.
using TimedStep = std::function<void()>;
// Called on the thread that will run the step, so that connections live there; it may warm up
// before returning the step.
using TimedStepFactory = std::function<TimedStep(int threadIndex)>;

// Runs threads threads that start together once all are ready and step until the seconds are
// over. Returns the longest time a thread stepped. Throws std::runtime_error with the first
// failure of a thread (a step or its factory throwing stops that thread).
double runTimedThreads(int threads, int seconds, const TimedStepFactory& makeStep);

}  // namespace zn::load
