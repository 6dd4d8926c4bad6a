#pragma once

#include <cstdint>
#include <optional>
#include <QMetaType>
#include <QString>

namespace zn::data {

// An exact decimal: a 64-bit integer of units of 10^-scale. Amounts, prices and quantities
// travel and are summed as these; they are rounded only where a caller formats them.
class Decimal {
public:
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    // A scale outside 0..kMaxScale is clamped.
    constexpr Decimal(std::int64_t units, int scale)
        : m_units(units), m_scale(scale < 0 ? 0 : (scale > kMaxScale ? kMaxScale : scale))
    {
    }
    static Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }

    // Parses "-123.4500", "12", ".5", "1e3" is refused. Empty optional when the text is no
    // decimal or does not fit in 64 bits at its scale.
    static std::optional<Decimal> fromString(QStringView text);
    // Nearest decimal of the given scale, halves away from zero.
    // The double is taken as its shortest round-trip text, so 2.345 rounds to 2.35 at scale 2.
    // NaN gives 0; out of range saturates.
    static Decimal fromDouble(double v, int scale);
    // As fromDouble, but empty for NaN, infinities and values that do not fit.
    static std::optional<Decimal> tryFromDouble(double v, int scale);

    std::int64_t units() const { return m_units; }
    int scale() const { return m_scale; }

    // Exactly scale() decimals, '.' as separator, no grouping: "123456789012.3456".
    QString toString() const;
    double toDouble() const;
    // Rounds (halves away from zero) or extends to another scale. Saturates on overflow.
    Decimal rescaled(int scale) const;
    // As rescaled, but empty instead of saturating.
    std::optional<Decimal> tryRescaled(int scale) const;

    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    // Sums, differences and products saturate on overflow.
    Decimal operator-() const;
    // Product at scale max(scale(), o.scale()), rounded.
    Decimal operator*(const Decimal& o) const;
    // As +, - and *, but empty where those would saturate: a total that does not fit is
    // reported, never shown as the largest value.
    std::optional<Decimal> tryAdd(const Decimal& o) const;
    std::optional<Decimal> trySub(const Decimal& o) const;
    std::optional<Decimal> tryMul(const Decimal& o) const;

    // Compare by value across scales (1.50 == 1.5).
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return a.compare(b) < 0; }
    int compare(const Decimal& o) const;

private:
    std::int64_t m_units = 0;
    int m_scale = 0;
};

// Registers Decimal with Qt's meta-type system, with conversions to QString and double so that
// QVariant::toString() and item-view editors work. Idempotent; also run at program start.
void registerDecimalMetaType();

}  // namespace zn::data

Q_DECLARE_METATYPE(zn::data::Decimal)
