/*
 * Holds the functions that expressions can call, looked up by name without regard to case, and
 * registers the standard set. add and indexOf share a case-folded index into m_functions, and call
 * invokes an entry by that index. call turns a missing entry or any exception into a value, so a
 * thrown error never escapes into evaluation.
 */
#include "platform/report/functionregistry.h"

#include <exception>

#include "platform/report/valueformat.h"

namespace zn::report {

// Adding a name again, in any case, replaces the entry in place and keeps its index. Slots already
// bound to it stay valid and now reach the new function.
void FunctionRegistry::add(FunctionInfo f)
{
    const QString key = f.name.toCaseFolded();
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        m_functions[size_t(*it)] = std::move(f);
        return;
    }
    m_index.insert(key, int(m_functions.size()));
    m_functions.push_back(std::move(f));
}

int FunctionRegistry::indexOf(const QString& name) const
{
    // Returns -1 for an unknown name.
    return m_index.value(name.toCaseFolded(), -1);
}

Value FunctionRegistry::call(int index, std::span<const Value> args) const
{
    // An out-of-range index, or an entry without a callable, gives 0, the same result as an
    // unbound call in Expression::eval.
    if (index < 0 || size_t(index) >= m_functions.size() || !m_functions[size_t(index)].call)
        return Value::integer(0);
    const FunctionInfo& f = m_functions[size_t(index)];
    try {
        return f.call(args);
    } catch (const std::exception& e) {
        return Value::error(
            QStringLiteral("函数 %1 出错：%2").arg(f.name, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return Value::error(QStringLiteral("函数 %1 出错").arg(f.name));
    }
}

namespace {

Value argumentCountError(const char* name)
{
    return Value::error(QStringLiteral("函数 %1 的参数个数不对").arg(QLatin1String(name)));
}

// Writes error only on failure, so a caller that checks several arguments keeps the last failure.
std::optional<Decimal> numberArg(std::span<const Value> args, size_t i, Value* error)
{
    const auto n = args[i].toNumber();
    if (!n)
        *error = Value::error(QStringLiteral("“%1”不是数字").arg(args[i].toText()));
    return n;
}

}  // namespace

void addStandardFunctions(FunctionRegistry& registry)
{
    const QString category = QStringLiteral("标准函数");
    registry.add({QStringLiteral("Round"),
                  [](std::span<const Value> args) {
                      if (args.empty() || args.size() > 2)
                          return argumentCountError("Round");
                      Value error;
                      const auto x = numberArg(args, 0, &error);
                      // Both arguments are converted before either is checked, so when both fail,
                      // the error reported is the one for digits. When digits is omitted, a
                      // default-constructed Decimal is used.
                      const auto digits = args.size() > 1 ? numberArg(args, 1, &error)
                                                          : std::optional<Decimal>(Decimal());
                      if (!x || !digits)
                          return error;
                      // digits is rounded to a whole number with rescaled(0) and must lie between
                      // 0 and Decimal::kMaxScale.
                      const std::int64_t d = digits->rescaled(0).units();
                      if (d < 0 || d > Decimal::kMaxScale)
                          return Value::error(QStringLiteral("Round 的位数应在 0 到 18 之间"));
                      // This only ever reduces the scale. Round(2.345, 2) rescales to two places,
                      // while Round(2.3, 2) returns 2.3 unchanged instead of padding it to 2.30.
                      return Value::number(x->scale() > d ? x->rescaled(int(d)) : *x);
                  },
                  category,
                  QStringLiteral("function Round(x: extended; digits: Integer): extended;"),
                  QStringLiteral("四舍五入到给定的小数位（半数远离零）")});
    registry.add({QStringLiteral("Abs"),
                  [](std::span<const Value> args) {
                      if (args.size() != 1)
                          return argumentCountError("Abs");
                      Value error;
                      const auto x = numberArg(args, 0, &error);
                      if (!x)
                          return error;
                      // Negative values go through negate, the same path as unary minus in
                      // expressions.
                      return x->units() < 0 ? negate(Value::number(*x)) : Value::number(*x);
                  },
                  category, QStringLiteral("function Abs(x: extended): extended;"),
                  QStringLiteral("绝对值")});
    registry.add({QStringLiteral("Trim"),
                  [](std::span<const Value> args) {
                      if (args.size() != 1)
                          return argumentCountError("Trim");
                      return Value::string(args[0].toText().trimmed());
                  },
                  category, QStringLiteral("function Trim(s: string): string;"),
                  QStringLiteral("去掉首尾空白")});
    registry.add({QStringLiteral("Length"),
                  [](std::span<const Value> args) {
                      if (args.size() != 1)
                          return argumentCountError("Length");
                      // Counts UTF-16 code units of the text, so a character outside the Basic
                      // Multilingual Plane counts as 2.
                      return Value::integer(args[0].toText().size());
                  },
                  category, QStringLiteral("function Length(s: string): Integer;"),
                  QStringLiteral("文字的字符数")});
    registry.add({QStringLiteral("FormatFloat"),
                  [](std::span<const Value> args) {
                      if (args.size() != 2)
                          return argumentCountError("FormatFloat");
                      Value error;
                      const auto x = numberArg(args, 1, &error);
                      if (!x)
                          return error;
                      // The format comes first and the number second. The number must convert, and
                      // the format may be any text.
                      return Value::string(NumberFormat(args[0].toText()).format(*x));
                  },
                  category,
                  QStringLiteral("function FormatFloat(fmt: string; x: extended): string;"),
                  QStringLiteral("按格式（如 #,##0.00）写出数字")});
    registry.add({QStringLiteral("FormatDateTime"),
                  [](std::span<const Value> args) {
                      if (args.size() != 2)
                          return argumentCountError("FormatDateTime");
                      // The date argument is passed unchanged to formatDate together with the
                      // format text.
                      return Value::string(formatDate(args[1], args[0].toText()));
                  },
                  category,
                  QStringLiteral("function FormatDateTime(fmt: string; d: TDateTime): string;"),
                  QStringLiteral("按格式（如 yyyy-MM-dd）写出日期")});
}

}  // namespace zn::report
