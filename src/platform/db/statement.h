#pragma once

#include <functional>
#include <QString>
#include <QVariantList>

#include "platform/dataset/memdataset.h"
#include "platform/db/dberror.h"

namespace zn::db {

class Transaction;

// Parameters are positional '?' markers, bound from QString, QByteArray, int, qlonglong,
// zn::data::Decimal, double, QDate, QTime, QDateTime, bool; an invalid QVariant is NULL. Text for
// a blob parameter may be of any length; other text parameters take at most 32,765 bytes.
// Both throw DbError.

// What the engine made of a statement's text once prepared.
enum class StatementType {
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    Ddl,
    ExecProcedure,  // EXECUTE PROCEDURE and EXECUTE BLOCK
    Other,          // transaction control, SET GENERATOR, savepoints and the rest
};

// Called once the statement is prepared and before it runs, so that a caller can refuse a kind
// of statement without preparing it twice; it refuses by throwing (the exception passes as is).
using StatementCheck = std::function<void(StatementType)>;

// Runs any statement and returns the rows it affected (for a SELECT, the rows it returned).
int execute(Transaction& tra, const QString& sql, const QVariantList& params = {},
            const StatementCheck& check = {});

// All rows of a SELECT (or the output of EXECUTE PROCEDURE / RETURNING) with field types from
// the result's metadata: text -> String (CHAR without its trailing blanks), integers ->
// Int16/Int32/Int64, NUMERIC/DECIMAL -> Decimal at their scale, DOUBLE/FLOAT -> Double, DATE,
// TIME, TIMESTAMP (milliseconds kept), BOOLEAN -> Bool, text blobs -> Memo. Binary blobs and
// arrays are left out. Field names are the result's column aliases, repeats made unique.
data::MemDataSet query(Transaction& tra, const QString& sql, const QVariantList& params = {},
                       const StatementCheck& check = {});

// As execute() and query(), but the statement stays prepared on the transaction's connection
// for the next call with the same text. For the fixed statements run on every call, with their
// values as parameters: a text that varies would only push the others out.
int executePrepared(Transaction& tra, const QString& sql, const QVariantList& params = {});
data::MemDataSet queryPrepared(Transaction& tra, const QString& sql,
                               const QVariantList& params = {});

// Caps on what one query may bring back, checked while the rows are fetched so that a huge
// result stops early instead of filling memory. 0 means no cap.
struct QueryLimits {
    qint64 maxRows = 0;
    qint64 maxBytes = 0;  // the values' size in memory, roughly
};

// A query stopped at a cap.
class ResultTooLarge : public DbError {
public:
    using DbError::DbError;
};

// As above; throws ResultTooLarge past a cap.
data::MemDataSet query(Transaction& tra, const QString& sql, const QVariantList& params,
                       const StatementCheck& check, const QueryLimits& limits);

}  // namespace zn::db
