/*
 * Unit tests for the pure pieces behind the statistics windows, with no server or window involved.
 * A TonJiConditions value is filled in by hand and then passed to three functions:
 * TonJiSqlTiaoJian turns it into the text of a where clause for a given view, CheckTonJiConditions
 * returns the first refusal message or an empty string, and TonJiTiaoJianCds records it as a
 * one-row dataset for print templates. The remaining tests use TFrmXiaoSouTonJiBase's static
 * report table, its report SQL and its chart axis builder. Most expectations are exact strings, so
 * spacing inside the SQL is part of what is checked.
 */
#include <gtest/gtest.h>

#include "client/documents/printkinds.h"
#include "client/statistics/frmxiaosoutonji.h"
#include "client/statistics/tonjitiaojian.h"

using namespace zn::client;

namespace {

// Expected texts hold Chinese characters, so literals are decoded as UTF-8 before they are
// compared with a QString.
QString str(const char* s)
{
    return QString::fromUtf8(s);
}

// Only the period is set, 2011-03-01 to 2011-03-31. Every other condition keeps its default, so
// the result is the base clause that the other tests extend.
TonJiConditions March()
{
    TonJiConditions c;
    c.start = QDate(2011, 3, 1);
    c.end = QDate(2011, 3, 31);
    return c;
}

// Both views carry the same two parts in a different order: lines put the date range first, and
// documents put yx = 1 first. The missing space after "<=" is part of the expected text.
TEST(TonJiSqlTiaoJian, EachViewBeginsAsItsQueriesExpect)
{
    EXPECT_EQ(TonJiSqlTiaoJian(March(), TonJiView::Lines),
              str(" where ywrq >= '2011-03-01' and ywrq <='2011-03-31' and yx = 1"));
    EXPECT_EQ(TonJiSqlTiaoJian(March(), TonJiView::Documents),
              str(" where yx = 1 and ywrq >= '2011-03-01' and ywrq <='2011-03-31'"));
}

// Each case changes one group of conditions, and only the text added after the plain March head
// for that view is compared. The head and the tail are therefore tested apart.
TEST(TonJiSqlTiaoJian, ConditionsInTheirOrder)
{
    struct Case {
        const char* name;
        void (*set)(TonJiConditions&);
        TonJiView view;
        const char* tail;
    };
    const Case cases[] = {
        {"settled", [](TonJiConditions& c) { c.settled = true; }, TonJiView::Documents,
         " and yjq = 1"},
        {"unsettled and unaudited",
         [](TonJiConditions& c) {
             c.settled = false;
             c.audited = false;
         },
         TonJiView::Documents, " and yjq = 0 and sh is null"},
        {"audited", [](TonJiConditions& c) { c.audited = true; }, TonJiView::Lines,
         " and sh is not null"},
        {"customer with an apostrophe",
         [](TonJiConditions& c) {
             c.partner.on = true;
             c.partner.relation = QStringLiteral("等于");
             // A single quote in a name is doubled in the SQL literal, so O'Brien becomes
             // 'O''Brien'.
             c.partner.name = QStringLiteral("O'Brien");
         },
         TonJiView::Documents, " and upper(khmc) =upper('O''Brien')"},
        {"names in lower case find them in capitals",
         [](TonJiConditions& c) {
             c.handler.on = true;
             c.handler.relation = QStringLiteral("包含");
             c.handler.name = QStringLiteral("tom");
         },
         TonJiView::Lines, " and upper(jsr)  like upper('%tom%')"},
        {"overall names in upper case",
         [](TonJiConditions& c) {
             c.partner.on = true;
             c.partner.relation = QStringLiteral("包含");
             // The overall view upper-cases the column but not the typed text, so the pattern
             // keeps "ABC" exactly as entered. The detail cases above wrap both sides in upper().
             c.partner.name = QStringLiteral("ABC");
         },
         TonJiView::Overall, " and upper(khmc)  like '%ABC%'"},
        {"handler category with its subtree",
         [](TonJiConditions& c) {
             c.handler.on = true;
             c.handler.byName = false;
             c.handler.code = QStringLiteral("A");
             // With withChildren set, the prepared set list goes into an in (...) test on the
             // category column. Without it, as in the next case, the single code is compared with
             // "=".
             c.handler.set = QStringLiteral("'A','A01','A02'");
             c.handler.withChildren = true;
         },
         TonJiView::Lines, " and YGLBBH in ('A','A01','A02')"},
        {"partner category alone",
         [](TonJiConditions& c) {
             c.partner.on = true;
             c.partner.byName = false;
             c.partner.code = QStringLiteral("K01");
         },
         TonJiView::Lines, " and WLDWLBBH = 'K01'"},
        {"product name and model",
         [](TonJiConditions& c) {
             c.product.on = true;
             c.product.nameOn = true;
             c.product.nameRelation = QStringLiteral("不包含");
             c.product.name = QStringLiteral("螺丝");
             c.product.modelOn = true;
             c.product.modelRelation = QStringLiteral("不等于");
             c.product.model = QStringLiteral("M6");
         },
         TonJiView::Lines,
         " and upper(spmc)  not like upper('%螺丝%') and upper(xhgg) <>upper('M6')"},
        {"no product part on headers",
         [](TonJiConditions& c) {
             c.product.on = true;
             // On the Documents view the product group adds nothing, even when it is switched on
             // with a code.
             c.product.byProduct = false;
             c.product.code = QStringLiteral("S1");
         },
         TonJiView::Documents, ""},
        {"hidden group ignored",
         [](TonJiConditions& c) {
             // A group that is not visible adds no condition, even though it is switched on and
             // has a name.
             c.partner.visible = false;
             c.partner.on = true;
             c.partner.relation = QStringLiteral("等于");
             c.partner.name = QStringLiteral("x");
         },
         TonJiView::Lines, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TonJiConditions c = March();
        k.set(c);
        // The head comes from the unchanged March conditions with the same view, so
        // sql.mid(head.size()) is exactly the text this case added.
        const QString head = TonJiSqlTiaoJian(March(), k.view);
        const QString sql = TonJiSqlTiaoJian(c, k.view);
        // ASSERT rather than EXPECT, because slicing off the head only means something when the
        // SQL really begins with it.
        ASSERT_TRUE(sql.startsWith(head)) << sql.toStdString();
        EXPECT_EQ(sql.mid(head.size()), str(k.tail));
    }
}

// The checks run in a fixed order and the first failing one gives the message. Each step repairs
// the earlier fault and leaves a later one to be reported next.
TEST(CheckTonJiConditions, FirstRefusalWins)
{
    TonJiConditions c = March();
    EXPECT_EQ(CheckTonJiConditions(c), QString());
    // An end date equal to the start date passes. Only an end before the start is refused.
    c.end = c.start;
    EXPECT_EQ(CheckTonJiConditions(c), QString()) << "equal dates are a period";
    c.end = c.start.addDays(-1);
    EXPECT_EQ(CheckTonJiConditions(c), str("统计时间段中止日应该大于等于起日！"));
    c = March();
    c.partner.on = true;
    // A name made only of spaces counts as empty. The handler category is also left missing here,
    // to show that the partner check is reported first.
    c.partner.name = QStringLiteral("  ");
    c.handler.on = true;
    c.handler.byName = false;
    EXPECT_EQ(CheckTonJiConditions(c), str("选择了按往来单位名统计，则单位名称不能为空！"));
    c.partner.name = QStringLiteral("甲");
    EXPECT_EQ(CheckTonJiConditions(c), str("选择了按经手人分类统计，则必须指定经手人分类！"));
    c.handler.code = QStringLiteral("A");
    c.product.on = true;
    // A product group that is on with an empty name is refused by the name check.
    EXPECT_EQ(CheckTonJiConditions(c), str("选择了按商品名统计，则商品名不能为空！"))
        << "the name is needed even with only the model ticked";
    // Hiding the product group removes its check, so the same conditions now pass.
    c.product.visible = false;
    EXPECT_EQ(CheckTonJiConditions(c), QString());
}

// The conditions become one row of named fields. Groups that are on but unused write placeholder
// texts, and a hidden group leaves its fields null.
TEST(TonJiTiaoJianCds, RecordsWhatWasChosenAndNotWhatWasNot)
{
    TonJiConditions c = March();
    // settled false is written as the unsettled text, while audited, which is never set here, is
    // written as the no-limit text.
    c.settled = false;
    c.partner.on = true;
    c.partner.relation = QStringLiteral("包含");
    c.partner.name = QStringLiteral("建材");
    c.handler.on = true;
    c.handler.byName = false;
    // The handler is chosen by category, so its name fields hold placeholders and its category
    // field holds the path. withChildren is stored as a boolean.
    c.handler.path = QStringLiteral("销售部");
    c.handler.withChildren = true;
    c.product.visible = false;
    const zn::data::MemDataSet cds = TonJiTiaoJianCds(c);
    ASSERT_EQ(cds.rowCount(), 1);
    const auto at = [&](const char* field) {
        return cds.value(0, cds.fieldIndex(QString::fromLatin1(field)));
    };
    EXPECT_EQ(at("QiRi").toDate(), QDate(2011, 3, 1));
    EXPECT_EQ(at("ZangKuanZuangTai").toString(), str("未结清"));
    EXPECT_EQ(at("SenHeZuangTai").toString(), str("不限"));
    EXPECT_EQ(at("WangLaiDanWeiMinGx").toString(), str("包含"));
    EXPECT_EQ(at("WangLaiDanWeiMin").toString(), str("建材"));
    EXPECT_EQ(at("WangLaiDanWeiFenLei").toString(), str("不限"));
    EXPECT_EQ(at("JinSouRenMinGx").toString(), str("无"));
    EXPECT_EQ(at("JinSouRenMin").toString(), str("不限"));
    EXPECT_EQ(at("JinSouRenFenLei").toString(), str("销售部"));
    EXPECT_TRUE(at("JinSouRenHanZiLei").toBool());
    EXPECT_TRUE(at("PinMin").isNull()) << "a hidden group writes nothing";
    // Templates read the record by caption.
    EXPECT_EQ(TonJiTiaoJianAliases().value(str("往来单位名称条件方式")),
              QStringLiteral("WangLaiDanWeiMinGx"));
}

// The report table has exactly eleven entries. For each one, the print window found from its kind
// must equal the one it names, and it must have a column layout.
TEST(XiaoSouReports, ElevenReportsWithTheirKindsAndPrintWindows)
{
    const auto& reports = TFrmXiaoSouTonJiBase::Reports();
    ASSERT_EQ(reports.size(), 11);
    for (const auto& r : reports) {
        SCOPED_TRACE(r.className.toStdString());
        EXPECT_EQ(PrintClassOfKind(r.kind), r.printClass);
        EXPECT_NE(r.columns, nullptr);
    }
}

TEST(XiaoSouReports, AverageOfAZeroQuantityGroupIsEmptyNotAnError)
{
    using T = TFrmXiaoSouTonJiBase;
    // With a product in the conditions the report reads the lines.
    TonJiConditions c = March();
    c.product.on = true;
    c.product.nameOn = true;
    c.product.nameRelation = str("等于");
    c.product.name = str("螺丝");
    // A product condition makes the report read the line table shdmxst. The case expression yields
    // null for a group whose quantities sum to zero, so the average is empty instead of a division
    // by zero.
    EXPECT_EQ(T::ReportSql(T::Family::MinXi, T::By::Customer, c).toStdString(),
              std::string("select min(khmc) rq, sum(sl) zsl, case when sum(sl) = 0 then null else "
                          "sum(je) / sum(sl) end pjj, sum(je) zje  from shdmxst  where ywrq >= "
                          "'2011-03-01' and ywrq <='2011-03-31' and yx = 1 and upper(spmc) "
                          "=upper('螺丝') group by "
                          "upper(khmc) order by upper(khmc) asc"));
}

// Grouping and ordering use upper(), so names differing only in case form one row. The label uses
// min() of the stored values. A product label is the name plus a space and the model; coalesce
// keeps the name alone when the model is null.
TEST(XiaoSouReports, NamesAreGroupedIgnoringCaseAndShownAsStored)
{
    using T = TFrmXiaoSouTonJiBase;
    struct Case {
        T::Family family;
        T::By by;
        const char* columns;  // from "select " to " rq,"
        const char* tail;     // from " group by"
    };
    const Case cases[] = {
        {T::Family::MinXi, T::By::Customer, "select min(khmc) rq,",
         " group by upper(khmc) order by upper(khmc) asc"},
        {T::Family::ZenTi, T::By::Customer, "select min(khmc) rq,",
         " group by upper(khmc) order by upper(khmc) asc"},
        {T::Family::MinXi, T::By::Handler, "select min(jsr) rq,",
         " group by upper(jsr) order by upper(jsr) asc"},
        {T::Family::ZenTi, T::By::Handler, "select min(jsr) rq,",
         " group by upper(jsr) order by upper(jsr) asc"},
        {T::Family::MinXi, T::By::Product, "select min(spmc) || coalesce(' ' || min(xhgg), '') rq,",
         " group by upper(spmc), upper(xhgg) order by upper(spmc), upper(xhgg) asc"},
    };
    // Only the select start and the group/order tail are compared; the middle of the SQL differs
    // between families.
    for (const Case& c : cases) {
        const QString sql = T::ReportSql(c.family, c.by, March());
        EXPECT_TRUE(sql.startsWith(str(c.columns))) << sql.toStdString();
        EXPECT_TRUE(sql.endsWith(str(c.tail))) << sql.toStdString();
    }
}

// ChartPeriods returns one label per day, month or year of the range. For each label it also gives
// the index of the matching row, or -1 where no row exists. For a By that is not a period, and for
// an inverted range, the rows are used as they stand.
TEST(XiaoSouReports, ChartListsEveryPeriodOfTheRange)
{
    using T = TFrmXiaoSouTonJiBase;
    struct Case {
        const char* name;
        T::By by;
        QDate start;
        QDate end;
        QStringList rows;
        QStringList labels;
        QList<int> shown;
    };
    // Example, months case: the range runs from 2025-11-15 to 2026-02-01, giving four month
    // labels. The rows arrive as Feb then Nov, so Nov maps to row 1, Feb to row 0 and the two
    // months between to -1.
    const Case cases[] = {
        {"days with a gap",
         T::By::Day,
         QDate(2011, 2, 27),
         QDate(2011, 3, 2),
         {str("2011-02-28"), str("2011-03-02")},
         {str("2011-02-27"), str("2011-02-28"), str("2011-03-01"), str("2011-03-02")},
         {-1, 0, -1, 1}},
        {"months across a year, from mid-month",
         T::By::Month,
         QDate(2025, 11, 15),
         QDate(2026, 2, 1),
         {str("2026年2月"), str("2025年11月")},
         {str("2025年11月"), str("2025年12月"), str("2026年1月"), str("2026年2月")},
         {1, -1, -1, 0}},
        {"years far apart",
         T::By::Year,
         QDate(2023, 6, 1),
         QDate(2026, 1, 1),
         {str("2023年"), str("2026年")},
         {str("2023年"), str("2024年"), str("2025年"), str("2026年")},
         {0, -1, -1, 1}},
        {"nothing sold",
         T::By::Month,
         QDate(2011, 1, 1),
         QDate(2011, 2, 28),
         {},
         {str("2011年1月"), str("2011年2月")},
         {-1, -1}},
        {"customers: the rows as they are",
         T::By::Customer,
         QDate(2011, 1, 1),
         QDate(2011, 12, 31),
         {str("Acme"), str("东方")},
         {str("Acme"), str("东方")},
         {0, 1}},
        {"an inverted range lists the rows",
         T::By::Day,
         QDate(2011, 3, 2),
         QDate(2011, 3, 1),
         {str("2011-03-01")},
         {str("2011-03-01")},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const T::ChartAxis axis = T::ChartPeriods(c.by, c.start, c.end, c.rows);
        EXPECT_EQ(axis.labels, c.labels);
        EXPECT_EQ(axis.rows, c.shown);
    }
}

// With no product condition, the monthly detail reads the note headers (shdzbst) and sums their
// per-note line totals mxsl and mxje. It skips notes with mxts not above zero and groups by the
// year and month of ywrq.
TEST(XiaoSouReports, DetailWithoutAProductSumsTheNotesLineTotals)
{
    using T = TFrmXiaoSouTonJiBase;
    const QString sql = T::ReportSql(T::Family::MinXi, T::By::Month, March());
    EXPECT_TRUE(
        sql.contains(str("sum(mxsl) zsl, case when sum(mxsl) = 0 then null else "
                         "sum(mxje) / sum(mxsl) end pjj, sum(mxje) zje  from shdzbst  "
                         "where ywrq >= '2011-03-01' and ywrq <='2011-03-31' and yx = 1 "
                         "and mxts > 0 group by extract(year from ywrq)")))
        << sql.toStdString();
    // By product it cannot.
    EXPECT_TRUE(
        T::ReportSql(T::Family::MinXi, T::By::Product, March()).contains(str("from shdmxst")));
    // The overall monthly label is built as year, 年, month and 月, and the amount column is the sum
    // of the note amounts djje.
    EXPECT_TRUE(T::ReportSql(T::Family::ZenTi, T::By::Month, March())
                    .contains(str("|| '年' || cast(extract(month from ywrq) as varchar(2)) || "
                                  "'月' rq, sum(djje) djze")));
}

}  // namespace
