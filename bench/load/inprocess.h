#pragma once

#include <cstdint>
#include <QString>

#include "accountset.h"
#include "latency.h"

namespace zn::load {

// The page statements on embedded connections of this process, one per thread, run the way the
// server runs them: the database's share of a call, without transport, session check and
// packets.
struct InProcessRun {
    LatencyRecorder both;     // count and page, rows loaded
    LatencyRecorder count;    // the count statement alone
    LatencyRecorder page;     // the page statement alone
    LatencyRecorder withXml;  // both and their XML packets made, as the server does
    std::int64_t errors = 0;
    double seconds = 0;
    std::int64_t xmlBytes = 0;

    void merge(const InProcessRun& other);
};

// The valid notes, as the list's count statement finds them.
qint64 countValidNotes(const LoadAccount& account);

// count: what every count statement must find. Throws std::runtime_error when a thread fails.
InProcessRun measureInProcess(const LoadAccount& account, qint64 count, int threads, int seconds);

}  // namespace zn::load
