/*
 * Builds SQL literal text from values: texts are wrapped in apostrophes with inner ones doubled,
 * invalid dates and times and non-finite numbers become an unquoted null, and numbers are written
 * bare. The other helpers build on Quoted, so a pattern or case-folded value is escaped once,
 * after its wildcards or wrapper are in place.
 */
#include "shared/sqltext.h"

#include <cmath>
#include <QMetaType>

namespace zn::sql {

QString Quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        // O'Brien becomes 'O''Brien': the engine reads two apostrophes inside a literal as one.
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString ContainsPattern(const QString& text)
{
    // The percent signs go in before quoting, so an apostrophe in text is doubled inside the
    // pattern: a'b gives '%a''b%'.
    return Quoted(QLatin1Char('%') + text + QLatin1Char('%'));
}

QString Upper(const QString& expression)
{
    return QStringLiteral("upper(") + expression + QLatin1Char(')');
}

QString UpperQuoted(const QString& text)
{
    return Upper(Quoted(text));
}

QString UpperContainsPattern(const QString& text)
{
    return Upper(ContainsPattern(text));
}

QString QuotedList(const QStringList& values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString& v : values)
        quoted.append(Quoted(v));
    return quoted.join(QLatin1Char(','));
}

QString DateLiteral(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("null");
    // The fixed pattern keeps the literal independent of the user's locale.
    return Quoted(date.toString(QStringLiteral("yyyy-MM-dd")));
}

QString DateTimeLiteral(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QStringLiteral("null");
    return Quoted(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString TimestampLiteral(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QStringLiteral("null");
    return Quoted(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

QString DecimalLiteral(const zn::data::Decimal& value)
{
    return value.toString();
}

QString Literal(const QVariant& value)
{
    // Checked first, so a null of any type, including a null date or number, becomes null.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    // The decimal type has no fixed case among the built-in type ids, so it is matched by its meta
    // type before the switch.
    if (value.metaType() == QMetaType::fromType<zn::data::Decimal>())
        return DecimalLiteral(value.value<zn::data::Decimal>());
    switch (value.typeId()) {
        case QMetaType::QDate:
            return DateLiteral(value.toDate());
        case QMetaType::QDateTime:
            return DateTimeLiteral(value.toDateTime());
        case QMetaType::QTime:
            return value.toTime().isValid()
                       ? Quoted(value.toTime().toString(QStringLiteral("HH:mm:ss")))
                       : QStringLiteral("null");
        case QMetaType::Bool:
            // A logical value is written 1 or 0, not true or false.
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return value.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            // "nan" or "inf" would read as a name.
            return std::isfinite(value.toDouble()) ? value.toString() : QStringLiteral("null");
        case QMetaType::QByteArray:
            // Bytes are read as UTF-8 and then quoted like any text.
            return Quoted(QString::fromUtf8(value.toByteArray()));
        default:
            // Characters, texts and whatever else can be written: never unquoted.
            return Quoted(value.toString());
    }
}

std::optional<zn::data::Decimal> ParseNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Blank or all-space text returns empty without reaching the decimal parser.
    if (t.isEmpty())
        return std::nullopt;
    return zn::data::Decimal::fromString(t);
}

}  // namespace zn::sql
