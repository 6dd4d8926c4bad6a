/*
 * Encodes and decodes a WireValue in a tagged big-endian form: a one-byte kind tag, then a
 * fixed-size body for scalars, a u32 byte count and UTF-8 bytes for strings, a u32 count and raw
 * bytes for packets, and an int32 low bound, a u32 count and the items for arrays. Writer appends
 * into the caller's QByteArray and throws WireSizeError once the cap or a u32 count is passed; its
 * destructor then rolls the array back to its old size. Reader walks a peer's bytes with a cursor,
 * checks each length against what remains, spends one shared budget of values, bounds array depth,
 * and keeps the first failure as text.
 */
#include "platform/rpc/wirecodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

namespace zn::rpc {

namespace {

// The largest count a u32 field can carry; count() refuses anything above it.
constexpr qsizetype kMaxCount = std::numeric_limits<std::uint32_t>::max();

// Strings are converted in slices of this many UTF-16 units, so that a long string over the cap
// fails after one slice and not after a worst-case buffer for all of it.
constexpr qsizetype kStringSlice = 64 * 1024;

// Writes straight into the output's storage: the array is grown geometrically ahead of the
// cursor, never far past the cap, and cut back to the written length at the end.
class Writer {
public:
    // A negative maxBytes counts as zero, and m_capEnd is saturated so that the default of the
    // largest qsizetype cannot overflow when added to the size the output already has.
    Writer(QByteArray& out, qsizetype maxBytes)
        : m_out(out),
          m_start(out.size()),
          m_len(out.size()),
          m_max(std::max<qsizetype>(0, maxBytes)),
          m_capEnd(m_start + std::min(m_max, std::numeric_limits<qsizetype>::max() - m_start))
    {
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // Only a finished write keeps its bytes; after a throw the output is cut back to its size on
    // entry, dropping the partial encoding and the slack grown ahead of the cursor.
    ~Writer() { m_out.truncate(m_done ? m_len : m_start); }

    void write(const WireValue& value)
    {
        value1(value);
        m_done = true;
    }

private:
    // Room for n more bytes that are all going to be written.
    char* room(qsizetype n)
    {
        // Checked before growing, so an oversized packet or scalar throws without the array ever
        // being enlarged for it.
        if (n > m_capEnd - m_len)
            overCap();
        return space(n);
    }

    // Room for up to n bytes of which fewer may be written; the caller checks the cap after.
    char* space(qsizetype n)
    {
        const qsizetype need = m_len + n;
        if (need > m_out.size()) {
            // Growth doubles plus 256 but stops at the cap unless more is needed: with an empty
            // output and a cap of 100, a 5-byte request grows the array to 100, not 256.
            const qsizetype grown = std::max(need, std::min(m_out.size() * 2 + 256, m_capEnd));
            // Qt would round a plain resize up to the next power of two, past the cap.
            if (grown > m_out.capacity())
                m_out.reserve(grown);
            m_out.resize(grown);
        }
        return m_out.data() + m_len;
    }

    [[noreturn]] void overCap() const
    {
        throw WireSizeError(QStringLiteral("数据超过传输上限%1字节").arg(m_max));
    }

    void tag(WireKind kind) { put(static_cast<std::uint8_t>(kind)); }
    template <class T>
    void put(T v)
    {
        // The length advances only after room() has passed the cap check and qToBigEndian has
        // filled sizeof v bytes.
        qToBigEndian(v, room(sizeof v));
        m_len += sizeof v;
    }
    static std::uint32_t count(qsizetype n)
    {
        if (n > kMaxCount)
            throw WireSizeError(QStringLiteral("数据长度%1超出传输格式的上限").arg(n));
        return static_cast<std::uint32_t>(n);
    }

    void string(const QString& s)
    {
        tag(WireKind::String);
        const qsizetype head = m_len;
        // The UTF-8 length is known only after every slice is encoded, so head remembers where to
        // patch it.
        put(std::uint32_t(0));  // the byte count, filled in below
        const QStringView all(s);
        for (qsizetype at = 0; at < all.size();) {
            qsizetype n = std::min(kStringSlice, all.size() - at);
            // A surrogate pair stays in one slice; the encoder is stateless.
            if (at + n < all.size() && all[at + n - 1].isHighSurrogate())
                --n;
            const QStringView slice = all.sliced(at, n);
            // requiredSpace over-estimates the UTF-8 size, so space() grows without a cap check
            // and the real length is checked just below.
            char* begin = space(m_utf8.requiredSpace(slice.size()));
            m_len += m_utf8.appendToBuffer(begin, slice) - begin;
            if (m_len > m_capEnd)
                overCap();
            at += n;
        }
        // The count excludes the tag and its own four bytes; when it exceeds a u32, count() throws
        // and the destructor drops the partial string.
        qToBigEndian(count(m_len - head - 4), m_out.data() + head);
    }

    void bytes(const QByteArray& b)
    {
        tag(WireKind::Packet);
        // count() runs before room(), so a packet over the u32 limit gets the format error rather
        // than the cap error.
        put(count(b.size()));
        std::memcpy(room(b.size()), b.constData(), static_cast<size_t>(b.size()));
        m_len += b.size();
    }

    void array(const WireArray& a)
    {
        tag(WireKind::Array);
        // Order on the wire: low bound, element count, then each item with its own tag.
        put(a.low);
        put(count(a.items.size()));
        for (const WireValue& item : a.items)
            value1(item);
    }

    void value1(const WireValue& v)
    {
        const WireKind kind = v.kind();
        // These three kinds write their own tag; the rest share the tag written below.
        switch (kind) {
            case WireKind::String:
                return string(*v.stringIf());
            case WireKind::Packet:
                return bytes(v.toPacket());
            case WireKind::Array:
                return array(v.asArray());
            default:
                break;
        }
        // Empty, and any kind not listed below, is the tag byte alone.
        tag(kind);
        switch (kind) {
            case WireKind::Int32:
                return put(v.toInt32());
            case WireKind::UInt8:
                return put(v.toUInt8());
            case WireKind::UInt32:
                return put(v.toUInt32());
            case WireKind::Bool:
                return put(static_cast<std::uint8_t>(v.toBool() ? 1 : 0));
            case WireKind::Int64:
                return put(v.toInt64());
            case WireKind::Double:
                // A double goes as its 64-bit pattern in big-endian order, so NaN payloads and
                // negative zero arrive unchanged.
                return put(std::bit_cast<std::uint64_t>(v.toDouble()));
            default:
                return;  // empty: no body
        }
    }

    QByteArray& m_out;
    const qsizetype m_start;
    qsizetype m_len;
    const qsizetype m_max;
    const qsizetype m_capEnd;  // m_start + m_max, saturated
    bool m_done = false;
    // Stateless, so each slice converts on its own; a lone surrogate becomes U+FFFD.
    QStringEncoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

// Reads one value from untrusted bytes. Every length is checked against the bytes that remain
// before anything is allocated for it, and recursion is bounded by the depth limit.
class Reader {
public:
    Reader(QByteArrayView in, const WireLimits& limits)
        : m_begin(reinterpret_cast<const uchar*>(in.data())),
          m_p(m_begin),
          m_end(m_begin + in.size()),
          m_maxDepth(limits.maxDepth),
          m_maxValues(limits.maxValues),
          m_valuesLeft(limits.maxValues)
    {
    }

    // Reading starts at depth 0, so a bare scalar has depth 0 and an outermost array depth 1.
    bool read(WireValue& out)
    {
        if (!value(out, 0))
            return false;
        // Bytes left after the single value are an error, not ignored.
        if (m_p != m_end)
            return fail(QStringLiteral("值之后多出%1字节").arg(m_end - m_p));
        return true;
    }

    const QString& error() const { return m_error; }

private:
    qsizetype offset() const { return m_p - m_begin; }
    qsizetype remaining() const { return m_end - m_p; }

    bool fail(const QString& text)
    {
        m_error = text;
        return false;
    }

    bool need(qsizetype n)
    {
        if (remaining() >= n)
            return true;
        return fail(QStringLiteral("数据在第%1字节处意外结束（需要%2字节，只剩%3字节）")
                        .arg(offset())
                        .arg(n)
                        .arg(remaining()));
    }

    template <class T>
    bool get(T& v)
    {
        if (!need(sizeof v))
            return false;
        v = qFromBigEndian<T>(m_p);
        m_p += sizeof v;
        return true;
    }

    // A u32 length or count; each counted unit takes at least one byte of the input.
    bool length(qsizetype& n)
    {
        std::uint32_t raw = 0;
        if (!get(raw))
            return false;
        n = raw;
        // Comparing with the bytes left bounds every allocation by the input size: a declared
        // length of 20 with 10 bytes left fails before any buffer is made. For an array count this
        // holds because each element needs at least its tag byte.
        if (n <= remaining())
            return true;
        return fail(QStringLiteral("第%1字节处声明的长度%2超过剩余的%3字节")
                        .arg(offset() - 4)
                        .arg(n)
                        .arg(remaining()));
    }

    template <class T>
    bool scalar(WireValue& out, WireValue (*make)(T))
    {
        T v{};
        if (!get(v))
            return false;
        out = make(v);
        return true;
    }

    bool string(WireValue& out)
    {
        qsizetype n = 0;
        if (!length(n))
            return false;
        // The buffer is sized by the decoder's estimate and cut back to what was written; length()
        // has already made sure all n bytes are present.
        QString s(m_utf8.requiredSpace(n), Qt::Uninitialized);
        const QChar* end =
            m_utf8.appendToBuffer(s.data(), QByteArrayView(reinterpret_cast<const char*>(m_p), n));
        s.truncate(end - s.constData());
        m_p += n;
        out = WireValue(s);
        return true;
    }

    bool packet(WireValue& out)
    {
        qsizetype n = 0;
        if (!length(n))
            return false;
        // QByteArray copies the n bytes, so the packet stays valid after the input buffer is gone.
        out = WireValue::fromPacket(QByteArray(reinterpret_cast<const char*>(m_p), n));
        m_p += n;
        return true;
    }

    bool array(WireValue& out, int depth)
    {
        // The tag has already been consumed, so at points back at it for the error text.
        const qsizetype at = offset() - 1;
        // With maxDepth 2, an array inside an array is accepted (depths 1 and 2) and a third level
        // fails.
        if (depth > m_maxDepth)
            return fail(QStringLiteral("第%1字节处的数组嵌套超过%2层").arg(at).arg(m_maxDepth));
        std::int32_t low = 0;
        qsizetype n = 0;
        if (!get(low) || !length(n))
            return false;
        if (!arrayBoundsFit(low, n))
            return fail(QStringLiteral("第%1字节处的数组上界超出范围").arg(at));
        // Each element takes one value from the budget, so a count larger than what is left is
        // refused before the list is allocated: with maxValues 16, a top-level array of 16 items
        // fails, since the array itself used one.
        if (n > m_valuesLeft)
            return tooManyValues(at);
        QList<WireValue> items(n);
        for (WireValue& item : items) {
            if (!value(item, depth))
                return false;
        }
        out = WireValue::array(low, std::move(items));
        return true;
    }

    bool tooManyValues(qsizetype at)
    {
        return fail(QStringLiteral("第%1字节处的值个数超过上限%2").arg(at).arg(m_maxValues));
    }

    bool value(WireValue& out, int depth)
    {
        // Every value, arrays included, takes one from the budget before its tag is read.
        if (m_valuesLeft <= 0)
            return tooManyValues(offset());
        --m_valuesLeft;
        std::uint8_t tag = 0;
        if (!get(tag))
            return false;
        switch (static_cast<WireKind>(tag)) {
            case WireKind::Empty:
                out = WireValue();
                return true;
            case WireKind::String:
                return string(out);
            case WireKind::Int32:
                return scalar(out, &WireValue::fromInt32);
            case WireKind::UInt8:
                return scalar(out, &WireValue::fromUInt8);
            case WireKind::UInt32:
                return scalar(out, &WireValue::fromUInt32);
            case WireKind::Bool:
                return boolean(out);
            case WireKind::Array:
                // Depth rises only on entering an array; the scalars inside it keep the array's
                // depth.
                return array(out, depth + 1);
            case WireKind::Packet:
                return packet(out);
            case WireKind::Int64:
                return scalar(out, &WireValue::fromInt64);
            case WireKind::Double:
                return scalar(out, &doubleFromBits);
        }
        // offset() - 1 points back at the tag byte; the tag is shown as two hex digits.
        return fail(QStringLiteral("第%1字节处的类型标记0x%2未知")
                        .arg(offset() - 1)
                        .arg(tag, 2, 16, QLatin1Char('0')));
    }

    bool boolean(WireValue& out)
    {
        std::uint8_t v = 0;
        if (!get(v))
            return false;
        // Any nonzero byte reads as true.
        out = WireValue::fromBool(v != 0);
        return true;
    }

    static WireValue doubleFromBits(std::uint64_t bits)
    {
        return WireValue::fromDouble(std::bit_cast<double>(bits));
    }

    const uchar* const m_begin;
    const uchar* m_p;
    const uchar* const m_end;
    const int m_maxDepth;
    const qsizetype m_maxValues;
    qsizetype m_valuesLeft;
    QString m_error;
    // ConvertInitialBom keeps a leading byte-order mark as U+FEFF instead of dropping it; being
    // stateless, the decoder turns each invalid sequence into U+FFFD.
    QStringDecoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                      QStringConverter::Flag::ConvertInitialBom};
};

}  // namespace

void appendValue(QByteArray& out, const WireValue& value, qsizetype maxBytes)
{
    // The temporary Writer is destroyed at the end of this statement, trimming out to the written
    // length or, after a throw, back to its original size.
    Writer(out, maxBytes).write(value);
}

QByteArray encodeValue(const WireValue& value)
{
    QByteArray out;
    // No byte cap; only the u32 counts limit the size.
    appendValue(out, value);
    return out;
}

bool decodeValue(QByteArrayView bytes, WireValue& out, QString* error, const WireLimits& limits)
{
    // A fresh Reader per call, so the value budget and depth apply to this one payload.
    Reader reader(bytes, limits);
    WireValue value;
    if (!reader.read(value)) {
        if (error)
            *error = reader.error();
        return false;
    }
    // The value is built in a local and moved out only on success, so out is untouched on failure.
    out = std::move(value);
    return true;
}

}  // namespace zn::rpc
