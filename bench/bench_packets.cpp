// Data packets: encoding and decoding 10,000 rows x 30 mixed columns, both forms.

#include <benchmark/benchmark.h>

#include <QDateTime>

#include "platform/dataset/datapacket.h"
#include "platform/dataset/localtimezone.h"

using namespace zn::data;

namespace {

// Row count shared by the data set and by the rows/s counter.
constexpr int kRows = 10000;

// 30 columns: 8 texts, 6 integers, 7 decimals, 2 doubles, 3 dates, 3 date-times, a bool.
const FieldType kColumns[30] = {
    FieldType::String,   FieldType::String,  FieldType::String,   FieldType::String,
    FieldType::String,   FieldType::String,  FieldType::String,   FieldType::Memo,
    FieldType::Int16,    FieldType::Int16,   FieldType::Int32,    FieldType::Int32,
    FieldType::Int64,    FieldType::Int64,   FieldType::Decimal,  FieldType::Decimal,
    FieldType::Decimal,  FieldType::Decimal, FieldType::Decimal,  FieldType::Decimal,
    FieldType::Decimal,  FieldType::Double,  FieldType::Double,   FieldType::Date,
    FieldType::Date,     FieldType::Date,    FieldType::DateTime, FieldType::DateTime,
    FieldType::DateTime, FieldType::Bool,
};

// Values depend only on row and col, so every run encodes the same data; a Date at row 2, col 23
// is 1 Jan 2011 plus (14 + 23) % 3000 = 37 days, that is 7 Feb 2011.
QVariant sampleValue(FieldType type, int row, int col)
{
    const QDate day = QDate(2011, 1, 1).addDays((row * 7 + col) % 3000);
    switch (type) {
        case FieldType::String:
            // Even columns get Chinese text with the row number, odd columns a code built from row
            // and column.
            return col % 2 == 0 ? QString::fromUtf8("客户%1 送货单明细").arg(row)
                                : QStringLiteral("No.2011022700%1-%2").arg(row).arg(col);
        case FieldType::Memo:
            // The quote, ampersand and angle brackets make the XML form escape text.
            return QStringLiteral("remark \"%1\" & <more>").arg(row);
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64:
            // One value for all three integer widths, always in -500..29499, so it also fits
            // Int16.
            return (row * 31 + col) % 30000 - 500;
        case FieldType::Decimal:
            // Scale 4 matches the field's scale set in sample(); the first argument runs from
            // -9876543 at row 0 to 1224570000 at row 9999.
            return QVariant::fromValue(Decimal(qint64(row) * 123457 - 9876543, 4));
        case FieldType::Double:
            return row * 0.37 + col;
        case FieldType::Date:
            return day;
        case FieldType::DateTime:
            // The modulo keeps the time within one day, so every date-time is valid.
            return QDateTime(day, QTime::fromMSecsSinceStartOfDay((row * 7919 + col) % 86400000));
        default:
            // Bool is the only type in kColumns that reaches the default.
            return row % 3 == 0;
    }
}

const MemDataSet& sample()
{
    // Built once on first use and shared by every benchmark, so building the data is never timed.
    static const MemDataSet ds = [] {
        MemDataSet d;
        for (int c = 0; c < 30; ++c) {
            FieldDef f;
            f.name = QStringLiteral("COL%1").arg(c);
            f.type = kColumns[c];
            // Only String gets a size; Memo and all other types get 0.
            f.size = f.type == FieldType::String ? 40 : 0;
            f.scale = f.type == FieldType::Decimal ? 4 : 0;
            d.addField(f);
        }
        d.reserveRows(kRows);
        for (int r = 0; r < kRows; ++r) {
            QVariantList values;
            for (int c = 0; c < 30; ++c)  // about one cell in eleven NULL
                values << ((r + c) % 11 == 0 ? QVariant() : sampleValue(kColumns[c], r, c));
            d.appendRow(values);
        }
        return d;
    }();
    return ds;
}

// With kIsRate the counter's iterations x 10,000 is divided by the elapsed time and reported as
// rows per second.
void countRows(benchmark::State& state)
{
    state.counters["rows/s"] =
        benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

void BM_XmlEncode(benchmark::State& state)
{
    const MemDataSet& ds = sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(toXmlPacket(ds));
    countRows(state);
}

void BM_XmlDecode(benchmark::State& state)
{
    // Encoded once before the loop, so only decoding is timed.
    const QString xml = toXmlPacket(sample());
    for (auto _ : state) {
        // A fresh data set each iteration, so no decode appends to an earlier result.
        MemDataSet ds;
        if (!fromXmlPacket(xml, ds))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(ds);
    }
    // The XML's UTF-8 size, for comparison with the binary form's bytes counter.
    state.counters["bytes"] = double(xml.toUtf8().size());
    countRows(state);
}

void BM_XmlRoundTrip(benchmark::State& state)
{
    const MemDataSet& ds = sample();
    for (auto _ : state) {
        MemDataSet back;
        // Times encode plus decode, with a new target each iteration.
        fromXmlPacket(toXmlPacket(ds), back);
        benchmark::DoNotOptimize(back);
    }
    countRows(state);
}

void BM_BinaryEncode(benchmark::State& state)
{
    const MemDataSet& ds = sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(toBinaryPacket(ds));
    countRows(state);
}

void BM_BinaryDecode(benchmark::State& state)
{
    const QByteArray bytes = toBinaryPacket(sample());
    for (auto _ : state) {
        MemDataSet ds;
        if (!fromBinaryPacket(bytes, ds))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(ds);
    }
    state.counters["bytes"] = double(bytes.size());
    countRows(state);
}

void BM_BinaryRoundTrip(benchmark::State& state)
{
    const MemDataSet& ds = sample();
    for (auto _ : state) {
        MemDataSet back;
        fromBinaryPacket(toBinaryPacket(ds), back);
        benchmark::DoNotOptimize(back);
    }
    countRows(state);
}

}  // namespace

BENCHMARK(BM_XmlEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryRoundTrip)->Unit(benchmark::kMillisecond);

// The programs cache the local time zone before using date-times; measure what they run.
int main(int argc, char** argv)
{
    // Called before any benchmark, and so before sample() creates its date-times.
    useCachedLocalTimeZone();
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
