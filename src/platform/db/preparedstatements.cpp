/*
 * Keeps an LRU cache of prepared statements. A std::list holds the entries, most recently used
 * first, and a hash maps each SQL text to its list iterator. A hit moves the entry to the front; a
 * miss prepares the statement and inserts it, dropping the back entry once kMax are held.
 */
#include "platform/db/preparedstatements_p.h"

namespace zn::db::fb {

using namespace Firebird;

IStatement* prepare(IAttachment* att, ITransaction* tra, const QString& sql)
{
    constexpr unsigned kDialect = 3;
    const QByteArray text = sql.toUtf8();
    Status st;
    return att->prepare(st.get(), tra, unsigned(text.size()), text.constData(), kDialect,
                        IStatement::PREPARE_PREFETCH_METADATA);
}

IStatement* PreparedStatements::get(IAttachment* att, ITransaction* tra, const QString& sql)
{
    if (const auto it = m_index.find(sql); it != m_index.end()) {
        // splice relinks the node without invalidating iterators, so the index entry for sql stays
        // valid after the move.
        m_entries.splice(m_entries.begin(), m_entries, it.value());
        return m_entries.front().statement.get();
    }
    // Prepared before any eviction, so a prepare that throws leaves the cache as it was.
    Handle<IStatement> statement(prepare(att, tra, sql));
    if (int(m_entries.size()) >= kMax) {
        m_index.remove(m_entries.back().sql);
        m_entries.pop_back();
    }
    m_entries.push_front({sql, std::move(statement)});
    m_index.insert(sql, m_entries.begin());
    return m_entries.front().statement.get();
}

void PreparedStatements::forget(const QString& sql)
{
    if (const auto it = m_index.find(sql); it != m_index.end()) {
        m_entries.erase(it.value());
        m_index.erase(it);
    }
}

void PreparedStatements::clear()
{
    m_index.clear();
    m_entries.clear();
}

}  // namespace zn::db::fb
