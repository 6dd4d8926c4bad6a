#pragma once

#include <QString>
#include <QVariantList>

namespace zn::server {

// Throws zn::db::DbError unless name is a plain SQL identifier, the only form of a client-named
// table that a statement may carry as text.
void RequirePlainIdentifier(const QString& name);

// The statement with each '?' marker replaced by its value as an SQL literal, for the error log.
QString SpelledSql(const QString& sql, const QVariantList& params);

}  // namespace zn::server
