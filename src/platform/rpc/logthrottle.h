#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <QHash>
#include <QString>

namespace zn::rpc {

// Lets at most one line per key through in each interval, so that a flood of junk connections
// cannot push everything else out of a short log. The next line that passes for a key says how
// many were held back since. Thread-safe.
class LogThrottle {
public:
    explicit LogThrottle(std::int64_t intervalMs) : m_intervalMs(intervalMs) {}

    // The line to write now (nowMs on a steady clock), or nothing while the key is held back.
    std::optional<QString> pass(const QString& key, const QString& line, std::int64_t nowMs);

    // Keys remembered at most; beyond that, keys share one entry until old ones expire.
    static constexpr qsizetype kMaxKeys = 4096;

private:
    struct Entry {
        std::int64_t since = 0;  // when the last line of the key passed
        std::int64_t heldBack = 0;
    };
    void forgetExpired(std::int64_t nowMs);

    const std::int64_t m_intervalMs;
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};

}  // namespace zn::rpc
