#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

class QSocketNotifier;

namespace zn::server {

// Turns SIGINT and SIGTERM into a call of onSignal on the event loop, so that the program can
// stop its service in order. One at a time.
//
// The signals are never handled asynchronously: BlockInProcess(), called first thing in main()
// before any thread exists, blocks them in every thread, and a thread of this object takes them
// with sigwait(). A handler running on one of the database engine's threads would interrupt its
// waits and, at the next detach, leave the engine spinning; and the engine's own handlers, which
// cut every attachment at once, never get to run either.
class QuitOnSignals {
public:
    static void BlockInProcess();
    static void UnblockInProcess();  // on the main thread, before any other thread exists

    explicit QuitOnSignals(std::function<void()> onSignal);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::thread m_waiter;
    std::atomic<bool> m_stopping{false};
    int m_fds[2] = {-1, -1};
};

}  // namespace zn::server
