#include "server/accessrules.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <QStringList>

#include "server/sqlstatement.h"
#include "shared/contract.h"

namespace zn::server {

namespace {

using sql::Token;
using sql::WriteStatement;

enum Verb : unsigned { kInsert = 1, kUpdate = 2, kDelete = 4 };

// One thing a position allows. Columns are blank-separated, upper case: `only` lists every
// column the write may set (empty: any), `never` those it may not.
struct Rule {
    std::uint8_t position;
    const char* table;
    unsigned verbs;
    const char* only = "";
    const char* never = "";
    bool ownRowOnly = false;  // the caller's own operator row, picked by name
};

// Which statements each window sends under which position.
constexpr Rule kRules[] = {
    {QxNone, "YGZL", kUpdate, "MM", "", true},
    {QxXiTonSeZhi, "XTSZ", kInsert | kUpdate | kDelete},
    {QxCaoZuoYuan, "YGZL", kUpdate, "KDL QX MM"},
    {QxBianHaoGuiZe, "BHGZ", kInsert | kUpdate | kDelete},
    {QxDjSouKuan, "SHDZB", kUpdate, "YISJE"},
    {QxDjYouHui, "SHDZB", kUpdate, "YHJE YINSJE"},
    {QxDjPiLiangJieZang, "SHDZB", kUpdate, "YISJE"},
};

// The rules of one kind of basic data: the category menu sends every category change under the
// add-category position; deleting records also deletes categories. never: the record columns
// no record window writes.
constexpr std::array<Rule, 7> basicData(QxPosition first, const char* categories,
                                        const char* records, const char* never = "")
{
    const QxBasicData q = QxBasicDataFrom(first);
    return {{
        {q.FlTjQx, categories, kInsert | kDelete},
        {q.FlTjQx, categories, kUpdate, "LBMC"},
        {q.FlXgQx, categories, kUpdate, "LBMC"},
        {q.ZlTjQx, records, kInsert, "", never},
        {q.ZlXgQx, records, kUpdate, "", never},
        {q.ZlScQx, records, kDelete},
        {q.ZlScQx, categories, kDelete},
    }};
}

// Employee records never carry the operator columns.
constexpr std::array<Rule, 7> kBasicDataRules[] = {
    basicData(QxSangPin, "SPFL", "SPZL"),
    basicData(QxWangLaiDanWei, "WLDWFL", "WLDWZL"),
    basicData(QxYuanGon, "YGFL", "YGZL", "KDL MM QX"),
};

// Objects of the server's own that no client statement names.
bool isInternalName(const QString& name)
{
    static const QStringList internal = {QStringLiteral("YGMM"), QStringLiteral("FUN_DLYZ"),
                                         QStringLiteral("ZN_SCHEMA"),
                                         QStringLiteral("CATEGORY_PATH")};
    return internal.contains(name) || name.startsWith(QLatin1String("RDB$")) ||
           name.startsWith(QLatin1String("MON$")) || name.startsWith(QLatin1String("SEC$"));
}

QList<Token> tokensOf(const QString& text)
{
    QList<Token> tokens;
    QString why;
    if (!sql::tokenize(text, tokens, &why))
        throw StatementRefused(why);
    for (const QString& name : sql::mentionedNames(tokens)) {
        if (isInternalName(name))
            throw StatementRefused(QStringLiteral("不允许访问 ") + name);
    }
    return tokens;
}

WriteStatement writeOf(const QString& text)
{
    WriteStatement st;
    QString why;
    if (!sql::parseWrite(tokensOf(text), st, why))
        throw StatementRefused(why);
    return st;
}

unsigned verbOf(const WriteStatement& st)
{
    switch (st.verb) {
        case WriteStatement::Insert:
            return kInsert;
        case WriteStatement::Update:
            return kUpdate;
        case WriteStatement::Delete:
            return kDelete;
    }
    return 0;
}

QStringList words(const char* list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool columnsFit(const WriteStatement& st, const Rule& rule)
{
    const QStringList only = words(rule.only);
    const QStringList never = words(rule.never);
    for (const QString& c : st.columns) {
        if ((!only.isEmpty() && !only.contains(c)) || never.contains(c))
            return false;
    }
    // An INSERT without a column list could set any column.
    return !(st.verb == WriteStatement::Insert && st.columns.isEmpty() &&
             (!only.isEmpty() || !never.isEmpty()));
}

[[noreturn]] void refuseWrite(const WriteStatement& st)
{
    throw StatementRefused(QStringLiteral("当前权限不允许修改 ") + st.table);
}

void requireKey(const WriteStatement& st, const QString& column, const QString& value)
{
    if (!sql::isKeyCondition(st.where, column, value))
        throw StatementRefused(QStringLiteral("只能修改本单据"));
}

void requireInserted(const WriteStatement& st, const QString& column, const QString& value)
{
    if (sql::insertedLiteral(st, column) != value)
        throw StatementRefused(QStringLiteral("只能修改本单据"));
}

}  // namespace

QString DocumentTables::headerOf(const QString& name, bool viewAllowed)
{
    const QString upper = name.trimmed().toUpper();
    return upper == QLatin1String(kHeader) || (viewAllowed && upper == QLatin1String(kView))
               ? QString::fromLatin1(kHeader)
               : QString();
}

void CheckQuery(const QString& text)
{
    const QList<Token> tokens = tokensOf(text);
    if (!sql::isPlainQuery(tokens))
        throw StatementRefused(QStringLiteral("只能执行一条 SELECT 查询"));
    // A lock would hold other clients' writes of those rows until the call ends.
    if (sql::locksRows(tokens))
        throw StatementRefused(QStringLiteral("查询不能锁定记录（FOR UPDATE、WITH LOCK）"));
}

void CheckWrite(std::uint8_t position, const QString& text, const QString& caller)
{
    const WriteStatement st = writeOf(text);
    const unsigned verb = verbOf(st);
    // True when rule allows the statement.
    const auto allows = [&](const Rule& rule) {
        if (rule.position != position || st.table != QLatin1String(rule.table) ||
            !(rule.verbs & verb) || !columnsFit(st, rule))
            return false;
        if (rule.ownRowOnly && !sql::isKeyCondition(st.where, QStringLiteral("YGXM"), caller))
            throw StatementRefused(QStringLiteral("只能修改自己的密码"));
        return true;
    };
    if (std::any_of(std::begin(kRules), std::end(kRules), allows))
        return;
    for (const auto& kind : kBasicDataRules) {
        if (std::any_of(kind.begin(), kind.end(), allows))
            return;
    }
    refuseWrite(st);
}

bool CheckDocumentWrite(bool isNew, const QString& text, const QString& lsh)
{
    // The line totals are kept by the database from the lines, the version by every write.
    static const QStringList kState = words("LSH YX YSH SH SHSJ MXTS MXSL MXJE BBH");
    const WriteStatement st = writeOf(text);
    const QString key = QStringLiteral("LSH");
    if (st.table == QLatin1String(DocumentTables::kLines)) {
        if (st.verb == WriteStatement::Insert) {
            requireInserted(st, key, lsh);
            return false;
        }
        if (st.verb == WriteStatement::Delete && !isNew) {
            requireKey(st, key, lsh);
            return false;
        }
    } else if (st.table == QLatin1String(DocumentTables::kHeader)) {
        for (const QString& c : st.columns) {
            // A new note names its own serial number and starts valid; never audited.
            if (kState.contains(c) && !(isNew && (c == key || c == QLatin1String("YX"))))
                refuseWrite(st);
        }
        if (isNew && st.verb == WriteStatement::Insert) {
            requireInserted(st, key, lsh);
            return false;
        }
        if (!isNew && st.verb == WriteStatement::Update) {
            if (sql::isGuardedKeyCondition(st.where, key, lsh, QStringLiteral("BBH")))
                return true;
            requireKey(st, key, lsh);
            return false;
        }
    }
    refuseWrite(st);
}

db::StatementCheck RequireQuery()
{
    return [](db::StatementType type) {
        if (type != db::StatementType::Select)
            throw StatementRefused(QStringLiteral("只能执行 SELECT 查询"));
    };
}

db::StatementCheck RequireWrite()
{
    return [](db::StatementType type) {
        if (type != db::StatementType::Insert && type != db::StatementType::Update &&
            type != db::StatementType::Delete)
            throw StatementRefused(QStringLiteral("只能执行 INSERT、UPDATE、DELETE 语句"));
    };
}

}  // namespace zn::server
