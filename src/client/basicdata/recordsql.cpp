/*
 * Builds the SQL text a basic-data editor sends for one record. The read and reread statements
 * quote the id through Quoted. Insert and update take values that are already literals and join
 * them unchanged. NewRecordId produces the id that a new record is inserted with.
 */
#include "client/basicdata/recordsql.h"

#include <QDateTime>
#include <QStringList>

#include "shared/sqltext.h"

namespace zn::client {

using zn::sql::Quoted;

QString RecordReadSql(const QString& readProc, const QString& id)
{
    // For readProc fun_wldwxq and id 7 this gives select * from fun_wldwxq('7','(所有)').
    return QStringLiteral("select * from ") + readProc + QLatin1Char('(') + Quoted(id) +
           QLatin1Char(',') + Quoted(QStringLiteral("(所有)")) + QLatin1Char(')');
}

QString RecordInsertSql(const QString& table, const QString& id, const QList<RecordValue>& values)
{
    // Column and literal lists grow together, so the nth column always pairs with the nth literal,
    // starting with id.
    QStringList columns{QStringLiteral("id")};
    QStringList literals{Quoted(id)};
    for (const RecordValue& v : values) {
        columns << v.column;
        literals << v.literal;
    }
    return QStringLiteral("insert into ") + table + QLatin1Char('(') +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
           literals.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString RecordUpdateSql(const QString& table, const QString& id, const QList<RecordValue>& values)
{
    QStringList assignments;
    for (const RecordValue& v : values)
        assignments << v.column + QStringLiteral(" = ") + v.literal;
    return QStringLiteral("update ") + table + QStringLiteral(" set   ") +
           assignments.join(QStringLiteral(", ")) + QStringLiteral(" where id = ") + Quoted(id);
}

QString RecordRereadSql(const TCols_vk& cols, const QString& view, const QString& id)
{
    return cols.GetSql() + QStringLiteral(" from ") + view + QStringLiteral(" where id = ") +
           Quoted(id);
}

QString NewRecordId()
{
    // Every field is zero-padded, so these 17-digit ids sort as text in creation order; two calls
    // in the same millisecond return the same text.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

}  // namespace zn::client
