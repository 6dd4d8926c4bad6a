/*
 * Checks typed text as a decimal inside a NumberRange, both key by key (NumberValidator) and on
 * confirmation (CheckNumber), and builds the messages for refusals. IsNumberShape and HasDigit
 * decide whether a text can still become a number, and zn::sql::ParseNumber does the actual
 * reading. SetNumberInput attaches a validator to a line edit and shows its last refusal as a tool
 * tip. InputNumber reopens the InputBox dialog until the text passes CheckNumber and the optional
 * caller check, or the user cancels.
 */
#include "shared/widgets/numberinput.h"

#include <algorithm>
#include <QApplication>
#include <QLineEdit>
#include <QThread>
#include <QToolTip>

#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"

using zn::data::Decimal;

namespace {

// 14 integer digits and 4 decimals, as NUMERIC(18,4) keeps them.
constexpr std::int64_t kLargestUnits = 999999999999999999;
// With scale 4, the units 999999999999999999 read as 99999999999999.9999.
constexpr int kColumnScale = 4;

// The limit as a user reads it: no trailing zeros after the point.
QString LimitText(const Decimal& value)
{
    QString text = value.toString();
    // Zeros are trimmed only after a point: 100 stays, 12.5000 becomes 12.5, and 3.0000 becomes 3.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

bool HasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// A sign first, then digits with at most one point: the shape of a number being typed.
bool IsNumberShape(const QString& text)
{
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A sign counts only as the first character, and a later sign or a second point fails the
        // digit test. "-1.5" passes, "1-" and "1.2.3" fail, and "", "-" and "." pass as shape.
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0)
            continue;
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool CanShowWidgets()
{
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

Decimal LargestColumnNumber()
{
    return Decimal(kLargestUnits, kColumnScale);
}

NumberRange NumberRange::Column()
{
    return {Decimal(-kLargestUnits, kColumnScale), LargestColumnNumber()};
}

NumberRange NumberRange::NonNegative()
{
    return {Decimal(), LargestColumnNumber()};
}

bool NumberRange::Contains(const Decimal& value) const
{
    // Only < is used, so both ends of the range are inclusive.
    return !(value < min) && !(max < value);
}

QString OutOfRangeText(const NumberRange& range, const Decimal& value)
{
    if (value < range.min)
        return QStringLiteral("数值超出允许范围：不能小于") + LimitText(range.min) +
               QStringLiteral("！");
    return QStringLiteral("数值超出允许范围：不能大于") + LimitText(range.max) +
           QStringLiteral("！");
}

QString NotANumberText()
{
    return QStringLiteral("请输入正确的数字类型！");
}

CheckedNumber CheckNumber(const QString& text, const NumberRange& range, bool blankIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return blankIsZero ? CheckedNumber{Decimal(), {}} : CheckedNumber{{}, NotANumberText()};
    // Shape alone lets "-" or "." through, so HasDigit refuses a text that has no digit.
    if (!IsNumberShape(t) || !HasDigit(t))
        return {{}, NotANumberText()};
    const std::optional<Decimal> value = zn::sql::ParseNumber(t);
    if (!value) {
        // Digits beyond what 64 bits hold: far out of any range.
        const bool negative = t.startsWith(QLatin1Char('-'));
        return {{},
                OutOfRangeText(range, negative ? Decimal::fromInt(-1) + range.min
                                               : Decimal::fromInt(1) + range.max)};
    }
    if (!range.Contains(*value))
        return {{}, OutOfRangeText(range, *value)};
    return {value, {}};
}

NumberValidator::NumberValidator(const NumberRange& range, QObject* parent)
    : QValidator(parent), m_range(range)
{
}

QValidator::State NumberValidator::validate(QString& input, int& /*pos*/) const
{
    if (!IsNumberShape(input)) {
        m_lastRefusal = QStringLiteral("只能输入数字、正负号和一个小数点！");
        return Invalid;
    }
    // A minus is refused at once when min is not below zero, as with NonNegative whose min is 0,
    // and the message names the lower limit.
    if (input.startsWith(QLatin1Char('-')) && !(m_range.min < Decimal())) {
        m_lastRefusal = OutOfRangeText(m_range, Decimal::fromInt(-1));
        return Invalid;
    }
    // An empty text is Acceptable so the field can be cleared; a lone sign or point is
    // Intermediate, and fixup empties it when the field is left.
    if (!HasDigit(input))
        return input.isEmpty() ? Acceptable : Intermediate;
    const CheckedNumber checked = CheckNumber(input, m_range, false);
    if (!checked.value) {
        // m_lastRefusal is mutable because validate is const; SetNumberInput's inputRejected
        // handler reads it after a refusal.
        m_lastRefusal = checked.error;
        return Invalid;
    }
    return Acceptable;
}

void NumberValidator::fixup(QString& input) const
{
    // Only a number begun and left unfinished: a text put there otherwise stays as it is.
    if (IsNumberShape(input) && !HasDigit(input))
        input.clear();
}

void SetNumberInput(QLineEdit* edit, const NumberRange& range)
{
    // Parented to edit, the validator is deleted along with the edit.
    auto* validator = new NumberValidator(range, edit);
    edit->setValidator(validator);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, validator] {
        // The tip appears just below the edit's lower-left corner.
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), validator->LastRefusal(),
                           edit);
    });
}

std::optional<Decimal> InputNumber(const QString& prompt, const QString& text,
                                   const NumberRange& range,
                                   const std::function<QString(const Decimal&)>& check)
{
    if (!CanShowWidgets())
        return std::nullopt;
    QString typed = text;
    for (;;) {
        // A new box is built on each pass, filled with the text typed last time, so the user
        // corrects it instead of typing it again.
        InputBox box(prompt, typed, QChar(), 0);
        // Found by the object name edtInput that the InputBox constructor gives its edit.
        if (auto* edit = box.findChild<QLineEdit*>(QStringLiteral("edtInput")))
            SetNumberInput(edit, range);
        if (box.exec() != QDialog::Accepted)
            return std::nullopt;
        typed = box.text();
        const CheckedNumber number = CheckNumber(typed, range, false);
        QString error = number.error;
        // An empty error means CheckNumber produced a value, so dereferencing number.value is
        // sound here, and check sees only in-range values.
        if (error.isEmpty() && check)
            error = check(*number.value);
        if (error.isEmpty())
            return number.value;
        // The reason is shown first, then the loop reopens the box.
        ShowInfo(error);
    }
}
