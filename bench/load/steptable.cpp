/*
 * Prints the step table: a header, then for each step its call count, its p50, p90, p99 and max
 * latency in ms, and its errors, in columns matching the header.
 */
#include "steptable.h"

#include <cstdio>

namespace zn::load {

void printStepHeader()
{
    std::printf("  %-30s %8s %8s %8s %8s %8s %7s\n", "", "calls", "p50 ms", "p90 ms", "p99 ms",
                "max ms", "errors");
}

void printStepLine(const char* label, const LatencyRecorder& latency, std::int64_t errors)
{
    std::printf("  %-30s %8lld %8.2f %8.2f %8.2f %8.2f %7lld\n", label,
                static_cast<long long>(latency.count()), latency.percentileMs(50),
                latency.percentileMs(90), latency.percentileMs(99), latency.maxMs(),
                static_cast<long long>(errors));
    // Flushed so each line shows at once even when output goes to a pipe.
    std::fflush(stdout);
}

}  // namespace zn::load
