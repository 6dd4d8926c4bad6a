#pragma once

#include <functional>
#include <optional>
#include <QString>
#include <QValidator>

#include "platform/dataset/decimal.h"

class QLineEdit;

// The values a number field may take. The number columns of the account database are
// NUMERIC(18,4): 14 digits before the point, 4 after.
struct NumberRange {
    zn::data::Decimal min;
    zn::data::Decimal max;

    // Whatever a number column holds, signed.
    static NumberRange Column();
    // Amounts that cannot be negative: 0 up to what a column holds.
    static NumberRange NonNegative();
    bool Contains(const zn::data::Decimal& value) const;
};

// The largest value a number column holds: 99999999999999.9999.
zn::data::Decimal LargestColumnNumber();

// "数值超出允许范围：不能大于…！" or "…不能小于…！" for a value outside the range.
QString OutOfRangeText(const NumberRange& range, const zn::data::Decimal& value);
// "请输入正确的数字类型！"
QString NotANumberText();

// A typed text read as a number in range: the value, or the message that refuses it. A text
// of digits too long for any number counts as out of range. blankIsZero reads an empty text
// as 0 (an amount field left empty), otherwise it is no number.
struct CheckedNumber {
    std::optional<zn::data::Decimal> value;
    QString error;
};
CheckedNumber CheckNumber(const QString& text, const NumberRange& range, bool blankIsZero);

// Lets through only what can still become a number of the range while it is typed: an
// optional sign (a minus only when the range has negatives), digits and one decimal point.
// An empty text is accepted; a lone sign or point is put right to empty when the field is left.
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    explicit NumberValidator(const NumberRange& range, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    const NumberRange& Range() const { return m_range; }
    // Why the last refused input was refused.
    QString LastRefusal() const { return m_lastRefusal; }

private:
    NumberRange m_range;
    mutable QString m_lastRefusal;
};

// Makes edit a number field of the range: a refused key leaves the text as it was and shows
// the reason beside the edit.
void SetNumberInput(QLineEdit* edit, const NumberRange& range);

// The input box (InputText) asking for a number of the range. On OK a text that is no number
// shows NotANumberText, one out of range OutOfRangeText, and a value that check refuses (a
// non-empty message) that message; then the box opens again with the text as typed, for
// correcting it. Empty after Cancel or when no box can be shown.
std::optional<zn::data::Decimal> InputNumber(
    const QString& prompt, const QString& text, const NumberRange& range,
    const std::function<QString(const zn::data::Decimal&)>& check = {});
