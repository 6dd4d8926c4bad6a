/*
 * Table-driven tests of the report expression language. Each case is parsed, bound against
 * NoteFixture's context and evaluated, and the result is compared with the value's text or a
 * fragment of its error. The cases pin down precedence, exact decimal arithmetic, text and date
 * rules, the forms a name may take, function lookup, parse errors and bounded nesting. Later tests
 * bind once and then move rows or feed band totals through accumulateRows, so evaluation reads
 * state that the context gathered after binding. The last test covers TextTemplate, which
 * evaluates bracketed expressions inside literal text.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/report/expression.h"
#include "platform/report/texttemplate.h"
#include "reportfixture.h"

using namespace zn::report;
using zn::report::test::NoteFixture;
using zn::report::test::str;

namespace {

// error defaults to false, so cases written with two fields expect a value.
struct Case {
    const char* expression;
    const char* expected;  // the value's text, or a fragment of the error
    bool error = false;
};

class Expressions : public testing::Test {
protected:
    // Registered before any test binds, so calls to them resolve. The first reads the variable
    // through bindName and nameValue and gives 15. The second throws, to show that an exception
    // from a function becomes an error value carrying its message.
    Expressions()
    {
        f.ctx.functions().add(str("f最少打印行"), [this](std::span<const Value>) {
            return f.ctx.nameValue(f.ctx.bindName(QString(), str("最少条目数"), nullptr));
        });
        f.ctx.functions().add(
            str("出错"), [](std::span<const Value>) -> Value { throw std::runtime_error("boom"); });
    }

    // Binding resolves names against the context before evaluation; without it, names are errors
    // and calls give 0, as UnboundNamesAreErrorsAndCallsZero shows.
    Value eval(const char* text)
    {
        Expression e = Expression::parse(str(text));
        e.bind(f.ctx);
        return e.evaluate(f.ctx);
    }

    // ASSERT stops a case that gets the wrong kind of value, so an error is not then compared as
    // text; errors match by substring because their messages carry more than the fragment.
    void check(const Case& c)
    {
        SCOPED_TRACE(c.expression);
        const Value v = eval(c.expression);
        if (c.error) {
            ASSERT_TRUE(v.isError()) << v.toText().toStdString();
            EXPECT_TRUE(v.errorText().contains(str(c.expected))) << v.errorText().toStdString();
        } else {
            ASSERT_FALSE(v.isError()) << v.errorText().toStdString();
            EXPECT_EQ(v.toText(), str(c.expected));
        }
    }

    NoteFixture f;
};

TEST_F(Expressions, Precedence)
{
    // & shares the level of + and and runs left to right. So 'a' & 1 + 2 is ('a' & 1) + 2 = "a12",
    // and 2 * 3 & 4 is 6 & 4 = "64". not binds looser than = but tighter than or. and/or skip
    // their right side once the result is decided, so 1 / 0 is not reached. Keywords ignore case,
    // and an empty or blank expression gives an empty value rather than an error.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-2 * 3 + 10", "4"},
        {"- -2", "2"},
        {"2 - 3 - 4", "-5"},
        {"8 / 2 / 2", "2"},
        {"2 * 3 = 6", "True"},
        {"1 + 1 = 2 and 2 < 1 or 3 > 2", "True"},
        {"not 1 = 2", "True"},
        {"not 1 = 1 or 1 = 1", "True"},
        {"NOT 1 = 1 AND 1 = 1", "False"},
        {"1 = 1 or 1 / 0 = 1", "True"},
        {"1 = 2 and 1 / 0 = 1", "False"},
        {"'a' & 1 + 2", "a12"},
        {"1 + 2 & 'a'", "3a"},
        {"2 * 3 & 4", "64"},
        {"1 < 2 = true", "True"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(Expressions, ExactDecimals)
{
    // Arithmetic is exact decimal. An exact quotient keeps at least the dividend's places: 10 / 4
    // gives 2.5 and 10.00 / 4 gives 2.50. An inexact one shows 10 places, so 2 / 3 gives
    // 0.6666666667. Products add scales, so 0.05 × 0.05 gives 0.0025. Going past the 64-bit range,
    // or writing a literal too large for it, is an error, yet subtraction still reaches the
    // smallest 64-bit value.
    const Case cases[] = {
        {"0.1 + 0.2", "0.3"},
        {"0.1 + 0.2 = 0.3", "True"},
        {"1 / 3", "0.3333333333"},
        {"2 / 3", "0.6666666667"},
        {"-2 / 3", "-0.6666666667"},
        {"10 / 4", "2.5"},
        {"10.00 / 4", "2.50"},
        {"1.5 * 1.5", "2.25"},
        {"0.05 * 0.05", "0.0025"},
        {"主表.应收金额 * 2", "2469.00"},
        {"主表.折扣 + 0.2", "0.3"},  // a double field counts as the decimal it shows
        {"1 / 0", "除数为零", true},
        {"主表.应收金额 / 0.00", "除数为零", true},
        {"9223372036854775807 + 1", "超出", true},
        {"99999999999999999999", "太大", true},
        {"-9223372036854775807 - 1", "-9223372036854775808"},
        {"0.000000001 / 1000000000", "0.000000000"},  // below 10 decimals, at the operands' scale
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(Expressions, TextsDatesAndComparisons)
{
    // + joins texts, and a non-numeric text with a number, while text that parses as a number
    // takes part in * ('5' * 2 is 10). A doubled quote inside a literal stands for one quote. A
    // date plus a number moves by days, and a date minus a date gives days. The NULL remark equals
    // '', acts as 0 for + and as empty text for &. iif evaluates only the chosen branch, and 0
    // counts as false.
    const Case cases[] = {
        {"'a' + 'b'", "ab"},
        {"'单价' + 3", "单价3"},
        {"'it''s'", "it's"},
        {"\"双\"\"引号\"", "双\"引号"},
        {"'5' * 2", "10"},
        {"'abc' * 2", "不是数字", true},
        {"'abc' < 'abd'", "True"},
        {"'10' < '9'", "True"},  // two texts compare as text
        {"'10' > 9", "True"},    // against a number, as a number
        {"1.50 = 1.5", "True"},
        {"主表.业务日期 = '2024-03-05'", "True"},
        {"主表.业务日期 < [Date]", "True"},
        {"主表.业务日期 + 30", "2024-04-04"},
        {"[Date] - 主表.业务日期", "301"},
        {"主表.备注 = ''", "True"},
        {"主表.备注 + 1", "1"},
        {"主表.备注 & 'x'", "x"},
        {"iif(1 > 2, 'a', 'b')", "b"},
        {"iif(主表.备注 = '', '无', 主表.备注)", "无"},
        {"iif(1 = 1, 1, 1 / 0)", "1"},
        {"IIF(0, 1 / 0, 2)", "2"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(Expressions, NamesInEveryForm)
{
    // A field may be named by caption or field name, the field name in any case, with or without
    // brackets, quotes or spaces around the dot. A bare caption is found without its data set.
    // Built-ins answer to [Page], page and [Page#]. A name that resolves nowhere is an error
    // naming it. Inside an iif branch that is not taken it does no harm, because the error shows
    // only on evaluation.
    const Case cases[] = {
        {"[主表.\"单据编号\"]", "SHD-0001"},
        {"主表.单据编号", "SHD-0001"},
        {"主表.\"单据编号\"", "SHD-0001"},
        {"[ 主表 . 单据编号 ]", "SHD-0001"},
        {"主表.DJBH", "SHD-0001"},
        {"主表.djbh", "SHD-0001"},
        {"单据编号", "SHD-0001"},
        {"[单据编号]", "SHD-0001"},
        {"最少条目数 + 1", "16"},
        {"[Page] & '/' & [TotalPages]", "2/7"},
        {"page", "2"},
        {"[Page#]", "2"},
        {"[Line]", "4"},
        {"从表.品名", "螺丝"},
        {"主表.不存在", "不存在", true},
        {"无此表.单据编号", "无此表", true},
        {"不存在的名字", "不存在的名字", true},
        {"'合计' + 主表.不存在", "不存在", true},
        {"iif(1 = 1, 2, 主表.不存在)", "2"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(Expressions, FunctionsByNameIgnoringCase)
{
    // Function names ignore case, and an unknown function gives 0 instead of an error. Round takes
    // halves away from zero: 2.345 gives 2.35, -2.345 gives -2.35, and 2.5 gives 3. Abs keeps the
    // scale of 3.10, and Length counts characters. An error in an argument passes through the
    // call, and a call with no arguments to Round is an error.
    const Case cases[] = {
        {"nosuch(1, 2) + 1", "1"},
        {"NoSuch()", "0"},
        {"F最少打印行()", "15"},
        {"f最少打印行() - 1", "14"},
        {"Round(2.345, 2)", "2.35"},
        {"round(-2.345, 2)", "-2.35"},
        {"Round(2.5)", "3"},
        {"Abs(-3.10)", "3.10"},
        {"Trim('  a ')", "a"},
        {"Length('送货单')", "3"},
        {"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
        {"FormatDateTime('yyyy年M月d日', 主表.业务日期)", "2024年3月5日"},
        {"Abs(1 / 0)", "除数为零", true},
        {"出错()", "boom", true},
        {"Round()", "参数", true},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(Expressions, FaultsBecomeErrorValues)
{
    // Each text is malformed in a different way, including an iif with two arguments and a SUM
    // whose second argument is not a band. Parsing must flag each one, and evaluating it must
    // still return an error value whose text carries the fragment shared by parse messages.
    const char* bad[] = {"1 +",       "(1 + 2",
                         "'abc",      "1 2",
                         "[主表.",    "[主表.]",
                         "iif(1, 2)", "主表.单据编号.x",
                         "1 ! 2",     "SUM(从表.金额, 1)",
                         "and 1",     "f(1,",
                         "[a[b]]",    "主表.",
                         "1 = = 2",   "#"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        const Expression e = Expression::parse(str(text));
        EXPECT_TRUE(e.hasParseError());
        const Value v = eval(text);
        ASSERT_TRUE(v.isError());
        EXPECT_TRUE(v.errorText().contains(str("个字符"))) << v.errorText().toStdString();
    }
}

TEST_F(Expressions, NestingIsBoundedInsteadOfExhaustingTheStack)
{
    // Deep parentheses, long runs of unary minus or not, and a chain of 5000 additions are each
    // rejected as parse errors instead of being recursed into.
    const QString deep = QString(10000, u'(') + u'1' + QString(10000, u')');
    EXPECT_TRUE(Expression::parse(deep).hasParseError());
    QString chain = str("1");
    for (int i = 0; i < 5000; ++i)
        chain += str(" + 1");
    EXPECT_TRUE(Expression::parse(chain).hasParseError());
    EXPECT_TRUE(Expression::parse(QString(10000, u'-') + u'1').hasParseError());
    EXPECT_TRUE(Expression::parse(str("not ").repeated(10000) + u'1').hasParseError());

    // A chain of 150 additions stays within the limit and evaluates to 151 without binding, since
    // it names nothing.
    QString fine = str("1");
    for (int i = 0; i < 150; ++i)
        fine += str(" + 1");
    Expression e = Expression::parse(fine);
    EXPECT_EQ(e.evaluate(f.ctx).toText(), str("151"));
}

TEST_F(Expressions, UnboundNamesAreErrorsAndCallsZero)
{
    // Without bind, a field name evaluates to an error and even a registered function gives 0, so
    // functions are looked up at bind time.
    const Expression e = Expression::parse(str("主表.单据编号"));
    EXPECT_TRUE(e.evaluate(f.ctx).isError());
    EXPECT_EQ(Expression::parse(str("f最少打印行()")).evaluate(f.ctx).toText(), str("0"));
}

TEST_F(Expressions, BoundOnceEvaluatedPerRow)
{
    // Bound once; each evaluate reads the row set just before it. & sits below *, so the value is
    // name & ':' & (quantity × amount). Row 0 gives 3 × 10.50 = 31.50, and the NULL amount gives
    // 0. Row -1, before the first row, gives an empty name and 0.
    Expression e = Expression::parse(str("从表.品名 & ':' & 从表.数量 * 从表.金额"));
    e.bind(f.ctx);
    QStringList out;
    for (int row = -1; row < f.lines.rowCount(); ++row) {
        f.ctx.setRow(f.lineSet, row);
        out << e.evaluate(f.ctx).toText();
    }
    EXPECT_EQ(out, QStringList({str(":0"), str("螺丝:31.50"), str("垫片:1.25"), str("扳手:0"),
                                str("钳子:400.00")}));
}

TEST_F(Expressions, TotalsOverTheRowsOfABand)
{
    // Over the amounts 10.50, 1.25, NULL and 100.00, COUNT of the band is 4 rows but COUNT of the
    // field is 3. AVG divides 111.75 by 3, giving 37.25, while SUM / COUNT divides by 4, giving
    // 27.9375. The weighted sum is 31.50 + 1.25 + 0 + 400.00 = 432.75. MasterData1 is never fed,
    // so SUM, COUNT and AVG give 0 and MIN gives empty.
    const Case cases[] = {
        {"SUM(从表.金额, DetailData1)", "111.75"},
        {"sum(从表.金额)", "111.75"},  // no band: every band the layout feeds
        {"COUNT(DetailData1)", "4"},
        {"COUNT(从表.金额, DetailData1)", "3"},  // NULLs are not counted
        {"AVG(从表.金额, DetailData1)", "37.25"},
        {"MIN(从表.金额, DetailData1)", "1.25"},
        {"MAX(从表.品名, DetailData1)", "钳子"},
        {"SUM(从表.数量 * 从表.金额, DetailData1)", "432.75"},
        {"SUM(从表.金额, DetailData1) / COUNT(DetailData1)", "27.9375"},
        {"'合计：' + SUM(从表.金额, [DetailData1])", "合计：111.75"},
        {"SUM(从表.金额, MasterData1)", "0"},
        {"COUNT(MasterData1)", "0"},
        {"AVG(从表.金额, MasterData1)", "0"},
        {"MIN(从表.金额, MasterData1)", ""},
        {"SUM(从表.品名, DetailData1)", "不是数字", true},
        {"SUM(从表.不存在, DetailData1)", "不存在", true},
    };
    // Every expression is bound before any row is fed; the vector keeps them in step with cases
    // for tracing.
    std::vector<Expression> bound;
    for (const Case& c : cases) {
        bound.push_back(Expression::parse(str(c.expression)));
        bound.back().bind(f.ctx);
    }
    // Feeds every line row into DetailData1; the check after it expects the line set back on row
    // 0.
    accumulateRows(f.ctx, f.lineSet, str("DetailData1"));
    EXPECT_EQ(f.ctx.row(f.lineSet), 0);
    for (size_t i = 0; i < bound.size(); ++i) {
        SCOPED_TRACE(cases[i].expression);
        const Value v = bound[i].evaluate(f.ctx);
        if (cases[i].error) {
            ASSERT_TRUE(v.isError()) << v.toText().toStdString();
            EXPECT_TRUE(v.errorText().contains(str(cases[i].expected)))
                << v.errorText().toStdString();
        } else {
            ASSERT_FALSE(v.isError()) << v.errorText().toStdString();
            EXPECT_EQ(v.toText(), str(cases[i].expected));
        }
    }
}

TEST_F(Expressions, TotalsResetByScope)
{
    // The scope in force at bind time ties each SUM to a reset group.
    f.ctx.setAggregateScope(1);  // say a page footer
    Expression page = Expression::parse(str("SUM(从表.金额, DetailData1)"));
    page.bind(f.ctx);
    f.ctx.setAggregateScope(2);  // the report summary
    Expression all = Expression::parse(str("SUM(从表.金额, DetailData1)"));
    all.bind(f.ctx);
    // Both totals collect the four rows, 111.75. Resetting scope 1 clears only page's total.
    // Feeding row 3 again then adds 100.00 to both, giving 100.00 and 211.75. resetAllAggregates
    // clears every scope.
    accumulateRows(f.ctx, f.lineSet, str("DetailData1"));
    f.ctx.resetAggregates(1);
    f.ctx.setRow(f.lineSet, 3);
    f.ctx.accumulate(str("DetailData1"));
    EXPECT_EQ(page.evaluate(f.ctx).toText(), str("100.00"));
    EXPECT_EQ(all.evaluate(f.ctx).toText(), str("211.75"));
    f.ctx.resetAllAggregates();
    EXPECT_EQ(all.evaluate(f.ctx).toText(), str("0"));
}

TEST_F(Expressions, TotalsWithoutABandTakeTheFootersBand)
{
    // Set before binding, so the SUM without a band takes DetailData1; rows fed into DetailData2
    // leave it at 0.
    f.ctx.setDefaultAggregateBand(str("DetailData1"));
    Expression total = Expression::parse(str("SUM(从表.金额)"));
    total.bind(f.ctx);
    accumulateRows(f.ctx, f.lineSet, str("DetailData2"));
    EXPECT_EQ(total.evaluate(f.ctx).toText(), str("0"));
    accumulateRows(f.ctx, f.lineSet, str("DetailData1"));
    EXPECT_EQ(total.evaluate(f.ctx).toText(), str("111.75"));
}

TEST_F(Expressions, UsesTellsWhatWaitsForTheLastPage)
{
    // uses() answers from the parsed form alone, with nothing bound, for expressions and templates
    // alike.
    EXPECT_TRUE(Expression::parse(str("[Page] & '/' & [TotalPages]")).uses(Builtin::TotalPages));
    EXPECT_FALSE(Expression::parse(str("[Page]")).uses(Builtin::TotalPages));
    EXPECT_TRUE(TextTemplate(str("共 [TotalPages] 页")).uses(Builtin::TotalPages));
}

struct TextCase {
    const char* text;
    DisplayFormat format;
    // Passed with format to ValueFormatter; a zero result is shown as empty text.
    bool hideZero;
    const char* expected;
};

TEST_F(Expressions, TextTemplatesEvaluatePiecewise)
{
    using K = DisplayFormat::Kind;
    // Only bracketed parts are expressions, and the rest is copied. The format applies to each
    // expression's value: 1234.5 becomes 1,234.50, and dates follow the pattern. A bracket inside
    // a quoted literal, an unclosed [ or empty brackets all stay as text. A field error is printed
    // in place of its expression, and the text after it remains.
    const DisplayFormat money{K::Number, str("#,##0.00")};
    const TextCase cases[] = {
        {"合计：[SUM(从表.金额, DetailData1)] 元", money, false, "合计：111.75 元"},
        {"第 [Page] 页 共 [TotalPages] 页", {}, false, "第 2 页 共 7 页"},
        {"[主表.\"单据编号\"]", {}, false, "SHD-0001"},
        {"应收：[主表.应收金额] 元", money, false, "应收：1,234.50 元"},
        {"[主表.应收金额 - 主表.应收金额]", money, true, ""},
        {"日期：[主表.业务日期]", {K::Date, str("yyyy年M月d日")}, false, "日期：2024年3月5日"},
        {"[iif(主表.备注 = '', '（无）', 主表.备注)]", {}, false, "（无）"},
        {"['[x]']", {}, false, "[x]"},
        {"数组[0", {}, false, "数组[0"},
        {"[] 与 [ ]", {}, false, "[] 与 [ ]"},
        {"无表达式", {}, false, "无表达式"},
        {"[主表.不存在] 后文", {}, false, "数据集“主表”中没有字段“不存在” 后文"},
        {"", {}, false, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        TextTemplate t(str(c.text));
        t.bind(f.ctx);
        // Only the SUM case needs rows fed, after its bind; the other cases read the fixture's
        // rows directly.
        if (QString(str(c.text)).contains(str("SUM")))
            accumulateRows(f.ctx, f.lineSet, str("DetailData1"));
        EXPECT_EQ(t.evaluate(f.ctx, ValueFormatter(c.format, c.hideZero)), str(c.expected));
    }
    // Neither bound nor formatted: a parse error needs neither, and its message replaces the
    // bracketed part.
    const TextTemplate broken(str("值：[1 +]"));
    const QString shown = broken.evaluate(f.ctx);
    EXPECT_TRUE(shown.startsWith(str("值：表达式“1 +”第 "))) << shown.toStdString();
}

}  // namespace
