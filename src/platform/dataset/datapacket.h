#pragma once

#include <QByteArray>
#include <QString>

#include "platform/dataset/memdataset.h"

namespace zn::data {

// The XML data packet (<DATAPACKET Version="2.0">...). Field names that are no valid XML names
// are written with each offending character replaced by '_' (a leading digit gets a leading '_').
QString toXmlPacket(const MemDataSet& ds);
// Replaces ds with the packet's fields and rows. On a malformed packet returns false, leaves ds
// empty and puts a Chinese explanation in *error.
bool fromXmlPacket(const QString& xml, MemDataSet& ds, QString* error = nullptr);

// The binary data packet ("ZBP1"), same content, compact.
QByteArray toBinaryPacket(const MemDataSet& ds);
bool fromBinaryPacket(const QByteArray& bytes, MemDataSet& ds, QString* error = nullptr);

}  // namespace zn::data
