/*
 * Tests the helpers behind a paged list window: row ranges and page counts, the count and page
 * statements, the order part built from a TCols_vk sort, title clicks that change the sort, arrows
 * on captions, the search controls each column type offers, and the condition built from a search.
 * The helpers col, sorted and u build columns and sort settings from short strings, so every
 * table-driven case states its input in one line. Each case runs under SCOPED_TRACE so a failure
 * names it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <QDateTime>

#include "client/core/listquery.h"

using namespace zn::client;

namespace {

// Text is the default type, since the sort and caption tests need no other.
TColInfo_vk col(const char* field, const char* caption, TSuJuLeiXin_vk type = sjlxWb)
{
    TColInfo_vk c;
    c.DbZdm = QString::fromUtf8(field);
    c.CxXsm = QString::fromUtf8(caption);
    c.Sjlx = type;
    return c;
}

// "S:field dir" for a single-column sort, "M:f1 d1,f2 d2" for a multi-column one.
TCols_vk sorted(const char* sort)
{
    // Every list holds these three columns, so a sort field such as khmc names no column.
    TCols_vk cols;
    cols.ColInfos = {col("LSH", "流水号"), col("DJBH", "单据编号"), col("YWRQ", "业务日期")};
    const QString s = QString::fromUtf8(sort);
    // The first two characters are the prefix; anything not starting with "M:" is read as single.
    // "M:djbh asc,ywrq desc" gives SortFields {djbh, ywrq} and SortValues {asc, desc}.
    const QString items = s.mid(2);
    if (s.startsWith(QLatin1String("M:"))) {
        cols.SortType = MuiltFieldSort;
        // SkipEmptyParts makes "M:" yield no sort fields at all, which the fallback case in
        // SortPart uses.
        for (const QString& item : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            cols.SortFields << item.section(QLatin1Char(' '), 0, 0);
            // A missing direction comes back from section as an empty string, so both lists keep
            // the same length.
            cols.SortValues << item.section(QLatin1Char(' '), 1, 1);
        }
    } else {
        cols.SortType = SingleFieldSort;
        cols.SortField = items.section(QLatin1Char(' '), 0, 0);
        cols.SortValue = items.section(QLatin1Char(' '), 1, 1);
    }
    return cols;
}

// Turns UTF-8 literals into QString, used for the Chinese expected texts.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

TEST(ListQuery, RowRangeOfAPage)
{
    struct Case {
        int page, size;
        std::int64_t first, last;
    };
    // Rows count from 1 and both ends are inclusive: page p of size s covers (p-1)*s+1 to p*s, so
    // page 3 of 50 is 101 to 150.
    const Case cases[] = {
        {1, 50, 1, 50},
        {3, 50, 101, 150},  // 101 rows at 50 a page: the third page asks for 101 to 150
        {2, 1, 2, 2},
        // a page size typed by a user must not wrap around
        {100000, 50000, 4999950001LL, 5000000000LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " size " << c.size);
        // The results are 64-bit: 100000 * 50000 is 5000000000, beyond INT_MAX, so the last case
        // fails if the product is formed in int.
        EXPECT_EQ(FirstRowOfPage(c.page, c.size), c.first);
        EXPECT_EQ(LastRowOfPage(c.page, c.size), c.last);
    }
}

TEST(ListQuery, CountAndPageStatements)
{
    // The sort is set first and the columns are then cut to two, so the select list holds only LSH
    // and DJBH.
    TCols_vk cols = sorted("S:lsh desc");
    cols.ColInfos = {col("LSH", "流水号"), col("DJBH", "单据编号")};

    // The condition carries its own leading space and where; the statements add another space
    // before it, hence the doubled spaces expected.
    const QString condition = u(" where  (yx  = 1)");
    EXPECT_EQ(CountSql(u("shdzbst"), condition),
              u("select count(*) as jls from shdzbst  where  (yx  = 1)"));
    // Page 3 of 50 becomes "rows 101 to 150", the range RowRangeOfAPage checks; the sort is
    // written as stored, in lower case, while column names keep theirs.
    EXPECT_EQ(
        PageSql(cols, u("shdzbst"), condition, 3, 50),
        u("select LSH,DJBH from shdzbst  where  (yx  = 1) order by lsh desc rows 101 to 150"));

    // Without a condition the statements still read as one table and its order.
    EXPECT_EQ(CountSql(u("spzl"), QString()), u("select count(*) as jls from spzl "));
    // With an empty condition only the separating space follows the table name before " order by".
    EXPECT_EQ(PageSql(cols, u("spzl"), QString(), 1, 50),
              u("select LSH,DJBH from spzl  order by lsh desc rows 1 to 50"));
}

TEST(ListQuery, SortPart)
{
    struct Case {
        const char* name;
        const char* sort;
        const char* expected;
    };
    // Pairs are joined with commas and no spaces, and directions keep their case, as DESC shows.
    const Case cases[] = {
        {"single", "S:lsh desc", "lsh desc"},
        {"one of several", "M:djbh asc", "djbh asc"},
        {"several, no space after the comma", "M:djbh asc,ywrq desc,lsh DESC",
         "djbh asc,ywrq desc,lsh DESC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SortPart(sorted(c.sort)), u(c.expected));
    }

    // A multi-column sort with no SortFields falls back to SortField and SortValue.
    TCols_vk fallback = sorted("M:");
    fallback.SortField = u("lsh");
    fallback.SortValue = u("desc");
    EXPECT_EQ(SortPart(fallback), u("lsh desc"));

    // Sort settings that never went through the layout file may lack a direction.
    TCols_vk ragged = sorted("M:djbh asc");
    // A field without a direction still gets its separating space, giving "ywrq ".
    ragged.SortFields << u("ywrq");
    EXPECT_EQ(SortPart(ragged), u("djbh asc,ywrq "));
}

TEST(ListQuery, PageCountAndClamp)
{
    struct Count {
        int records, size, pages;
    };
    // Pages round up, 101 at 50 being 3; a size of zero or below, or negative records, give 0.
    // INT_MAX at 2 expects 1073741824, one above INT_MAX/2, which adding size-1 before dividing
    // would overflow.
    const Count counts[] = {
        {0, 50, 0},
        {1, 50, 1},
        {50, 50, 1},
        {51, 50, 2},
        {101, 50, 3},
        {100, 0, 0},
        {100, -5, 0},
        {-3, 50, 0},
        {INT_MAX, 1, INT_MAX},
        {INT_MAX, 2, 1073741824},  // no overflow while rounding up
    };
    for (const Count& c : counts) {
        SCOPED_TRACE(testing::Message() << c.records << " at " << c.size);
        EXPECT_EQ(PageCount(c.records, c.size), c.pages);
    }

    struct Clamp {
        int page, pages, expected;
    };
    // Pages below 1 become 1 and pages past the count become the count; with 0 pages the result is
    // still 1, so an empty list shows page 1 of 0.
    const Clamp clamps[] = {
        {1, 0, 1}, {2, 0, 1},  {0, 0, 1},  // no rows: page 1 of 0
        {0, 3, 1}, {-7, 3, 1}, {2, 3, 2}, {3, 3, 3}, {4, 3, 3}, {3, 1, 1},
    };
    for (const Clamp& c : clamps) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " of " << c.pages);
        EXPECT_EQ(ClampPage(c.page, c.pages), c.expected);
    }
}

TEST(ListQuery, PageInfoLine)
{
    struct Case {
        PageState state;
        const char* plain;
    };
    // The four values read as records, page size, current page and rows on that page; the page
    // total is derived, 101 at 50 giving 3.
    const Case cases[] = {
        {{0, 50, 1, 0}, "共0条. 50条/页.共0页第1页.当前页：0条"},
        {{101, 50, 3, 1}, "共101条. 50条/页.共3页第3页.当前页：1条"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(PageInfoText(c.state), u(c.plain));
    }
    // Same digits in several numbers: each bold run is its own number.
    EXPECT_EQ(PageInfoRichText({5, 5, 1, 5}),
              u("共<b>5</b>条. <b>5</b>条/页.共<b>1</b>页第<b>1</b>页.当前页：<b>5</b>条"));
}

TEST(ListQuery, TitleClicks)
{
    struct Case {
        const char* name;
        const char* before;
        const char* field;
        const char* after;  // the sort part afterwards
        bool reload;
    };
    // In a single sort another field starts ascending in the clicked spelling, while the sort
    // field matches without case, keeps its stored spelling and flips; any direction but asc, in
    // any case, flips to asc. In a multi sort only listed fields flip, and other titles ask for no
    // reload.
    const Case cases[] = {
        {"single: another field sorts ascending", "S:lsh desc", "DJBH", "DJBH asc", true},
        {"single: same field ignoring case flips", "S:lsh desc", "LSH", "lsh asc", true},
        {"single: asc flips to desc", "S:lsh asc", "lsh", "lsh desc", true},
        {"single: ASC in capitals is ascending", "S:lsh ASC", "lsh", "lsh desc", true},
        {"single: an odd direction becomes asc", "S:lsh down", "lsh", "lsh asc", true},
        {"multi: a sort field flips", "M:djbh asc,ywrq desc", "YWRQ", "djbh asc,ywrq asc", true},
        {"multi: other titles do nothing", "M:djbh asc,ywrq desc", "lsh", "djbh asc,ywrq desc",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCols_vk cols = sorted(c.before);
        const TitleClickOutcome out = ApplyTitleClick(cols, u(c.field));
        EXPECT_EQ(SortPart(cols), u(c.after));
        EXPECT_EQ(out.reload, c.reload);
        EXPECT_TRUE(out.message.isEmpty());
    }

    // A sort type beyond the two known ones yields an error message and a reload request but
    // leaves SortField and SortValue as they were.
    TCols_vk broken = sorted("S:lsh desc");
    broken.SortType = static_cast<TSortType>(2);
    const TitleClickOutcome out = ApplyTitleClick(broken, u("djbh"));
    EXPECT_TRUE(out.reload);
    EXPECT_EQ(out.message, u("出现程序错误，请和厂商联系。错误号：201010091033"));
    EXPECT_EQ(broken.SortField, u("lsh"));
    EXPECT_EQ(broken.SortValue, u("desc"));
}

TEST(ListQuery, TitleArrows)
{
    struct Case {
        const char* name;
        const char* sort;
        QStringList captions;
    };
    // Fields match without case; asc gets ↑ and desc gets ↓, a multi sort marks each of its
    // fields, and a sort field with no column marks nothing.
    const Case cases[] = {
        {"single ascending, field ignoring case",
         "S:lsh asc",
         {u("流水号↑"), u("单据编号"), u("业务日期")}},
        {"single descending", "S:DJBH desc", {u("流水号"), u("单据编号↓"), u("业务日期")}},
        {"single ASC in capitals", "S:ywrq ASC", {u("流水号"), u("单据编号"), u("业务日期↑")}},
        {"multi: every sort field",
         "M:ywrq asc,lsh desc",
         {u("流水号↓"), u("单据编号"), u("业务日期↑")}},
        {"sort field that is no column", "S:khmc asc", {u("流水号"), u("单据编号"), u("业务日期")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCols_vk cols = sorted(c.sort);
        // Titles that already carry arrows lose them first.
        cols.ColInfos[0].CxXsm += u("↑");
        cols.ColInfos[1].CxXsm = u("单↓据编号↑");
        EXPECT_EQ(CaptionsWithSortArrows(cols), c.captions);
    }
}

TEST(ListQuery, SearchUiByColumnType)
{
    const QStringList compare = {u(">"), u("<"), u("=")};
    struct Case {
        int type;
        QStringList operators;
        int selected;
        SearchValueKind value;
        const char* format;
    };
    // Numbers and dates offer >, < and = with = preselected at index 2, text offers four text
    // operators with contains first, logical offers true or false with value entry disabled, and 6
    // or -1 get nothing with selected -1.
    const Case cases[] = {
        {sjlxZs, compare, 2, SearchValueKind::Edit, ""},
        {sjlxXs, compare, 2, SearchValueKind::Edit, ""},
        {sjlxRq, compare, 2, SearchValueKind::Date, "yyyy-MM-dd"},
        {sjlxRqsj, compare, 2, SearchValueKind::DateTime, "yyyy-MM-dd HH:mm:ss"},
        {sjlxWb, {u("包含"), u("不包含"), u("等于"), u("不等于")}, 0, SearchValueKind::Edit, ""},
        {sjlxLj, {u("=真"), u("=假")}, 0, SearchValueKind::Disabled, ""},
        {6, {}, -1, SearchValueKind::None, ""},
        {-1, {}, -1, SearchValueKind::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const SearchUi ui = SearchUiFor(c.type);
        EXPECT_EQ(ui.operators, c.operators);
        EXPECT_EQ(ui.selected, c.selected);
        EXPECT_EQ(ui.value, c.value);
        EXPECT_EQ(ui.dateFormat, u(c.format));
    }
}

TEST(ListQuery, SearchClauses)
{
    const QString notANumber = u("请输入正确的“数字”");
    const QDateTime when(QDate(2024, 3, 5), QTime(8, 9, 10));
    struct Case {
        const char* name;
        int type;
        const char* field;
        const char* op;
        const char* text;
        LogicalSearch logical;
        const char* clause;  // null: no clause
        QString message;
    };
    // Number writes a logical search as 1 or 0, Mark as the √ or × character in the column.
    const auto N = LogicalSearch::Number;
    const auto M = LogicalSearch::Mark;
    // Numbers are trimmed and must be a plain, optionally negative decimal; separators, exponents,
    // letters, double minus and trailing text give the same message and no clause. Text is
    // compared inside upper() with quotes doubled, so a quote stays inside the literal. Dates
    // ignore the typed text and format the search's date-time per type. Number and text clauses
    // start with a space, logical ones do not, and an operator the type lacks gives neither clause
    // nor message.
    const Case cases[] = {
        {"integer, blanks trimmed", sjlxZs, "sl", ">", " 12 ", N, " sl > 12", {}},
        {"decimal keeps its digits", sjlxXs, "dj", "=", "12.50", N, " dj = 12.50", {}},
        {"negative decimal", sjlxXs, "je", "<", "-0.5", N, " je < -0.5", {}},
        {"letters", sjlxZs, "sl", "=", "12a", N, nullptr, notANumber},
        {"thousands separator", sjlxXs, "je", "=", "1,000", N, nullptr, notANumber},
        {"exponent", sjlxXs, "je", "=", "1e3", N, nullptr, notANumber},
        {"empty", sjlxZs, "sl", "=", "  ", N, nullptr, notANumber},
        {"a comment start is no sign", sjlxZs, "sl", "=", "--1", N, nullptr, notANumber},
        {"text after the number", sjlxZs, "sl", "=", "1 or 1=1", N, nullptr, notANumber},
        {"the old parse-failure marker", sjlxXs, "je", "=", "-9987567899", N, nullptr, notANumber},
        {"date", sjlxRq, "ywrq", "=", "", N, " ywrq = '2024-03-05'", {}},
        {"date and time", sjlxRqsj, "zdsj", ">", "", N, " zdsj > '2024-03-05 08:09:10'", {}},
        {"contains, quote doubled",
         sjlxWb,
         "khmc",
         "包含",
         "a'b",
         N,
         " upper(khmc) like upper('%a''b%')",
         {}},
        {"does not contain",
         sjlxWb,
         "spmc",
         "不包含",
         "it's",
         N,
         " upper(spmc) not like upper('%it''s%')",
         {}},
        {"equals", sjlxWb, "khmc", "等于", " x ", N, " upper(khmc) = upper(' x ')", {}},
        {"differs, a quote cannot end the literal",
         sjlxWb,
         "khmc",
         "不等于",
         "x'; delete from spzl --",
         N,
         " upper(khmc) <> upper('x''; delete from spzl --')",
         {}},
        {"logical true as number", sjlxLj, "yjq", "=真", "", N, "yjq = 1", {}},
        {"logical false as number", sjlxLj, "yjq", "=假", "", N, "yjq = 0", {}},
        {"logical true as mark", sjlxLj, "sfqy", "=真", "", M, "sfqy = '√'", {}},
        {"logical false as mark", sjlxLj, "sfqy", "=假", "", M, "sfqy = '×'", {}},
        {"unknown type", 6, "x", "=", "1", N, nullptr,
         u("出现未经认证的数据类型，请将此错误报告给我们。编号：200911121618")},
        {"operator the type does not offer", sjlxWb, "khmc", ">", "a", N, nullptr, {}},
        {"operator with extra text", sjlxZs, "sl", "= 1 or 1", "1", N, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchClause out =
            BuildSearchClause({c.type, u(c.field), u(c.op), u(c.text), when}, c.logical);
        EXPECT_EQ(out.ok, c.clause != nullptr);
        EXPECT_EQ(out.clause, c.clause ? u(c.clause) : QString());
        EXPECT_EQ(out.message, c.message);
    }

    // trimmedText is filled even for text that is no number: "  7x " comes back as "7x".
    const SearchClause trimmed =
        BuildSearchClause({sjlxZs, u("sl"), u("="), u("  7x "), {}}, LogicalSearch::Number);
    EXPECT_EQ(trimmed.trimmedText, u("7x"));
}
