#pragma once

#include <QString>
#include <stdexcept>

namespace zn::db {

// A failure reported by Firebird or by this layer. text() is the server's text as
// IUtil::formatStatus gives it, so callers can look for "PRIMARY or UNIQUE KEY", "FOREIGN KEY" or
// an exception name in it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text, int sqlCode = 0, const QString& statement = {});

    QString text() const { return m_text; }
    int sqlCode() const { return m_sqlCode; }  // 0 when the failure did not come from SQL
    // The statement that failed, when known (scripts); empty otherwise.
    QString statement() const { return m_statement; }

private:
    QString m_text;
    int m_sqlCode = 0;
    QString m_statement;
};

}  // namespace zn::db
