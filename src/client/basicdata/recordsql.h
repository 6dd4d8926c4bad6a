#pragma once

#include <QList>
#include <QString>

#include "shared/tcols_vk.h"

// The statements of one basic-data record (a product, a partner, an employee) as its editor
// reads and writes it, apart from the window. Values come as SQL literals, made with
// shared/sqltext.h.
namespace zn::client {

// One column of a record with the literal it is saved as.
struct RecordValue {
    QString column;
    QString literal;
};

// "select * from " + readProc + "('id','(所有)')": the record with its category path, read by
// the kind's procedure.
QString RecordReadSql(const QString& readProc, const QString& id);
// A new record: the id first, then the values in their order.
QString RecordInsertSql(const QString& table, const QString& id, const QList<RecordValue>& values);
// A saved record: every value set, the row picked by its id.
QString RecordUpdateSql(const QString& table, const QString& id, const QList<RecordValue>& values);
// The lists' row of the record, which the server sends to the other clients after a save.
QString RecordRereadSql(const TCols_vk& cols, const QString& view, const QString& id);
// A new record's id: the local time as yyyymmddhhnnsszzz.
QString NewRecordId();

}  // namespace zn::client
