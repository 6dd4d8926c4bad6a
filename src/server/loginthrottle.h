#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <QHash>
#include <QString>

namespace zn::server {

// Slows password guessing from one address: after a few failed logins each further attempt from
// that address waits longer, up to a ceiling. A success or a quiet quarter of an hour forgets
// the address.
class LoginThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::milliseconds kFirstDelay{500};
    static constexpr std::chrono::milliseconds kMaxDelay{8000};
    static constexpr std::chrono::minutes kForgetAfter{15};
    static constexpr std::size_t kMaxAddresses = 4096;

    explicit LoginThrottle(Clock clock = [] { return std::chrono::steady_clock::now(); })
        : m_clock(std::move(clock))
    {
    }

    // How long an attempt from address must wait before it is checked.
    std::chrono::milliseconds DelayFor(const QString& address);
    // Returns the number of failures in a row from the address, this one included.
    int Failed(const QString& address);
    void Succeeded(const QString& address);

private:
    struct Entry {
        int failures = 0;
        std::chrono::steady_clock::time_point last;
    };
    void forgetOld(std::chrono::steady_clock::time_point now);

    Clock m_clock;
    std::mutex m_lock;
    QHash<QString, Entry> m_entries;
};

}  // namespace zn::server
