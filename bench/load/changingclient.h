#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <QString>

#include "loadclient.h"
#include "partneredits.h"
#include "workerthread.h"

namespace zn::load {

// One burst of changes as the writer made it.
struct Burst {
    std::chrono::steady_clock::time_point start;  // just before the first call
    std::chrono::steady_clock::time_point end;    // after the last reply
    int saved = 0;
    QString problem;  // the failed change that ended the burst early
};

// The client whose changes the others must see: a raw session on a thread of its own, so that
// the receiving client's event loop runs while it writes.
class ChangingClient {
public:
    // Connects, logs in and reads the partners. Throws std::runtime_error.
    explicit ChangingClient(const Endpoint& endpoint);
    ~ChangingClient();
    ChangingClient(const ChangingClient&) = delete;
    ChangingClient& operator=(const ChangingClient&) = delete;

    // Makes the changes of a round one after another, as fast as the server answers, and
    // returns at once. onFailure is called on the writer's thread when a change fails.
    std::future<Burst> startBurst(int round, int changes, std::function<void()> onFailure);

private:
    Burst burst(int round, int changes);
    // What was wrong with one change, a malformed reply included.
    QString change(int round, int index);

    WorkerThread m_thread;
    // Made, used and destroyed on m_thread.
    std::unique_ptr<LoadClient> m_client;
    std::unique_ptr<PartnerEdits> m_edits;
};

}  // namespace zn::load
