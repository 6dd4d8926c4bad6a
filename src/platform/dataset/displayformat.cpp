/*
 * Turns a field value into display text under a field's format string. Strings, memos and booleans
 * go straight to text, dates and times go to a Delphi-style token scanner, and all other types
 * take the number path. A number format is reduced to counts of required and optional decimals.
 * The value is rounded to the maximum through Decimal, and trailing optional zeros are then cut.
 */
#include "platform/dataset/displayformat.h"

#include <optional>
#include <QDateTime>

#include "platform/dataset/numtext_p.h"

namespace zn::data {

namespace {

// Decimals required ('0' after the point) and allowed ('0' or '#' after the point).
struct NumberPattern {
    int minDecimals = 0;
    int maxDecimals = 0;
};

std::optional<NumberPattern> numberPattern(const QString& format)
{
    NumberPattern p;
    bool afterPoint = false;
    bool anyDigit = false;
    for (QChar c : format) {
        // Digits before the point only make the pattern valid; the integer part is never padded.
        if (c == u'0' || c == u'#') {
            anyDigit = true;
            if (afterPoint) {
                p.minDecimals += c == u'0' ? 1 : 0;
                ++p.maxDecimals;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c != u',') {
            return std::nullopt;
        }
    }
    if (!anyDigit || p.maxDecimals > Decimal::kMaxScale)
        return std::nullopt;
    return p;
}

QString decimalText(const Decimal& d, NumberPattern p)
{
    QString s = d.rescaled(p.maxDecimals).toString();
    int drop = 0;
    // Example: "0.0#" on 2.50 drops one optional zero to give "2.5". "0.##" on 3.00 drops both
    // zeros and then the point, giving "3".
    while (drop < p.maxDecimals - p.minDecimals && s[s.size() - 1 - drop] == u'0')
        ++drop;
    if (p.maxDecimals > 0 && drop == p.maxDecimals)
        ++drop;  // the point itself
    s.chop(drop);
    return s;
}

QString numberText(const QVariant& v, FieldType type, const std::optional<NumberPattern>& p)
{
    switch (type) {
        case FieldType::Decimal: {
            const auto d = v.value<Decimal>();
            return decimalText(d, p ? *p : NumberPattern{0, d.scale()});
        }
        case FieldType::Double: {
            const double x = v.toDouble();
            if (!p)
                return QString::number(x, 'g', 15);
            if (auto d = Decimal::tryFromDouble(x, p->maxDecimals))
                return decimalText(*d, *p);
            // Reached for doubles that are not finite or do not fit a 64-bit decimal at that
            // scale.
            return QString::number(x, 'f', p->maxDecimals);
        }
        default:
            // Integer types with a pattern are formatted as scale-0 decimals, so "0.00" on 7 gives
            // "7.00".
            return p ? decimalText(Decimal::fromInt(v.toLongLong()), *p)
                     : QString::number(v.toLongLong());
    }
}

void appendDateToken(QString& out, char16_t token, int count, const QDate& d, const QTime& t)
{
    const bool full = count >= 2;
    switch (token) {
        case u'y':
            // One or two 'y' give a two-digit year; three or more give the full year padded to
            // four digits.
            if (d.isValid())
                numtext::appendPadded(out, count <= 2 ? d.year() % 100 : d.year(),
                                      count <= 2 ? 2 : 4);
            return;
        case u'm':
            if (d.isValid())
                numtext::appendPadded(out, d.month(), full ? 2 : 1);
            return;
        case u'd':
            if (d.isValid())
                numtext::appendPadded(out, d.day(), full ? 2 : 1);
            return;
        case u'h':
            // Time tokens print zero when no time is given, whereas date tokens print nothing
            // without a date.
            return numtext::appendPadded(out, t.isValid() ? t.hour() : 0, full ? 2 : 1);
        case u'n':
            return numtext::appendPadded(out, t.isValid() ? t.minute() : 0, full ? 2 : 1);
        case u's':
            return numtext::appendPadded(out, t.isValid() ? t.second() : 0, full ? 2 : 1);
        default:  // 'z'
            return numtext::appendPadded(out, t.isValid() ? t.msec() : 0, count >= 3 ? 3 : 1);
    }
}

// Appends the quoted literal starting at format[i]; returns the index after it.
qsizetype appendQuoted(QString& out, const QString& format, qsizetype i)
{
    // The literal ends at the next occurrence of the same quote character; an unclosed quote runs
    // to the end of the format.
    qsizetype end = format.indexOf(format[i], i + 1);
    if (end < 0)
        end = format.size();
    out.append(QStringView(format).mid(i + 1, end - i - 1));
    return end + 1;
}

QString dateTimeText(const QString& format, const QDate& d, const QTime& t)
{
    QString out;
    bool afterHour = false;  // Delphi: 'm' right after an hour token means minutes
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"') {
            i = appendQuoted(out, format, i);
            continue;
        }
        char16_t token = c.toLower().unicode();
        if (!QStringView(u"ymdhnsz").contains(QChar(token))) {
            out.append(c);
            ++i;
            continue;
        }
        qsizetype n = 1;
        // A run of the same letter, in any mix of cases, is one token, and its length sets the
        // width.
        while (i + n < format.size() && format[i + n].toLower() == QChar(token))
            ++n;
        i += n;
        if (token == u'm' && afterHour)
            token = u'n';
        appendDateToken(out, token, int(n), d, t);
        // Literal and quoted text do not reset afterHour, so in "hh:mm" the 'mm' prints minutes.
        afterHour = token == u'h';
    }
    return out;
}

QString temporalText(const QVariant& v, FieldType type, const QString& format)
{
    switch (type) {
        case FieldType::Date:
            return dateTimeText(format.isEmpty() ? QStringLiteral("yyyy-mm-dd") : format,
                                v.toDate(), QTime());
        case FieldType::Time:
            return dateTimeText(format.isEmpty() ? QStringLiteral("hh:nn:ss") : format, QDate(),
                                v.toTime());
        default: {
            const QDateTime dt = v.toDateTime();
            return dateTimeText(format.isEmpty() ? QStringLiteral("yyyy-mm-dd hh:nn:ss") : format,
                                dt.date(), dt.time());
        }
    }
}

}  // namespace

QString formatValue(const QVariant& value, FieldType type, const QString& format)
{
    if (!value.isValid())
        return {};
    switch (type) {
        case FieldType::String:
        case FieldType::Memo:
            return value.toString();
        case FieldType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Date:
        case FieldType::DateTime:
        case FieldType::Time:
            return temporalText(value, type, format);
        default:
            return numberText(value, type, numberPattern(format));
    }
}

}  // namespace zn::data
