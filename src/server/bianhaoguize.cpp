/*
 * Reads an account's numbering rule from the table bhgz and draws the next document number of a
 * header table on a given day. GetBianHaoGuiZe fills a TBianHaoGuiZeInfo, falling back to a fixed
 * rule when the table has no single row for the key. GetNewBianHao takes such a rule and builds
 * the text before the running number with NumberPrefix. It then asks the header table for the
 * greatest existing number of that prefix, one running-number width at a time, and appends that
 * number plus one, padded to the rule's width. Query failures are written to the log with this
 * file's two numbers.
 */
#include "server/bianhaoguize.h"

#include <algorithm>
#include <initializer_list>

#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/accessrules.h"
#include "server/sqltext.h"
#include "server/sujukucaozuo.h"

namespace zn::server {

namespace {

constexpr qint64 kRuleQueryFailed = 201003162138;
constexpr qint64 kLastNumberFailed = 20100316;
// What a qint64 running number holds.
constexpr int kMaxRunningDigits = 18;

// Returns the character's digit when it is 0–9 and listed in allowed, otherwise fallback; for
// example '3' with {0, 2} gives the fallback.
int digitOr(QChar c, std::initializer_list<int> allowed, int fallback)
{
    const int d = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : -1;
    return std::find(allowed.begin(), allowed.end(), d) != allowed.end() ? d : fallback;
}

// Counts decimal digits through the number's text; the callers pass only values of 1 or more, so
// no sign is counted (1000 gives 4).
int digitCount(qint64 n)
{
    return static_cast<int>(QString::number(n).size());
}

// The numbered column's length: the index ix_shdzb_djbh_width pads every number to it, so that
// numbers of one length sort together and, within a length, as numbers.
constexpr int kNumberChars = 30;

// The query for the greatest number between the two bound ones (of one length and prefix) whose
// characters from the given one on are all digits: one walk down that index.
QString lastNumberSql(const QString& header, int firstDigit)
{
    // Because both bounds are padded like the column, the between clause keeps only numbers of the
    // bounds' length. The similar-to test rejects running parts holding anything but digits; for
    // example, with prefix "No." and width 3 the range runs from "No.000" to "No.999".
    return QStringLiteral("select djbh from ") + header +
           QStringLiteral(
               " where lpad(djbh, %1) between lpad(cast(? as varchar(%1)), %1) and "
               "lpad(cast(? as varchar(%1)), %1) and "
               "substring(djbh from %2) similar to '[0-9]*' order by lpad(djbh, %1) desc "
               "rows 1 to 1")
               .arg(kNumberChars)
               .arg(firstDigit);
}

}  // namespace

void ReadBhw(const QString& bhw, TBianHaoGuiZeInfo& rule)
{
    // A code shorter than four characters counts as "4223"; each position is then checked on its
    // own. For example, "2003" gives Nian 2, Yue 0, Ri 0 and Sun 3, while "2113" gives Nian 2, Yue
    // 2, Ri 2 and Sun 3.
    const QString code = bhw.size() < 4 ? QStringLiteral("4223") : bhw;
    rule.Nian = digitOr(code.at(0), {2, 4}, 4);
    rule.Yue = digitOr(code.at(1), {0, 2}, 2);
    rule.Ri = digitOr(code.at(2), {0, 2}, 2);
    rule.Sun = digitOr(code.at(3), {0, 1, 2, 3, 4, 5, 6}, 4);
}

bool GetBianHaoGuiZe(zn::db::Transaction& tra, const QString& key, TBianHaoGuiZeInfo& rule,
                     const QString& logFile)
{
    zn::data::MemDataSet rows;
    try {
        rows =
            zn::db::queryPrepared(tra, QStringLiteral("select * from bhgz where stm = ?"), {key});
    } catch (const zn::db::DbError& e) {
        ServerLog(e.text(), logFile, kRuleQueryFailed);
        return false;
    }
    // Both no row and several rows for the key give the fixed rule named after the key, with
    // prefix "No.", and this still counts as success.
    if (rows.rowCount() != 1) {
        rule = TBianHaoGuiZeInfo{key, QStringLiteral("No."), 4, 2, 2, 3};
        return true;
    }
    const auto field = [&rows](const char* name) {
        return rows.value(0, rows.fieldIndex(QLatin1String(name))).toString();
    };
    rule.MinCen = field("gzm");
    rule.QianZui = field("qz");
    ReadBhw(field("bhw"), rule);
    return true;
}

QString NumberPrefix(const TBianHaoGuiZeInfo& rule, const QDate& day)
{
    // Nian 2 gives a two-digit year and any other value four digits; the month and the day are
    // added only when Yue or Ri is exactly 2.
    QString prefix =
        rule.QianZui + day.toString(rule.Nian == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
    if (rule.Yue == 2)
        prefix += day.toString(QStringLiteral("MM"));
    if (rule.Ri == 2)
        prefix += day.toString(QStringLiteral("dd"));
    return prefix;
}

QString GetNewBianHao(zn::db::Transaction& tra, const TBianHaoGuiZeInfo& rule, const QString& table,
                      const QDate& day, const QString& logFile)
{
    const QString prefix = NumberPrefix(rule, day);
    // Counted in code points rather than QString units, since the SQL substring counts characters;
    // a prefix character outside the BMP would otherwise shift the start by one.
    const auto prefixChars = static_cast<int>(prefix.toUcs4().size());
    qint64 next = 1;
    const QString header = DocumentTables::headerOf(table);
    if (header.isEmpty()) {
        ServerLog(QStringLiteral("不支持的单据表：") + table.left(80), logFile, kLastNumberFailed);
        return {};
    }
    // SQL substring positions start at 1, so the running number begins one past the prefix's
    // length.
    const QString sql = lastNumberSql(header, prefixChars + 1);
    // No number can be longer than its column.
    const int longest = std::min(kMaxRunningDigits, kNumberChars - prefixChars);
    QVariantList bounds;
    try {
        // A full width (999 with three digits) carries on at the next width.
        for (int width = std::max(rule.Sun, 1); width <= longest; ++width) {
            const QString lowest = prefix + QString(width, QLatin1Char('0'));
            const QString highest = prefix + QString(width, QLatin1Char('9'));
            bounds = {lowest, highest};
            const auto rows = zn::db::queryPrepared(tra, sql, bounds);
            if (rows.rowCount() == 1)
                next = std::max(next, rows.value(0, 0).toString().right(width).toLongLong() + 1);
            if (digitCount(next) <= width)
                break;
        }
    } catch (const zn::db::DbError& e) {
        // The logged SQL has the bounds of the width that failed spelled into it.
        ServerLog(e.text() + QStringLiteral(" sql:") + SpelledSql(sql, bounds), logFile,
                  kLastNumberFailed);
        return {};
    }
    // When Sun exceeds the room after the prefix the loop never runs and next stays 1, so Sun
    // itself is the limit then.
    const int widest = std::max(longest, rule.Sun);
    if (digitCount(next) > widest) {
        ServerLog(QStringLiteral("流水号已超出%1位：").arg(widest) + prefix, logFile,
                  kLastNumberFailed);
        return {};
    }
    // rightJustified pads but never truncates: 7 with Sun 3 gives "007", 1000 with Sun 3 gives
    // "1000", and Sun 0 gives "7".
    return prefix + QString::number(next).rightJustified(rule.Sun, QLatin1Char('0'));
}

}  // namespace zn::server
