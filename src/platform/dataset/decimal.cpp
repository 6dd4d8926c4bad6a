/*
 * Implements Decimal arithmetic and conversions on a 64-bit unit count. Intermediate steps run in
 * 128-bit integers, so aligning two values to a common scale, or multiplying them, cannot overflow
 * before the result is checked. Text and doubles both go through splitDecimal, which separates the
 * sign, integer digits and fraction digits, and then through unitsOf, which builds the units at
 * the wanted scale and rounds halves away from zero. Each saturating operator and its try* variant
 * share one 128-bit computation. They differ only in whether an out-of-range result is clamped by
 * saturate or reported as empty through fits.
 */
#include "platform/dataset/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <QMetaType>
#include <string_view>

#include "platform/dataset/numtext_p.h"

namespace zn::data {

namespace {

using numtext::kPow10;
using Int128 = __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

int clampScale(int scale)
{
    return std::clamp(scale, 0, Decimal::kMaxScale);
}

// Clamps a 128-bit intermediate to the int64 range; negating kMin therefore gives kMax instead of
// wrapping.
std::int64_t saturate(Int128 v)
{
    return v > kMax ? kMax : (v < kMin ? kMin : std::int64_t(v));
}

bool fits(Int128 v)
{
    return v >= kMin && v <= kMax;
}

// Divides by 10^digits, halves away from zero.
Int128 divRounded(Int128 v, int digits)
{
    if (digits == 0)
        return v;
    const Int128 div = kPow10[digits];
    Int128 q = v / div;
    const Int128 r = v % div;
    // C++ division truncates toward zero, so the remainder carries v's sign and only its magnitude
    // is compared. Example: v = -125, digits 1 gives q = -12 and r = -5; 2*5 >= 10, so q becomes
    // -13.
    if (2 * (r < 0 ? -r : r) >= div)
        q += v < 0 ? -1 : 1;
    return q;
}

// Units at `scale` of the text sign.int_digits frac_digits; fraction digits beyond the scale
// round the last kept digit, halves away from zero. Empty when it does not fit.
template <class Ch>
std::optional<std::int64_t> unitsOf(bool neg, std::basic_string_view<Ch> intDigits,
                                    std::basic_string_view<Ch> fracDigits, int scale)
{
    // The magnitude limit is 2^63 for negative text, so the int64 minimum parses, and 2^63-1
    // otherwise.
    const std::uint64_t limit = std::uint64_t(kMax) + (neg ? 1 : 0);
    std::uint64_t mag = 0;
    auto push = [&](unsigned d) {
        // Refuses a digit before multiplying when mag*10+d would exceed limit. Example: mag
        // 922337203685477580 with d 8 exceeds (limit-8)/10 = 922337203685477579 for a positive
        // limit, so it is refused.
        if (mag > (limit - d) / 10)
            return false;
        mag = mag * 10 + d;
        return true;
    };
    for (Ch c : intDigits)
        if (!push(unsigned(c - Ch('0'))))
            return std::nullopt;
    // Fraction digits fill exactly scale places, padding with zeros: "1.5" at scale 3 accumulates
    // 1, 5, 0, 0 into 1500.
    for (int i = 0; i < scale; ++i)
        if (!push(i < int(fracDigits.size()) ? unsigned(fracDigits[i] - Ch('0')) : 0u))
            return std::nullopt;
    // Only the first dropped digit decides rounding, and it rounds the magnitude, hence away from
    // zero: "2.345" at scale 2 gives 234, then 235.
    if (int(fracDigits.size()) > scale && fracDigits[scale] >= Ch('5')) {
        if (mag == limit)
            return std::nullopt;
        ++mag;
    }
    // Negating through unsigned arithmetic lets a magnitude of 2^63 become the int64 minimum.
    return neg ? std::int64_t(std::uint64_t(0) - mag) : std::int64_t(mag);
}

template <class Ch>
bool allDigits(std::basic_string_view<Ch> s)
{
    return std::all_of(s.begin(), s.end(), [](Ch c) { return c >= Ch('0') && c <= Ch('9'); });
}

// Splits "[+-]digits[.digits]" (at least one digit); false when the text is no plain decimal.
template <class Ch>
bool splitDecimal(std::basic_string_view<Ch> s, bool& neg, std::basic_string_view<Ch>& intPart,
                  std::basic_string_view<Ch>& fracPart)
{
    neg = !s.empty() && s.front() == Ch('-');
    if (!s.empty() && (s.front() == Ch('-') || s.front() == Ch('+')))
        s.remove_prefix(1);
    const auto dot = s.find(Ch('.'));
    intPart = s.substr(0, dot);
    fracPart = dot == s.npos ? std::basic_string_view<Ch>() : s.substr(dot + 1);
    return !(intPart.empty() && fracPart.empty()) && allDigits(intPart) && allDigits(fracPart);
}

// Units at a scale >= d.scale(); at most 10^18 * 2^63, so always fits.
Int128 atScale(const Decimal& d, int scale)
{
    return Int128(d.units()) * kPow10[scale - d.scale()];
}

const bool g_registered = (registerDecimalMetaType(), true);

}  // namespace

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    const std::u16string_view s(text.utf16(), size_t(text.size()));
    bool neg = false;
    std::u16string_view intPart, fracPart;
    // The scale comes from the count of fraction digits, so "1.50" keeps scale 2; more than
    // kMaxScale fraction digits is refused, not rounded.
    if (!splitDecimal(s, neg, intPart, fracPart) || fracPart.size() > size_t(kMaxScale))
        return std::nullopt;
    const int scale = int(fracPart.size());
    const auto units = unitsOf(neg, intPart, fracPart, scale);
    if (!units)
        return std::nullopt;
    return Decimal(*units, scale);
}

std::optional<Decimal> Decimal::tryFromDouble(double v, int scale)
{
    if (!std::isfinite(v))
        return std::nullopt;
    scale = clampScale(scale);
    // Shortest fixed notation that reads back as v: what the user typed, not its binary error.
    char buf[400];
    // Fixed notation never has an exponent, so the text always has the shape splitDecimal accepts.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc())
        return std::nullopt;
    bool neg = false;
    std::string_view intPart, fracPart;
    if (!splitDecimal(std::string_view(buf, size_t(res.ptr - buf)), neg, intPart, fracPart))
        return std::nullopt;
    const auto units = unitsOf(neg, intPart, fracPart, scale);
    if (!units)
        return std::nullopt;
    return Decimal(*units, scale);
}

Decimal Decimal::fromDouble(double v, int scale)
{
    if (std::isnan(v))
        return Decimal(0, scale);
    if (auto d = tryFromDouble(v, scale))
        return *d;
    return Decimal(v < 0 ? kMin : kMax, scale);
}

QString Decimal::toString() const
{
    QString out;
    out.reserve(24);
    numtext::appendUnits(out, m_units, m_scale);
    return out;
}

double Decimal::toDouble() const
{
    return double(m_units) / double(kPow10[m_scale]);
}

std::optional<Decimal> Decimal::tryRescaled(int scale) const
{
    scale = clampScale(scale);
    // Widening multiplies exactly; narrowing rounds half away from zero. Example: units 1235 at
    // scale 3 to scale 2 gives divRounded(1235, 1) = 124.
    const Int128 v =
        scale >= m_scale ? atScale(*this, scale) : divRounded(m_units, m_scale - scale);
    if (!fits(v))
        return std::nullopt;
    return Decimal(std::int64_t(v), scale);
}

Decimal Decimal::rescaled(int scale) const
{
    if (auto d = tryRescaled(scale))
        return *d;
    return Decimal(m_units < 0 ? kMin : kMax, scale);
}

Decimal Decimal::operator-() const
{
    return Decimal(saturate(-Int128(m_units)), m_scale);
}

Decimal Decimal::operator+(const Decimal& o) const
{
    const int s = std::max(m_scale, o.m_scale);
    return Decimal(saturate(atScale(*this, s) + atScale(o, s)), s);
}

Decimal Decimal::operator-(const Decimal& o) const
{
    const int s = std::max(m_scale, o.m_scale);
    return Decimal(saturate(atScale(*this, s) - atScale(o, s)), s);
}

Decimal Decimal::operator*(const Decimal& o) const
{
    const int s = std::max(m_scale, o.m_scale);
    const Int128 p = Int128(m_units) * o.m_units;  // at scale m_scale + o.m_scale, fits in 127 bits
    // Dividing by 10^(smaller scale) brings the product to the larger scale. Example: 1.5 (15,
    // scale 1) times 2.25 (225, scale 2) is 3375 at scale 3, rounded to 338, i.e. 3.38.
    return Decimal(saturate(divRounded(p, m_scale + o.m_scale - s)), s);
}

std::optional<Decimal> Decimal::tryAdd(const Decimal& o) const
{
    const int s = std::max(m_scale, o.m_scale);
    const Int128 v = atScale(*this, s) + atScale(o, s);
    if (!fits(v))
        return std::nullopt;
    return Decimal(std::int64_t(v), s);
}

std::optional<Decimal> Decimal::trySub(const Decimal& o) const
{
    const int s = std::max(m_scale, o.m_scale);
    const Int128 v = atScale(*this, s) - atScale(o, s);
    if (!fits(v))
        return std::nullopt;
    return Decimal(std::int64_t(v), s);
}

std::optional<Decimal> Decimal::tryMul(const Decimal& o) const
{
    const int s = std::max(m_scale, o.m_scale);
    const Int128 v = divRounded(Int128(m_units) * o.m_units, m_scale + o.m_scale - s);
    if (!fits(v))
        return std::nullopt;
    return Decimal(std::int64_t(v), s);
}

int Decimal::compare(const Decimal& o) const
{
    const int s = std::max(m_scale, o.m_scale);
    const Int128 a = atScale(*this, s);
    const Int128 b = atScale(o, s);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void registerDecimalMetaType()
{
    // The function-local static makes registration happen once, whether it is reached at static
    // initialisation or by explicit calls.
    static const bool once = [] {
        qRegisterMetaType<Decimal>("zn::data::Decimal");
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        return true;
    }();
    (void)once;
    (void)g_registered;
}

}  // namespace zn::data
