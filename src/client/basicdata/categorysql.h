#pragma once

#include <QString>
#include <QStringList>

// The statements of a basic-data kind's categories (the tables spfl, wldwfl and ygfl: code
// lbbh, name lbmc, parent flbh, depth cc) and of its records' deletion, apart from the windows
// so that each is written once.
namespace zn::client {

// ---- the tree

// The tree's rows, parents before their children: lbbh, lbmc, flbh.
QString CategoryTreeSql(const QString& table);
// The same rows with every field, as the category choice reads them.
QString CategoryChoiceSql(const QString& table);
// One category as the sync command carries it back: lbbh, lbmc, flbh, cc.
QString CategoryRowSql(const QString& table, const QString& code);

// ---- changes

// A new category under parentCode (empty: at the top) at depth.
QString NewCategorySql(const QString& table, const QString& code, const QString& name,
                       const QString& parentCode, int depth);
QString RenameCategorySql(const QString& table, const QString& code, const QString& name);
// The database takes the subtree and its records with it.
QString DeleteCategorySql(const QString& table, const QString& code);

// ---- records by category

// The quoted codes of a subtree for an in-list: 'A','B','C'.
QString CategoryCodeSet(const QStringList& codes);
// The records of one category: "where lbbh = 'A'".
QString CategoryCondition(const QString& code);
// The records of any of the codes: "where lbbh in ('A','B')".
QString CategorySetCondition(const QStringList& codes);
// The record id of a kind's table.
QString DeleteRecordSql(const QString& table, const QString& id);

}  // namespace zn::client
