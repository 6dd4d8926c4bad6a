/*
 * Keeps results in a list ordered by use, with a hash from key to list node for lookup; each entry
 * carries its cost and its account. Keys join the lower-cased folder, the binary flag and the SQL
 * text. Each account has a generation counter that Invalidate raises; Store keeps a result only if
 * the counter still matches the value read before the query. All state sits under one mutex, and
 * EraseLocked expects it held.
 */
#include "server/querycache.h"

#include <algorithm>

namespace zn::server {

namespace {

// What the key of a result costs beyond the result itself, roughly.
qint64 KeyBytes(const QString& key)
{
    // Two bytes per UTF-16 character plus a fixed allowance for the node and hash overhead.
    return 2 * key.size() + 64;
}

}  // namespace

// A negative maximum becomes 0, the switch-off value. One entry may cost at most a sixteenth of
// the total: 64 MiB allows 4 MiB per result.
QueryCache::QueryCache(qint64 maxBytes)
    : m_maxBytes(std::max<qint64>(0, maxBytes)), m_maxEntryBytes(m_maxBytes / 16)
{
}

bool QueryCache::IsCacheable(const QString& sql)
{
    // Plain words, so that any spelling the engine reads ('NOW', ' today ', current_timestamp)
    // is caught; a statement that merely contains one is only not kept.
    static const char* const kVolatile[] = {
        "now",        "today", "tomorrow", "yesterday",       "current_", "localtime", "gen_id",
        "next value", "rand(", "gen_uuid", "rdb$get_context", "mon$",     "sec$",
    };
    const QString lower = sql.toLower();
    for (const char* word : kVolatile) {
        if (lower.contains(QLatin1String(word)))
            return false;
    }
    return true;
}

QString QueryCache::KeyOf(const QString& account, bool binary, const QString& sql)
{
    // The \x1f separators and the flag keep binary and non-binary results of the same statement
    // apart.
    return account +
           (binary ? QStringLiteral("\x1f"
                                    "b\x1f")
                   : QStringLiteral("\x1f"
                                    "x\x1f")) +
           sql;
}

std::uint64_t QueryCache::Generation(const QString& dbDir) const
{
    std::lock_guard lock(m_lock);
    // An account never invalidated reads 0, which matches the default that Store compares with.
    return m_generations.value(dbDir.toLower(), 0);
}

std::optional<QueryCache::Result> QueryCache::Find(const QString& dbDir, bool binary,
                                                   const QString& sql)
{
    // m_maxBytes is const, so it can be read before the lock is taken.
    if (m_maxBytes == 0)
        return std::nullopt;
    std::lock_guard lock(m_lock);
    const auto found = m_index.constFind(KeyOf(dbDir.toLower(), binary, sql));
    if (found == m_index.cend())
        return std::nullopt;
    // splice moves the node to the front without invalidating the iterator kept in m_index.
    m_lru.splice(m_lru.begin(), m_lru, found.value());
    return found.value()->result;
}

void QueryCache::Store(const QString& dbDir, std::uint64_t generation, bool binary,
                       const QString& sql, Result result)
{
    const QString account = dbDir.toLower();
    QString key = KeyOf(account, binary, sql);
    const qint64 cost = result.bytes + KeyBytes(key);
    // Results too large for one entry are dropped before the lock is taken.
    if (m_maxBytes == 0 || cost > m_maxEntryBytes)
        return;
    std::lock_guard lock(m_lock);
    // An Invalidate between Generation and Store changed the counter, so this result may predate
    // that write and is dropped.
    if (m_generations.value(account, 0) != generation)
        return;
    const auto old = m_index.constFind(key);
    // The old entry of the same key is erased first so its cost is not counted twice.
    if (old != m_index.cend())
        EraseLocked(old.value());
    m_lru.push_front(Entry{key, account, std::move(result), cost});
    m_index.insert(std::move(key), m_lru.begin());
    m_bytes += cost;
    // Evicts from the back, the least recently used. The new entry costs at most a sixteenth of
    // the limit, so it never goes itself.
    while (m_bytes > m_maxBytes && !m_lru.empty())
        EraseLocked(std::prev(m_lru.end()));
}

void QueryCache::Invalidate(const QString& dbDir)
{
    const QString account = dbDir.toLower();
    std::lock_guard lock(m_lock);
    // Raised before entries are removed and even when none exist, so a Store still in flight for
    // this account fails its check.
    ++m_generations[account];
    for (auto it = m_lru.begin(); it != m_lru.end();) {
        // The next iterator is taken before erasing, since erase invalidates it.
        const auto next = std::next(it);
        if (it->account == account)
            EraseLocked(it);
        it = next;
    }
}

void QueryCache::EraseLocked(Lru::iterator it)
{
    m_bytes -= it->cost;
    m_index.remove(it->key);
    m_lru.erase(it);
}

qint64 QueryCache::Bytes() const
{
    std::lock_guard lock(m_lock);
    return m_bytes;
}

int QueryCache::Count() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_lru.size());
}

}  // namespace zn::server
