#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

namespace zn::data {

// An exact decimal: a 64-bit integer of units of 10^-scale. Amounts, prices and quantities
// travel and are summed as these; they are rounded only where a caller formats them.
class Decimal {
public:
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t units, int scale) : m_units(units), m_scale(scale) {}
    static Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }

    // Parses "-123.4500", "12", ".5", "1e3" is refused. Empty optional when the text is no
    // decimal or does not fit in 64 bits at its scale.
    static std::optional<Decimal> fromString(QStringView text);
    // Nearest decimal of the given scale, halves away from zero.
    static Decimal fromDouble(double v, int scale);

    std::int64_t units() const { return m_units; }
    int scale() const { return m_scale; }

    // Exactly scale() decimals, '.' as separator, no grouping: "123456789012.3456".
    QString toString() const;
    double toDouble() const;
    // Rounds (halves away from zero) or extends to another scale. Saturates on overflow.
    Decimal rescaled(int scale) const;

    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator-() const { return Decimal(-m_units, m_scale); }
    // Product at scale max(scale(), o.scale()), rounded.
    Decimal operator*(const Decimal& o) const;

    // Compare by value across scales (1.50 == 1.5).
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return a.compare(b) < 0; }
    int compare(const Decimal& o) const;

private:
    std::int64_t m_units = 0;
    int m_scale = 0;
};

}  // namespace zn::data

Q_DECLARE_METATYPE(zn::data::Decimal)
