#pragma once

#include <firebird/Interface.h>

#include <QDate>
#include <QTime>

namespace zn::db::sqltypes {

// Character set ids as Firebird numbers them.
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kOctets = 1;
inline constexpr unsigned kUnicodeFss = 3;
inline constexpr unsigned kUtf8 = 4;

// Firebird counts days from 1858-11-17 (the modified Julian day) and times in 1/10000 s.
inline constexpr qint64 kDateEpochJulianDay = 2400001;

inline ISC_DATE encodeDate(const QDate& d)
{
    return static_cast<ISC_DATE>(d.toJulianDay() - kDateEpochJulianDay);
}
inline QDate decodeDate(ISC_DATE d)
{
    return QDate::fromJulianDay(d + kDateEpochJulianDay);
}
inline ISC_TIME encodeTime(const QTime& t)
{
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}
inline QTime decodeTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
}

inline unsigned bytesPerChar(unsigned charSet)
{
    switch (charSet) {
        case kUtf8:
            return 4;
        case kUnicodeFss:
            return 3;
        default:
            return 1;
    }
}

}  // namespace zn::db::sqltypes
