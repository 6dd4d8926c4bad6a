/*
 * Maps field types to their binary codes and XML names, and holds small helpers both packet
 * formats share: building local date-times and the Chinese error texts. Each lookup scans the
 * eleven-entry table in order.
 */
#include "platform/dataset/datapacket.h"

#include <array>

#include "platform/dataset/packettypes_p.h"

namespace zn::data::packet {

namespace {

// Codes are part of the binary packet: never renumber.
constexpr std::array<TypeInfo, 11> kTypes = {{
    {FieldType::String, u"string", 1, -1},
    {FieldType::Int16, u"i2", 2, 2},
    {FieldType::Int32, u"i4", 3, 4},
    {FieldType::Int64, u"i8", 4, 8},
    {FieldType::Double, u"r8", 5, 8},
    {FieldType::Decimal, u"fixed", 6, 18},
    {FieldType::Date, u"date", 7, 4},
    {FieldType::DateTime, u"dateTime", 8, 8},
    {FieldType::Time, u"time", 9, 4},
    {FieldType::Bool, u"boolean", 10, 2},
    {FieldType::Memo, u"bin.hex", 11, 0},
}};

}  // namespace

const TypeInfo& typeInfo(FieldType type)
{
    for (const TypeInfo& t : kTypes)
        if (t.type == type)
            return t;
    // An unknown type falls back to the first entry, String, so callers always get an entry.
    return kTypes[0];
}

const TypeInfo* typeByCode(std::uint8_t code)
{
    for (const TypeInfo& t : kTypes)
        if (t.code == code)
            return &t;
    return nullptr;
}

const TypeInfo* typeByXmlName(QStringView name, QStringView subtype)
{
    for (const TypeInfo& t : kTypes)
        if (t.xmlName == name)
            return t.type != FieldType::Memo || subtype == u"Text" ? &t : nullptr;
    return nullptr;
}

QDateTime localDateTime(const QDate& date, const QTime& time)
{
    QDateTime dt(date, time);
    // QDateTime(date, time) is invalid when that wall clock falls in a gap the local zone skips;
    // start of day plus the milliseconds then gives a valid date-time instead of none.
    if (!dt.isValid() && date.isValid() && time.isValid())
        dt = date.startOfDay().addMSecs(time.msecsSinceStartOfDay());
    return dt;
}

QString tr(const char* utf8)
{
    // Only decodes UTF-8; no translation lookup happens.
    return QString::fromUtf8(utf8);
}

QString badValue(const QString& field, QStringView text)
{
    // The bad text is cut to its first 40 characters.
    return tr("字段“%1”的值无效：%2").arg(field, text.left(40));
}

}  // namespace zn::data::packet
