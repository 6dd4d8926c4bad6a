#pragma once

#include <QDeadlineTimer>
#include <QString>

#include "platform/rpc/frame.h"

class QTcpSocket;

namespace zn::rpc {

// The least a peer must take of what is sent to it: after each window of windowMs, at least
// minBytesPerSecond * windowMs / 1000 more bytes (or all that was left), so a peer that stops
// reading is dropped after about two windows whatever the kernel buffers held. Off when either
// is 0.
struct SendRate {
    qint64 minBytesPerSecond = 0;
    int windowMs = 0;

    bool active() const { return minBytesPerSecond > 0 && windowMs > 0; }
};

// Blocking frame I/O on a connected socket, for a thread that owns the socket. Timeouts measure
// silence: a wait ends when the peer has sent (or taken) nothing for that long, so a large value
// on a slow line is not cut off. A read may also be given an absolute deadline.
class FrameSocket {
public:
    enum class Status { Frame, TimedOut, Closed, Failed };

    FrameSocket(QTcpSocket& socket, const WireLimits& limits);

    // For what is read from the next frame on and for what is sent.
    void setLimits(const WireLimits& limits);
    void setReceiveLimits(const WireLimits& limits) { m_reader.setLimits(limits); }
    void setSendLimits(const WireLimits& limits) { m_sendLimits = limits; }
    void setBudget(DecodeBudget* budget) { m_reader.setBudget(budget); }

    // Failed means a frame error (see errorText); the connection is to be closed. TimedOut
    // also when the deadline passes before the frame is complete, however busy the peer is.
    Status read(WireValue& out, int silenceMs,
                QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Throws WireSizeError, before anything is sent, when the value is over the send limits.
    // False, with errorText(), when the peer has gone, fell silent or took too little.
    bool write(const WireValue& value, int silenceMs, const SendRate& rate = {});
    const QString& errorText() const { return m_error; }
    bool budgetRefused() const { return m_reader.budgetRefused(); }

private:
    Status waitFailure();
    bool pump();
    bool send(QByteArrayView frame, int silenceMs, const SendRate& rate);
    bool sendFailure(const QString& text);

    QTcpSocket& m_socket;
    WireLimits m_sendLimits;
    FrameReader m_reader;
    QString m_error;
};

// Qt takes msecs as int, -1 meaning forever.
int clampMs(qint64 ms);

}  // namespace zn::rpc
