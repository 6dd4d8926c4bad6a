#pragma once

#include <cstdint>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/rpc/decodebudget.h"
#include "platform/rpc/wirecodec.h"
#include "platform/rpc/wirevalue.h"

namespace zn::rpc {

// frame = magic u32 | flags u8 | length u32 | payload[length], big-endian.
inline constexpr std::uint32_t kFrameMagic = 0x5A4E5031;  // "ZNP1"
inline constexpr qsizetype kFrameHeaderSize = 9;
inline constexpr std::uint8_t kFrameCompressed = 0x01;  // payload is a zlib stream

// One value as a frame; a payload of compressThreshold bytes or more goes compressed. Throws
// WireSizeError when the payload or the frame is over the limits (a peer would refuse it); the
// payload is never built much beyond limits.maxPayload.
QByteArray encodeFrame(const WireValue& value, int compressThreshold = 1024,
                       const WireLimits& limits = {});

// Cuts the byte stream of a connection into values. feed() takes no more than one frame header
// plus limits.maxFrameLength of unread bytes; the caller keeps the rest until next() has made
// room. The first error is final: the connection is to be closed.
class FrameReader {
public:
    enum class Status { NeedMore, Frame, Error };

    explicit FrameReader(const WireLimits& limits = {});

    // Applies from the next frame on; lets a server read the handshake under tight limits.
    void setLimits(const WireLimits& limits) { m_limits = limits; }
    const WireLimits& limits() const { return m_limits; }
    // Large payloads are decoded only with a share of this budget (nullptr: no budget). The
    // share of a frame is held until next() is called again, i.e. while the caller works on
    // the value.
    void setBudget(DecodeBudget* budget) { m_lease.reset(budget); }

    // Returns how many bytes of the input were taken (all of them after an error).
    [[nodiscard]] qsizetype feed(QByteArrayView bytes);
    // How many more bytes feed() would take now.
    qsizetype capacity() const;

    Status next(WireValue& out);
    bool failed() const { return m_failed; }
    // The error was a frame that could not get its share of the budget.
    bool budgetRefused() const { return m_budgetRefused; }
    const QString& errorText() const { return m_error; }

private:
    QByteArrayView pending() const;
    bool checkHeader(QByteArrayView bytes, qsizetype& frameSize);
    bool decodePayload(std::uint8_t flags, QByteArrayView payload, WireValue& out);
    bool charge(qsizetype size);
    Status fail(const QString& text);

    WireLimits m_limits;
    QByteArray m_buf;
    qsizetype m_pos = 0;  // start of the unread bytes in m_buf
    bool m_failed = false;
    bool m_budgetRefused = false;
    QString m_error;
    DecodeBudget::Lease m_lease;
};

}  // namespace zn::rpc
