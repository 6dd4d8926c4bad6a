#include "server/bianhaoguize.h"

#include <algorithm>
#include <initializer_list>

#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/sqltext.h"
#include "server/sujukucaozuo.h"

namespace zn::server {

namespace {

constexpr qint64 kRuleQueryFailed = 201003162138;
constexpr qint64 kLastNumberFailed = 20100316;
// What a qint64 running number holds.
constexpr int kMaxRunningDigits = 18;

int digitOr(QChar c, std::initializer_list<int> allowed, int fallback)
{
    const int d = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : -1;
    return std::find(allowed.begin(), allowed.end(), d) != allowed.end() ? d : fallback;
}

int digitCount(qint64 n)
{
    return static_cast<int>(QString::number(n).size());
}

// The query for the greatest number of the given length (in characters) whose characters after
// the prefix are all digits; binds the prefix.
QString lastNumberSql(const QString& table, int prefixChars, int width)
{
    return QStringLiteral("select djbh from ") + table +
           QStringLiteral(
               " where djbh starting with ? and CHAR_LENGTH(djbh) = %1 and "
               "substring(djbh from %2) similar to '[0-9]*' order by djbh desc rows 1 "
               "to 1")
               .arg(prefixChars + width)
               .arg(prefixChars + 1);
}

}  // namespace

void ReadBhw(const QString& bhw, TBianHaoGuiZeInfo& rule)
{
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
        rows = zn::db::query(tra, QStringLiteral("select * from bhgz where stm = ?"), {key});
    } catch (const zn::db::DbError& e) {
        ServerLog(e.text(), logFile, kRuleQueryFailed);
        return false;
    }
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
    const auto prefixChars = static_cast<int>(prefix.toUcs4().size());
    qint64 next = 1;
    QString sql;
    try {
        RequirePlainIdentifier(table);
        // A full width (999 with three digits) carries on at the next width.
        for (int width = std::max(rule.Sun, 1); width <= kMaxRunningDigits; ++width) {
            sql = lastNumberSql(table, prefixChars, width);
            const auto rows = zn::db::query(tra, sql, {prefix});
            if (rows.rowCount() == 1)
                next = std::max(next, rows.value(0, 0).toString().right(width).toLongLong() + 1);
            if (digitCount(next) <= width)
                break;
        }
    } catch (const zn::db::DbError& e) {
        ServerLog(e.text() + QStringLiteral(" sql:") + SpelledSql(sql, {prefix}), logFile,
                  kLastNumberFailed);
        return {};
    }
    if (digitCount(next) > kMaxRunningDigits) {
        ServerLog(QStringLiteral("流水号已超出%1位：").arg(kMaxRunningDigits) + prefix, logFile,
                  kLastNumberFailed);
        return {};
    }
    return prefix + QString::number(next).rightJustified(rule.Sun, QLatin1Char('0'));
}

}  // namespace zn::server
