/*
 * Small text helpers for the load reports: the load averages, English plurals and indented error
 * lines.
 */
#include "report.h"

#include <cstdio>
#include <QFile>

namespace zn::load {

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // The first three space-separated fields; "unknown" is returned when the file cannot be
    // opened.
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

QString plural(int n, const char* word)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
}

void printProblems(const QStringList& problems)
{
    for (const QString& p : problems)
        std::printf("    error: %s\n", qPrintable(p));
}

}  // namespace zn::load
