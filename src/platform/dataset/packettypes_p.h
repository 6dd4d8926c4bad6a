#pragma once

#include <cstdint>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include "platform/dataset/memdataset.h"

namespace zn::data::packet {

// One row per FieldType: its XML fieldtype, binary type code and the WIDTH written for it.
struct TypeInfo {
    FieldType type;
    QStringView xmlName;
    std::uint8_t code;
    int xmlWidth;  // -1: the field's size (strings)
};

const TypeInfo& typeInfo(FieldType type);
const TypeInfo* typeByCode(std::uint8_t code);
// The Memo type shares "bin.hex" with binary blobs, which we do not carry: subtype decides.
const TypeInfo* typeByXmlName(QStringView name, QStringView subtype);

// Julian day of 1970-01-01: date-times travel as milliseconds from there.
inline constexpr std::int64_t kUnixEpochJulianDay = 2440588;
inline constexpr std::int64_t kMsPerDay = 86400000;

// The local date-time showing this wall clock. Where a daylight-saving gap skips it, the time
// as far past midnight, so that a stored value never makes a whole packet unreadable.
QDateTime localDateTime(const QDate& date, const QTime& time);

// Shared wording of decoding failures.
QString tr(const char* utf8);
QString badValue(const QString& field, QStringView text);

}  // namespace zn::data::packet
