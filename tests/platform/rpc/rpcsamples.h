/*
 * Supplies named WireValue samples for parameterised tests. roundTripSamples builds a fresh list
 * with one entry per kind of value and its edge cases. sampleNames lists the names so a test suite
 * can be instantiated over them, and sampleNamed looks one sample up by name. nested wraps a value
 * in single-element arrays to a chosen depth, which the frame tests also use to build values
 * deeper than any sample.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <QList>
#include <string>
#include <utility>
#include <vector>

#include "platform/rpc/wirevalue.h"

namespace zn::rpc::test {

using Sample = std::pair<std::string, WireValue>;

// Wraps leaf depth times, each time as the only element of an array with low bound 0; depth 0
// returns leaf itself, and depth 2 gives array(0, {array(0, {leaf})}).
inline WireValue nested(int depth, const WireValue& leaf)
{
    WireValue v = leaf;
    for (int i = 0; i < depth; ++i)
        v = WireValue::array(0, {v});
    return v;
}

// One value of every kind, with the edges each kind has.
inline std::vector<Sample> roundTripSamples()
{
    using L32 = std::numeric_limits<std::int32_t>;
    using L64 = std::numeric_limits<std::int64_t>;
    // One shared two-element row, placed three times at different depths in array_in_array so that
    // equal subarrays appear more than once.
    const WireValue row = WireValue::array(0, {WireValue("甲"), WireValue::fromInt32(1)});
    // Names must be unique, because they become test names and sampleNamed returns the first
    // match; nested_32 stays at depth 32, one level under the 33-level value that the frame tests
    // expect to be refused.
    return {
        {"empty", WireValue()},
        {"string_ascii", WireValue("TServerMethods1.smDlYz")},
        {"string_cjk", WireValue("送货单 No.20110227001 客户：张三")},
        {"string_empty", WireValue(QString())},
        {"string_supplementary", WireValue(QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\xA0\x80\x80"))},
        {"string_leading_bom", WireValue(QStringLiteral("\uFEFFx"))},
        {"string_nul", WireValue(QString(QChar(0)).append(QLatin1Char('a')))},
        {"int32_min", WireValue::fromInt32(L32::min())},
        {"int32_max", WireValue::fromInt32(L32::max())},
        {"uint8_0", WireValue::fromUInt8(0)},
        {"uint8_255", WireValue::fromUInt8(255)},
        {"uint32_max", WireValue::fromUInt32(std::numeric_limits<std::uint32_t>::max())},
        {"bool_true", WireValue::fromBool(true)},
        {"bool_false", WireValue::fromBool(false)},
        {"int64_min", WireValue::fromInt64(L64::min())},
        {"int64_max", WireValue::fromInt64(L64::max())},
        {"double_fraction", WireValue::fromDouble(-1234.5678)},
        {"double_nan", WireValue::fromDouble(std::nan(""))},
        {"double_inf", WireValue::fromDouble(std::numeric_limits<double>::infinity())},
        {"double_negative_zero", WireValue::fromDouble(-0.0)},
        {"packet", WireValue::fromPacket(QByteArray("\x00\xFFZBP1\r\n", 8))},
        {"packet_empty", WireValue::fromPacket(QByteArray())},
        {"array_low_1", WireValue::array(1, {WireValue("a"), WireValue::fromUInt8(2), WireValue(),
                                             WireValue::fromBool(true), WireValue::fromUInt32(5)})},
        {"array_in_array", WireValue::array(0, {row, WireValue::array(-3, {row, row}), row})},
        {"array_empty_low_0", WireValue::array(0, {})},
        {"array_empty_low_7", WireValue::array(7, {})},
        {"array_high_int32_max", WireValue::array(L32::max(), {WireValue()})},
        {"array_low_int32_min", WireValue::array(L32::min(), {WireValue()})},
        {"nested_32", nested(32, WireValue("leaf"))},
    };
}

// Builds the whole sample list only to read its names, which keep the list's order.
inline std::vector<std::string> sampleNames()
{
    std::vector<std::string> names;
    for (const Sample& s : roundTripSamples())
        names.push_back(s.first);
    return names;
}

inline WireValue sampleNamed(const std::string& name)
{
    // Rebuilds the list on each call and returns the value of the first entry with that name.
    for (const Sample& s : roundTripSamples()) {
        if (s.first == name)
            return s.second;
    }
    // An unknown name yields a default-constructed WireValue, the same construction as the "empty"
    // sample.
    return {};
}

}  // namespace zn::rpc::test
