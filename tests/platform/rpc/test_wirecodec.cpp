#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <QtEndian>

#include "platform/rpc/wirecodec.h"
#include "rpcsamples.h"

namespace zn::rpc {
namespace {

using test::nested;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Decodes and expects failure; returns the error text for a look at it.
QString refusal(QByteArrayView bytes, const WireLimits& limits = {})
{
    WireValue out = WireValue("untouched");
    QString error;
    EXPECT_FALSE(decodeValue(bytes, out, &error, limits))
        << "accepted: " << bytes.toByteArray().toHex().constData();
    EXPECT_EQ(out, WireValue("untouched"));
    EXPECT_FALSE(error.isEmpty());
    return error;
}

WireValue decoded(QByteArrayView bytes, const WireLimits& limits = {})
{
    WireValue out;
    QString error;
    EXPECT_TRUE(decodeValue(bytes, out, &error, limits)) << error.toStdString();
    return out;
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, DecodesToAnEqualValueOfTheSameKind)
{
    const WireValue value = test::sampleNamed(GetParam());
    const WireValue back = decoded(encodeValue(value));
    EXPECT_EQ(back, value) << back.debugText().toStdString();
    EXPECT_EQ(back.kind(), value.kind());
}

INSTANTIATE_TEST_SUITE_P(Samples, RoundTrip, ::testing::ValuesIn(test::sampleNames()),
                         [](const auto& info) { return info.param; });

// Pins the byte layout: tags, big-endian bodies, bounds, UTF-8.
TEST(WireCodecLayout, SampleEncodesToTheDocumentedBytes)
{
    const WireValue value =
        WireValue::array(1, {WireValue("中"), WireValue::fromInt32(-2), WireValue::fromUInt8(255),
                             WireValue::fromUInt32(0x01020304), WireValue::fromBool(true),
                             WireValue(), WireValue::fromInt64(1), WireValue::fromDouble(1.0),
                             WireValue::fromPacket(QByteArray("\x00\x01", 2))});
    const QByteArray expected =
        hex("06 00000001 00000009"
            " 01 00000003 e4b8ad"
            " 02 fffffffe"
            " 03 ff"
            " 04 01020304"
            " 05 01"
            " 00"
            " 08 0000000000000001"
            " 09 3ff0000000000000"
            " 07 00000002 0001");
    EXPECT_EQ(encodeValue(value).toHex(' '), expected.toHex(' '));
}

TEST(WireCodecLayout, AppendKeepsWhatWasThere)
{
    QByteArray out("ab");
    appendValue(out, WireValue::fromUInt8(7));
    EXPECT_EQ(out, QByteArray("ab\x03\x07"));
}

TEST(WireCodecDecode, AnyNonZeroBooleanByteIsTrue)
{
    EXPECT_EQ(decoded(hex("05 02")), WireValue::fromBool(true));
    EXPECT_EQ(decoded(hex("05 ff")), WireValue::fromBool(true));
    EXPECT_EQ(decoded(hex("05 00")), WireValue::fromBool(false));
}

TEST(WireCodecDecode, InvalidUtf8BecomesReplacementCharacters)
{
    // A lone continuation byte, then "(", then a cut-off three-byte sequence.
    const WireValue v = decoded(hex("01 00000004 80 28 e4b8"));
    ASSERT_NE(v.stringIf(), nullptr);
    const QString s = *v.stringIf();
    EXPECT_EQ(s.front(), QChar(QChar::ReplacementCharacter));
    EXPECT_TRUE(s.contains(QLatin1Char('(')));
    EXPECT_EQ(s.back(), QChar(QChar::ReplacementCharacter));
}

TEST(WireCodecEncode, UnpairedSurrogateTravelsAsReplacementCharacter)
{
    const QString broken = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_EQ(decoded(encodeValue(WireValue(broken))), WireValue(QStringLiteral("a\uFFFDb")));
}

TEST(WireCodecRefuse, EveryTruncationOfASample)
{
    const QByteArray full = encodeValue(WireValue::array(
        0, {test::sampleNamed("array_in_array"), test::sampleNamed("array_low_1"),
            test::sampleNamed("packet"), test::sampleNamed("int64_min"),
            test::sampleNamed("double_fraction"), test::sampleNamed("string_cjk")}));
    for (qsizetype n = 0; n < full.size(); ++n)
        refusal(QByteArrayView(full).first(n));
}

TEST(WireCodecRefuse, UnknownTags)
{
    for (const char* bytes : {"0a", "ff", "06 00000000 00000002 00 0a", "06 00000000 00000001 80"})
        EXPECT_TRUE(refusal(hex(bytes)).contains(QStringLiteral("未知"))) << bytes;
}

TEST(WireCodecRefuse, NestingDeeperThanTheLimit)
{
    const WireValue leaf = WireValue::fromInt32(1);
    EXPECT_EQ(decoded(encodeValue(nested(32, leaf))), nested(32, leaf));
    EXPECT_TRUE(refusal(encodeValue(nested(33, leaf))).contains(QStringLiteral("嵌套")));

    WireLimits two;
    two.maxDepth = 2;
    EXPECT_EQ(decoded(encodeValue(nested(2, leaf)), two), nested(2, leaf));
    refusal(encodeValue(nested(3, leaf)), two);
}

// An array is refused before its elements are allocated when it alone would pass the cap, and
// a payload of many small arrays is refused when their elements together do.
TEST(WireCodecRefuse, MoreValuesThanTheLimit)
{
    WireLimits four;
    four.maxValues = 4;
    const WireValue three = WireValue::array(0, {{}, {}, {}});
    EXPECT_EQ(decoded(encodeValue(three), four), three);  // the array and its three elements
    EXPECT_TRUE(
        refusal(hex("06 00000000 00000004 00000000"), four).contains(QStringLiteral("上限")));
    refusal(
        encodeValue(WireValue::array(0, {WireValue::array(0, {{}}), WireValue::array(0, {{}})})),
        four);
    refusal(encodeValue(WireValue::array(0, {WireValue::array(0, {{}, {}, {}})})), four);
}

// A claimed length must be checked against the input before anything is allocated for it: a
// 4 GiB string claim in ten bytes fails at once.
TEST(WireCodecRefuse, LengthsBeyondTheInput)
{
    const char* cases[] = {
        "01 ffffffff 0000000000",         // string of 4 GiB
        "01 00000006 6162636465",         // string one byte short
        "07 ffffffff 0000000000",         // packet of 4 GiB
        "07 00000002 00",                 // packet one byte short
        "06 00000000 ffffffff 00",        // array of 4 Gi items
        "06 00000000 00000003 0000",      // three items, two bytes
        "06 00000000 00000002 01000000",  // items whose own length runs out
    };
    for (const char* bytes : cases)
        refusal(hex(bytes));
    EXPECT_EQ(decoded(hex("06 00000000 00000002 0000")), WireValue::array(0, {{}, {}}));
}

TEST(WireCodecRefuse, ArrayHighBoundOutsideInt32)
{
    refusal(hex("06 7fffffff 00000002 0000"));
    refusal(hex("06 80000000 00000000"));  // empty at the lowest bound: high bound below int32
    EXPECT_EQ(decoded(hex("06 7fffffff 00000001 00")).highBound(),
              std::numeric_limits<std::int32_t>::max());
}

TEST(WireCodecRefuse, EmptyInputAndTrailingBytes)
{
    refusal(QByteArrayView());
    refusal(hex("00 00"));
    refusal(encodeValue(WireValue("送货单")).append('\0'));
    EXPECT_TRUE(refusal(hex("02 00000001 ff")).contains(QStringLiteral("多出1字节")));
}

TEST(WireCodecRefuse, ErrorPointerMayBeNull)
{
    WireValue out;
    EXPECT_FALSE(decodeValue(hex("ff"), out, nullptr));
}

}  // namespace
}  // namespace zn::rpc
