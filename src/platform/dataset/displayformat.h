#pragma once

#include <QString>
#include <QVariant>

#include "platform/dataset/memdataset.h"

namespace zn::data {

// Text of a value of the given field type under a display format (see FieldDef::displayFormat):
// numbers take "0.00"-style patterns ('0' after the point a fixed decimal, '#' an optional one,
// rounded half away from zero, ',' ignored: no grouping); dates and times take Delphi-style
// patterns (yyyy yy m mm d dd h hh n nn s ss z zzz, 'm' right after an hour means minutes,
// quoted text literal). An empty format gives the plain text. NULL gives "".
QString formatValue(const QVariant& value, FieldType type, const QString& format);

}  // namespace zn::data
