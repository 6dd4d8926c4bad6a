/*
 * Helpers for dataset tests build field definitions and Decimal values from short literals.
 * everyTypeSample combines them into one MemDataSet with one column per field type and rows of
 * boundary values, awkward text and nulls.
 */
#pragma once

#include <limits>
#include <QDateTime>

#include "platform/dataset/memdataset.h"

namespace zn::data::test {

// Size and scale default to zero; in the sample only String uses a size and only Decimal uses a
// scale.
inline FieldDef field(const char* name, FieldType type, int size = 0, int scale = 0)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    f.scale = scale;
    return f;
}

// The text must parse as a decimal, since the result of fromString is dereferenced without a
// check.
inline QVariant dec(const char* text)
{
    return QVariant::fromValue(*Decimal::fromString(QString::fromUtf8(text)));
}

// One field of every type; rows with extremes, awkward text and a row of NULLs.
inline MemDataSet everyTypeSample()
{
    MemDataSet ds;
    ds.addField(field("NAME", FieldType::String, 30));
    ds.addField(field("NOTE", FieldType::Memo));
    ds.addField(field("I2", FieldType::Int16));
    ds.addField(field("I4", FieldType::Int32));
    ds.addField(field("I8", FieldType::Int64));
    ds.addField(field("R8", FieldType::Double));
    ds.addField(field("AMT", FieldType::Decimal, 0, 4));
    ds.addField(field("D", FieldType::Date));
    ds.addField(field("DT", FieldType::DateTime));
    ds.addField(field("T", FieldType::Time));
    ds.addField(field("B", FieldType::Bool));
    using L16 = std::numeric_limits<qint16>;
    using L32 = std::numeric_limits<qint32>;
    using L64 = std::numeric_limits<qint64>;
    // The first row holds each integer type's minimum, a leap day, the last millisecond of that
    // day and text with quotes, markup characters, CR LF and a tab.
    ds.appendRow({QString::fromUtf8("送货单 客户甲"), QString::fromUtf8("a\"b'c&d<e>\r\nf\tg"),
                  int(L16::min()), int(L32::min()), qlonglong(L64::min()), 0.1,
                  dec("123456789012.3456"), QDate(2024, 2, 29),
                  QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), QTime(0, 0, 0, 1), true});
    ds.appendRow({});
    // The third row mirrors the first with maxima, an empty string, the largest negative double
    // and the extreme dates.
    ds.appendRow(
        {QString(""), QString::fromUtf8("\x01\x1f \xf0\xa0\xae\xb7 &amp; ]]>"), int(L16::max()),
         int(L32::max()), qlonglong(L64::max()), -1e300, dec("-123456789012.3456"), QDate(1, 1, 1),
         QDateTime(QDate(9999, 12, 31), QTime(0, 0, 0, 0)), QTime(23, 59, 59, 999), false});
    // The last row mixes nulls among values: 5e-324, the smallest positive double, -0.0001, the
    // smallest step at scale 4, and dates just before 1970.
    ds.appendRow({QString::fromUtf8("  spaces  "), QVariant(), 0, QVariant(), 0, 5e-324,
                  dec("-0.0001"), QDate(1969, 12, 31),
                  QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 1)), QVariant(), QVariant()});
    return ds;
}

}  // namespace zn::data::test
