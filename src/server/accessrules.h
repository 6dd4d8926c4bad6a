#pragma once

#include <cstdint>
#include <QString>
#include <stdexcept>

#include "platform/db/statement.h"

// What a client may run. Clients compose SQL; the server decides, from the permission position
// a request names and the statement itself, whether it runs.
namespace zn::server {

// A statement the server will not run; why says so in Chinese.
class StatementRefused : public std::runtime_error {
public:
    explicit StatementRefused(const QString& why)
        : std::runtime_error(why.toStdString()), m_why(why)
    {
    }
    const QString& why() const { return m_why; }

private:
    QString m_why;
};

// The delivery note's tables: what document methods may name and write.
struct DocumentTables {
    static constexpr const char* kHeader = "SHDZB";
    static constexpr const char* kLines = "SHDCB";
    static constexpr const char* kView = "SHDZBST";
    // The header table when name is the header table (or its view, where allowed) in any
    // case, else empty.
    static QString headerOf(const QString& name, bool viewAllowed = true);
};

// Each throws StatementRefused.

// A query of smGetSj, smGetSj2 or a sync query: one statement that begins with SELECT or WITH,
// locks no rows and names nothing internal.
void CheckQuery(const QString& sql);

// A statement of smExCmd under position: a write to a table that position governs, in the
// columns it may change. caller is the operator's name, for the change of one's own password.
void CheckWrite(std::uint8_t position, const QString& sql, const QString& caller);

// A statement of smDjbcA (isNew) or smDjbcU: the header and lines of the note lsh and no other,
// never its state columns. True for a header update guarded by the row version the client read
// (`where lsh = '..' and bbh = n`): it must change exactly one row, or the note was written by
// someone else since.
bool CheckDocumentWrite(bool isNew, const QString& sql, const QString& lsh);

// What the engine made of a statement, checked once it is prepared: a query must be a plain
// SELECT, a write an INSERT, UPDATE or DELETE.
db::StatementCheck RequireQuery();
db::StatementCheck RequireWrite();

}  // namespace zn::server
