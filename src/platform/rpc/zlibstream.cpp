#include "platform/rpc/zlibstream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "platform/rpc/wirevalue.h"

namespace zn::rpc {

namespace {

// Fast rather than small: the peers are usually on one LAN, and level 1 already shrinks
// data packets several times over.
constexpr int kLevel = Z_BEST_SPEED;
constexpr qsizetype kMaxZlibInput = std::numeric_limits<uInt>::max();

Bytef* bytesOf(const char* p)
{
    return reinterpret_cast<Bytef*>(const_cast<char*>(p));
}

// An initialised z_stream, ended on every path; End is deflateEnd or inflateEnd.
template <int (*End)(z_streamp)>
class ZStream {
public:
    template <class Init>
    explicit ZStream(Init init) : m_ok(init(&z) == Z_OK)
    {
    }
    ~ZStream()
    {
        if (m_ok)
            End(&z);
    }
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    bool ok() const { return m_ok; }

    z_stream z{};

private:
    bool m_ok;
};

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString zlibText(const z_stream& z, int rc)
{
    return QString::fromLatin1(z.msg ? z.msg : zError(rc));
}

constexpr int kOverLimit = Z_STREAM_END + 100;  // not zlib codes
constexpr int kNotReserved = Z_STREAM_END + 101;

// Inflates into buf, grown geometrically but never beyond limit bytes, until the stream ends or
// stops. Returns zlib's last code (Z_BUF_ERROR: the input ran out), kOverLimit or kNotReserved.
int inflateInto(z_stream& z, QByteArray& buf, qsizetype limit, const InflateReserve& reserve)
{
    const auto grow = [&](qsizetype size) {
        if (reserve && !reserve(size))
            return false;
        // Exactly: a plain resize would round up to the next power of two, past the limit.
        buf.reserve(size);
        buf.resize(size);
        return true;
    };
    if (!grow(std::min(limit, std::max<qsizetype>(z.avail_in * qsizetype(4), 4096))))
        return kNotReserved;
    qsizetype have = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (have == buf.size()) {
            if (have >= limit)
                return kOverLimit;
            if (!grow(std::min(limit, buf.size() * 2)))
                return kNotReserved;
        }
        z.next_out = bytesOf(buf.data() + have);
        z.avail_out = static_cast<uInt>(std::min(buf.size() - have, kMaxZlibInput));
        const uInt room = z.avail_out;
        rc = inflate(&z, Z_NO_FLUSH);
        have += room - z.avail_out;
    }
    buf.truncate(have);
    return rc;
}

}  // namespace

void appendDeflated(QByteArray& out, QByteArrayView in)
{
    ZStream<deflateEnd> zs([](z_streamp z) { return deflateInit(z, kLevel); });
    z_stream& z = zs.z;
    if (!zs.ok() || in.size() > kMaxZlibInput)
        throw WireError(QStringLiteral("无法压缩%1字节的数据").arg(in.size()));
    const qsizetype start = out.size();
    const uLong bound = deflateBound(&z, static_cast<uLong>(in.size()));
    out.resize(start + static_cast<qsizetype>(bound));
    z.next_in = bytesOf(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = bytesOf(out.data() + start);
    z.avail_out = static_cast<uInt>(std::min<uLong>(bound, kMaxZlibInput));
    const int rc = deflate(&z, Z_FINISH);
    out.truncate(start + static_cast<qsizetype>(z.total_out));
    if (rc != Z_STREAM_END) {
        out.truncate(start);
        throw WireError(QStringLiteral("压缩失败：%1").arg(zlibText(z, rc)));
    }
}

bool inflateCapped(QByteArrayView in, qsizetype maxSize, QByteArray& out, QString* error,
                   const InflateReserve& reserve)
{
    ZStream<inflateEnd> zs([](z_streamp z) { return inflateInit(z); });
    z_stream& z = zs.z;
    if (!zs.ok() || in.size() > kMaxZlibInput)
        return fail(error, QStringLiteral("无法解压%1字节的数据").arg(in.size()));
    z.next_in = bytesOf(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    // One byte beyond the cap shows that the cap was passed.
    QByteArray buf;
    const int rc = inflateInto(z, buf, maxSize + 1, reserve);
    if (rc == kNotReserved)
        return fail(error, QStringLiteral("解压所需的内存未获准"));
    if (rc == kOverLimit || buf.size() > maxSize)
        return fail(error, QStringLiteral("解压后的数据超过上限%1字节").arg(maxSize));
    if (rc == Z_BUF_ERROR)
        return fail(error, QStringLiteral("压缩数据不完整"));
    if (rc != Z_STREAM_END)
        return fail(error, QStringLiteral("压缩数据损坏：%1").arg(zlibText(z, rc)));
    if (z.avail_in != 0)
        return fail(error, QStringLiteral("压缩数据之后多出%1字节").arg(z.avail_in));
    out = std::move(buf);
    return true;
}

}  // namespace zn::rpc
