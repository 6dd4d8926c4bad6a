// The binary data packet: see the "Binary data packet" section of docs/protocol.md for the layout.

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <QDateTime>
#include <QtEndian>
#include <QTimeZone>

#include "platform/dataset/datapacket.h"
#include "platform/dataset/packettypes_p.h"
#include "platform/dataset/rowaccess_p.h"

namespace zn::data {

namespace {

using namespace packet;

constexpr char kMagic[4] = {'Z', 'B', 'P', '1'};
constexpr qsizetype kMinFieldBytes = 1 + 4 + 1 + 4;  // type, width, scale, empty name
// Set in a text's length: the characters follow as UTF-16 code units, not Latin-1 bytes.
constexpr quint32 kUtf16Flag = 0x80000000u;

bool fitsLatin1(QStringView s)
{
    char16_t all = 0;  // or-ing every unit vectorises, unlike a loop that stops early
    for (QChar c : s)
        all |= c.unicode();
    return all < 0x100;
}

// Appends into a buffer it grows itself: QByteArray::append per value was a tenth of the cost.
class Writer {
public:
    explicit Writer(qsizetype expected) { m_bytes.resize(qMax<qsizetype>(expected, 64)); }

    template <class T>
    void put(T v)
    {
        qToLittleEndian(v, room(sizeof v));
        m_used += sizeof v;
    }
    void putRaw(const char* data, qsizetype n)
    {
        std::memcpy(room(n), data, size_t(n));
        m_used += n;
    }
    // Latin-1 when every character allows it, else UTF-16: either reads back with one copy.
    // Texts are copied by element loops: a memcpy call per text measured twice as slow here.
    void putText(QStringView s)
    {
        const qsizetype n = s.size();
        if (fitsLatin1(s)) {
            put<quint32>(quint32(n));
            std::transform(s.begin(), s.end(), room(n), [](QChar c) { return char(c.unicode()); });
            m_used += n;
        } else {
            put<quint32>(quint32(n) | kUtf16Flag);
            char* out = room(2 * n);
            for (qsizetype i = 0; i < n; ++i)
                qToLittleEndian<quint16>(s[i].unicode(), out + 2 * i);
            m_used += 2 * n;
        }
    }
    // Zeroed room for n bytes, whose offset the caller keeps.
    qsizetype skip(qsizetype n)
    {
        std::fill_n(room(n), n, '\0');
        m_used += n;
        return m_used - n;
    }
    void setBit(qsizetype at, int i)
    {
        char& byte = m_bytes.data()[at + i / 8];
        byte = static_cast<char>(static_cast<unsigned char>(byte) | (1u << (i % 8)));
    }
    QByteArray take()
    {
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    char* room(qsizetype n)
    {
        if (m_used + n > m_bytes.size())
            m_bytes.resize(qMax(m_bytes.size() * 2, m_used + n));
        return m_bytes.data() + m_used;
    }

    QByteArray m_bytes;
    qsizetype m_used = 0;
};

// Date-time as wall-clock milliseconds from 1970-01-01; empty beyond +-292 million years.
std::optional<qint64> wallClockMs(const QDateTime& dt)
{
    qint64 ms = 0;
    if (__builtin_mul_overflow(dt.date().toJulianDay() - kUnixEpochJulianDay, kMsPerDay, &ms) ||
        __builtin_add_overflow(ms, qint64(dt.time().msecsSinceStartOfDay()), &ms))
        return std::nullopt;
    return ms;
}

// Text cells hold a QString, read in place: value<QString>() would copy it, costing two atomic
// reference count changes per cell.
void putText(Writer& w, const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<QString>())
        w.putText(*static_cast<const QString*>(v.constData()));
    else
        w.putText(v.toString());
}

qint64 unitsAt(const Decimal& d, int scale)
{
    return d.scale() == scale ? d.units() : d.rescaled(scale).units();
}

bool putTemporal(Writer& w, FieldType type, const QVariant& v)
{
    switch (type) {
        case FieldType::Date:
            w.put<qint64>(v.value<QDate>().toJulianDay());
            return true;
        case FieldType::DateTime: {
            const std::optional<qint64> ms = wallClockMs(v.value<QDateTime>());
            if (ms)
                w.put<qint64>(*ms);
            return ms.has_value();
        }
        case FieldType::Time:
            w.put<quint32>(quint32(v.value<QTime>().msecsSinceStartOfDay()));
            return true;
        default:  // Bool
            w.put<quint8>(v.value<bool>() ? 1 : 0);
            return true;
    }
}

// Writes v unless it is NULL or cannot be sent, which the caller flags as NULL.
bool putValue(Writer& w, const FieldDef& f, const QVariant& v)
{
    if (!v.isValid())
        return false;
    switch (f.type) {
        case FieldType::String:
        case FieldType::Memo:
            putText(w, v);
            break;
        case FieldType::Int16:
            w.put<qint16>(qint16(v.value<int>()));
            break;
        case FieldType::Int32:
            w.put<qint32>(v.value<int>());
            break;
        case FieldType::Int64:
            w.put<qint64>(v.value<qlonglong>());
            break;
        case FieldType::Double:
            w.put<quint64>(std::bit_cast<quint64>(v.value<double>()));
            break;
        case FieldType::Decimal:
            w.put<qint64>(unitsAt(v.value<Decimal>(), f.scale));
            break;
        default:
            return putTemporal(w, f.type, v);
    }
    return true;
}

void putRow(Writer& w, const MemDataSet& ds, const std::vector<QVariant>& row)
{
    const qsizetype flagsAt = w.skip((ds.fieldCount() + 7) / 8);
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (!putValue(w, ds.field(i), row[i]))
            w.setBit(flagsAt, i);
}

void putFields(Writer& w, const MemDataSet& ds)
{
    w.put<quint32>(quint32(ds.fieldCount()));
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const FieldDef& f = ds.field(i);
        w.put<quint8>(typeInfo(f.type).code);
        w.put<quint32>(f.type == FieldType::String ? quint32(qMax(f.size, 0)) : 0);
        w.put<quint8>(f.type == FieldType::Decimal ? quint8(f.scale) : 0);
        w.putText(f.name);
    }
}

// A loop, not qFromLittleEndian's memcpy: see Writer::putText.
QString fromUtf16(const char* littleEndian, qsizetype n)
{
    QString s(n, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = qFromLittleEndian<quint16>(littleEndian + 2 * i);
    return s;
}

// Reads little-endian values, refusing every read past the end.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_p(bytes.constData()), m_end(m_p + bytes.size()) {}

    qsizetype remaining() const { return m_end - m_p; }
    const char* take(qsizetype n)
    {
        if (n < 0 || n > remaining())
            return nullptr;
        const char* at = m_p;
        m_p += n;
        return at;
    }
    template <class T>
    bool get(T& v)
    {
        const char* at = take(sizeof(T));
        if (!at)
            return false;
        v = qFromLittleEndian<T>(at);
        return true;
    }
    bool getText(QString& s)
    {
        quint32 head = 0;
        if (!get(head))
            return false;
        const qsizetype n = head & ~kUtf16Flag;
        const bool wide = head & kUtf16Flag;
        const char* at = take(wide ? 2 * n : n);
        if (!at)
            return false;
        s = wide ? fromUtf16(at, n) : QString::fromLatin1(at, n);
        return true;
    }

private:
    const char* m_p;
    const char* m_end;
};

// Cells are appended to a reserved row: no NULL to build first and assign over.
using Row = std::vector<QVariant>;

template <class T>
bool isValid(const T&)
{
    return true;
}
bool isValid(const QDate& d)
{
    return d.isValid();
}
bool isValid(const QTime& t)
{
    return t.isValid();
}
bool isValid(const QDateTime& dt)
{
    return dt.isValid();
}
bool isValid(std::optional<bool> b)
{
    return b.has_value();
}

template <class T>
void emplace(Row& row, const T& v)
{
    row.emplace_back(v);
}
// Copying a variant that already holds a Decimal and overwriting it is cheaper than building one.
void emplace(Row& row, const Decimal& d)
{
    static const QVariant kPrototype = QVariant::fromValue(Decimal());
    *static_cast<Decimal*>(row.emplace_back(kPrototype).data()) = d;
}
void emplace(Row& row, std::optional<bool> b)
{
    row.emplace_back(*b);
}

QDateTime fromWallClockMs(qint64 ms)
{
    const qint64 day = ms / kMsPerDay - (ms % kMsPerDay < 0 ? 1 : 0);
    return localDateTime(QDate::fromJulianDay(day + kUnixEpochJulianDay),
                         QTime::fromMSecsSinceStartOfDay(int(ms - day * kMsPerDay)));
}

// Local date-times from wall clocks. Where the system zone keeps one offset from its last
// transition on (UTC, or China since 1991), no wall clock is skipped or repeated, and building
// the date-time from its instant costs a third less than from the wall clock.
class LocalClock {
public:
    LocalClock();
    QDateTime at(qint64 wallMs) const;

private:
    static constexpr qint64 kYear9999Ms = 253402300800000;
    qint64 m_fixedFromMs = kYear9999Ms;  // none: every wall clock takes the general way
    qint64 m_offsetMs = 0;
};

LocalClock::LocalClock()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!zone.isValid() || zone.nextTransition(now).atUtc.isValid())
        return;
    const QDateTime last = zone.previousTransition(now).atUtc;
    m_offsetMs = qint64(zone.offsetFromUtc(now)) * 1000;
    // A day of margin on the wall clock side of the last transition.
    m_fixedFromMs = last.isValid() ? last.toMSecsSinceEpoch() + m_offsetMs + kMsPerDay : 0;
}

QDateTime LocalClock::at(qint64 wallMs) const
{
    if (wallMs >= m_fixedFromMs && wallMs < kYear9999Ms) {
        QDateTime dt = QDateTime::fromMSecsSinceEpoch(wallMs - m_offsetMs, Qt::LocalTime);
        if (wallClockMs(dt) == wallMs)  // the C library agrees with Qt's zone data
            return dt;
    }
    return fromWallClockMs(wallMs);
}

constexpr char kTruncated[] = "二进制数据包在行数据中途结束。";

class Decoder {
public:
    Decoder(const QByteArray& bytes, MemDataSet& ds) : m_in(bytes), m_ds(ds) {}

    bool run();
    QString error;

private:
    bool fail(const char* utf8)
    {
        error = tr(utf8);
        return false;
    }
    bool readFields();
    bool readField();
    bool readRows();
    bool readRow(qsizetype bitmapBytes);
    bool readValue(const FieldDef& f, Row& row);
    bool readText(Row& row);
    template <class Raw, class Make>
    bool push(Row& row, Make make);

    Reader m_in;
    MemDataSet& m_ds;
    std::optional<LocalClock> m_clock;  // made on the first date-time: most packets have none
};

bool Decoder::run()
{
    const char* magic = m_in.take(4);
    if (!magic || std::memcmp(magic, kMagic, 4) != 0)
        return fail("不是二进制数据包（标识不符）。");
    if (!readFields() || !readRows())
        return false;
    if (m_in.remaining() != 0)
        return fail("二进制数据包末尾有多余的数据。");
    return true;
}

bool Decoder::readFields()
{
    quint32 count = 0;
    if (!m_in.get(count) || count > quint64(m_in.remaining() / kMinFieldBytes))
        return fail("二进制数据包的字段数无效。");
    for (quint32 i = 0; i < count; ++i)
        if (!readField())
            return false;
    return true;
}

bool Decoder::readField()
{
    quint8 code = 0, scale = 0;
    quint32 width = 0;
    FieldDef def;
    if (!m_in.get(code) || !m_in.get(width) || !m_in.get(scale) || !m_in.getText(def.name))
        return fail("二进制数据包的字段表不完整。");
    const TypeInfo* type = typeByCode(code);
    if (!type)
        return fail("二进制数据包含有未知的字段类型。");
    const bool widthOk = type->type == FieldType::String ? width <= quint32(INT_MAX) : width == 0;
    const bool scaleOk =
        type->type == FieldType::Decimal ? scale <= Decimal::kMaxScale : scale == 0;
    if (!widthOk || !scaleOk)
        return fail("二进制数据包的字段宽度或小数位数无效。");
    def.type = type->type;
    def.size = int(width);
    def.scale = scale;
    m_ds.addField(std::move(def));
    return true;
}

bool Decoder::readRows()
{
    quint32 count = 0;
    const qsizetype bitmapBytes = (m_ds.fieldCount() + 7) / 8;
    if (!m_in.get(count))
        return fail("二进制数据包缺少行数。");
    // Every row carries at least its NULL bitmap, so the bytes left bound the count.
    if (bitmapBytes == 0 ? count != 0 : count > quint64(m_in.remaining() / bitmapBytes))
        return fail("二进制数据包的行数与数据长度不符。");
    m_ds.reserveRows(int(count));
    for (quint32 r = 0; r < count; ++r)
        if (!readRow(bitmapBytes))
            return false;
    return true;
}

bool Decoder::readRow(qsizetype bitmapBytes)
{
    const auto* bits = reinterpret_cast<const quint8*>(m_in.take(bitmapBytes));
    if (!bits)
        return fail(kTruncated);
    const int n = m_ds.fieldCount();
    if (n % 8 != 0 && (bits[n / 8] >> (n % 8)) != 0)
        return fail("二进制数据包的空值位图无效。");
    Row& row = RowAccess::appendEmptyRow(m_ds);
    for (int i = 0; i < n; ++i) {
        if (bits[i / 8] & (1 << (i % 8)))
            row.emplace_back();
        else if (!readValue(m_ds.field(i), row))
            return false;
    }
    return true;
}

// Reads a Raw and appends make(raw), refusing a value out of its type's range.
template <class Raw, class Make>
bool Decoder::push(Row& row, Make make)
{
    Raw raw{};
    if (!m_in.get(raw))
        return fail(kTruncated);
    const auto value = make(raw);
    if (!isValid(value))
        return fail("二进制数据包含有无效的日期、时间或逻辑值。");
    emplace(row, value);
    return true;
}

bool Decoder::readText(Row& row)
{
    QString s;
    if (!m_in.getText(s))
        return fail(kTruncated);
    row.emplace_back(std::move(s));
    return true;
}

bool Decoder::readValue(const FieldDef& f, Row& row)
{
    switch (f.type) {
        case FieldType::String:
        case FieldType::Memo:
            return readText(row);
        case FieldType::Int16:
            return push<qint16>(row, [](qint16 x) { return int(x); });
        case FieldType::Int32:
            return push<qint32>(row, [](qint32 x) { return int(x); });
        case FieldType::Int64:
            return push<qint64>(row, [](qint64 x) { return qlonglong(x); });
        case FieldType::Double:
            return push<quint64>(row, [](quint64 x) { return std::bit_cast<double>(x); });
        case FieldType::Decimal:
            return push<qint64>(row, [&f](qint64 x) { return Decimal(x, f.scale); });
        case FieldType::Date:
            return push<qint64>(row, [](qint64 x) { return QDate::fromJulianDay(x); });
        case FieldType::DateTime:
            if (!m_clock)
                m_clock.emplace();
            return push<qint64>(row, [this](qint64 ms) { return m_clock->at(ms); });
        case FieldType::Time:
            return push<quint32>(row, [](quint32 x) {
                return x < kMsPerDay ? QTime::fromMSecsSinceStartOfDay(int(x)) : QTime();
            });
        case FieldType::Bool:
            return push<quint8>(
                row, [](quint8 x) { return x <= 1 ? std::optional<bool>(x == 1) : std::nullopt; });
    }
    return false;
}

}  // namespace

QByteArray toBinaryPacket(const MemDataSet& ds)
{
    Writer w(64 + qsizetype(ds.rowCount()) * ds.fieldCount() * 10);
    w.putRaw(kMagic, 4);
    putFields(w, ds);
    // Rows without fields would cost no bytes, so a reader could not bound their count.
    const int rows = ds.fieldCount() == 0 ? 0 : ds.rowCount();
    w.put<quint32>(quint32(rows));
    for (int r = 0; r < rows; ++r)
        putRow(w, ds, RowAccess::row(ds, r));
    return w.take();
}

bool fromBinaryPacket(const QByteArray& bytes, MemDataSet& ds, QString* error)
{
    ds.clearFields();
    Decoder decoder(bytes, ds);
    if (decoder.run())
        return true;
    ds.clearFields();
    if (error)
        *error = decoder.error;
    return false;
}

}  // namespace zn::data
