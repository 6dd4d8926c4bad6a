#pragma once

#include <QString>
#include <QStringList>

using TStrArr_vk = QStringList;

// "a,,b" gives a, "", b; ",a" gives "", a; "a,b," gives a, b; "" gives no element. An empty
// delimiter never matches.
TStrArr_vk SplitStr(const QString& text, const QString& delimiter);
// Empty for a count below 1.
QString RepeatStr(const QString& text, int count);
QString IfThenStr(bool flag, const QString& whenTrue, const QString& whenFalse);
int IfThenInt(bool flag, int whenTrue, int whenFalse);
