/*
 * Turns 64-bit integers and scaled integers into decimal text and parses signed or fixed-width
 * unsigned digit runs back. Appending works by emitting the digits in reverse into a small stack
 * buffer and then copying them in order. Parsing checks for overflow before each multiply, so no
 * input can wrap around.
 */
#pragma once

// Number <-> text helpers shared by Decimal, display formats and the XML packet. They work on
// UTF-16 views and append into QString without temporary strings, as the packet code is hot.

#include <cstdint>
#include <limits>
#include <optional>
#include <QString>
#include <QStringView>

namespace zn::data::numtext {

// Powers of ten from 10^0 to 10^18, the largest that fits in int64. A scale used as an index here
// must therefore lie in 0..18.
inline constexpr std::int64_t kPow10[19] = {1,
                                            10,
                                            100,
                                            1000,
                                            10000,
                                            100000,
                                            1000000,
                                            10000000,
                                            100000000,
                                            1000000000,
                                            10000000000,
                                            100000000000,
                                            1000000000000,
                                            10000000000000,
                                            100000000000000,
                                            1000000000000000,
                                            10000000000000000,
                                            100000000000000000,
                                            1000000000000000000};

inline bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Appends the magnitude of v in decimal (no sign).
inline void appendMagnitude(QString& out, std::uint64_t v)
{
    // 20 slots hold the longest uint64 value, 18446744073709551615, which has 20 digits.
    char16_t buf[20];
    int n = 0;
    do {
        buf[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        out.append(QChar(buf[--n]));
}

inline std::uint64_t magnitude(std::int64_t v)
{
    // Negating in unsigned arithmetic also covers INT64_MIN, which has no positive int64
    // counterpart: -9223372036854775808 gives 9223372036854775808.
    return v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

inline void appendInt(QString& out, std::int64_t v)
{
    if (v < 0)
        out.append(u'-');
    appendMagnitude(out, magnitude(v));
}

// Appends units / 10^scale with exactly scale decimals: "-0.05", "123.4500".
inline void appendUnits(QString& out, std::int64_t units, int scale)
{
    if (units < 0)
        out.append(u'-');
    const std::uint64_t mag = magnitude(units);
    // Splits the magnitude into an integer part and a fraction part. For example, units -5 at
    // scale 2 give 0 and 5, written as "-0.05". Units 1234500 at scale 4 give 123 and 4500,
    // written as "123.4500".
    const auto div = static_cast<std::uint64_t>(kPow10[scale]);
    appendMagnitude(out, mag / div);
    if (scale == 0)
        return;
    out.append(u'.');
    std::uint64_t frac = mag % div;
    char16_t buf[18];
    // Fills the fraction from the right, so leading zeros are kept: a fraction of 5 at scale 3
    // becomes "005".
    for (int i = scale - 1; i >= 0; --i) {
        buf[i] = static_cast<char16_t>(u'0' + frac % 10);
        frac /= 10;
    }
    out.append(reinterpret_cast<const QChar*>(buf), scale);
}

// Appends v with at least width digits, zero-padded (v >= 0).
inline void appendPadded(QString& out, std::int64_t v, int width)
{
    char16_t buf[20];
    int n = 0;
    std::uint64_t m = magnitude(v);
    do {
        buf[n++] = static_cast<char16_t>(u'0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (v < 0)
        out.append(u'-');
    // The width counts digits only and the sign comes first, so -5 at width 4 gives "-0005".
    for (int i = n; i < width; ++i)
        out.append(u'0');
    while (n > 0)
        out.append(QChar(buf[--n]));
}

// An optionally signed decimal integer, no blanks; empty when malformed or out of range.
inline std::optional<std::int64_t> parseInt(QStringView s)
{
    qsizetype i = 0;
    // A lone sign is rejected below because no digits follow it.
    const bool neg = !s.isEmpty() && s[0] == u'-';
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+'))
        ++i;
    if (i == s.size())
        return std::nullopt;
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (neg ? 1 : 0);
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            return std::nullopt;
        const unsigned d = s[i].unicode() - u'0';
        // This is v*10+d > limit rearranged so that it cannot overflow.
        if (v > (limit - d) / 10)
            return std::nullopt;
        v = v * 10 + d;
    }
    return neg ? static_cast<std::int64_t>(std::uint64_t(0) - v) : static_cast<std::int64_t>(v);
}

// Exactly n digits, unsigned.
inline std::optional<int> parseDigits(QStringView s)
{
    // The cap of 9 digits keeps the result within int, since 999999999 < 2^31.
    if (s.isEmpty() || s.size() > 9)
        return std::nullopt;
    int v = 0;
    for (QChar c : s) {
        if (!isDigit(c))
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

}  // namespace zn::data::numtext
