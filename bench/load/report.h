#pragma once

#include <QString>
#include <QStringList>

namespace zn::load {

// The machine's load averages over 1, 5 and 15 minutes: the figures mean little without them on
// a shared machine.
QString loadAverage();
// "1 client", "4 clients".
QString plural(int n, const char* word);
void printProblems(const QStringList& problems);

}  // namespace zn::load
