#pragma once

#include "latency.h"

namespace zn::load {

// A table of the steps of one user's walk through a list, one line per step.
void printStepHeader();
void printStepLine(const char* label, const LatencyRecorder& latency, std::int64_t errors = 0);

}  // namespace zn::load
