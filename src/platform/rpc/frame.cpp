#include "platform/rpc/frame.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <QtEndian>

#include "platform/rpc/zlibstream.h"

namespace zn::rpc {

namespace {

constexpr char kMagicBytes[4] = {'Z', 'N', 'P', '1'};
constexpr qsizetype kMaxLength = std::numeric_limits<std::uint32_t>::max();

void checkSize(qsizetype size, qsizetype limit, const char* what)
{
    const qsizetype cap = std::min(limit, kMaxLength);
    if (size > cap)
        throw WireSizeError(QStringLiteral("%1大小%2字节超过传输上限%3字节")
                                .arg(QString::fromUtf8(what))
                                .arg(size)
                                .arg(cap));
}

QString budgetText()
{
    return QStringLiteral("服务器同时处理的大数据已达上限，此帧被拒绝");
}

}  // namespace

QByteArray encodeFrame(const WireValue& value, int compressThreshold, const WireLimits& limits)
{
    // The payload is encoded in place behind a header that is filled in at the end; the encoder
    // gives up at the payload limit instead of building an over-size value whole.
    QByteArray frame(kFrameHeaderSize, Qt::Uninitialized);
    appendValue(frame, value, std::min(limits.maxPayload, kMaxLength));
    const qsizetype payloadSize = frame.size() - kFrameHeaderSize;
    checkSize(payloadSize, limits.maxPayload, "数据");
    std::uint8_t flags = 0;
    if (payloadSize >= compressThreshold) {
        QByteArray packed(kFrameHeaderSize, Qt::Uninitialized);
        appendDeflated(packed, QByteArrayView(frame).sliced(kFrameHeaderSize));
        frame = std::move(packed);
        flags = kFrameCompressed;
    }
    const qsizetype length = frame.size() - kFrameHeaderSize;
    checkSize(length, limits.maxFrameLength, "帧");
    char* head = frame.data();
    qToBigEndian(kFrameMagic, head);
    head[4] = static_cast<char>(flags);
    qToBigEndian(static_cast<std::uint32_t>(length), head + 5);
    return frame;
}

FrameReader::FrameReader(const WireLimits& limits) : m_limits(limits) {}

QByteArrayView FrameReader::pending() const
{
    return QByteArrayView(m_buf).sliced(m_pos);
}

qsizetype FrameReader::capacity() const
{
    if (m_failed)
        return 0;
    return std::max<qsizetype>(0, kFrameHeaderSize + m_limits.maxFrameLength - pending().size());
}

qsizetype FrameReader::feed(QByteArrayView bytes)
{
    if (m_failed)
        return bytes.size();
    // Frames already read are dropped here, once per feed, not once per frame.
    if (m_pos > 0) {
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype taken = std::min(bytes.size(), capacity());
    m_buf.append(bytes.first(taken));
    return taken;
}

FrameReader::Status FrameReader::fail(const QString& text)
{
    m_failed = true;
    m_error = text;
    m_buf.clear();
    m_pos = 0;
    m_lease.release();
    return Status::Error;
}

bool FrameReader::charge(qsizetype size)
{
    if (m_lease.growTo(size))
        return true;
    m_budgetRefused = true;
    return false;
}

// Judges the header as far as it has arrived, so that a stranger is refused at once and not
// after a claimed 64 MiB. frameSize is the whole frame's size, or -1 while the header is short.
bool FrameReader::checkHeader(QByteArrayView bytes, qsizetype& frameSize)
{
    frameSize = -1;
    const qsizetype seen = std::min<qsizetype>(bytes.size(), sizeof kMagicBytes);
    if (seen > 0 && std::memcmp(bytes.data(), kMagicBytes, static_cast<size_t>(seen)) != 0) {
        fail(QStringLiteral("帧标记错误，对方不是本系统的程序"));
        return false;
    }
    if (bytes.size() < kFrameHeaderSize)
        return true;
    const auto flags = static_cast<std::uint8_t>(bytes[4]);
    if (flags & ~kFrameCompressed) {
        fail(QStringLiteral("帧标志0x%1含有未知的位").arg(flags, 2, 16, QLatin1Char('0')));
        return false;
    }
    const qsizetype length = qFromBigEndian<std::uint32_t>(bytes.data() + 5);
    if (length > m_limits.maxFrameLength) {
        fail(QStringLiteral("帧长度%1字节超过上限%2字节").arg(length).arg(m_limits.maxFrameLength));
        return false;
    }
    frameSize = kFrameHeaderSize + length;
    return true;
}

bool FrameReader::decodePayload(std::uint8_t flags, QByteArrayView payload, WireValue& out)
{
    QString error;
    QByteArray inflated;
    if (flags & kFrameCompressed) {
        const auto reserve = [this](qsizetype size) { return charge(size); };
        if (!inflateCapped(payload, m_limits.maxPayload, inflated, &error, reserve)) {
            fail(m_budgetRefused ? budgetText() : error);
            return false;
        }
        // The buffer grew in steps; what counts is what the payload turned out to be.
        m_lease.shrinkTo(inflated.size());
        payload = inflated;
    } else if (payload.size() > m_limits.maxPayload) {
        fail(QStringLiteral("数据%1字节超过上限%2字节")
                 .arg(payload.size())
                 .arg(m_limits.maxPayload));
        return false;
    } else if (!charge(payload.size())) {
        fail(budgetText());
        return false;
    }
    if (!decodeValue(payload, out, &error, m_limits)) {
        fail(QStringLiteral("帧内容无法解码：%1").arg(error));
        return false;
    }
    return true;
}

FrameReader::Status FrameReader::next(WireValue& out)
{
    if (m_failed)
        return Status::Error;
    // The caller is done with the previous value.
    m_lease.release();
    const QByteArrayView bytes = pending();
    qsizetype frameSize = -1;
    if (!checkHeader(bytes, frameSize))
        return Status::Error;
    if (frameSize < 0 || bytes.size() < frameSize)
        return Status::NeedMore;
    const auto flags = static_cast<std::uint8_t>(bytes[4]);
    if (!decodePayload(flags, bytes.sliced(kFrameHeaderSize, frameSize - kFrameHeaderSize), out))
        return Status::Error;
    m_pos += frameSize;
    if (m_pos == m_buf.size()) {
        m_buf.clear();
        m_pos = 0;
    }
    return Status::Frame;
}

}  // namespace zn::rpc
