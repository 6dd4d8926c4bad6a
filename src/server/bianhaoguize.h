#pragma once

#include <QDate>
#include <QString>

namespace zn::db {
class Transaction;
}

namespace zn::server {

// A numbering rule: how the document numbers of one header table are made.
struct TBianHaoGuiZeInfo {
    QString MinCen;   // rule name
    QString QianZui;  // number prefix
    int Nian = 4;     // digits of the year: 2 or 4
    int Yue = 2;      // digits of the month: 0 (no month) or 2
    int Ri = 2;       // digits of the day: 0 (no day) or 2
    int Sun = 3;      // digits of the running number: 0 to 6
};

// Year, month, day and running-number digits from a rule's four-character code; a short code
// counts as "4223" and a character out of range (a non-digit too) takes its default.
void ReadBhw(const QString& bhw, TBianHaoGuiZeInfo& rule);

// Reads the rule of the header table `key`; the default rule when the table has none. False,
// logged, when the query fails.
bool GetBianHaoGuiZe(zn::db::Transaction& tra, const QString& key, TBianHaoGuiZeInfo& rule,
                     const QString& logFile);

// Prefix, year, month and day as the rule shows them on `day`.
QString NumberPrefix(const TBianHaoGuiZeInfo& rule, const QDate& day);

// The next document number of `table` on `day`, or empty (logged) when it cannot be drawn.
// Only numbers of the period with a digits-only running number count. A running number that
// fills its digits carries on one digit longer, so numbers of another length typed by hand join
// the sequence only when the sequence reaches their length.
QString GetNewBianHao(zn::db::Transaction& tra, const TBianHaoGuiZeInfo& rule, const QString& table,
                      const QDate& day, const QString& logFile);

}  // namespace zn::server
