#include "platform/rpc/framesocket.h"

#include <algorithm>
#include <limits>
#include <QTcpSocket>

namespace zn::rpc {

FrameSocket::FrameSocket(QTcpSocket& socket, const WireLimits& limits)
    : m_socket(socket), m_limits(limits), m_reader(limits)
{
}

void FrameSocket::setLimits(const WireLimits& limits)
{
    m_limits = limits;
    m_reader.setLimits(limits);
}

FrameSocket::Status FrameSocket::read(WireValue& out, int silenceMs)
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
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(silenceMs))
            return waitFailure();
        if (!pump())
            return Status::Failed;
    }
}

FrameSocket::Status FrameSocket::waitFailure()
{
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
    const qsizetype room = std::min<qint64>(m_reader.capacity(), available);
    if (room <= 0) {
        // The reader wants more yet takes nothing: never spin on it.
        m_error = QStringLiteral("读取缓冲区状态异常");
        return false;
    }
    const QByteArray bytes = m_socket.read(room);
    return m_reader.feed(bytes) == bytes.size();
}

bool FrameSocket::write(const WireValue& value, int silenceMs)
{
    const QByteArray frame = encodeFrame(value, 1024, m_limits);
    if (m_socket.write(frame) != frame.size())
        return false;
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(silenceMs))
            return false;
    }
    return true;
}

int clampMs(qint64 ms)
{
    if (ms < 0)
        return -1;
    return static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

}  // namespace zn::rpc
