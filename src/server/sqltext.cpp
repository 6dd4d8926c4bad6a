/*
 * Two helpers for SQL text the server builds: a client-named table is accepted only as a plain
 * identifier, and a parameterized statement can be written out with its values inlined for
 * logging.
 */
#include "server/sqltext.h"

#include <QRegularExpression>

#include "platform/db/dberror.h"
#include "shared/sqltext.h"

namespace zn::server {

void RequirePlainIdentifier(const QString& name)
{
    // Firebird 3 identifiers are at most 31 characters.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!plain.match(name).hasMatch())
        throw zn::db::DbError(QStringLiteral("表名不合法：") + name.left(80));
}

QString SpelledSql(const QString& sql, const QVariantList& params)
{
    QString out;
    qsizetype next = 0;
    for (const QChar c : sql) {
        // Markers are filled in order, and any beyond the last value stay as '?'. For example,
        // "a=? and b=?" with one value becomes "a=<literal> and b=?".
        if (c == QLatin1Char('?') && next < params.size())
            out += zn::sql::Literal(params.at(next++));
        else
            out += c;
    }
    return out;
}

}  // namespace zn::server
