// The binary data packet: see docs/datapackets.md for the layout.

#include <cstring>
#include <limits>
#include <QDateTime>
#include <QStringEncoder>
#include <QtEndian>

#include "platform/dataset/datapacket.h"
#include "platform/dataset/packettypes_p.h"
#include "platform/dataset/rowaccess_p.h"

namespace zn::data {

namespace {

using namespace packet;

constexpr char kMagic[4] = {'Z', 'B', 'P', '1'};
constexpr qsizetype kMinFieldBytes = 1 + 4 + 1 + 4;  // type, width, scale, empty name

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
    void putText(QStringView s)
    {
        const qsizetype lenAt = m_used;
        m_used += 4;
        char* start = room(m_utf8.requiredSpace(s.size()));
        const char* end = m_utf8.appendToBuffer(start, s);
        qToLittleEndian(quint32(end - start), m_bytes.data() + lenAt);
        m_used += end - start;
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
    QStringEncoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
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

bool isWritable(const FieldDef& f, const QVariant& v)
{
    return v.isValid() && (f.type != FieldType::DateTime || wallClockMs(v.value<QDateTime>()));
}

void putValue(Writer& w, const FieldDef& f, const QVariant& v)
{
    switch (f.type) {
        case FieldType::String:
        case FieldType::Memo:
            return w.putText(v.value<QString>());
        case FieldType::Int16:
            return w.put<qint16>(qint16(v.value<int>()));
        case FieldType::Int32:
            return w.put<qint32>(v.value<int>());
        case FieldType::Int64:
            return w.put<qint64>(v.value<qlonglong>());
        case FieldType::Double: {
            const double x = v.value<double>();
            quint64 bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            return w.put<quint64>(bits);
        }
        case FieldType::Decimal:
            return w.put<qint64>(v.value<Decimal>().rescaled(f.scale).units());
        case FieldType::Date:
            return w.put<qint64>(v.value<QDate>().toJulianDay());
        case FieldType::DateTime:
            return w.put<qint64>(*wallClockMs(v.value<QDateTime>()));
        case FieldType::Time:
            return w.put<quint32>(quint32(v.value<QTime>().msecsSinceStartOfDay()));
        case FieldType::Bool:
            return w.put<quint8>(v.value<bool>() ? 1 : 0);
    }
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

void putRow(Writer& w, const MemDataSet& ds, const std::vector<QVariant>& row, QByteArray& bitmap)
{
    bitmap.fill('\0');
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (!isWritable(ds.field(i), row[i]))
            bitmap[i / 8] = char(bitmap[i / 8] | (1 << (i % 8)));
    w.putRaw(bitmap.constData(), bitmap.size());
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (!(bitmap[i / 8] & (1 << (i % 8))))
            putValue(w, ds.field(i), row[i]);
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
        quint32 len = 0;
        if (!get(len) || len > quint64(remaining()))
            return false;
        s = QString::fromUtf8(take(qsizetype(len)), qsizetype(len));
        return true;
    }

private:
    const char* m_p;
    const char* m_end;
};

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
    bool readRow(const QByteArray& bitmapTemplate);
    bool readValue(const FieldDef& f, QVariant& v);
    bool readTemporal(const FieldDef& f, QVariant& v);

    Reader m_in;
    MemDataSet& m_ds;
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
    const QByteArray bitmap(bitmapBytes, '\0');
    for (quint32 r = 0; r < count; ++r)
        if (!readRow(bitmap))
            return false;
    return true;
}

bool Decoder::readRow(const QByteArray& bitmapTemplate)
{
    const auto* bits = reinterpret_cast<const quint8*>(m_in.take(bitmapTemplate.size()));
    if (!bits)
        return fail("二进制数据包在行数据中途结束。");
    const int n = m_ds.fieldCount();
    if (n % 8 != 0 && (bits[n / 8] >> (n % 8)) != 0)
        return fail("二进制数据包的空值位图无效。");
    std::vector<QVariant>& row = RowAccess::appendRow(m_ds);
    for (int i = 0; i < n; ++i)
        if (!(bits[i / 8] & (1 << (i % 8))) && !readValue(m_ds.field(i), row[i]))
            return false;
    return true;
}

template <class T>
bool getAs(Reader& in, QVariant& v)
{
    T x{};
    if (!in.get(x))
        return false;
    v = QVariant::fromValue(x);
    return true;
}

bool Decoder::readValue(const FieldDef& f, QVariant& v)
{
    bool ok = false;
    switch (f.type) {
        case FieldType::String:
        case FieldType::Memo: {
            QString s;
            ok = m_in.getText(s);
            v = s;
            break;
        }
        case FieldType::Int16: {
            qint16 x = 0;
            ok = m_in.get(x);
            v = int(x);
            break;
        }
        case FieldType::Int32:
            ok = getAs<qint32>(m_in, v);
            break;
        case FieldType::Int64:
            ok = getAs<qlonglong>(m_in, v);
            break;
        case FieldType::Double: {
            quint64 bits = 0;
            double x = 0;
            ok = m_in.get(bits);
            std::memcpy(&x, &bits, sizeof x);
            v = x;
            break;
        }
        case FieldType::Decimal: {
            qint64 units = 0;
            ok = m_in.get(units);
            v = QVariant::fromValue(Decimal(units, f.scale));
            break;
        }
        default:
            return readTemporal(f, v);
    }
    return ok || fail("二进制数据包在行数据中途结束。");
}

QDateTime fromWallClockMs(qint64 ms)
{
    const qint64 day = ms / kMsPerDay - (ms % kMsPerDay < 0 ? 1 : 0);
    return localDateTime(QDate::fromJulianDay(day + kUnixEpochJulianDay),
                         QTime::fromMSecsSinceStartOfDay(int(ms - day * kMsPerDay)));
}

bool Decoder::readTemporal(const FieldDef& f, QVariant& v)
{
    qint64 n = 0;
    quint32 ms = 0;
    quint8 b = 0;
    bool ok = false;
    switch (f.type) {
        case FieldType::Date:
            ok = m_in.get(n);
            if (const QDate d = QDate::fromJulianDay(n); d.isValid())
                v = d;
            break;
        case FieldType::DateTime:
            ok = m_in.get(n);
            if (const QDateTime dt = fromWallClockMs(n); dt.isValid())
                v = dt;
            break;
        case FieldType::Time:
            ok = m_in.get(ms);
            if (ms < kMsPerDay)
                v = QTime::fromMSecsSinceStartOfDay(int(ms));
            break;
        default:  // Bool
            ok = m_in.get(b);
            if (b <= 1)
                v = b == 1;
    }
    if (!ok)
        return fail("二进制数据包在行数据中途结束。");
    return v.isValid() || fail("二进制数据包含有无效的日期、时间或逻辑值。");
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
    QByteArray bitmap((ds.fieldCount() + 7) / 8, '\0');
    for (int r = 0; r < rows; ++r)
        putRow(w, ds, RowAccess::row(ds, r), bitmap);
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
