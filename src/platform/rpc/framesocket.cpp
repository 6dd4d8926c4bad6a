/*
 * Provides blocking frame reads and writes over a QTcpSocket. read() asks the FrameReader for a
 * value and, while the reader needs more, waits on the socket and pumps bytes in, never more than
 * the reader takes. write() encodes a frame with the send limits and hands it to Qt in chunks. It
 * waits on each drain with a silence timeout and, when a SendRate is active, checks after each
 * window that the peer took enough.
 */
#include "platform/rpc/framesocket.h"

#include <algorithm>
#include <limits>
#include <QTcpSocket>

namespace zn::rpc {

namespace {

// What is handed to Qt's write buffer at a time: a large frame is not copied whole a second
// time, and progress can be watched.
constexpr qsizetype kSendChunk = 64 * 1024;

// This is the wait for Qt: the silence timeout, cut to what is left of the deadline. With ms -1 it
// is the remainder itself. Example: ms 5000 with 1200 ms left gives 1200.
int soonerMs(int ms, const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return ms;
    const int left = clampMs(std::max<qint64>(0, deadline.remainingTime()));
    return ms < 0 ? left : std::min(ms, left);
}

}  // namespace

FrameSocket::FrameSocket(QTcpSocket& socket, const WireLimits& limits)
    : m_socket(socket), m_sendLimits(limits), m_reader(limits)
{
}

void FrameSocket::setLimits(const WireLimits& limits)
{
    m_sendLimits = limits;
    m_reader.setLimits(limits);
}

FrameSocket::Status FrameSocket::read(WireValue& out, int silenceMs, QDeadlineTimer deadline)
{
    for (;;) {
        switch (m_reader.next(out)) {
            case FrameReader::Status::Frame:
                return Status::Frame;
            case FrameReader::Status::Error:
                m_error = m_reader.errorText();
                return Status::Failed;
            case FrameReader::Status::NeedMore:
                break;
        }
        if (deadline.hasExpired())
            return Status::TimedOut;
        if (m_socket.bytesAvailable() == 0 &&
            !m_socket.waitForReadyRead(soonerMs(silenceMs, deadline)))
            return waitFailure();
        if (!pump())
            return Status::Failed;
    }
}

FrameSocket::Status FrameSocket::waitFailure()
{
    // Only a still-connected socket whose last error is a timeout counts as silence. Anything else
    // is treated as a closed connection.
    if (m_socket.state() == QAbstractSocket::ConnectedState &&
        m_socket.error() == QAbstractSocket::SocketTimeoutError)
        return Status::TimedOut;
    return Status::Closed;
}

// Moves what the socket holds into the reader, no more than the reader takes.
bool FrameSocket::pump()
{
    const qint64 available = m_socket.bytesAvailable();
    if (available == 0)
        return true;
    // Reading no more than capacity() leaves the rest in the socket until next() has consumed a
    // frame.
    const qsizetype room = std::min<qint64>(m_reader.capacity(), available);
    if (room <= 0) {
        // The reader wants more yet takes nothing: never spin on it.
        m_error = QStringLiteral("读取缓冲区状态异常");
        return false;
    }
    const QByteArray bytes = m_socket.read(room);
    return m_reader.feed(bytes) == bytes.size();
}

bool FrameSocket::write(const WireValue& value, int silenceMs, const SendRate& rate)
{
    const QByteArray frame = encodeFrame(value, 1024, m_sendLimits);
    return send(frame, silenceMs, rate);
}

bool FrameSocket::send(QByteArrayView frame, int silenceMs, const SendRate& rate)
{
    m_error.clear();
    qsizetype queued = 0;       // handed to Qt
    qsizetype windowStart = 0;  // taken by the peer when the current window began
    QDeadlineTimer windowEnd(rate.active() ? rate.windowMs : -1);
    for (;;) {
        // A new chunk is written only while Qt's buffer holds less than one chunk, so under two
        // chunks are ever buffered.
        while (queued < frame.size() && m_socket.bytesToWrite() < kSendChunk) {
            const qsizetype n = std::min(kSendChunk, frame.size() - queued);
            if (m_socket.write(frame.data() + queued, n) != n)
                return sendFailure(QStringLiteral("连接已断开"));
            queued += n;
        }
        if (m_socket.bytesToWrite() == 0)
            return true;
        // windowEnd is forever when no rate applies. A timeout before the window ends means the
        // peer was silent for silenceMs. A timeout at the window's end falls through to the rate
        // check.
        if (!m_socket.waitForBytesWritten(soonerMs(silenceMs, windowEnd))) {
            if (waitFailure() != Status::TimedOut)
                return sendFailure(QStringLiteral("连接已断开"));
            if (!windowEnd.hasExpired())
                return sendFailure(QStringLiteral("对方长时间未接收数据"));
        }
        if (windowEnd.hasExpired()) {
            // Taken is what was queued minus what Qt still holds. Example: 100000 B/s over 2000 ms
            // asks 200000 more bytes per window, or just what is left of the frame.
            const qsizetype taken = queued - m_socket.bytesToWrite();
            const qsizetype due = std::min<qsizetype>(rate.minBytesPerSecond * rate.windowMs / 1000,
                                                      frame.size() - windowStart);
            if (taken - windowStart < due)
                return sendFailure(
                    QStringLiteral("对方接收过慢（%1毫秒内只接收了%2字节，至少应为%3字节）")
                        .arg(rate.windowMs)
                        .arg(taken - windowStart)
                        .arg(due));
            windowStart = taken;
            windowEnd = QDeadlineTimer(rate.windowMs);
        }
    }
}

bool FrameSocket::sendFailure(const QString& text)
{
    m_error = text;
    return false;
}

int clampMs(qint64 ms)
{
    if (ms < 0)
        return -1;
    return static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

}  // namespace zn::rpc
