#pragma once

#include <QString>
#include <vector>

#include "platform/report/reporttemplate.h"
#include "platform/report/value.h"

namespace zn::report {

// A number pattern in the "#,##0.00" style, parsed once: '0' a digit always shown, '#' one shown
// when needed, ',' in the whole part groups thousands, '.' the decimal point, '%' multiplies by
// 100; other text (quoted with ' or ", or after \) is literal. Up to three sections
// "positive;negative;zero": the negative one is written without a sign of its own. Rounding is
// half away from zero: 12.345 with "#,##0.00" is "12.35". An empty pattern writes the number
// as it is.
class NumberFormat {
public:
    NumberFormat() = default;
    explicit NumberFormat(const QString& pattern);

    QString format(const Decimal& d) const;
    void append(const Decimal& d, QString& out) const;
    // Whether d is written as zero (after rounding to the pattern's decimals).
    bool roundsToZero(const Decimal& d) const;

private:
    struct Section {
        QString prefix;
        QString suffix;
        bool digits = false;
        bool grouping = false;
        bool percent = false;
        int minInt = 0;
        int minFrac = 0;
        int maxFrac = 0;
    };
    static Section parseSection(QStringView s);
    static void appendSection(const Section& s, Decimal magnitude, bool minus, QString& out);

    std::vector<Section> m_sections;  // none: plain
};

// A date, time or ISO date text under a Qt pattern ("yyyy-MM-dd", "yyyy年M月d日", "hh:mm"),
// with Chinese month and day names. Other values as their plain text.
QString formatDate(const Value& v, const QString& pattern);

// How a text object writes the values of its expressions.
class ValueFormatter {
public:
    ValueFormatter() = default;
    ValueFormatter(const DisplayFormat& format, bool hideZero);

    void append(const Value& v, QString& out) const;
    QString text(const Value& v) const;

private:
    DisplayFormat::Kind m_kind = DisplayFormat::Kind::None;
    QString m_datePattern;
    NumberFormat m_number;
    bool m_hideZero = false;
};

}  // namespace zn::report
