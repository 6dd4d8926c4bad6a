#pragma once

#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/dataset/decimal.h"

namespace zn::report {

using zn::data::Decimal;

// A value while an expression is evaluated. Numbers are exact decimals; an error carries the
// text the preview shows in place of the value.
class Value {
public:
    enum class Type : quint8 { Null, Bool, Number, String, Date, DateTime, Time, Bytes, Error };

    Value() = default;
    static Value number(Decimal d);
    static Value integer(qint64 n) { return number(Decimal(n, 0)); }
    static Value string(QString s);
    static Value boolean(bool b);
    static Value date(QDate d);
    static Value dateTime(QDateTime dt);
    static Value time(QTime t);
    static Value bytes(QByteArray b);
    static Value error(QString message);
    // A cell of a dataset: NULL, text, integers, doubles (as their shortest decimal), Decimal,
    // dates and times, bool, bytes.
    static Value fromVariant(const QVariant& v);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isError() const { return m_type == Type::Error; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isDateLike() const
    {
        return m_type == Type::Date || m_type == Type::DateTime || m_type == Type::Time;
    }

    Decimal asNumber() const { return m_number; }         // Number
    bool asBool() const { return m_bool; }                // Bool
    const QString& asString() const { return m_text; }    // String; the message of an Error
    const QDateTime& asDateTime() const { return m_dt; }  // Date (at 00:00), DateTime, Time
    const QByteArray& asBytes() const { return m_bytes; }
    QString errorText() const { return isError() ? m_text : QString(); }

    // A number from numbers, numeric text (blanks around it allowed), bool (0/1) and NULL (0).
    std::optional<Decimal> toNumber() const;
    // Plain text: numbers at their scale, dates as yyyy-MM-dd (hh:mm:ss), NULL empty.
    QString toText() const;
    // Conditions: bool, a number other than 0, text that is not empty, any date.
    bool isTrue() const;

    // Same type and value; numbers compare by value (1.50 == 1.5). For tests.
    friend bool operator==(const Value& a, const Value& b);

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    Decimal m_number;
    QString m_text;
    QDateTime m_dt;
    QByteArray m_bytes;
};

// Operators of the expression language. An Error operand gives that error back. Sums,
// differences and products are exact (a product keeps up to 18 decimals); a quotient has at
// least 10 decimals, trailing zeros dropped down to the operands' scale; rounding is half away
// from zero. Overflow and division by zero give an error.
Value add(const Value& a, const Value& b);       // text on either side concatenates; date + days
Value subtract(const Value& a, const Value& b);  // date - days, date - date = days
Value multiply(const Value& a, const Value& b);
Value divide(const Value& a, const Value& b);
Value negate(const Value& a);
Value concat(const Value& a, const Value& b);  // text of both
// -1, 0, 1; numbers by value, text against numeric text as numbers, dates against ISO text
// as dates, NULL as 0 / "" / false / before any date. Error when an operand is one.
std::optional<int> compare(const Value& a, const Value& b, Value* error = nullptr);

// Exact quotient as described above; empty on division by zero or overflow.
std::optional<Decimal> divideDecimal(const Decimal& a, const Decimal& b);
// Drops trailing zero decimals down to minScale.
Decimal trimDecimal(const Decimal& d, int minScale);

}  // namespace zn::report
