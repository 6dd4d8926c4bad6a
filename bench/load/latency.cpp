/*
 * Keeps every latency in nanoseconds and derives exact percentiles and maxima from them, then
 * prints them as rows of the results table. Sorting is lazy: add and merge mark the data unsorted,
 * and percentileMs sorts it once in place, lasting until the next add.
 */
#include "latency.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zn::load {

namespace {

double toMs(std::int64_t ns)
{
    return double(ns) / 1e6;
}

}  // namespace

void LatencyRecorder::merge(const LatencyRecorder& other)
{
    m_ns.insert(m_ns.end(), other.m_ns.begin(), other.m_ns.end());
    // Appended values are not in order, so only an empty result is known to be sorted.
    m_sorted = m_ns.empty();
}

void LatencyRecorder::sort() const
{
    if (!m_sorted)
        std::sort(m_ns.begin(), m_ns.end());
    m_sorted = true;
}

double LatencyRecorder::percentileMs(double p) const
{
    if (m_ns.empty())
        return 0;
    sort();
    // For 200 samples, p99 gives ceil(198) = 198, the 198th smallest value. The clamp maps p = 0
    // to the first sample and any p above 100 to the last.
    const auto rank = std::size_t(std::ceil(p / 100.0 * double(m_ns.size())));
    return toMs(m_ns[std::clamp<std::size_t>(rank, 1, m_ns.size()) - 1]);
}

double LatencyRecorder::maxMs() const
{
    // Scans rather than sorts, so it works on unsorted data.
    return m_ns.empty() ? 0 : toMs(*std::max_element(m_ns.begin(), m_ns.end()));
}

Figures summarize(const QString& label, const LatencyRecorder& latency, double seconds,
                  std::int64_t errors)
{
    return {label,
            latency.count(),
            seconds > 0 ? double(latency.count()) / seconds : 0,
            latency.percentileMs(50),
            latency.percentileMs(99),
            latency.maxMs(),
            errors};
}

void printFiguresHeader()
{
    std::printf("%-28s %9s %9s %8s %8s %8s %7s\n", "", "calls", "calls/s", "p50 ms", "p99 ms",
                "max ms", "errors");
}

void printFigures(const Figures& f)
{
    std::printf("%-28s %9lld %9.1f %8.3f %8.3f %8.3f %7lld\n", qPrintable(f.label),
                static_cast<long long>(f.calls), f.callsPerSecond, f.p50, f.p99, f.max,
                static_cast<long long>(f.errors));
    std::fflush(stdout);
}

}  // namespace zn::load
