/*
 * Sets a time limit on statements by having a background thread cancel a connection's work once
 * its deadline passes. watch registers a connection with a deadline and returns a Watch. When the
 * Watch is reset or destroyed, forget removes the entry, and if the cancel had reported true, the
 * pending cancel is spent with a trivial query. All entry state is shared under m_lock. The thread
 * sleeps on m_wake until the earliest untried deadline, a new entry, or shutdown.
 */
#include "server/statementwatchdog.h"

#include <utility>

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zn::server {

StatementWatchdog::StatementWatchdog(std::chrono::milliseconds limit) : m_limit(limit)
{
    // With a zero or negative limit no thread is started and watch hands out empty Watches, so the
    // destructor has nothing to join.
    if (m_limit.count() > 0)
        m_thread = std::thread([this] { run(); });
}

StatementWatchdog::~StatementWatchdog()
{
    {
        std::lock_guard lock(m_lock);
        // The flag is set under the lock so run cannot miss it between checking m_stop and
        // starting to wait.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

StatementWatchdog::Watch::Watch(Watch&& o) noexcept
    : m_dog(std::exchange(o.m_dog, nullptr)), m_id(o.m_id), m_con(o.m_con)
{
}

StatementWatchdog::Watch& StatementWatchdog::Watch::operator=(Watch&& o) noexcept
{
    if (this != &o) {
        reset();
        m_dog = std::exchange(o.m_dog, nullptr);
        m_id = o.m_id;
        m_con = o.m_con;
    }
    return *this;
}

void StatementWatchdog::Watch::reset()
{
    if (!m_dog)
        return;
    // Clearing m_dog first makes a second reset, or the destructor after it, do nothing.
    const bool cancelled = std::exchange(m_dog, nullptr)->forget(m_id);
    if (!cancelled)
        return;
    // A cancel that found no statement running stays pending on the attachment and would fail
    // the next call's first statement: spend it here.
    try {
        zn::db::Transaction tra(*m_con, zn::db::TxMode::ReadOnly);
        zn::db::query(tra, QStringLiteral("select 1 from rdb$database"));
    } catch (const zn::db::DbError&) {
    }
}

StatementWatchdog::Watch StatementWatchdog::watch(zn::db::Connection& con)
{
    if (m_limit.count() <= 0)
        return {};
    std::lock_guard lock(m_lock);
    const std::uint64_t id = m_nextId++;
    m_entries.emplace(id, Entry{&con, Clock::now() + m_limit});
    // Wakes run so it can shorten its wait when this deadline comes before the one it sleeps
    // until.
    m_wake.notify_all();
    return Watch(this, id, &con);
}

int StatementWatchdog::cancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

bool StatementWatchdog::forget(std::uint64_t id)
{
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    const bool cancelled = it->second.cancelled;
    m_entries.erase(it);
    return cancelled;
}

void StatementWatchdog::run()
{
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        auto next = Clock::time_point::max();
        const auto now = Clock::now();
        for (auto& [id, e] : m_entries) {
            // Each entry is tried at most once; a tried entry stays until its Watch forgets it but
            // no longer sets the wait deadline.
            if (e.tried)
                continue;
            if (e.deadline <= now) {
                // Under the lock: a watch that is being forgotten waits, so the connection is
                // still the call's when it is cancelled.
                e.tried = true;
                e.cancelled = e.con->cancel();
                // Counts every attempt, whether or not cancel reported that it reached a
                // statement.
                ++m_cancelled;
            } else if (e.deadline < next) {
                next = e.deadline;
            }
        }
        // No untried entries remain: sleep until watch or the destructor notifies.
        if (next == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, next);
    }
}

}  // namespace zn::server
