#include "platform/db/dberror.h"

namespace zn::db {

namespace {

std::string whatText(const QString& text, const QString& statement)
{
    if (statement.isEmpty())
        return text.toStdString();
    return QString(text + QStringLiteral("\nstatement: ") + statement.left(200)).toStdString();
}

}  // namespace

DbError::DbError(const QString& text, int sqlCode, const QString& statement)
    : std::runtime_error(whatText(text, statement)),
      m_text(text),
      m_sqlCode(sqlCode),
      m_statement(statement)
{
}

}  // namespace zn::db
