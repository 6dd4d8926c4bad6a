#pragma once

#include <optional>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/dataset/decimal.h"

// Clients compose SQL as text; every value they put into a statement goes through here, so
// that no quote of a user's text can end a literal early.
namespace zn::sql {

// 'text' with each inner apostrophe doubled.
QString Quoted(const QString& text);
// The quoted "contains" pattern of a like: '%text%'. Wildcards the user types stay wildcards.
QString ContainsPattern(const QString& text);
// Comparing texts without regard to letter case: the column and the value both go through
// the engine's upper(), so that both sides are folded by the same rules.
// "upper(" + expression + ")"
QString Upper(const QString& expression);
// upper('text')
QString UpperQuoted(const QString& text);
// upper('%text%')
QString UpperContainsPattern(const QString& text);
// 'a','b','c' for an in-list; empty for no values.
QString QuotedList(const QStringList& values);
// 'yyyy-mm-dd' and 'yyyy-mm-dd hh:nn:ss', the forms the engine reads in every locale; null
// for an invalid date, which '' would only turn into a conversion error.
QString DateLiteral(const QDate& date);
QString DateTimeLiteral(const QDateTime& dateTime);
// 'yyyy-mm-dd hh:nn:ss.zzz': a stored timestamp to the millisecond, for comparing with it.
QString TimestampLiteral(const QDateTime& dateTime);
// The decimal as plain digits with its scale, never through a double: 12.3400.
QString DecimalLiteral(const zn::data::Decimal& value);
// A value as an SQL literal: null (also for an invalid date and a number that is no finite
// number), a number as it stands, or else a quoted text: a quoted date, time or text.
QString Literal(const QVariant& value);

// A number typed by a user: blanks around it ignored, "." as the separator, an optional sign.
// Empty for anything else (thousands separators, exponents, letters).
std::optional<zn::data::Decimal> ParseNumber(const QString& text);

}  // namespace zn::sql
