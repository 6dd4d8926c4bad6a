/*
 * Runs the held SELECT in a read-only transaction of its own, keeps the rows in an in-memory data
 * set, and serializes them as XML or binary packets.
 */
#include "server/tmydataset.h"

#include "platform/dataset/datapacket.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zn::server {

void TMyDataSet::Open(const zn::db::StatementCheck& check, const zn::db::QueryLimits& limits)
{
    zn::db::Transaction tra(fCon, zn::db::TxMode::ReadOnly);
    fCds = zn::db::query(tra, fSql, {}, check, limits);
    tra.commit();
}

QString TMyDataSet::GetXmlData() const
{
    return zn::data::toXmlPacket(fCds);
}

QByteArray TMyDataSet::GetBinaryData() const
{
    return zn::data::toBinaryPacket(fCds);
}

}  // namespace zn::server
