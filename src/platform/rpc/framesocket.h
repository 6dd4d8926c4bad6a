#pragma once

#include <QString>

#include "platform/rpc/frame.h"

class QTcpSocket;

namespace zn::rpc {

// Blocking frame I/O on a connected socket, for a thread that owns the socket. Timeouts measure
// silence: a wait ends when the peer has sent (or taken) nothing for that long, so a large value
// on a slow line is not cut off.
class FrameSocket {
public:
    enum class Status { Frame, TimedOut, Closed, Failed };

    FrameSocket(QTcpSocket& socket, const WireLimits& limits);

    // For what is read from the next frame on and for what is sent.
    void setLimits(const WireLimits& limits);

    // Failed means a frame error (see errorText); the connection is to be closed.
    Status read(WireValue& out, int silenceMs);
    // Throws WireError, before anything is sent, when the value is over the limits.
    bool write(const WireValue& value, int silenceMs);
    const QString& errorText() const { return m_error; }

private:
    Status waitFailure();
    bool pump();

    QTcpSocket& m_socket;
    WireLimits m_limits;
    FrameReader m_reader;
    QString m_error;
};

// Qt takes msecs as int, -1 meaning forever.
int clampMs(qint64 ms);

}  // namespace zn::rpc
