/*
 * Implements the report's Value type and its arithmetic on Decimal, a 64-bit unit count with a
 * scale. Sums, products and quotients are computed in 128-bit integers and narrowed back only when
 * they fit in int64; otherwise the result is an error Value. An error in either operand passes
 * through every operator unchanged. Text, dates and NULL are converted per operator: + prefers
 * string concatenation, dates shift by possibly fractional days, and compare orders mixed kinds
 * through dates, then numbers, then text.
 */
#include "platform/report/value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zn::report {

namespace {

using Int128 = __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// Quotients get at least this many decimals, capped by Decimal::kMaxScale.
constexpr int kMinQuotientScale = 10;

Int128 pow10(int n)
{
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

bool fits(Int128 v)
{
    return v >= kMin && v <= kMax;
}

// Divides by 10^digits, halves away from zero.
Int128 divRounded(Int128 v, int digits)
{
    if (digits <= 0)
        return v;
    const Int128 div = pow10(digits);
    Int128 q = v / div;
    const Int128 r = v % div;
    // Example: v = -25, digits 1: q = -2, r = -5, 2*5 >= 10, so q becomes -3.
    if (2 * (r < 0 ? -r : r) >= div)
        q += v < 0 ? -1 : 1;
    return q;
}

Value overflow()
{
    return Value::error(QStringLiteral("数值超出范围"));
}

Value notANumber(const Value& v)
{
    return Value::error(QStringLiteral("“%1”不是数字").arg(v.toText()));
}

// Exact a ± b with the larger scale.
std::optional<Decimal> addDecimal(const Decimal& a, const Decimal& b, bool minus)
{
    const int s = std::max(a.scale(), b.scale());
    // 1.5 + 0.25: s = 2, x = 150, y = 25, result 175 at scale 2, i.e. 1.75.
    const Int128 x = Int128(a.units()) * pow10(s - a.scale());
    const Int128 y = Int128(b.units()) * pow10(s - b.scale());
    const Int128 r = minus ? x - y : x + y;
    if (!fits(r))
        return std::nullopt;
    return Decimal(std::int64_t(r), s);
}

// Exact product; fewer decimals (rounded) only when it would not fit.
std::optional<Decimal> multiplyDecimal(const Decimal& a, const Decimal& b)
{
    const int minScale = std::max(a.scale(), b.scale());
    Int128 p = Int128(a.units()) * Int128(b.units());
    int s = a.scale() + b.scale();
    // Decimals beyond kMaxScale are rounded off first.
    if (s > Decimal::kMaxScale) {
        p = divRounded(p, s - Decimal::kMaxScale);
        s = Decimal::kMaxScale;
    }
    // Then drop one more decimal at a time until the product fits, but never below the larger
    // input scale.
    while (!fits(p) && s > minScale) {
        p = divRounded(p, 1);
        --s;
    }
    if (!fits(p))
        return std::nullopt;
    // Trailing zeros are trimmed down to that scale: 0.5 * 0.2 gives 10 at scale 2, returned as
    // 0.1.
    return trimDecimal(Decimal(std::int64_t(p), s), minScale);
}

std::optional<QDateTime> dateFromText(const QString& text)
{
    const QString t = text.trimmed();
    // A full ISO date-time first, then a bare ISO date taken as the start of its day.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid())
        return d.startOfDay();
    return std::nullopt;
}

Value shiftDate(const Value& date, const Decimal& days)
{
    if (date.type() == Value::Type::Date) {
        // Date values move by days taken at scale 0, so they stay dates.
        const Decimal whole = days.rescaled(0);
        return Value::date(date.asDateTime().date().addDays(whole.units()));
    }
    // Whole milliseconds of the days, so half a day is twelve hours.
    const auto ms = multiplyDecimal(days, Decimal(86400000, 0));
    if (!ms)
        return overflow();
    const QDateTime moved = date.asDateTime().addMSecs(ms->rescaled(0).units());
    // A Time keeps only its clock part of the moved moment.
    return date.type() == Value::Type::Time ? Value::time(moved.time()) : Value::dateTime(moved);
}

int sign(std::int64_t v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

}  // namespace

Value Value::number(Decimal d)
{
    Value v;
    v.m_type = Type::Number;
    v.m_number = d;
    return v;
}

Value Value::string(QString s)
{
    Value v;
    v.m_type = Type::String;
    v.m_text = std::move(s);
    return v;
}

Value Value::boolean(bool b)
{
    Value v;
    v.m_type = Type::Bool;
    v.m_bool = b;
    return v;
}

Value Value::date(QDate d)
{
    // Invalid dates, date-times and times become NULL rather than a typed value.
    if (!d.isValid())
        return Value();
    Value v;
    v.m_type = Type::Date;
    v.m_dt = QDateTime(d, QTime(0, 0));
    return v;
}

Value Value::dateTime(QDateTime dt)
{
    if (!dt.isValid())
        return Value();
    Value v;
    v.m_type = Type::DateTime;
    v.m_dt = std::move(dt);
    return v;
}

Value Value::time(QTime t)
{
    if (!t.isValid())
        return Value();
    Value v;
    v.m_type = Type::Time;
    // Time is stored on a fixed day so m_dt can hold it; comparing two Times uses only time().
    v.m_dt = QDateTime(QDate(2000, 1, 1), t);
    return v;
}

Value Value::bytes(QByteArray b)
{
    Value v;
    v.m_type = Type::Bytes;
    v.m_bytes = std::move(b);
    return v;
}

Value Value::error(QString message)
{
    Value v;
    v.m_type = Type::Error;
    v.m_text = std::move(message);
    return v;
}

Value Value::fromVariant(const QVariant& v)
{
    // Invalid or null variants give NULL.
    if (!v.isValid() || v.isNull())
        return Value();
    const int id = v.userType();
    // Decimal has its own type id, so it is checked before the switch.
    if (id == qMetaTypeId<Decimal>())
        return number(v.value<Decimal>());
    switch (id) {
        case QMetaType::QString:
            return string(v.toString());
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::LongLong:
        case QMetaType::Long:
            return integer(v.toLongLong());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong n = v.toULongLong();
            // Unsigned values above int64's maximum become the overflow error.
            return n > qulonglong(kMax) ? overflow() : integer(qint64(n));
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (std::isnan(d))
                return Value();
            // The shortest decimal that reads back as the double: what was typed.
            for (int scale = 15; scale >= 0; --scale)
                if (auto dec = Decimal::tryFromDouble(d, scale))
                    return number(trimDecimal(*dec, 0));
            // Reached only when no scale from 15 down to 0 gives a Decimal; trimDecimal above
            // drops trailing zeros of the one found.
            return overflow();
        }
        case QMetaType::Bool:
            return boolean(v.toBool());
        case QMetaType::QDate:
            return date(v.toDate());
        case QMetaType::QDateTime:
            return dateTime(v.toDateTime());
        case QMetaType::QTime:
            return time(v.toTime());
        case QMetaType::QByteArray:
            return bytes(v.toByteArray());
        default:
            return string(v.toString());
    }
}

std::optional<Decimal> Value::toNumber() const
{
    switch (m_type) {
        case Type::Number:
            return m_number;
        case Type::Null:
            // NULL counts as the default Decimal in arithmetic; Date, DateTime, Time, Bytes and
            // Error give nullopt.
            return Decimal();
        case Type::Bool:
            return Decimal(m_bool ? 1 : 0, 0);
        case Type::String:
            // Surrounding whitespace is ignored when text is read as a number.
            return Decimal::fromString(QStringView(m_text).trimmed());
        default:
            return std::nullopt;
    }
}

QString Value::toText() const
{
    switch (m_type) {
        case Type::Null:
        case Type::Bytes:
            return QString();
        case Type::Bool:
            return m_bool ? QStringLiteral("True") : QStringLiteral("False");
        case Type::Number:
            return m_number.toString();
        case Type::String:
        case Type::Error:
            return m_text;
        case Type::Date:
            return m_dt.date().toString(Qt::ISODate);
        case Type::DateTime:
            return m_dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        case Type::Time:
            return m_dt.time().toString(QStringLiteral("hh:mm:ss"));
    }
    return QString();
}

bool Value::isTrue() const
{
    switch (m_type) {
        case Type::Bool:
            return m_bool;
        case Type::Number:
            // Zero at any scale is false.
            return m_number.units() != 0;
        case Type::String:
            return !m_text.isEmpty();
        case Type::Date:
        case Type::DateTime:
        case Type::Time:
            return true;
        case Type::Bytes:
            return !m_bytes.isEmpty();
        case Type::Null:
        case Type::Error:
            return false;
    }
    return false;
}

bool operator==(const Value& a, const Value& b)
{
    // Different types are never equal here, e.g. a Date and a DateTime at the same moment.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
        case Value::Type::Null:
            return true;
        case Value::Type::Bool:
            return a.m_bool == b.m_bool;
        case Value::Type::Number:
            return a.m_number == b.m_number;
        case Value::Type::String:
        case Value::Type::Error:
            return a.m_text == b.m_text;
        case Value::Type::Bytes:
            return a.m_bytes == b.m_bytes;
        default:
            // Date, DateTime and Time compare their stored QDateTime.
            return a.m_dt == b.m_dt;
    }
}

Decimal trimDecimal(const Decimal& d, int minScale)
{
    std::int64_t u = d.units();
    int s = d.scale();
    // Drops trailing zero digits while above minScale: 1500 at scale 3 with minScale 1 becomes 15
    // at scale 1.
    while (s > minScale && u % 10 == 0) {
        u /= 10;
        --s;
    }
    return Decimal(u, s);
}

std::optional<Decimal> divideDecimal(const Decimal& a, const Decimal& b)
{
    if (b.units() == 0)
        return std::nullopt;
    const int minScale = std::max(a.scale(), b.scale());
    const int scale = std::min(Decimal::kMaxScale, std::max(kMinQuotientScale, minScale));
    // |a| / |b| at `scale` is |A| / |B| * 10^(scale + sb - sa): the whole quotient, then that
    // many digits of long division, so no intermediate product can overflow.
    const Int128 num = a.units() < 0 ? -Int128(a.units()) : Int128(a.units());
    const Int128 den = b.units() < 0 ? -Int128(b.units()) : Int128(b.units());
    const int digits = scale + b.scale() - a.scale();  // >= 0 since scale >= a.scale()
    Int128 q = num / den;
    Int128 r = num % den;
    int done = 0;
    // One past int64's maximum, the magnitude of int64's minimum; only a negative result may reach
    // it.
    const Int128 limit = Int128(kMax) + 1;
    for (; done < digits; ++done) {
        // Each step appends the next decimal digit of num/den: 1/3 at scale 10 starts q = 0, r =
        // 1, and ends with q = 3333333333.
        const Int128 next = q * 10 + (r * 10) / den;
        if (next >= limit)
            break;  // keep fewer decimals rather than overflow
        q = next;
        r = (r * 10) % den;
    }
    // Each decimal given up to avoid overflow lowers the result's scale by one.
    const int resultScale = scale - (digits - done);
    if (resultScale < 0 || q >= limit)
        return std::nullopt;
    // Rounds the magnitude half up, which is half away from zero once the sign is applied; 2/3
    // ends in ...6666 and becomes ...6667.
    if ((r * 10) / den >= 5)
        ++q;
    // kMax + 1 is let through only for a negative result, where it becomes int64's minimum.
    if (q > Int128(kMax) + (sign(a.units()) * sign(b.units()) < 0 ? 1 : 0))
        return std::nullopt;
    const Int128 signedQ = sign(a.units()) * sign(b.units()) < 0 ? -q : q;
    // 1/3 returns 0.3333333333; 1/4 gives 2500000000 at scale 10, trimmed to 0.25 since the
    // inputs' larger scale is 0.
    return trimDecimal(Decimal(std::int64_t(signedQ), resultScale),
                       std::min(minScale, resultScale));
}

Value add(const Value& a, const Value& b)
{
    if (a.isError())
        return a;
    if (b.isError())
        return b;
    // Text wins over everything: "a" + 1 is "a1", and text plus a date is concatenation too.
    if (a.isString() || b.isString())
        return concat(a, b);
    // A date plus a number or NULL shifts it by days; two dates fall through to toNumber, which
    // fails for dates and gives the not-a-number error.
    if (a.isDateLike() && (b.isNumber() || b.isNull()))
        return shiftDate(a, b.asNumber());
    if (b.isDateLike() && a.isNumber())
        return shiftDate(b, a.asNumber());
    const auto x = a.toNumber();
    const auto y = b.toNumber();
    if (!x)
        return notANumber(a);
    if (!y)
        return notANumber(b);
    const auto r = addDecimal(*x, *y, false);
    return r ? Value::number(*r) : overflow();
}

Value subtract(const Value& a, const Value& b)
{
    if (a.isError())
        return a;
    if (b.isError())
        return b;
    if (a.isDateLike() && (b.isNumber() || b.isNull()))
        return shiftDate(a, -b.asNumber());
    if (a.isDateLike() && b.isDateLike()) {
        // Two Dates give whole days as an integer; any other pair of dates gives fractional days,
        // so 36 hours is 1.5.
        if (a.type() == Value::Type::Date && b.type() == Value::Type::Date)
            return Value::integer(b.asDateTime().date().daysTo(a.asDateTime().date()));
        const auto days =
            divideDecimal(Decimal(b.asDateTime().msecsTo(a.asDateTime()), 0), Decimal(86400000, 0));
        return days ? Value::number(*days) : overflow();
    }
    const auto x = a.toNumber();
    const auto y = b.toNumber();
    if (!x)
        return notANumber(a);
    if (!y)
        return notANumber(b);
    const auto r = addDecimal(*x, *y, true);
    return r ? Value::number(*r) : overflow();
}

Value multiply(const Value& a, const Value& b)
{
    if (a.isError())
        return a;
    if (b.isError())
        return b;
    const auto x = a.toNumber();
    const auto y = b.toNumber();
    if (!x)
        return notANumber(a);
    if (!y)
        return notANumber(b);
    const auto r = multiplyDecimal(*x, *y);
    return r ? Value::number(*r) : overflow();
}

Value divide(const Value& a, const Value& b)
{
    if (a.isError())
        return a;
    if (b.isError())
        return b;
    const auto x = a.toNumber();
    const auto y = b.toNumber();
    if (!x)
        return notANumber(a);
    if (!y)
        return notANumber(b);
    if (y->units() == 0)
        return Value::error(QStringLiteral("除数为零"));
    const auto r = divideDecimal(*x, *y);
    return r ? Value::number(*r) : overflow();
}

Value negate(const Value& a)
{
    if (a.isError())
        return a;
    const auto x = a.toNumber();
    if (!x)
        return notANumber(a);
    // int64's minimum has no positive counterpart.
    if (x->units() == kMin)
        return overflow();
    return Value::number(Decimal(-x->units(), x->scale()));
}

Value concat(const Value& a, const Value& b)
{
    if (a.isError())
        return a;
    if (b.isError())
        return b;
    return Value::string(a.toText() + b.toText());
}

std::optional<int> compare(const Value& a, const Value& b, Value* error)
{
    if (a.isError() || b.isError()) {
        // The first error operand is reported; nullopt means the values have no order.
        if (error)
            *error = a.isError() ? a : b;
        return std::nullopt;
    }
    const auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    using T = Value::Type;
    if (a.isNull() && b.isNull())
        return 0;
    // With a date-like side, strings are read as ISO dates; if both convert they compare as
    // moments, otherwise NULL sorts first and the rest compare as text.
    if (a.isDateLike() || b.isDateLike()) {
        const auto asDate = [](const Value& v) -> std::optional<QDateTime> {
            if (v.isDateLike())
                return v.asDateTime();
            if (v.isString())
                return dateFromText(v.asString());
            return std::nullopt;
        };
        const auto x = asDate(a);
        const auto y = asDate(b);
        if (x && y) {
            if (a.type() == T::Time && b.type() == T::Time)
                return cmp(x->time(), y->time());
            return cmp(*x, *y);
        }
        if (a.isNull())
            return -1;
        if (b.isNull())
            return 1;
        return cmp(a.toText(), b.toText());
    }
    if (a.isString() && b.isString())
        return cmp(a.asString(), b.asString());
    // Bytes against anything compares as bytes.
    if (a.type() == T::Bytes || b.type() == T::Bytes)
        return cmp(a.asBytes(), b.asBytes());
    // Numbers, bool, NULL and numeric text.
    const auto x = a.toNumber();
    const auto y = b.toNumber();
    // Both numeric, including bool, NULL and numeric text, compare as Decimals; otherwise text
    // order decides.
    if (x && y)
        return x->compare(*y);
    return cmp(a.toText(), b.toText());
}

}  // namespace zn::report
