#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace zn::db {
class Connection;
}

namespace zn::server {

// Cancels what a call runs on a pooled connection once the call has taken longer than the limit,
// so that one heavy statement cannot hold a connection and a processor for minutes.
class StatementWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    // A limit of zero watches nothing.
    explicit StatementWatchdog(std::chrono::milliseconds limit);
    ~StatementWatchdog();
    StatementWatchdog(const StatementWatchdog&) = delete;
    StatementWatchdog& operator=(const StatementWatchdog&) = delete;

    // Watches the connection until it goes; once it has gone no cancel reaches the connection.
    class Watch {
    public:
        Watch() = default;
        ~Watch() { reset(); }
        Watch(Watch&& o) noexcept;
        Watch& operator=(Watch&& o) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        void reset();

    private:
        friend class StatementWatchdog;
        Watch(StatementWatchdog* dog, std::uint64_t id, zn::db::Connection* con)
            : m_dog(dog), m_id(id), m_con(con)
        {
        }
        StatementWatchdog* m_dog = nullptr;
        std::uint64_t m_id = 0;
        zn::db::Connection* m_con = nullptr;
    };
    Watch watch(zn::db::Connection& con);

    int cancelled() const;  // calls cancelled since construction

private:
    struct Entry {
        zn::db::Connection* con;
        Clock::time_point deadline;
        bool tried = false;
        bool cancelled = false;
    };
    void run();
    // True when the entry had been cancelled.
    bool forget(std::uint64_t id);

    const std::chrono::milliseconds m_limit;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<std::uint64_t, Entry> m_entries;
    std::uint64_t m_nextId = 1;
    int m_cancelled = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace zn::server
