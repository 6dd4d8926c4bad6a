#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a call of onSignal on the event loop, so that the program can
// stop its service in order. A signal handler may only write to a descriptor; the event loop
// reads the other end. One at a time; the previous handlers come back when it goes.
class QuitOnSignals {
public:
    explicit QuitOnSignals(std::function<void()> onSignal);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    static void handle(int);

    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_old[2] = {};
};
