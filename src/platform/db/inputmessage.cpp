/*
 * Builds the input message buffer for a prepared statement from a QVariantList. Each value becomes
 * a ParamSlot of SQL type, scale, length, charset and raw bytes; text bound to a blob parameter is
 * first written to a new blob, and the slot holds its id. The constructor then overrides the
 * described metadata for each non-null slot through an IMetadataBuilder, so the engine converts
 * from the type actually given. fill() then lays out null flags and bytes at the new metadata's
 * offsets. Slots need m_att and m_tra for blobs, and fill() needs m_meta, so the order of the
 * steps is fixed.
 */
#include <cstring>
#include <QDateTime>

#include "platform/dataset/decimal.h"
#include "platform/db/blobio_p.h"
#include "platform/db/inputmessage_p.h"
#include "platform/db/sqltypes_p.h"

namespace zn::db::fb {

using namespace Firebird;

// How one value goes into the message: its SQL type and its bytes there.
struct ParamSlot {
    bool null = true;  // keeps the statement's own description
    unsigned type = SQL_VARYING;
    int subType = 0;
    int scale = 0;
    // The value's size in the message; for SQL_VARYING, the declared maximum length of the text.
    unsigned length = 0;
    unsigned charSet = 0;
    // The value exactly as copied to its offset; for SQL_VARYING, a 2-byte length and then the
    // text.
    QByteArray bytes;
};

namespace {

// The most bytes of text a non-blob parameter may carry; longer text must go to a blob column.
constexpr qsizetype kMaxVarchar = 32765;

// The object's bytes in host order, as the message buffer expects them.
template <class T>
QByteArray rawBytes(const T& value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
ParamSlot fixedSlot(unsigned type, const T& value, int scale = 0)
{
    return {.null = false,
            .type = type,
            .scale = scale,
            .length = sizeof value,
            .bytes = rawBytes(value)};
}

// For example, "abc" gives n 3, length 3 and bytes of the 2-byte count 3 followed by "abc". Empty
// text still declares length 1 with a count of 0. Error texts number parameters from 1.
ParamSlot textSlot(unsigned index, const QByteArray& bytes, unsigned charSet)
{
    if (bytes.size() > kMaxVarchar)
        throw DbError(QStringLiteral("parameter %1 holds %2 bytes of text; a non-blob parameter "
                                     "takes at most %3")
                          .arg(index + 1)
                          .arg(bytes.size())
                          .arg(kMaxVarchar));
    const auto n = static_cast<ISC_USHORT>(bytes.size());
    return {.null = false,
            .type = SQL_VARYING,
            .length = static_cast<unsigned>(qMax<qsizetype>(1, n)),
            .charSet = charSet,
            .bytes = rawBytes(n) + bytes};
}

// The value is converted to local time before encoding; an invalid date-time becomes a null slot.
ParamSlot dateTimeSlot(const QVariant& v)
{
    const QDateTime dt = v.toDateTime().toLocalTime();
    if (!dt.isValid())
        return {};
    const ISC_TIMESTAMP ts{sqltypes::encodeDate(dt.date()), sqltypes::encodeTime(dt.time())};
    return fixedSlot(SQL_TIMESTAMP, ts);
}

ParamSlot dateSlot(const QDate& d)
{
    return d.isValid() ? fixedSlot(SQL_TYPE_DATE, sqltypes::encodeDate(d)) : ParamSlot{};
}

ParamSlot timeSlot(const QTime& t)
{
    return t.isValid() ? fixedSlot(SQL_TYPE_TIME, sqltypes::encodeTime(t)) : ParamSlot{};
}

// A value toLongLong cannot convert throws instead of being sent as 0.
ParamSlot integerSlot(unsigned index, const QVariant& v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        throw DbError(
            QStringLiteral("parameter %1 does not fit in a 64-bit integer").arg(index + 1));
    return fixedSlot(SQL_INT64, static_cast<ISC_INT64>(n));
}

// The built-in type ids are checked first, then Decimal, then any type convertible to QString,
// which is sent as UTF8 text; anything else throws.
ParamSlot scalarSlot(unsigned index, const QVariant& v)
{
    switch (v.typeId()) {
        case QMetaType::QString:
            return textSlot(index, v.toString().toUtf8(), sqltypes::kUtf8);
        case QMetaType::QByteArray:
            return textSlot(index, v.toByteArray(), sqltypes::kOctets);
        case QMetaType::Bool:
            return fixedSlot(SQL_BOOLEAN, static_cast<FB_BOOLEAN>(v.toBool() ? FB_TRUE : FB_FALSE));
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return integerSlot(index, v);
        case QMetaType::Double:
        case QMetaType::Float:
            return fixedSlot(SQL_DOUBLE, v.toDouble());
        case QMetaType::QDate:
            return dateSlot(v.toDate());
        case QMetaType::QTime:
            return timeSlot(v.toTime());
        case QMetaType::QDateTime:
            return dateTimeSlot(v);
        default:
            break;
    }
    if (v.metaType() == QMetaType::fromType<data::Decimal>()) {
        const auto d = v.value<data::Decimal>();
        // The units travel as a scaled INT64: units 12345 with scale 2 go out with message scale
        // -2, which the engine reads as 123.45.
        return fixedSlot(SQL_INT64, static_cast<ISC_INT64>(d.units()), -d.scale());
    }
    if (v.canConvert<QString>())
        return textSlot(index, v.toString().toUtf8(), sqltypes::kUtf8);
    throw DbError(QStringLiteral("parameter %1 has a type the database cannot take (%2)")
                      .arg(index + 1)
                      .arg(QString::fromLatin1(v.metaType().name())));
}

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

QByteArray blobBytes(const QVariant& v)
{
    // A QString goes as UTF8; a QByteArray goes as its raw bytes.
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

}  // namespace

InputMessage::InputMessage(IAttachment* att, ITransaction* tra, IMessageMetadata* described,
                           const QVariantList& params)
    : m_att(att), m_tra(tra)
{
    Status st;
    const unsigned count = described->getCount(st.get());
    // Checked before any slot is built, so a wrong count never writes a blob.
    if (count != static_cast<unsigned>(params.size()))
        throw DbError(QStringLiteral("the statement takes %1 parameters, %2 were given")
                          .arg(count)
                          .arg(params.size()));
    // Without parameters, m_meta and m_buffer stay empty.
    if (count == 0)
        return;
    std::vector<ParamSlot> parts;
    // Blobs for text parameters are written here, inside the caller's transaction, before the
    // metadata exists.
    for (unsigned i = 0; i < count; ++i)
        parts.push_back(slotFor(described, i, params[int(i)]));
    Handle<IMetadataBuilder> builder(described->getBuilder(st.get()));
    for (unsigned i = 0; i < count; ++i) {
        const ParamSlot& s = parts[i];
        // A null slot keeps the type the statement described.
        if (s.null)
            continue;
        builder->setType(st.get(), i, s.type);
        builder->setSubType(st.get(), i, s.subType);
        builder->setLength(st.get(), i, s.length);
        builder->setScale(st.get(), i, s.scale);
        builder->setCharSet(st.get(), i, s.charSet);
    }
    // The rebuilt metadata decides the buffer's length and offsets, not the described one.
    m_meta = Handle<IMessageMetadata>(builder->getMetadata(st.get()));
    fill(parts);
}

ParamSlot InputMessage::slotFor(IMessageMetadata* described, unsigned index, const QVariant& v)
{
    if (!v.isValid())
        return {};
    Status st;
    // Only text bound to a blob parameter becomes a blob; any other value, including an integer
    // bound to a blob parameter, goes through scalarSlot.
    if (described->getType(st.get(), index) != SQL_BLOB || !isText(v))
        return scalarSlot(index, v);
    const ISC_QUAD id = writeBlob(m_att, m_tra, blobBytes(v));
    // Subtype and charset are copied from the description, so the new blob's id matches the
    // column.
    return {.null = false,
            .type = SQL_BLOB,
            .subType = described->getSubType(st.get(), index),
            .length = sizeof id,
            .charSet = described->getCharSet(st.get(), index),
            .bytes = rawBytes(id)};
}

void InputMessage::fill(const std::vector<ParamSlot>& parts)
{
    Status st;
    m_buffer.assign(m_meta->getMessageLength(st.get()), 0);
    for (unsigned i = 0; i < parts.size(); ++i) {
        // -1 marks NULL; a null slot has no bytes, so only its flag is written into the zeroed
        // buffer.
        const ISC_SHORT nullFlag = parts[i].null ? -1 : 0;
        std::memcpy(&m_buffer[m_meta->getNullOffset(st.get(), i)], &nullFlag, sizeof nullFlag);
        const QByteArray& bytes = parts[i].bytes;
        if (!bytes.isEmpty())
            std::memcpy(&m_buffer[m_meta->getOffset(st.get(), i)], bytes.constData(),
                        size_t(bytes.size()));
    }
}

}  // namespace zn::db::fb
