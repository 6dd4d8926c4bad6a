/*
 * Builds the what() text of DbError and classifies a failure by the engine's error codes it
 * carries.
 */
#include "platform/db/dberror.h"

#include <ibase.h>

namespace zn::db {

namespace {

// The statement, when given, follows on its own line, cut to its first 200 characters.
std::string whatText(const QString& text, const QString& statement)
{
    if (statement.isEmpty())
        return text.toStdString();
    return QString(text + QStringLiteral("\nstatement: ") + statement.left(200)).toStdString();
}

}  // namespace

DbError::DbError(const QString& text, int sqlCode, const QString& statement, QList<qint64> codes)
    : std::runtime_error(whatText(text, statement)),
      m_text(text),
      m_sqlCode(sqlCode),
      m_statement(statement),
      m_codes(std::move(codes))
{
}

// The first matching group wins, so the order of the checks is the rule: codes holding both
// isc_dsql_error and isc_string_truncation give StringTruncation, not BadStatement.
DbErrorKind DbError::kind() const
{
    const auto has = [this](ISC_STATUS code) { return m_codes.contains(qint64(code)); };
    // The specific codes first: a literal too large fails the prepare with isc_dsql_error too.
    if (has(isc_string_truncation))
        return DbErrorKind::StringTruncation;
    if (has(isc_numeric_out_of_range) || has(isc_exception_integer_overflow) ||
        has(isc_exception_float_overflow) || has(isc_arith_except))
        return DbErrorKind::NumericOverflow;
    if (has(isc_convert_error))
        return DbErrorKind::Conversion;
    if (has(isc_unique_key_violation) || has(isc_no_dup))
        return DbErrorKind::UniqueViolation;
    // A foreign key failure whose codes also say references are present is a row still referred
    // to; isc_foreign_key alone gives ForeignKeyMissing.
    if (has(isc_foreign_key))
        return has(isc_foreign_key_references_present) ? DbErrorKind::ForeignKeyReferenced
                                                       : DbErrorKind::ForeignKeyMissing;
    if (has(isc_check_constraint) || has(isc_not_valid))
        return DbErrorKind::CheckViolation;
    if (has(isc_except) || has(isc_except2))
        return DbErrorKind::UserException;
    if (has(isc_lock_conflict) || has(isc_update_conflict) || has(isc_deadlock) ||
        has(isc_lock_timeout))
        return DbErrorKind::Conflict;
    if (has(isc_dsql_error) || has(isc_sqlerr))
        return DbErrorKind::BadStatement;
    return DbErrorKind::Other;
}

}  // namespace zn::db
