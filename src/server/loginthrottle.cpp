/*
 * Counts failed logins per address under one mutex, taking time from the injected clock so that
 * tests can drive it. DelayFor reads the count, Failed adds to it after dropping a stale one, and
 * Succeeded forgets the address. forgetOld keeps the table near kMaxAddresses.
 */
#include "server/loginthrottle.h"

#include <algorithm>
#include <vector>

namespace zn::server {

std::chrono::milliseconds LoginThrottle::DelayFor(const QString& address)
{
    std::lock_guard lock(m_lock);
    const auto now = m_clock();
    const auto it = m_entries.find(address);
    if (it == m_entries.end() || now - it->last > kForgetAfter || it->failures < kFreeFailures)
        return std::chrono::milliseconds(0);
    // Example: 7 failures give 2 doublings, so 500 × 4 = 2000 ms; at 9 failures 500 × 16 reaches
    // the 8000 ms ceiling. The cap of 10 keeps the shift small.
    const int doublings = std::min(it->failures - kFreeFailures, 10);
    return std::min(kMaxDelay, kFirstDelay * (1 << doublings));
}

int LoginThrottle::Failed(const QString& address)
{
    std::lock_guard lock(m_lock);
    const auto now = m_clock();
    // Pruning runs only when a new address would enter a full table.
    if (std::size_t(m_entries.size()) >= kMaxAddresses && !m_entries.contains(address))
        forgetOld(now);
    Entry& e = m_entries[address];
    if (now - e.last > kForgetAfter)
        e.failures = 0;
    e.last = now;
    return ++e.failures;
}

void LoginThrottle::Succeeded(const QString& address)
{
    std::lock_guard lock(m_lock);
    m_entries.remove(address);
}

void LoginThrottle::forgetOld(std::chrono::steady_clock::time_point now)
{
    m_entries.removeIf([&](const auto& it) { return now - it.value().last > kForgetAfter; });
    // Still full of fresh addresses: the oldest half goes, so that memory stays bounded.
    if (std::size_t(m_entries.size()) >= kMaxAddresses) {
        std::vector<std::chrono::steady_clock::time_point> times;
        for (const Entry& e : std::as_const(m_entries))
            times.push_back(e.last);
        const auto middle = static_cast<std::ptrdiff_t>(times.size() / 2);
        std::nth_element(times.begin(), times.begin() + middle, times.end());
        // The median time is the cut; entries at or before it go, so at least half are removed,
        // more when times tie.
        const auto cut = times[times.size() / 2];
        m_entries.removeIf([&](const auto& it) { return it.value().last <= cut; });
    }
}

}  // namespace zn::server
