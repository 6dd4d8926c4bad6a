/*
 * Registers the program's report functions with a registry and turns an integer into capital
 * numerals digit by digit. The two number functions are always registered; the two line functions
 * only when both providers are given, and they call their provider each time they run.
 */
#include "shared/report/reportfunctions.h"

#include "shared/gonyoumukuai.h"

using zn::report::FunctionInfo;
using zn::report::Value;

namespace zn {

QString DigitsInCapitals(qint64 value)
{
    // The magnitude as unsigned text, so that the least 64-bit integer has one too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    QString out = value < 0 ? QStringLiteral("负") : QString();
    for (const QChar c : QString::number(magnitude))
        out += DigitCapital(c.digitValue());
    return out;
}

void RegisterReportFunctions(zn::report::FunctionRegistry& registry, std::function<int()> lineCount,
                             std::function<int()> minimumLines)
{
    registry.add(FunctionInfo{QStringLiteral("f数字转大写金额"),
                              [](std::span<const Value> args) {
                                  // No argument, or one that is not a number, gives empty text
                                  // rather than an error.
                                  const auto n = args.empty() ? std::nullopt : args[0].toNumber();
                                  return Value::string(n ? AmountInCapitals(*n) : QString());
                              },
                              kReportFunctionCategory,
                              QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                              QStringLiteral("数字到大写金额")});
    registry.add(FunctionInfo{
        QStringLiteral("f单个整数转中文数"),
        [](std::span<const Value> args) {
            const auto n = args.empty() ? std::nullopt : args[0].toNumber();
            // Only a number with scale 0 is converted: 12 passes, while a value carrying decimals
            // such as 12.5 gives empty text.
            return Value::string(n && n->scale() == 0 ? DigitsInCapitals(n->units()) : QString());
        },
        kReportFunctionCategory,
        QStringLiteral("function f单个整数转中文数(xx: Integer): Integer;"),
        QStringLiteral("单个阿拉伯数字转为中文数字")});
    if (!lineCount || !minimumLines)
        return;
    // The lambdas keep copies of the providers, so whatever a provider refers to must outlive the
    // registry's use of these functions.
    registry.add(
        FunctionInfo{QStringLiteral("f细项记录数"),
                     [lineCount](std::span<const Value>) { return Value::integer(lineCount()); },
                     kReportFunctionCategory, QStringLiteral("function f细项记录数(): Integer;"),
                     QStringLiteral("当前单据明细记录数")});
    registry.add(FunctionInfo{
        QStringLiteral("f最少打印行"),
        [minimumLines](std::span<const Value>) { return Value::integer(minimumLines()); },
        kReportFunctionCategory, QStringLiteral("function f最少打印行(): Integer;"),
        QStringLiteral("欲打印最少行数(不足则用空行补上)")});
}

}  // namespace zn
