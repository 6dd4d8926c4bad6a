/*
 * Builds SQL text by joining strings. Values such as codes, names and ids go through Quoted. Table
 * names are inserted as given, so callers pass only the category or record tables. Depth ordering
 * and the lbbh condition are shared, so every statement names categories the same way.
 */
#include "client/basicdata/categorysql.h"

#include "shared/sqltext.h"

namespace zn::client {

using zn::sql::Quoted;

namespace {

// Ascending depth puts every parent before its children, since a child's cc is greater than its
// parent's.
const QString kByDepth = QStringLiteral(" order by cc asc");

QString WhereCode(const QString& code)
{
    // The leading space separates the table name from "where".
    return QLatin1Char(' ') + CategoryCondition(code);
}

}  // namespace

QString CategoryTreeSql(const QString& table)
{
    return QStringLiteral("select lbbh, lbmc, flbh from ") + table + kByDepth;
}

QString CategoryChoiceSql(const QString& table)
{
    return QStringLiteral("select * from ") + table + kByDepth;
}

QString CategoryRowSql(const QString& table, const QString& code)
{
    return QStringLiteral("select lbbh, lbmc, flbh, cc from ") + table + WhereCode(code);
}

QString NewCategorySql(const QString& table, const QString& code, const QString& name,
                       const QString& parentCode, int depth)
{
    // NewCategorySql("spfl", "0102", "Bolts", "01", 2) gives "insert into spfl (lbbh, lbmc, flbh,
    // cc) values ('0102','Bolts','01',2)". An empty parent writes null instead of ''.
    return QStringLiteral("insert into ") + table +
           QStringLiteral(" (lbbh, lbmc, flbh, cc) values (") + Quoted(code) + QLatin1Char(',') +
           Quoted(name) + QLatin1Char(',') +
           (parentCode.isEmpty() ? QStringLiteral("null") : Quoted(parentCode)) + QLatin1Char(',') +
           QString::number(depth) + QLatin1Char(')');
}

QString RenameCategorySql(const QString& table, const QString& code, const QString& name)
{
    return QStringLiteral("update ") + table + QStringLiteral(" set lbmc = ") + Quoted(name) +
           WhereCode(code);
}

QString DeleteCategorySql(const QString& table, const QString& code)
{
    return QStringLiteral("delete from ") + table + WhereCode(code);
}

QString CategoryCodeSet(const QStringList& codes)
{
    return zn::sql::QuotedList(codes);
}

QString CategoryCondition(const QString& code)
{
    return QStringLiteral("where lbbh = ") + Quoted(code);
}

QString CategorySetCondition(const QStringList& codes)
{
    // An empty list yields "in ()", so callers must pass at least one code.
    return QStringLiteral("where lbbh in (") + CategoryCodeSet(codes) + QLatin1Char(')');
}

QString DeleteRecordSql(const QString& table, const QString& id)
{
    return QStringLiteral("delete from ") + table + QStringLiteral(" where id = ") + Quoted(id);
}

}  // namespace zn::client
