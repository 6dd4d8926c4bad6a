/*
 * Turns evaluated values into display text for report text objects. A NumberFormat is built once
 * from a pattern: the pattern is split into up to three sections, and each is parsed into a
 * prefix, digit rules and a suffix. At write time, append picks a section by the value's sign and
 * by whether it rounds to zero, then appendSection writes it. formatDate handles dates, times and
 * ISO date text with a Chinese locale. ValueFormatter ties both to a DisplayFormat kind and can
 * write nothing for values that show as zero.
 */
#include "platform/report/valueformat.h"

#include <QLocale>

namespace zn::report {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// Splits at ';' outside quotes.
std::vector<QStringView> sections(QStringView pattern)
{
    std::vector<QStringView> out;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'\\') {
            // A backslash escapes the next character, so an escaped ';' stays inside its section.
            ++i;
        } else if (c == u';') {
            out.push_back(pattern.mid(start, i - start));
            start = i + 1;
        }
    }
    // The piece after the last ';' is always pushed, so "0;" yields two sections, the second
    // empty.
    out.push_back(pattern.mid(start));
    return out;
}

Decimal magnitudeOf(const Decimal& d)
{
    return d.units() < 0 ? -d : d;
}

}  // namespace

NumberFormat::NumberFormat(const QString& pattern)
{
    if (pattern.isEmpty())
        return;
    for (QStringView s : sections(pattern)) {
        // Sections past the third are ignored.
        if (m_sections.size() == 3)
            break;
        m_sections.push_back(parseSection(s));
    }
}

NumberFormat::Section NumberFormat::parseSection(QStringView s)
{
    Section out;
    // Before fills the prefix; the first placeholder moves to In; the first literal after that
    // moves to After, and from then on every character, placeholders included, goes to the suffix.
    enum { Before, In, After } state = Before;
    bool afterPoint = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        QString literal;
        if (c == u'\'' || c == u'"') {
            qsizetype end = s.indexOf(c, i + 1);
            // An unclosed quote runs to the end of the section.
            if (end < 0)
                end = s.size();
            literal = s.mid(i + 1, end - i - 1).toString();
            i = end;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal = s[++i];
        } else if (state != After && isPlaceholder(c) && !(c == u'.' && afterPoint)) {
            state = In;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                // Only a ',' before the point turns on grouping; one after the point is dropped
                // without being written.
                out.grouping = out.grouping || !afterPoint;
            } else {
                // For "#,##0.00" this gives minInt 1, minFrac 2, maxFrac 2 and grouping on.
                out.digits = true;
                if (afterPoint) {
                    ++out.maxFrac;
                    out.minFrac += c == u'0' ? 1 : 0;
                } else {
                    out.minInt += c == u'0' ? 1 : 0;
                }
            }
            continue;
        } else {
            literal = c;
            // Only an unquoted, unescaped '%' scales the number; a quoted one is plain text.
            out.percent = out.percent || c == u'%';
        }
        if (state == In)
            state = After;
        (state == Before ? out.prefix : out.suffix) += literal;
    }
    out.maxFrac = std::min(out.maxFrac, int(Decimal::kMaxScale));
    out.minFrac = std::min(out.minFrac, out.maxFrac);
    return out;
}

void NumberFormat::appendSection(const Section& s, Decimal magnitude, bool minus, QString& out)
{
    // The sign comes before the prefix, so "$#,##0" writes -5 as "-$5".
    if (minus)
        out += u'-';
    out += s.prefix;
    if (s.digits) {
        if (s.percent)
            magnitude = magnitude * Decimal(100, 0);
        // The value is rounded to maxFrac decimals, then trailing zeros are dropped down to
        // minFrac: 3.1 with "0.0#" gives "3.10", then "3.1".
        const QString text = magnitude.rescaled(s.maxFrac).toString();
        const qsizetype point = text.indexOf(u'.');
        QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
        QStringView frac = point < 0 ? QStringView() : QStringView(text).mid(point + 1);
        while (frac.size() > s.minFrac && frac.endsWith(u'0'))
            frac.chop(1);
        // With no required integer digit a lone zero is dropped: 0.5 with "#.##" gives ".5".
        if (whole == u"0" && s.minInt == 0)
            whole = QStringView();
        // Leading zeros pad up to minInt and are never grouped: 7 with "000" gives "007".
        for (qsizetype pad = s.minInt - whole.size(); pad > 0; --pad)
            out += u'0';
        for (qsizetype i = 0; i < whole.size(); ++i) {
            // A comma goes before each digit that leaves a multiple of three digits after it:
            // 1234567 becomes 1,234,567.
            if (s.grouping && i > 0 && (whole.size() - i) % 3 == 0)
                out += u',';
            out += whole[i];
        }
        if (!frac.isEmpty()) {
            out += u'.';
            out += frac;
        }
    }
    out += s.suffix;
}

bool NumberFormat::roundsToZero(const Decimal& d) const
{
    // The decision uses the first section's decimals and percent; with no pattern, the value's own
    // scale is used, so only an exact zero counts.
    const int decimals = m_sections.empty() ? d.scale() : m_sections[0].maxFrac;
    Decimal m = magnitudeOf(d);
    if (!m_sections.empty() && m_sections[0].percent)
        m = m * Decimal(100, 0);
    return m.rescaled(decimals).units() == 0;
}

void NumberFormat::append(const Decimal& d, QString& out) const
{
    if (m_sections.empty()) {
        out += d.toString();
        return;
    }
    const bool zero = roundsToZero(d);
    // A negative that rounds to zero is written as zero, so -0.001 with "0.00" gives "0.00", not
    // "-0.00".
    const bool negative = d.units() < 0 && !zero;
    // With three sections, zero uses the third; with two or more, a negative uses the second with
    // its magnitude and no sign; otherwise the first section gets a leading minus. For example, -5
    // with "0.00;(0.00)" gives "(5.00)".
    if (zero && m_sections.size() >= 3)
        appendSection(m_sections[2], Decimal(), false, out);
    else if (negative && m_sections.size() >= 2)
        appendSection(m_sections[1], magnitudeOf(d), false, out);
    else
        appendSection(m_sections[0], magnitudeOf(d), negative, out);
}

QString NumberFormat::format(const Decimal& d) const
{
    QString out;
    append(d, out);
    return out;
}

QString formatDate(const Value& v, const QString& pattern)
{
    // One static Chinese locale supplies month and day names for every call.
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (pattern.isEmpty())
        return v.toText();
    switch (v.type()) {
        case Value::Type::Date:
        case Value::Type::DateTime:
            return chinese.toString(v.asDateTime(), pattern);
        case Value::Type::Time:
            return chinese.toString(v.asDateTime().time(), pattern);
        case Value::Type::String: {
            // Text is tried as an ISO date-time, then as an ISO date at midnight; text that is
            // neither comes back unchanged and untrimmed.
            QDateTime dt = QDateTime::fromString(v.asString().trimmed(), Qt::ISODate);
            if (!dt.isValid())
                dt = QDate::fromString(v.asString().trimmed(), Qt::ISODate).startOfDay();
            return dt.isValid() ? chinese.toString(dt, pattern) : v.asString();
        }
        default:
            return v.toText();
    }
}

ValueFormatter::ValueFormatter(const DisplayFormat& format, bool hideZero)
    : m_kind(format.kind), m_hideZero(hideZero)
{
    // Only the Number and Date kinds keep a pattern; any other kind writes plain text and plain
    // numbers.
    if (m_kind == DisplayFormat::Kind::Number)
        m_number = NumberFormat(format.pattern);
    else if (m_kind == DisplayFormat::Kind::Date)
        m_datePattern = format.pattern;
}

void ValueFormatter::append(const Value& v, QString& out) const
{
    // Numeric text counts as a number only under a Number format; text that does not parse falls
    // through to the date or plain path.
    if (v.isNumber() || (m_kind == DisplayFormat::Kind::Number && v.isString())) {
        const auto n = v.toNumber();
        if (n) {
            static const NumberFormat plain;
            // Outside a Number format, the default NumberFormat writes the number as it is, so
            // hideZero hides only an exact zero.
            const NumberFormat& f = m_kind == DisplayFormat::Kind::Number ? m_number : plain;
            // A value that shows as zero writes nothing, not even its prefix or suffix.
            if (m_hideZero && f.roundsToZero(*n))
                return;
            f.append(*n, out);
            return;
        }
    }
    if (m_kind == DisplayFormat::Kind::Date && !m_datePattern.isEmpty())
        out += formatDate(v, m_datePattern);
    else
        out += v.toText();
}

QString ValueFormatter::text(const Value& v) const
{
    QString out;
    append(v, out);
    return out;
}

}  // namespace zn::report
