/*
 * Table-driven tests for WireValue conversions, plus array bounds, indexing and equality. Each
 * conversion row names an input value, a target kind and either an expected result or nothing.
 * convert calls the matching to-method and wraps the result back into a value of that kind, so one
 * `==` checks both the number and the kind. A row without an expected value passes only if the
 * conversion throws WireError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/rpc/wirevalue.h"

namespace zn::rpc {
namespace {

// One enumerator per to-method that convert exercises; a new conversion needs an enumerator here
// and a case in the switch.
enum class Target { Int32, UInt8, UInt32, Int64, Bool, String, Double, Packet };

// The conversion result, wrapped back into a value of the target kind for comparison.
WireValue convert(const WireValue& v, Target t)
{
    // Every enumerator has a case, so the trailing empty return is reached only by a Target
    // holding a value outside the enumerators.
    switch (t) {
        case Target::Int32:
            return WireValue::fromInt32(v.toInt32());
        case Target::UInt8:
            return WireValue::fromUInt8(v.toUInt8());
        case Target::UInt32:
            return WireValue::fromUInt32(v.toUInt32());
        case Target::Int64:
            return WireValue::fromInt64(v.toInt64());
        case Target::Bool:
            return WireValue::fromBool(v.toBool());
        case Target::String:
            return WireValue(v.toString());
        case Target::Double:
            return WireValue::fromDouble(v.toDouble());
        case Target::Packet:
            return WireValue::fromPacket(v.toPacket());
    }
    return {};
}

// The name becomes the suffix of the instantiated test name, so it must be unique and made only of
// letters, digits and underscores, as gtest requires.
struct ConversionCase {
    const char* name;
    WireValue input;
    Target target;
    std::optional<WireValue> expected;  // none: WireError
};

// A one-element string array with low bound 0, shared by the rows that expect array input to be
// refused by scalar and text targets.
WireValue someArray()
{
    return WireValue::array(0, {WireValue("x")});
}

const ConversionCase kConversions[] = {
    // Integer kinds into the permission index.
    {"int32_to_uint8", WireValue::fromInt32(5), Target::UInt8, WireValue::fromUInt8(5)},
    {"int64_to_uint8", WireValue::fromInt64(200), Target::UInt8, WireValue::fromUInt8(200)},
    {"uint32_to_uint8", WireValue::fromUInt32(255), Target::UInt8, WireValue::fromUInt8(255)},
    {"int32_256_to_uint8", WireValue::fromInt32(256), Target::UInt8, std::nullopt},
    {"int32_negative_to_uint8", WireValue::fromInt32(-1), Target::UInt8, std::nullopt},
    {"uint8_to_int32", WireValue::fromUInt8(255), Target::Int32, WireValue::fromInt32(255)},
    {"int64_uint32_max_to_uint32", WireValue::fromInt64(4294967295LL), Target::UInt32,
     WireValue::fromUInt32(4294967295U)},
    {"int32_negative_to_uint32", WireValue::fromInt32(-1), Target::UInt32, std::nullopt},
    {"int64_over_int32", WireValue::fromInt64(2147483648LL), Target::Int32, std::nullopt},
    {"uint32_max_to_int64", WireValue::fromUInt32(4294967295U), Target::Int64,
     WireValue::fromInt64(4294967295LL)},
    // Booleans and integers read each other.
    {"bool_true_to_uint8", WireValue::fromBool(true), Target::UInt8, WireValue::fromUInt8(1)},
    {"bool_false_to_int32", WireValue::fromBool(false), Target::Int32, WireValue::fromInt32(0)},
    {"int32_2_to_bool", WireValue::fromInt32(2), Target::Bool, WireValue::fromBool(true)},
    {"int64_negative_to_bool", WireValue::fromInt64(-1), Target::Bool, WireValue::fromBool(true)},
    {"uint8_0_to_bool", WireValue::fromUInt8(0), Target::Bool, WireValue::fromBool(false)},
    {"double_to_bool", WireValue::fromDouble(0.5), Target::Bool, WireValue::fromBool(true)},
    // Strings.
    {"string_to_int32", WireValue("42"), Target::Int32, WireValue::fromInt32(42)},
    {"string_spaces_to_int32", WireValue(" -7 "), Target::Int32, WireValue::fromInt32(-7)},
    {"string_garbage_to_int32", WireValue("4x"), Target::Int32, std::nullopt},
    {"string_empty_to_int32", WireValue(""), Target::Int32, std::nullopt},
    {"string_true_to_bool", WireValue("True"), Target::Bool, WireValue::fromBool(true)},
    {"string_false_to_bool", WireValue("false"), Target::Bool, WireValue::fromBool(false)},
    {"string_1_to_bool", WireValue("1"), Target::Bool, WireValue::fromBool(true)},
    {"string_yes_to_bool", WireValue("yes"), Target::Bool, std::nullopt},
    {"string_to_double", WireValue("2.25"), Target::Double, WireValue::fromDouble(2.25)},
    {"int32_to_string", WireValue::fromInt32(-12), Target::String, WireValue("-12")},
    {"uint32_max_to_string", WireValue::fromUInt32(4294967295U), Target::String,
     WireValue("4294967295")},
    {"bool_to_string", WireValue::fromBool(true), Target::String, WireValue("True")},
    {"double_to_string_shortest", WireValue::fromDouble(0.1), Target::String, WireValue("0.1")},
    // Empty reads as nothing of every scalar kind.
    {"empty_to_int32", WireValue(), Target::Int32, WireValue::fromInt32(0)},
    {"empty_to_bool", WireValue(), Target::Bool, WireValue::fromBool(false)},
    {"empty_to_string", WireValue(), Target::String, WireValue("")},
    {"empty_to_packet", WireValue(), Target::Packet, WireValue::fromPacket({})},
    // Doubles round to integers when they fit.
    {"double_to_int64", WireValue::fromDouble(2.5), Target::Int64, WireValue::fromInt64(3)},
    {"double_nan_to_int64", WireValue::fromDouble(std::nan("")), Target::Int64, std::nullopt},
    {"double_huge_to_int64", WireValue::fromDouble(1e19), Target::Int64, std::nullopt},
    // Kinds that are no scalars, or no text.
    {"array_to_string", someArray(), Target::String, std::nullopt},
    {"array_to_int32", someArray(), Target::Int32, std::nullopt},
    {"array_to_bool", someArray(), Target::Bool, std::nullopt},
    {"packet_to_string", WireValue::fromPacket("ab"), Target::String, std::nullopt},
    {"packet_to_int32", WireValue::fromPacket("ab"), Target::Int32, std::nullopt},
    {"string_to_packet", WireValue("ab"), Target::Packet, std::nullopt},
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesExpectedValueOrThrows)
{
    const ConversionCase& c = GetParam();
    if (!c.expected) {
        // The row passes only if WireError itself is thrown; no throw, or any other exception
        // type, fails it.
        EXPECT_THROW(convert(c.input, c.target), WireError);
        return;
    }
    const WireValue got = convert(c.input, c.target);
    // On a mismatch, debugText shows the kind and content that came back.
    EXPECT_EQ(got, *c.expected) << got.debugText().toStdString();
}

// Names each instantiation after its row, so a failure report points to the row by name.
INSTANTIATE_TEST_SUITE_P(Table, Conversion, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

// The high bound is low + count - 1 and must fit in int32. At the max low bound one element gives
// max, and two would give max + 1, which throws.
TEST(WireValueArray, BoundsMustBeInt32)
{
    using L = std::numeric_limits<std::int32_t>;
    EXPECT_EQ(WireValue::array(L::max(), {WireValue()}).highBound(), L::max());
    EXPECT_THROW(WireValue::array(L::max(), {WireValue(), WireValue()}), WireError);
    // An empty array's high bound is low - 1, which the lowest int32 does not have.
    EXPECT_THROW(WireValue::array(L::min(), {}), WireError);
    // At the lowest low bound, one element keeps the high bound equal to low, which fits.
    EXPECT_EQ(WireValue::array(L::min(), {WireValue()}).highBound(), L::min());
}

// An empty array at 7 keeps low 7 and reports high 6. No index lies between 7 and 6, so at(7)
// throws.
TEST(WireValueArray, EmptyArrayKeepsItsLowBound)
{
    const WireValue a = WireValue::array(7, {});
    EXPECT_EQ(a.lowBound(), 7);
    EXPECT_EQ(a.highBound(), 6);
    EXPECT_EQ(a.count(), 0);
    EXPECT_THROW(a.at(7), WireError);
}

// at takes the index in the array's own bounds, not an offset from zero. With low 1, at(1) is the
// first element, and 0 and 3 fall outside. Calling at on a non-array throws as well.
TEST(WireValueArray, IndexesBetweenTheBounds)
{
    const WireValue a = WireValue::array(1, {WireValue("a"), WireValue("b")});
    EXPECT_EQ(a.at(1).toString(), QStringLiteral("a"));
    EXPECT_EQ(a.at(2).toString(), QStringLiteral("b"));
    EXPECT_THROW(a.at(0), WireError);
    EXPECT_THROW(a.at(3), WireError);
    EXPECT_THROW(WireValue("a").at(0), WireError);
}

// Equality compares the kind and, for arrays, the low bound as well as the content. Doubles are
// not compared with IEEE `==`: NaN equals NaN, and 0.0 and -0.0 differ.
TEST(WireValueEquality, KindMattersAndNanEqualsItself)
{
    EXPECT_NE(WireValue::fromInt32(1), WireValue::fromInt64(1));
    EXPECT_NE(WireValue::fromUInt8(0), WireValue());
    EXPECT_NE(WireValue::array(0, {}), WireValue::array(1, {}));
    EXPECT_EQ(WireValue::fromDouble(std::nan("")), WireValue::fromDouble(std::nan("")));
    EXPECT_NE(WireValue::fromDouble(0.0), WireValue::fromDouble(-0.0));
}

}  // namespace
}  // namespace zn::rpc
