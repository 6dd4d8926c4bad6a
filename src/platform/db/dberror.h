#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

namespace zn::db {

// What kind of failure the engine reported, read from its error codes rather than its
// (English) text.
enum class DbErrorKind {
    Other,                 // anything below, or a failure of this layer
    NumericOverflow,       // a number too large for its column or a calculation
    StringTruncation,      // a text too long for its column
    Conversion,            // a text that is no number or date
    UniqueViolation,       // a primary or unique key
    ForeignKeyMissing,     // a reference to a row that does not exist
    ForeignKeyReferenced,  // a row still referred to
    CheckViolation,        // a check constraint
    UserException,         // an exception raised by a trigger or procedure
    Conflict,              // a lock conflict, update conflict or deadlock with another transaction
    BadStatement,          // the statement cannot be prepared (syntax, unknown names)
};

// A failure reported by Firebird or by this layer. text() is the server's text as
// IUtil::formatStatus gives it, so callers can look for "PRIMARY or UNIQUE KEY", "FOREIGN KEY" or
// an exception name in it; it is for logs, not for users.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text, int sqlCode = 0, const QString& statement = {},
                     QList<qint64> codes = {});

    QString text() const { return m_text; }
    int sqlCode() const { return m_sqlCode; }  // 0 when the failure did not come from SQL
    // The statement that failed, when known (scripts); empty otherwise.
    QString statement() const { return m_statement; }
    // The engine's error codes in the order it gave them; empty for failures of this layer.
    const QList<qint64>& codes() const { return m_codes; }
    DbErrorKind kind() const;

private:
    QString m_text;
    int m_sqlCode = 0;
    QString m_statement;
    QList<qint64> m_codes;
};

}  // namespace zn::db
