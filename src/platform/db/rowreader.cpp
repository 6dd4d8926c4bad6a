/*
 * Builds a column list and matching dataset field definitions from an output message's metadata,
 * then decodes each fetched row buffer into QVariants. The constructor runs describe on every
 * column and skips types with no dataset type. m_columns and m_defs are filled together in column
 * order, so the values appendRow gives line up with the fields addFields adds. Text blobs are read
 * through the attachment and transaction held here, so these must still be usable when rows are
 * appended.
 */
#include <cstring>
#include <optional>
#include <QDateTime>

#include "platform/db/blobio_p.h"
#include "platform/db/fbapi_p.h"
#include "platform/db/rowreader_p.h"
#include "platform/db/sqltypes_p.h"

namespace zn::db::fb {

using namespace Firebird;
using data::FieldType;

namespace {

// Copies a T out of the message buffer at any alignment; memcpy avoids a misaligned or type-punned
// read.
template <class T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Scaled integers (negative scale, e.g. an SQL_LONG with scale -2) become Decimal. Non-text blobs
// and any unlisted type give nullopt, and describe then drops the column.
std::optional<FieldType> fieldTypeOf(unsigned sqlType, int scale, int subType)
{
    switch (sqlType) {
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_NULL:
            return FieldType::String;
        case SQL_SHORT:
            return scale < 0 ? FieldType::Decimal : FieldType::Int16;
        case SQL_LONG:
            return scale < 0 ? FieldType::Decimal : FieldType::Int32;
        case SQL_INT64:
            return scale < 0 ? FieldType::Decimal : FieldType::Int64;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return FieldType::Double;
        case SQL_TYPE_DATE:
            return FieldType::Date;
        case SQL_TYPE_TIME:
            return FieldType::Time;
        case SQL_TIMESTAMP:
            return FieldType::DateTime;
        case SQL_BOOLEAN:
            return FieldType::Bool;
        case SQL_BLOB:
            if (subType == isc_blob_text)
                return FieldType::Memo;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Prefers the alias and falls back to the field name when the alias is null or empty.
QString columnName(IMessageMetadata* meta, unsigned index)
{
    Status st;
    const char* alias = meta->getAlias(st.get(), index);
    if (alias && *alias)
        return QString::fromUtf8(alias);
    return QString::fromUtf8(meta->getField(st.get(), index));
}

QString decodeText(const unsigned char* p, unsigned n, unsigned charSet)
{
    const QByteArray bytes(reinterpret_cast<const char*>(p), n);
    // Octets are binary, so they come out as hex text, two characters per byte.
    if (charSet == sqltypes::kOctets)
        return QString::fromLatin1(bytes.toHex());
    return QString::fromUtf8(bytes);
}

// Only spaces at the end are removed; leading blanks and other whitespace stay.
QString trimTrailingBlanks(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
    return s;
}

}  // namespace

RowReader::RowReader(IAttachment* att, ITransaction* tra, IMessageMetadata* meta)
    : m_att(att), m_tra(tra)
{
    if (!meta)
        return;
    Status st;
    const unsigned count = meta->getCount(st.get());
    for (unsigned i = 0; i < count; ++i)
        describe(meta, i);
}

void RowReader::describe(IMessageMetadata* meta, unsigned index)
{
    Status st;
    const unsigned sqlType = meta->getType(st.get(), index);
    const int scale = meta->getScale(st.get(), index);
    const auto type = fieldTypeOf(sqlType, scale, meta->getSubType(st.get(), index));
    // A column with no dataset type adds nothing to either vector, which keeps m_columns and
    // m_defs in step.
    if (!type)
        return;
    const Column c{*type,
                   sqlType,
                   scale,
                   meta->getCharSet(st.get(), index),
                   meta->getLength(st.get(), index),
                   meta->getOffset(st.get(), index),
                   meta->getNullOffset(st.get(), index)};
    data::FieldDef def;
    def.name = columnName(meta, index);
    def.type = *type;
    // Size in characters: the byte length divided by the widest character of the set, doubled for
    // octets shown as hex. E.g. a UTF8 column of length 40 gives 40/4 = 10, and an octets column
    // of length 8 gives 8/1*2 = 16.
    if (*type == FieldType::String && sqlType != SQL_NULL)
        def.size = int(c.length / sqltypes::bytesPerChar(c.charSet) *
                       (c.charSet == sqltypes::kOctets ? 2 : 1));
    // Stored positive: scale -2 becomes 2 digits after the point.
    if (*type == FieldType::Decimal)
        def.scale = -scale;
    m_columns.push_back(c);
    m_defs.push_back(std::move(def));
}

void RowReader::addFields(data::MemDataSet& ds) const
{
    for (const auto& def : m_defs)
        ds.addField(def);
}

void RowReader::appendRow(data::MemDataSet& ds, const unsigned char* row) const
{
    QVariantList values;
    values.reserve(qsizetype(m_columns.size()));
    for (const auto& c : m_columns)
        values.append(read(c, row));
    ds.appendRow(values);
}

QVariant RowReader::read(const Column& c, const unsigned char* row) const
{
    // The null indicator is a short at nullOffset, and any nonzero value means NULL; SQL_NULL
    // columns always read as null.
    if (load<ISC_SHORT>(row + c.nullOffset) != 0 || c.sqlType == SQL_NULL)
        return {};
    const unsigned char* p = row + c.offset;
    switch (c.sqlType) {
        case SQL_TEXT:
        case SQL_VARYING:
            return readText(c, p);
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            return readInteger(c, p);
        case SQL_FLOAT:
            return double(load<float>(p));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return load<double>(p);
        case SQL_TYPE_DATE:
            return sqltypes::decodeDate(load<ISC_DATE>(p));
        case SQL_TYPE_TIME:
            return sqltypes::decodeTime(load<ISC_TIME>(p));
        case SQL_TIMESTAMP: {
            const auto ts = load<ISC_TIMESTAMP>(p);
            // The date and time halves are decoded separately and then joined.
            return QDateTime(sqltypes::decodeDate(ts.timestamp_date),
                             sqltypes::decodeTime(ts.timestamp_time));
        }
        case SQL_BOOLEAN:
            // Any value other than FB_FALSE counts as true.
            return load<FB_BOOLEAN>(p) != FB_FALSE;
        case SQL_BLOB:
            // Only text blobs get this far, because fieldTypeOf drops the others. Their bytes are
            // read whole and decoded as UTF-8.
            return QString::fromUtf8(readBlob(m_att, m_tra, load<ISC_QUAD>(p)));
        default:
            return {};
    }
}

QVariant RowReader::readText(const Column& c, const unsigned char* p) const
{
    // VARCHAR: a 2-byte length, then that many bytes, with no padding to trim.
    if (c.sqlType == SQL_VARYING)
        return decodeText(p + sizeof(ISC_USHORT), load<ISC_USHORT>(p), c.charSet);
    // CHAR: the whole declared length, blank-padded.
    return trimTrailingBlanks(decodeText(p, c.length, c.charSet));
}

QVariant RowReader::readInteger(const Column& c, const unsigned char* p) const
{
    qint64 v = 0;
    if (c.sqlType == SQL_SHORT)
        v = load<ISC_SHORT>(p);
    else if (c.sqlType == SQL_LONG)
        v = load<ISC_LONG>(p);
    else
        v = load<ISC_INT64>(p);
    // The raw integer goes with the positive scale: 12345 stored at scale -2 (123.45) is passed as
    // 12345 and 2.
    if (c.fieldType == FieldType::Decimal)
        return QVariant::fromValue(data::Decimal(v, -c.scale));
    if (c.fieldType == FieldType::Int64)
        return QVariant(qlonglong(v));
    // Int16 and Int32 both come out as int; their values fit without loss.
    return QVariant(int(v));
}

}  // namespace zn::db::fb
