// Arbitrary bytes as a wire value and as a connection's byte stream. Whatever decodes must
// encode and decode again to an equal value, also through a compressed frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/rpc/frame.h"
#include "platform/rpc/wirecodec.h"

namespace {

using zn::rpc::FrameReader;
using zn::rpc::WireLimits;
using zn::rpc::WireValue;

WireLimits smallLimits()
{
    WireLimits l;
    l.maxFrameLength = 64 * 1024;
    l.maxPayload = 1024 * 1024;
    l.maxDepth = 32;
    return l;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Feeds the stream in pieces of the given size and reads frames until the reader stops.
void readStream(QByteArrayView stream, qsizetype step, std::vector<WireValue>* frames = nullptr)
{
    FrameReader reader(smallLimits());
    FrameReader::Status status = FrameReader::Status::NeedMore;
    while (status != FrameReader::Status::Error) {
        WireValue v;
        while ((status = reader.next(v)) == FrameReader::Status::Frame) {
            if (frames)
                frames->push_back(v);
        }
        if (stream.isEmpty() || status == FrameReader::Status::Error)
            break;
        const qsizetype taken = reader.feed(stream.first(std::min(step, stream.size())));
        require(taken > 0 || reader.capacity() == 0);
        if (taken == 0)
            break;  // a full buffer that next() could not shrink: only after an error
        stream = stream.sliced(taken);
    }
}

void checkRoundTrip(const WireValue& value)
{
    const QByteArray bytes = zn::rpc::encodeValue(value);
    WireValue again;
    require(zn::rpc::decodeValue(bytes, again, nullptr, smallLimits()));
    require(again == value);

    const QByteArray frame = zn::rpc::encodeFrame(value, 0, smallLimits());
    std::vector<WireValue> frames;
    readStream(frame, 7, &frames);
    require(frames.size() == 1 && frames.front() == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    WireValue value;
    QString error;
    if (zn::rpc::decodeValue(bytes, value, &error, smallLimits()))
        checkRoundTrip(value);
    else
        require(!error.isEmpty());
    readStream(bytes, size > 0 ? 1 + data[0] % 64 : 1);
    return 0;
}
