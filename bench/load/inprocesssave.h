#pragma once

#include <array>
#include <cstdint>

#include "accountset.h"
#include "latency.h"

namespace zn::load {

struct InProcessSaves {
    LatencyRecorder latency;  // one transaction: header and lines inserted, committed
    double seconds = 0;
};

// New notes saved on embedded connections of this process, one per thread: the statements the
// editor sends with a serial and number filled in, each prepared as the server prepares them
// (anew every time), one transaction per note. The database's share of a save without drawing
// the number, checking the user or re-reading the row. Throws std::runtime_error when a thread
// fails.
InProcessSaves measureInProcessSaves(const LoadAccount& account, int threads, int seconds,
                                     int lines);

// The database work of the server's save of a new note, phase by phase, on one embedded
// connection with the server's own functions: where a save's time goes apart from transport.
struct ServerSteps {
    enum Phase { UserCheck, Rule, Number, Inserts, Commit, ReRead, Packet, kPhases };
    static const char* name(Phase p);

    LatencyRecorder total;
    std::array<LatencyRecorder, kPhases> phases;
    double seconds = 0;
};

// One thread for the given seconds, numbers drawn as the server draws them.
ServerSteps measureServerSteps(const LoadAccount& account, int seconds, int lines);

}  // namespace zn::load
