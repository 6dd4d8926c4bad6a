/*
 * Measures the RPC wire codec on one table of 10,000 rows by 30 cells: plain value encode and
 * decode, compressed frame encode, and frame reading in socket-sized pieces. table() builds the
 * value once and payloadSize() encodes it once, both as function-local statics, so every benchmark
 * shares the same data. Throughput is always reported in uncompressed payload bytes, so the framed
 * runs can be compared with the plain ones.
 */
#include <benchmark/benchmark.h>

#include "platform/rpc/frame.h"
#include "platform/rpc/wirecodec.h"

namespace {

using zn::rpc::WireValue;

// Picks a kind by col % 8: two texts, int32, int64, double, bool, an empty value and an address
// text; across 30 columns kinds 0 to 5 occur four times, 6 and 7 three times.
WireValue cell(int row, int col)
{
    switch (col % 8) {
        case 0:
            return WireValue(QStringLiteral("No.2011022700%1").arg(row));
        case 1:
            return WireValue(QStringLiteral("产品名称%1 型号GB-%2").arg(row).arg(col));
        case 2:
            return WireValue::fromInt32(row * 31 + col);
        case 3:
            // Row 5 gives 20110227093000005.
            return WireValue::fromInt64(20110227093000000LL + row);
        case 4:
            return WireValue::fromDouble(row * 1.25 + col / 8.0);
        case 5:
            return WireValue::fromBool(row % 3 == 0);
        case 6:
            return WireValue();
        default:
            return WireValue(QStringLiteral("customer-%1@example.com").arg(row % 97));
    }
}

// A whole table as result sets travel: 10,000 rows of 30 mixed scalars.
const WireValue& table()
{
    static const WireValue value = [] {
        QList<WireValue> rows;
        rows.reserve(10000);
        for (int r = 0; r < 10000; ++r) {
            QList<WireValue> cells;
            cells.reserve(30);
            for (int c = 0; c < 30; ++c)
                cells.append(cell(r, c));
            rows.append(WireValue::array(0, std::move(cells)));
        }
        return WireValue::array(0, std::move(rows));
    }();
    return value;
}

// Throughput is counted in bytes of the uncompressed payload throughout.
qsizetype payloadSize()
{
    static const qsizetype size = zn::rpc::encodeValue(table()).size();
    return size;
}

void BM_EncodeValue(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(zn::rpc::encodeValue(table()));
    // Bytes processed are iterations times the uncompressed size.
    state.SetBytesProcessed(state.iterations() * payloadSize());
}
BENCHMARK(BM_EncodeValue)->Unit(benchmark::kMillisecond);

void BM_DecodeValue(benchmark::State& state)
{
    const QByteArray bytes = zn::rpc::encodeValue(table());
    for (auto _ : state) {
        WireValue out;
        if (!zn::rpc::decodeValue(bytes, out, nullptr))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * payloadSize());
}
BENCHMARK(BM_DecodeValue)->Unit(benchmark::kMillisecond);

void BM_EncodeFrameCompressed(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(zn::rpc::encodeFrame(table()));
    state.SetBytesProcessed(state.iterations() * payloadSize());
    // One extra encoding after the loop gives the compressed frame size.
    state.counters["frame_bytes"] = static_cast<double>(zn::rpc::encodeFrame(table()).size());
}
BENCHMARK(BM_EncodeFrameCompressed)->Unit(benchmark::kMillisecond);

// A receiver's side: the frame arrives in 32 KiB reads, as from a socket.
void BM_ReadFrameCompressed(benchmark::State& state)
{
    const QByteArray frame = zn::rpc::encodeFrame(table());
    for (auto _ : state) {
        // A new reader each iteration, so no state carries over between reads.
        zn::rpc::FrameReader reader;
        WireValue out;
        // at advances by what feed returns; a 100,000-byte frame is fed as 32768, 32768, 32768 and
        // 1696 bytes.
        for (qsizetype at = 0; at < frame.size();)
            at += reader.feed(
                QByteArrayView(frame).sliced(at, std::min<qsizetype>(32768, frame.size() - at)));
        // Once every byte is fed, one next() call must yield the whole frame.
        if (reader.next(out) != zn::rpc::FrameReader::Status::Frame)
            state.SkipWithError("frame not read");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * payloadSize());
}
BENCHMARK(BM_ReadFrameCompressed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
