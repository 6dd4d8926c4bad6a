#pragma once

#include <QString>
#include <QVariantList>

#include "platform/dataset/memdataset.h"

namespace zn::db {

class Transaction;

// Parameters are positional '?' markers, bound from QString, QByteArray, int, qlonglong,
// zn::data::Decimal, double, QDate, QTime, QDateTime, bool; an invalid QVariant is NULL. Text for
// a blob parameter may be of any length; other text parameters take at most 32,765 bytes.
// Both throw DbError.

// Runs any statement and returns the rows it affected (for a SELECT, the rows it returned).
int execute(Transaction& tra, const QString& sql, const QVariantList& params = {});

// All rows of a SELECT (or the output of EXECUTE PROCEDURE / RETURNING) with field types from
// the result's metadata: text -> String (CHAR without its trailing blanks), integers ->
// Int16/Int32/Int64, NUMERIC/DECIMAL -> Decimal at their scale, DOUBLE/FLOAT -> Double, DATE,
// TIME, TIMESTAMP (milliseconds kept), BOOLEAN -> Bool, text blobs -> Memo. Binary blobs and
// arrays are left out. Field names are the result's column aliases, repeats made unique.
data::MemDataSet query(Transaction& tra, const QString& sql, const QVariantList& params = {});

}  // namespace zn::db
