#pragma once

#include <QByteArray>
#include <QString>

#include "platform/dataset/memdataset.h"
#include "platform/db/statement.h"

namespace zn::db {
class Connection;
}

namespace zn::server {

// Runs one SELECT at a time on an open connection and keeps its rows, in the forms the remote
// methods hand out.
class TMyDataSet {
public:
    explicit TMyDataSet(zn::db::Connection& con) : fCon(con) {}

    void SetCommandText(const QString& sql) { fSql = sql; }
    const QString& GetCommandText() const { return fSql; }
    // Runs the SQL in a read-only transaction of its own; throws zn::db::DbError, and whatever
    // check throws to refuse the statement once it is prepared.
    void Open(const zn::db::StatementCheck& check = {}, const zn::db::QueryLimits& limits = {});
    void Close() { fCds.clearFields(); }

    int GetRecordCount() const { return fCds.rowCount(); }
    zn::data::MemDataSet& Cds() { return fCds; }
    QString GetXmlData() const;
    QByteArray GetBinaryData() const;

private:
    zn::db::Connection& fCon;
    QString fSql;
    zn::data::MemDataSet fCds;
};

}  // namespace zn::server
