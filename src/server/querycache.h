#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <QHash>
#include <QString>

#include "platform/rpc/wirevalue.h"

namespace zn::server {

// Results of queries kept in memory per account set. Every write of an account set passes
// through this server, which owns its files, so a result stays exact until a write commits:
// the writer then invalidates the account set, and nothing read before that commit may be kept
// after it (each store names the generation it read under). Memory is bounded: the least
// recently used results go first, and a result larger than a set share is never kept.
class QueryCache {
public:
    struct Result {
        zn::rpc::WireValue packet;
        qint64 rows = 0;
        qint64 bytes = 0;
    };

    // maxBytes 0 switches the cache off.
    explicit QueryCache(qint64 maxBytes);

    // False for a statement whose result may change without a write: the clock, sequences,
    // random numbers, the connection, the monitoring tables.
    static bool IsCacheable(const QString& sql);

    // Read before the query runs; the store that follows names it.
    std::uint64_t Generation(const QString& dbDir) const;
    std::optional<Result> Find(const QString& dbDir, bool binary, const QString& sql);
    // Keeps the result unless the account set was written since generation was read.
    void Store(const QString& dbDir, std::uint64_t generation, bool binary, const QString& sql,
               Result result);
    // After a write of the account set committed.
    void Invalidate(const QString& dbDir);

    qint64 Bytes() const;
    int Count() const;

private:
    struct Entry {
        QString key;
        QString account;
        Result result;
        qint64 cost = 0;  // the result with its key
    };
    using Lru = std::list<Entry>;  // most recently used first

    static QString KeyOf(const QString& account, bool binary, const QString& sql);
    void EraseLocked(Lru::iterator it);

    const qint64 m_maxBytes;
    const qint64 m_maxEntryBytes;
    mutable std::mutex m_lock;
    Lru m_lru;
    QHash<QString, Lru::iterator> m_index;
    QHash<QString, std::uint64_t> m_generations;  // by account set, lower case
    qint64 m_bytes = 0;
};

}  // namespace zn::server
