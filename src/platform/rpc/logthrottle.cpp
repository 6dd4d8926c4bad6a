#include "platform/rpc/logthrottle.h"

namespace zn::rpc {

namespace {

const QString kOverflowKey = QStringLiteral("*");

}  // namespace

std::optional<QString> LogThrottle::pass(const QString& key, const QString& line,
                                         std::int64_t nowMs)
{
    std::lock_guard lock(m_mutex);
    const auto full = [&] { return m_entries.size() >= kMaxKeys && !m_entries.contains(key); };
    if (full())
        forgetExpired(nowMs);
    const QString& slot = full() ? kOverflowKey : key;
    const auto it = m_entries.find(slot);
    if (it == m_entries.end()) {
        m_entries.insert(slot, Entry{nowMs, 0});
        return line;
    }
    if (nowMs - it->since < m_intervalMs) {
        ++it->heldBack;
        return std::nullopt;
    }
    const std::int64_t heldBack = it->heldBack;
    *it = Entry{nowMs, 0};
    if (heldBack == 0)
        return line;
    return line + QStringLiteral("（自上一条起另有%1次同类事件未记录）").arg(heldBack);
}

// Expired keys with lines held back lose their count: the alternative is a burst of lines
// exactly when the log is under pressure.
void LogThrottle::forgetExpired(std::int64_t nowMs)
{
    m_entries.removeIf([&](const auto& it) { return nowMs - it.value().since >= m_intervalMs; });
}

}  // namespace zn::rpc
