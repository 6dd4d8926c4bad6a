#include "server/tmydataset.h"

#include "platform/dataset/datapacket.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

void TMyDataSet::Open()
{
    zn::db::Transaction tra(fCon, zn::db::TxMode::ReadOnly);
    fCds = zn::db::query(tra, fSql);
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
