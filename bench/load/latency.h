#pragma once

#include <chrono>
#include <cstdint>
#include <QString>
#include <vector>

namespace zn::load {

// Every latency of a run, kept whole so that percentiles are exact.
class LatencyRecorder {
public:
    void add(std::chrono::nanoseconds d)
    {
        m_ns.push_back(d.count());
        m_sorted = false;
    }
    void merge(const LatencyRecorder& other);

    std::int64_t count() const { return std::int64_t(m_ns.size()); }
    // Nearest rank: the smallest latency that p percent of the calls did not exceed.
    double percentileMs(double p) const;
    double maxMs() const;

private:
    void sort() const;

    mutable std::vector<std::int64_t> m_ns;
    mutable bool m_sorted = true;
};

// One line of the results table.
struct Figures {
    QString label;
    std::int64_t calls = 0;
    double callsPerSecond = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    std::int64_t errors = 0;
};

Figures summarize(const QString& label, const LatencyRecorder& latency, double seconds,
                  std::int64_t errors);
void printFiguresHeader();
void printFigures(const Figures& f);

}  // namespace zn::load
