#include "platform/rpc/wirevalue.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <QLocale>
#include <QStringList>

namespace zn::rpc {

namespace {

// The usual visitor helper: it inherits every lambda's call operator, so std::visit picks the one
// matching the held alternative.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Marked noreturn so the visitor lambdas that call it need no return statement.
[[noreturn]] void failConversion(WireKind from, const char* to)
{
    throw WireError(QStringLiteral("无法把%1类型的值转换为%2")
                        .arg(QLatin1String(wireKindName(from)), QLatin1String(to)));
}

template <class T>
T narrow(std::int64_t v, const char* to)
{
    // Checked in int64, where every target range fits: toUInt8 on 300 or on -1 throws instead of
    // wrapping.
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        throw WireError(QStringLiteral("数值%1超出%2的范围").arg(v).arg(QLatin1String(to)));
    return static_cast<T>(v);
}

}  // namespace

bool arrayBoundsFit(std::int32_t low, std::int64_t count)
{
    // The high bound (low + count - 1) must itself be an int32, also for an empty array.
    const std::int64_t high = static_cast<std::int64_t>(low) + count - 1;
    // With low INT32_MAX, one item gives high INT32_MAX and fits, two items do not; an empty array
    // at INT32_MIN has high INT32_MIN - 1 and is refused.
    return count >= 0 && high <= std::numeric_limits<std::int32_t>::max() &&
           high >= std::numeric_limits<std::int32_t>::min();
}

const char* wireKindName(WireKind kind)
{
    switch (kind) {
        case WireKind::Empty:
            return "empty";
        case WireKind::String:
            return "string";
        case WireKind::Int32:
            return "int32";
        case WireKind::UInt8:
            return "uint8";
        case WireKind::UInt32:
            return "uint32";
        case WireKind::Bool:
            return "boolean";
        case WireKind::Array:
            return "array";
        case WireKind::Packet:
            return "packet";
        case WireKind::Int64:
            return "int64";
        case WireKind::Double:
            return "double";
    }
    // Reached only for a value outside the enumerators, such as one cast from raw bytes.
    return "unknown";
}

// The message is converted to UTF-8 for what().
WireError::WireError(const QString& message) : std::runtime_error(message.toStdString()) {}

WireValue::WireValue(const QString& text) : m_data(text) {}
// The bytes are read as UTF-8.
WireValue::WireValue(const char* utf8) : m_data(QString::fromUtf8(utf8)) {}

WireValue WireValue::fromInt32(std::int32_t v)
{
    WireValue w;
    w.m_data = v;
    return w;
}
WireValue WireValue::fromUInt8(std::uint8_t v)
{
    WireValue w;
    w.m_data = v;
    return w;
}
WireValue WireValue::fromUInt32(std::uint32_t v)
{
    WireValue w;
    w.m_data = v;
    return w;
}
WireValue WireValue::fromBool(bool v)
{
    WireValue w;
    w.m_data = v;
    return w;
}
WireValue WireValue::fromInt64(std::int64_t v)
{
    WireValue w;
    w.m_data = v;
    return w;
}
WireValue WireValue::fromDouble(double v)
{
    WireValue w;
    w.m_data = v;
    return w;
}
WireValue WireValue::fromPacket(const QByteArray& bytes)
{
    WireValue w;
    w.m_data = Packet{bytes};
    return w;
}
WireValue WireValue::array(std::int32_t low, QList<WireValue> items)
{
    // Checked here so that highBound() of every array value fits in int32.
    if (!arrayBoundsFit(low, items.size()))
        throw WireError(QStringLiteral("数组上界超出范围"));
    WireValue w;
    // The array is never modified after this, so copies of w can share it.
    w.m_data = std::make_shared<const WireArray>(WireArray{low, std::move(items)});
    return w;
}
WireValue WireValue::stringArray(const QStringList& texts)
{
    QList<WireValue> items;
    items.reserve(texts.size());
    for (const QString& t : texts)
        items.append(WireValue(t));
    // Arrays built from a string list always start at 0.
    return array(0, std::move(items));
}

WireKind WireValue::kind() const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return WireKind::Empty; },
                          [](const QString&) { return WireKind::String; },
                          [](std::int32_t) { return WireKind::Int32; },
                          [](std::uint8_t) { return WireKind::UInt8; },
                          [](std::uint32_t) { return WireKind::UInt32; },
                          [](bool) { return WireKind::Bool; },
                          [](const std::shared_ptr<const WireArray>&) { return WireKind::Array; },
                          [](const Packet&) { return WireKind::Packet; },
                          [](std::int64_t) { return WireKind::Int64; },
                          [](double) { return WireKind::Double; },
                      },
                      m_data);
}

QString WireValue::toString() const
{
    // Empty gives an empty string, a bool "True" or "False", a double its shortest text that reads
    // back as the same number; arrays and packets throw.
    return std::visit(
        Overloaded{
            [](std::monostate) { return QString(); },
            [](const QString& s) { return s; },
            [](std::int32_t v) { return QString::number(v); },
            [](std::uint8_t v) { return QString::number(v); },
            [](std::uint32_t v) { return QString::number(v); },
            [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); },
            [](const std::shared_ptr<const WireArray>&) -> QString {
                failConversion(WireKind::Array, "string");
            },
            [](const Packet&) -> QString { failConversion(WireKind::Packet, "string"); },
            [](std::int64_t v) { return QString::number(v); },
            [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); },
        },
        m_data);
}

std::int64_t WireValue::toInt64() const
{
    return std::visit(
        Overloaded{
            [](std::monostate) -> std::int64_t { return 0; },
            [](const QString& s) -> std::int64_t {
                bool ok = false;
                // Trimmed first, so " 42 " reads as 42; "4.5" or any other text that is not a
                // whole integer throws, quoting at most 40 characters.
                const qint64 v = s.trimmed().toLongLong(&ok);
                if (!ok)
                    throw WireError(QStringLiteral("“%1”不是有效的整数").arg(s.left(40)));
                return v;
            },
            [](std::int32_t v) -> std::int64_t { return v; },
            [](std::uint8_t v) -> std::int64_t { return v; },
            [](std::uint32_t v) -> std::int64_t { return v; },
            [](bool v) -> std::int64_t { return v ? 1 : 0; },
            [](const std::shared_ptr<const WireArray>&) -> std::int64_t {
                failConversion(WireKind::Array, "integer");
            },
            [](const Packet&) -> std::int64_t { failConversion(WireKind::Packet, "integer"); },
            [](std::int64_t v) -> std::int64_t { return v; },
            [](double v) -> std::int64_t {
                // The 9.2e18 bound stays under the int64 limit of about 9.22e18, so llround cannot
                // overflow; halves round away from zero, 2.5 to 3 and -2.5 to -3.
                if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
                    throw WireError(QStringLiteral("浮点数超出整数范围"));
                return std::llround(v);
            },
        },
        m_data);
}

std::int32_t WireValue::toInt32() const
{
    // Takes any source toInt64 accepts, then checks the range: a double 3.6 gives 4, a string
    // "3000000000" throws.
    return narrow<std::int32_t>(toInt64(), "int32");
}

std::uint8_t WireValue::toUInt8() const
{
    return narrow<std::uint8_t>(toInt64(), "uint8");
}

std::uint32_t WireValue::toUInt32() const
{
    return narrow<std::uint32_t>(toInt64(), "uint32");
}

bool WireValue::toBool() const
{
    // Only the words true and false, in any case, are special; other strings go through toInt64,
    // so "1" is true and "yes" throws.
    if (const QString* s = std::get_if<QString>(&m_data)) {
        const QString t = s->trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // A double is tested directly, so 0.4 is true where toInt64 would round it to 0, and NaN
    // counts as true.
    if (const double* d = std::get_if<double>(&m_data))
        return *d != 0.0;
    return toInt64() != 0;
}

double WireValue::toDouble() const
{
    if (const double* d = std::get_if<double>(&m_data))
        return *d;
    if (const QString* s = std::get_if<QString>(&m_data)) {
        bool ok = false;
        const double v = s->trimmed().toDouble(&ok);
        if (!ok)
            throw WireError(QStringLiteral("“%1”不是有效的数值").arg(s->left(40)));
        return v;
    }
    // Empty gives 0.0 and a bool 1.0 or 0.0; an int64 beyond 2^53 may lose precision.
    return static_cast<double>(toInt64());
}

QByteArray WireValue::toPacket() const
{
    if (const Packet* p = std::get_if<Packet>(&m_data))
        return p->bytes;
    // Empty converts to an empty packet; every other kind except a packet throws.
    if (std::holds_alternative<std::monostate>(m_data))
        return {};
    failConversion(kind(), "packet");
}

const WireArray& WireValue::asArray() const
{
    // The reference points into the shared array and stays valid while this value, or a copy
    // sharing its array, lives.
    if (const auto* a = std::get_if<std::shared_ptr<const WireArray>>(&m_data))
        return **a;
    failConversion(kind(), "array");
}

std::int32_t WireValue::lowBound() const
{
    return asArray().low;
}

std::int32_t WireValue::highBound() const
{
    const WireArray& a = asArray();
    // Fits in int32 by the check in array(); an empty array with low 0 reports -1.
    return static_cast<std::int32_t>(a.low + a.items.size() - 1);
}

int WireValue::count() const
{
    return static_cast<int>(asArray().items.size());
}

const WireValue& WireValue::at(std::int32_t index) const
{
    const WireArray& a = asArray();
    // Indices are relative to the low bound: with low 1 and three items, at(1) is the first item,
    // at(3) the last, and at(0) throws.
    const std::int64_t pos = static_cast<std::int64_t>(index) - a.low;
    if (pos < 0 || pos >= a.items.size())
        throw WireError(QStringLiteral("数组下标%1超出范围[%2..%3]")
                            .arg(index)
                            .arg(a.low)
                            .arg(a.low + a.items.size() - 1));
    return a.items[static_cast<qsizetype>(pos)];
}

bool WireValue::operator==(const WireValue& other) const
{
    // Different alternatives never compare equal, so Int32 5 and Int64 5 differ.
    if (m_data.index() != other.m_data.index())
        return false;
    // Within one alternative: arrays by low bound and items, packets by bytes, doubles by bit
    // pattern (so 0.0 and -0.0 differ), every other kind by its own ==.
    return std::visit(
        Overloaded{
            [&](const std::shared_ptr<const WireArray>& a) {
                const auto& b = std::get<std::shared_ptr<const WireArray>>(other.m_data);
                // The same shared array needs no element-wise comparison.
                return a == b || (a->low == b->low && a->items == b->items);
            },
            [&](const Packet& p) { return p.bytes == std::get<Packet>(other.m_data).bytes; },
            [&](double d) {
                // Bitwise, so that a NaN survives a round trip as equal to itself.
                const double e = std::get<double>(other.m_data);
                // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
                return std::memcmp(&d, &e, sizeof d) == 0;
            },
            [&](const auto& v) { return v == std::get<std::decay_t<decltype(v)>>(other.m_data); },
        },
        m_data);
}

QString WireValue::debugText() const
{
    // Text for logs: strings are quoted without escaping, and arrays print as [low:items] with
    // their items comma-separated, recursively.
    return std::visit(
        Overloaded{
            [](std::monostate) { return QStringLiteral("(empty)"); },
            [](const QString& s) { return QStringLiteral("\"%1\"").arg(s); },
            [](std::int32_t v) { return QStringLiteral("i32 %1").arg(v); },
            [](std::uint8_t v) { return QStringLiteral("u8 %1").arg(v); },
            [](std::uint32_t v) { return QStringLiteral("u32 %1").arg(v); },
            [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); },
            [](const std::shared_ptr<const WireArray>& a) {
                QStringList parts;
                for (const WireValue& v : a->items)
                    parts << v.debugText();
                return QStringLiteral("[%1:%2]").arg(a->low).arg(parts.join(QLatin1Char(',')));
            },
            [](const Packet& p) { return QStringLiteral("packet(%1 bytes)").arg(p.bytes.size()); },
            [](std::int64_t v) { return QStringLiteral("i64 %1").arg(v); },
            [](double v) { return QStringLiteral("f64 %1").arg(v); },
        },
        m_data);
}

}  // namespace zn::rpc
