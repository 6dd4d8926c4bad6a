#pragma once

#include <list>
#include <QHash>
#include <QString>

#include "platform/db/fbapi_p.h"

namespace zn::db::fb {

// The statements kept prepared on one attachment, by their text, so that a statement run on
// every call is prepared once. The least recently used goes past kMax. Belongs to a Connection,
// and so is used by one thread at a time; must be cleared before the attachment ends.
class PreparedStatements {
public:
    static constexpr int kMax = 64;

    // The statement for sql, prepared on a miss (throws FbException as the prepare does).
    Firebird::IStatement* get(Firebird::IAttachment* att, Firebird::ITransaction* tra,
                              const QString& sql);
    // After a failure that may have spoiled it: the next get prepares it anew.
    void forget(const QString& sql);
    void clear();
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        QString sql;
        Handle<Firebird::IStatement> statement;
    };
    std::list<Entry> m_entries;  // the most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

// Prepares sql on att within tra, in dialect 3 with its metadata fetched at once.
Firebird::IStatement* prepare(Firebird::IAttachment* att, Firebird::ITransaction* tra,
                              const QString& sql);

}  // namespace zn::db::fb
