/*
 * Tests the framing layer: encodeFrame and appendValue on the writing side, and FrameReader, which
 * is fed bytes and hands out whole values through next(). readAll drives a reader the way a socket
 * loop would, feeding pieces and keeping whatever feed() did not accept, so one helper serves
 * round trips, streams and refused input. The samples, the over-size values and the bad streams
 * are run as tables of parameterised tests. The last test checks that several readers share one
 * DecodeBudget for large payloads.
 */
#include <gtest/gtest.h>

#include <QtEndian>
#include <vector>

#include "platform/rpc/frame.h"
#include "platform/rpc/zlibstream.h"
#include "rpcsamples.h"

namespace zn::rpc {
namespace {

using Status = FrameReader::Status;

// Deflates into an empty array with the library routine, for compressed payloads built by hand.
QByteArray zlib(const QByteArray& bytes)
{
    QByteArray out;
    appendDeflated(out, bytes);
    return out;
}

// A frame made by hand, for headers and payloads the encoder would never write.
QByteArray rawFrame(std::uint8_t flags, const QByteArray& payload)
{
    // The stated length is always the real size of the payload; only the flags and the payload
    // bytes are free.
    QByteArray frame(kFrameHeaderSize, Qt::Uninitialized);
    qToBigEndian(kFrameMagic, frame.data());
    frame[4] = static_cast<char>(flags);
    qToBigEndian(static_cast<std::uint32_t>(payload.size()), frame.data() + 5);
    return frame + payload;
}

// A string value whose payload (tag, length, bytes) is exactly size bytes.
WireValue valueOfPayloadSize(qsizetype size)
{
    // Subtracts the one tag byte and the four length bytes: 1024 gives 1019 'x' characters. It
    // needs a size of at least 5, and the result is exact because 'x' takes one byte in UTF-8.
    return WireValue(QString(size - 5, QLatin1Char('x')));
}

// last is the status that ended reading, and error is the reader's error text at that point.
struct ReadResult {
    std::vector<WireValue> values;
    Status last = Status::NeedMore;
    QString error;
};

// Feeds the stream in pieces of at most step bytes, honouring what feed() takes, and collects
// every frame until the reader needs more input or fails.
ReadResult readAll(FrameReader& reader, QByteArrayView stream, qsizetype step)
{
    // The inner loop drains every complete frame before more input is fed, so frames that arrive
    // in one piece are all collected.
    ReadResult r;
    while (r.last != Status::Error) {
        WireValue v;
        while ((r.last = reader.next(v)) == Status::Frame)
            r.values.push_back(v);
        if (stream.isEmpty() || r.last == Status::Error)
            break;
        // feed can take fewer bytes than offered when its buffer is full; slicing by its return
        // value keeps the rest for the next round.
        stream = stream.sliced(reader.feed(stream.first(std::min(step, stream.size()))));
    }
    r.error = reader.errorText();
    return r;
}

// The default step of 1 MiB hands most test streams over in a single piece.
ReadResult readAll(QByteArrayView stream, const WireLimits& limits = {}, qsizetype step = 1 << 20)
{
    FrameReader reader(limits);
    return readAll(reader, stream, step);
}

WireLimits smallPayload(qsizetype maxPayload)
{
    WireLimits l;
    l.maxPayload = maxPayload;
    return l;
}

std::uint8_t flagsOf(const QByteArray& frame)
{
    return static_cast<std::uint8_t>(frame[4]);
}

TEST(FrameEncode, HeaderIsMagicFlagsLength)
{
    const QByteArray frame = encodeFrame(WireValue::fromUInt8(7));
    // Nine header bytes come before the payload, and the length field holds 2 because the one-byte
    // integer takes two payload bytes; the flags byte is 0 because so small a payload is not
    // compressed.
    EXPECT_EQ(frame.toHex(' '), QByteArray("5a 4e 50 31 00 00 00 00 02 03 07"));
}

TEST(FrameEncode, CompressesFromTheThresholdOn)
{
    // With the default threshold a 1023-byte payload goes plain and a 1024-byte one compressed; a
    // threshold argument of 100 makes a 100-byte payload compressed.
    EXPECT_EQ(flagsOf(encodeFrame(valueOfPayloadSize(1023))), 0);
    EXPECT_EQ(flagsOf(encodeFrame(valueOfPayloadSize(1024))), kFrameCompressed);
    EXPECT_EQ(flagsOf(encodeFrame(valueOfPayloadSize(100), 100)), kFrameCompressed);
}

TEST(FrameEncode, RefusesWhatAPeerWouldRefuse)
{
    WireLimits small;
    small.maxFrameLength = 100;
    small.maxPayload = 200;
    // With compression off, 100 bytes fills the 100-byte frame exactly and 101 exceeds it; with
    // compression always on, 201 exceeds the payload cap even though it would compress small, and
    // 200 passes because its compressed frame stays under 100.
    EXPECT_NO_THROW(encodeFrame(valueOfPayloadSize(100), 1 << 30, small));
    EXPECT_THROW(encodeFrame(valueOfPayloadSize(101), 1 << 30, small), WireSizeError);
    EXPECT_THROW(encodeFrame(valueOfPayloadSize(201), 0, small), WireSizeError);
    EXPECT_NO_THROW(encodeFrame(valueOfPayloadSize(200), 0, small));  // compresses to < 100
}

struct OverCap {
    const char* name;
    WireValue value;
};

// Each far over 1 MiB when encoded, yet cheap to hold: the copies share their data.
std::vector<OverCap> overCapValues()
{
    // The copies share their data, so 64 elements of 1 MiB cost little memory yet encode to about
    // 64 MiB; each CJK character takes three UTF-8 bytes, so 512 Ki of them encode to 1.5 MiB.
    const QString text(qsizetype(1) << 20, QLatin1Char('a'));
    const QString cjk(qsizetype(1) << 19, QChar(0x4E2D));
    const QByteArray bytes(qsizetype(1) << 20, 'b');
    const auto many = [](const WireValue& v) {
        return WireValue::array(0, QList<WireValue>(64, v));
    };
    // Each entry passes 1 MiB early on: even the rows of one-character strings, at 6 bytes a
    // string and about 586 KiB a row, reach it within the second row.
    return {
        {"one_long_string", WireValue(QString(qsizetype(64) << 20, QLatin1Char('a')))},
        {"strings", many(text)},
        {"cjk_strings", many(cjk)},
        {"packets", many(WireValue::fromPacket(bytes))},
        {"rows_of_small_values", many(WireValue::array(0, QList<WireValue>(100000, "x")))},
    };
}

class EncodeOverCap : public ::testing::TestWithParam<OverCap> {};

// An over-size value fails near the cap instead of being built whole and refused afterwards.
TEST_P(EncodeOverCap, StopsNearTheCap)
{
    constexpr qsizetype kCap = qsizetype(1) << 20;
    // The prefix must remain unchanged, so appendValue has to remove its partial output when it
    // throws; a capacity within 256 KiB of the cap shows the buffer never grew toward the full
    // size.
    QByteArray out("kept");
    EXPECT_THROW(appendValue(out, GetParam().value, kCap), WireSizeError);
    EXPECT_EQ(out, "kept");
    EXPECT_LE(out.capacity(), kCap + 256 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Table, EncodeOverCap, ::testing::ValuesIn(overCapValues()),
                         [](const auto& info) { return std::string(info.param.name); });

// Strings are measured as encoded, not by the worst case of three bytes a character.
TEST(FrameEncode, ValueExactlyAtTheCapPasses)
{
    for (const QChar c : {QChar(u'a'), QChar(0x4E2D), QChar(0x00E9)}) {
        // 200 Ki characters encode to 200 KiB, 600 KiB and 400 KiB for the one-, three- and
        // two-byte characters; a cap equal to that exact size must pass, and one byte less must
        // throw.
        const WireValue v(QString(200 * 1024, c));
        const qsizetype size = encodeValue(v).size();
        QByteArray out;
        EXPECT_NO_THROW(appendValue(out, v, size));
        EXPECT_EQ(out.size(), size);
        out.clear();
        EXPECT_THROW(appendValue(out, v, size - 1), WireSizeError);
    }
}

class FrameRoundTrip : public ::testing::TestWithParam<std::string> {};

// Every sample, sent compressed and plain, delivered one byte at a time.
TEST_P(FrameRoundTrip, ByteByByteInBothForms)
{
    const WireValue value = test::sampleNamed(GetParam());
    // Threshold 0 compresses every frame, and 1 << 30 compresses none.
    for (int threshold : {0, 1 << 30}) {
        const QByteArray frame = encodeFrame(value, threshold);
        FrameReader reader;
        // Every byte before the last must leave the reader waiting, so no frame is reported early;
        // the last byte completes exactly one value, and nothing follows it.
        for (qsizetype i = 0; i + 1 < frame.size(); ++i) {
            ASSERT_EQ(reader.feed(frame.sliced(i, 1)), 1);
            WireValue out;
            ASSERT_EQ(reader.next(out), Status::NeedMore) << "at byte " << i;
        }
        ASSERT_EQ(reader.feed(frame.last(1)), 1);
        WireValue out;
        ASSERT_EQ(reader.next(out), Status::Frame) << reader.errorText().toStdString();
        EXPECT_EQ(out, value) << out.debugText().toStdString();
        EXPECT_EQ(reader.next(out), Status::NeedMore);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, FrameRoundTrip, ::testing::ValuesIn(test::sampleNames()),
                         [](const auto& info) { return info.param; });

TEST(FrameReaderStream, TwoFramesInOneFeed)
{
    // 5000 bytes is over the default threshold, so the big frame is compressed and the call goes
    // plain, mixing both forms in one feed.
    const WireValue big = valueOfPayloadSize(5000);
    const WireValue call = WireValue::array(
        0, {WireValue("call"), WireValue::fromInt32(1), WireValue("TServerMethods1.EchoString"),
            WireValue::array(0, {WireValue("你好")})});
    const ReadResult r = readAll(encodeFrame(big).append(encodeFrame(call)));
    ASSERT_EQ(r.values.size(), 2u) << r.error.toStdString();
    EXPECT_EQ(r.values[0], big);
    EXPECT_EQ(r.values[1], call);
    EXPECT_EQ(r.last, Status::NeedMore);
}

// The reader never holds more than one header plus the frame limit, and still reads a stream
// far longer than that when the caller keeps what feed() did not take.
TEST(FrameReaderStream, BuffersAtMostOneFrame)
{
    WireLimits limits;
    limits.maxFrameLength = 64;
    FrameReader reader(limits);
    // Capacity is what feed still accepts: one header plus the 64-byte frame limit; of 500 bytes,
    // feed takes only that much, and then the buffer is full.
    EXPECT_EQ(reader.capacity(), kFrameHeaderSize + 64);
    EXPECT_EQ(reader.feed(QByteArray(500, 'Z')), kFrameHeaderSize + 64);
    EXPECT_EQ(reader.capacity(), 0);

    QByteArray stream;
    std::vector<WireValue> sent;
    // Payloads of 20 to 59 bytes stay under the 64-byte limit and are sent plain; each 1000-byte
    // piece covers several frames, so feed often returns less than it was offered.
    for (int i = 0; i < 50; ++i) {
        sent.push_back(valueOfPayloadSize(20 + i % 40));
        stream += encodeFrame(sent.back(), 1 << 30, limits);
    }
    FrameReader fresh(limits);
    const ReadResult r = readAll(fresh, stream, 1000);
    EXPECT_EQ(r.values, sent) << r.error.toStdString();
}

TEST(FrameReaderStream, NewLimitsApplyFromTheNextFrame)
{
    const QByteArray stream =
        encodeFrame(valueOfPayloadSize(500)).append(encodeFrame(valueOfPayloadSize(500)));
    FrameReader reader;
    // Both frames are buffered under the default limits; a limit lowered after the first frame
    // applies when the second is decoded, so its 500-byte payload is refused.
    ASSERT_EQ(reader.feed(stream), stream.size());
    WireValue out;
    ASSERT_EQ(reader.next(out), Status::Frame);
    reader.setLimits(smallPayload(100));
    EXPECT_EQ(reader.next(out), Status::Error);
}

struct BadStream {
    const char* name;
    QByteArray bytes;
    WireLimits limits;
    const char* errorPart;  // a piece of the expected error text
};

std::vector<BadStream> badStreams()
{
    // packed is a deflated eight-byte payload, reused as it is, truncated by three bytes, and with
    // one extra byte appended.
    const QByteArray good = encodeFrame(WireValue("ok"));
    const QByteArray packed =
        zlib(QByteArray("\x01\x00\x00\x00\x03"
                        "abc",
                        8));
    QByteArray corrupt = zlib(test::sampleNamed("string_cjk").toString().repeated(50).toUtf8());
    // XOR with 0x55 on two bytes in the middle damages the deflate stream.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    corrupt[corrupt.size() / 2 + 1] = static_cast<char>(corrupt[corrupt.size() / 2 + 1] ^ 0x55);
    QByteArray oversize = rawFrame(0, {});
    // A length field one byte over 64 MiB with no payload behind it, which has to be refused from
    // the header alone.
    qToBigEndian<std::uint32_t>(64 * 1024 * 1024 + 1, oversize.data() + 5);
    // too_deep nests 33 arrays, one more than the nested_32 sample that round-trips; zlib_bomb is
    // 16 MiB of zeros against a 64 KiB payload limit, so only inflation can reveal it.
    return {
        {"bad_magic", QByteArray("GET / HTTP/1.1\r\n\r\n"), {}, "帧标记"},
        {"bad_magic_after_good_frame", good + "ZNP2", {}, "帧标记"},
        {"oversize_length", oversize, {}, "超过上限"},
        {"unknown_flag_bit", rawFrame(0x02, encodeValue(WireValue())), {}, "未知的位"},
        {"high_flag_bit", rawFrame(0x81, packed), {}, "未知的位"},
        {"zlib_bomb", rawFrame(kFrameCompressed, zlib(QByteArray(16 << 20, '\0'))),
         smallPayload(64 * 1024), "超过上限"},
        {"plain_over_payload_limit", rawFrame(0, encodeValue(valueOfPayloadSize(101))),
         smallPayload(100), "超过上限"},
        {"corrupt_zlib", rawFrame(kFrameCompressed, corrupt), {}, "压缩数据"},
        {"not_zlib", rawFrame(kFrameCompressed, encodeValue(WireValue("abc"))), {}, "压缩数据"},
        {"truncated_zlib",
         rawFrame(kFrameCompressed, packed.first(packed.size() - 3)),
         {},
         "不完整"},
        {"bytes_after_zlib", rawFrame(kFrameCompressed, packed + "x"), {}, "多出"},
        {"empty_payload", rawFrame(0, {}), {}, "无法解码"},
        {"payload_not_a_value", rawFrame(0, QByteArray("\xff", 1)), {}, "无法解码"},
        {"inflated_not_a_value", rawFrame(kFrameCompressed, zlib("\x0b")), {}, "无法解码"},
        {"too_deep", rawFrame(0, encodeValue(test::nested(33, WireValue()))), {}, "嵌套"},
    };
}

class FrameReaderRefuse : public ::testing::TestWithParam<BadStream> {};

TEST_P(FrameReaderRefuse, FailsAndStaysFailed)
{
    // After an error the reader still accepts bytes, but next keeps reporting Error, so a broken
    // stream cannot resume at a later good frame.
    const BadStream& c = GetParam();
    FrameReader reader(c.limits);
    const ReadResult r = readAll(reader, c.bytes, 1 << 20);
    ASSERT_EQ(r.last, Status::Error);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.errorPart))) << r.error.toStdString();

    const QByteArray good = encodeFrame(WireValue("ok"));
    EXPECT_EQ(reader.feed(good), good.size());
    WireValue out;
    EXPECT_EQ(reader.next(out), Status::Error);
    EXPECT_TRUE(reader.failed());
}

INSTANTIATE_TEST_SUITE_P(Table, FrameReaderRefuse, ::testing::ValuesIn(badStreams()),
                         [](const auto& info) { return std::string(info.param.name); });

// A stranger is refused from its first byte and an oversize claim from the header alone,
// without waiting for the rest.
TEST(FrameReaderEarly, RefusesBeforeThePayloadArrives)
{
    // A first byte that cannot start the magic fails at once, while a two-byte prefix of the magic
    // still waits; a header claiming 0x7fffffff bytes fails before any payload arrives.
    EXPECT_EQ(readAll("G").last, Status::Error);
    EXPECT_EQ(readAll("ZN").last, Status::NeedMore);
    const QByteArray header = rawFrame(0, {}).first(5) + QByteArray("\x7f\xff\xff\xff", 4);
    EXPECT_EQ(readAll(header).last, Status::Error);
}

TEST(FrameReaderLimits, PayloadAtTheCapPasses)
{
    // The 4096-byte payload goes compressed, yet the limit applies to its inflated size: a cap of
    // 4096 passes and 4095 fails.
    const WireValue v = valueOfPayloadSize(4096);
    const QByteArray frame = encodeFrame(v);
    ASSERT_EQ(flagsOf(frame), kFrameCompressed);
    EXPECT_EQ(readAll(frame, smallPayload(4096)).values, std::vector<WireValue>{v});
    EXPECT_EQ(readAll(frame, smallPayload(4095)).last, Status::Error);
}

// Feeds one whole frame and reads it, leaving the reader just after it.
Status readOne(FrameReader& reader, const QByteArray& frame)
{
    // Returns Error without calling next when feed did not take the whole frame.
    WireValue v;
    if (reader.feed(frame) != frame.size())
        return Status::Error;
    return reader.next(v);
}

// Large payloads of several readers share one budget; a reader holds its share while its caller
// works on the value, and gives it back when it reads on.
TEST(FrameReaderBudget, LargePayloadsShareOneBudget)
{
    constexpr qsizetype kKiB = 1024;
    for (const int compressFrom : {1024, 1 << 30}) {
        SCOPED_TRACE(compressFrom);
        // The checks below show a 60 KiB payload counted in full, a 5 KiB one not counted at all,
        // and 100 KiB in total as the room the readers share.
        DecodeBudget budget(100 * kKiB, 10 * kKiB);
        const QByteArray large = encodeFrame(valueOfPayloadSize(60 * kKiB), compressFrom);
        const QByteArray small = encodeFrame(valueOfPayloadSize(5 * kKiB), compressFrom);
        FrameReader first, second, third, fourth;
        for (FrameReader* r : {&first, &second, &third, &fourth})
            r->setBudget(&budget);

        // first holds 60 KiB; second would bring the total to 120 KiB, so it is refused and adds
        // nothing; third stays under the threshold and adds nothing either.
        EXPECT_EQ(readOne(first, large), Status::Frame);
        EXPECT_EQ(budget.inUse(), 60 * kKiB);
        EXPECT_EQ(readOne(second, large), Status::Error);
        EXPECT_TRUE(second.budgetRefused());
        EXPECT_EQ(budget.inUse(), 60 * kKiB);
        EXPECT_EQ(readOne(third, small), Status::Frame);  // below the threshold: not counted
        EXPECT_EQ(budget.inUse(), 60 * kKiB);

        WireValue v;
        // Calling next again on first gives back the share it held while its value was in use, so
        // usage drops to 0 and fourth can take 60 KiB.
        EXPECT_EQ(first.next(v), Status::NeedMore);
        EXPECT_EQ(budget.inUse(), 0);
        EXPECT_EQ(readOne(fourth, large), Status::Frame);
        EXPECT_EQ(budget.inUse(), 60 * kKiB);
    }
}

}  // namespace
}  // namespace zn::rpc
