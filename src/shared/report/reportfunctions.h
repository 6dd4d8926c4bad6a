#pragma once

#include <functional>
#include <QString>

#include "platform/report/functionregistry.h"

namespace zn {

// The category the designer's function picker files the program's functions under.
inline const QString kReportFunctionCategory = QStringLiteral("Zelmor函数");

// Registers f数字转大写金额 and f单个整数转中文数, and, for documents with lines (both
// providers given), f细项记录数 and f最少打印行. The providers are asked at every call, so a
// changed "最少条目数" shows on the next layout without registering again.
void RegisterReportFunctions(zn::report::FunctionRegistry& registry,
                             std::function<int()> lineCount = {},
                             std::function<int()> minimumLines = {});

// Each digit of the integer as a capital numeral, "负" before a negative one: 7 gives "柒",
// 12 "壹贰", -3 "负叁".
QString DigitsInCapitals(qint64 value);

}  // namespace zn
