#pragma once

#include <latch>
#include <memory>
#include <QThread>
#include <utility>

namespace zn::load {

// A thread that is waited for when it goes out of scope.
class JoinedThread {
public:
    template <class... Args>
    explicit JoinedThread(Args&&... args) : m_thread(QThread::create(std::forward<Args>(args)...))
    {
        m_thread->start();
    }
    ~JoinedThread() { m_thread->wait(); }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

// Counts a thread in at the start line even when it leaves early, so nobody waits for it.
class Arrival {
public:
    explicit Arrival(std::latch& ready) : m_ready(ready) {}
    ~Arrival()
    {
        if (!m_done)
            m_ready.count_down();
    }
    Arrival(const Arrival&) = delete;
    Arrival& operator=(const Arrival&) = delete;
    void waitForAll()
    {
        m_done = true;
        m_ready.arrive_and_wait();
    }

private:
    std::latch& m_ready;
    bool m_done = false;
};

}  // namespace zn::load
