/*
 * Layout tests for reports. Hand-built data sets are fed, with template fixtures or templates
 * built in code, through LayoutReport, and the resulting pages of text boxes are checked. Golden
 * tests compare a text dump of each document with a checked-in reference, then spot-check page
 * numbers, totals, padding and row heights by finding text boxes. Parameterised pagination cases
 * use a page whose body holds six 1000-high bands. Each document is reduced to a one-line summary,
 * so expected strings show exactly where bands break. Further tests cover page-header print rules,
 * faults shown in place, and caller variables overriding template ones.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include "platform/report/layout.h"
#include "platform/report/templatexml.h"
#include "reportfixture.h"
#include "testsupport.h"

using namespace zn::report;
using zn::data::Decimal;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;
using zn::report::test::str;

// Fonts need a GUI application; this main takes the place of the shared one.
int main(int argc, char** argv)
{
    // The offscreen platform lets the GUI application start without a display unless the
    // environment already picks a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before any test runs and alive until they all finish, so every layout has font
    // metrics available.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

QString here(const QString& relative)
{
    // Resolved against this source's directory, so fixtures and references are found whatever the
    // working directory.
    return QDir(zn::test::sourceDir(__FILE__)).filePath(relative);
}

ReportTemplate fixture(const char* name)
{
    QString error;
    const auto t = loadTemplateFile(here(u"fixtures/" + str(name)), &error);
    // A load failure is reported but does not stop the test, which carries on with an empty
    // template.
    EXPECT_TRUE(t) << error.toStdString();
    return t.value_or(ReportTemplate{});
}

// Compares a document's dump with its checked-in reference, naming the first line that differs.
void expectGolden(const Document& doc, const char* name)
{
    const QString path = here(u"golden/" + str(name));
    const QByteArray dump = DumpDocument(doc).toUtf8();
    // With ZN_UPDATE_GOLDEN set, the dump is written over the reference first, so the comparison
    // that follows passes.
    if (qEnvironmentVariableIsSet("ZN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(zn::test::writeFile(path, dump));
    }
    const QByteArray golden = zn::test::readFile(path);
    if (dump == golden)
        return;
    const QList<QByteArray> got = dump.split('\n');
    const QList<QByteArray> want = golden.split('\n');
    // line counts the leading lines that match. A side that ends there is shown as (end), and the
    // message gives line + 1, counting from one.
    qsizetype line = 0;
    while (line < got.size() && line < want.size() && got[line] == want[line])
        ++line;
    ADD_FAILURE() << name << " differs from its reference at line " << line + 1
                  << ":\n  got:  " << (line < got.size() ? got[line].toStdString() : "(end)")
                  << "\n  want: " << (line < want.size() ? want[line].toStdString() : "(end)")
                  << "\nIf the change is intended, regenerate the references with\n  "
                  << "ZN_UPDATE_GOLDEN=1 " << testing::internal::GetArgvs()[0]
                  << " --gtest_filter=LayoutGolden.*";
}

std::vector<const TextBox*> textBoxes(const Page& page)
{
    // Keeps page order and skips every primitive that is not a TextBox.
    std::vector<const TextBox*> out;
    for (const Primitive& p : page.items)
        if (const auto* t = std::get_if<TextBox>(&p))
            out.push_back(t);
    return out;
}

QStringList texts(const Page& page)
{
    QStringList out;
    for (const TextBox* t : textBoxes(page))
        out << t->text();
    return out;
}

// The first text box of the page whose text starts with `prefix`.
const TextBox* findText(const Page& page, const QString& prefix)
{
    for (const TextBox* t : textBoxes(page))
        if (t->text().startsWith(prefix))
            return t;
    return nullptr;
}

Decimal money(const QString& shown)
{
    // Removes thousands separators, so "1,234.50" parses as 1234.50; text that still fails becomes
    // -1, which no expected amount equals.
    QString plain = shown;
    plain.remove(u',');
    return Decimal::fromString(plain).value_or(Decimal(-1, 0));
}

// ---- the delivery note: two notes of 18 and 3 lines, the second padded to 8

struct DeliveryData {
    MemDataSet header, lines, company;
    DataContext ctx;

    DeliveryData()
    {
        header.addField(FieldDef{str("DJBH"), FieldType::String, 20, 0, {}});
        header.addField(FieldDef{str("KHMC"), FieldType::String, 40, 0, {}});
        header.addField(FieldDef{str("YWRQ"), FieldType::Date, 0, 0, {}});
        header.addField(FieldDef{str("BZ"), FieldType::String, 100, 0, {}});
        header.addField(FieldDef{str("ZDR"), FieldType::String, 10, 0, {}});
        header.appendRow({str("SHD-20240305-001"), str("东方五金商行"), QDate(2024, 3, 5),
                          str("货到付款，请当面点清"), str("王小明")});
        header.appendRow({str("SHD-20240306-002"), str("华南建材有限公司"), QDate(2024, 3, 6),
                          QString(), str("李红")});

        lines.addField(FieldDef{str("DJBH"), FieldType::String, 20, 0, {}});
        lines.addField(FieldDef{str("PM"), FieldType::String, 60, 0, {}});
        lines.addField(FieldDef{str("SL"), FieldType::Int32, 0, 0, {}});
        lines.addField(FieldDef{str("DJ"), FieldType::Decimal, 0, 2, {}});
        lines.addField(FieldDef{str("JE"), FieldType::Decimal, 0, 2, {}});
        lines.addField(FieldDef{str("BZ"), FieldType::String, 20, 0, {}});
        const char* names[] = {"六角螺栓 M8×40", "平垫圈 M8",     "弹簧垫圈 M8",
                               "膨胀螺丝 M10",   "自攻螺钉 4×25", "铆钉 4×10"};
        for (int i = 0; i < 18; ++i) {
            const int qty = 1 + (i * 7) % 20;
            const qint64 price = 350 + (i * 1130) % 9000;  // cents
            QString name = str(names[i % 6]);
            if (i == 4)
                name =
                    str("不锈钢六角法兰面螺栓 M12×60（304 材质，带尼龙防松螺母和平垫，"
                        "整箱 200 套）");
            const bool gift = i == 9;
            lines.appendRow({str("SHD-20240305-001"), name, qty,
                             QVariant::fromValue(Decimal(gift ? 0 : price, 2)),
                             QVariant::fromValue(Decimal(gift ? 0 : price * qty, 2)),
                             i == 2 ? str("加急") : QString()});
        }
        // The second note's three amounts, 650.00 + 360.00 + 450.00, total the 1,460.00 that the
        // golden test looks for.
        lines.appendRow({str("SHD-20240306-002"), str("水泥 42.5 级"), 20,
                         QVariant::fromValue(Decimal(3250, 2)),
                         QVariant::fromValue(Decimal(65000, 2)), QString()});
        lines.appendRow({str("SHD-20240306-002"), str("河沙（吨）"), 3,
                         QVariant::fromValue(Decimal(12000, 2)),
                         QVariant::fromValue(Decimal(36000, 2)), QString()});
        lines.appendRow({str("SHD-20240306-002"), str("红砖"), 1000,
                         QVariant::fromValue(Decimal(45, 2)),
                         QVariant::fromValue(Decimal(45000, 2)), QString()});

        company.addField(FieldDef{str("gsm"), FieldType::String, 50, 0, {}});
        company.addField(FieldDef{str("GSDZ"), FieldType::String, 50, 0, {}});
        company.addField(FieldDef{str("DH"), FieldType::String, 20, 0, {}});
        company.appendRow({str("泽摩商贸"), str("广州市天河区五金街 8 号"), str("020-12345678")});

        ctx.addDataSet(str("主表"), &header,
                       {{str("单据编号"), str("DJBH")},
                        {str("客户名称"), str("KHMC")},
                        {str("业务日期"), str("YWRQ")},
                        {str("备注"), str("BZ")},
                        {str("制单人"), str("ZDR")}});
        ctx.addDataSet(str("从表"), &lines,
                       {{str("单据编号"), str("DJBH")},
                        {str("品名"), str("PM")},
                        {str("数量"), str("SL")},
                        {str("单价"), str("DJ")},
                        {str("金额"), str("JE")},
                        {str("备注"), str("BZ")}});
        ctx.addDataSet(str("系统设置"), &company);
        // Both the variable and the function give 8, the row count that the second note's padding
        // reaches.
        ctx.setVariable(str("最少条目数"), Value::integer(8));
        ctx.functions().add(str("f最少打印行"),
                            [](std::span<const Value>) { return Value::integer(8); });
        ctx.setBuiltin(Builtin::Date, Value::date(QDate(2024, 3, 6)));
    }
};

// ---- the reconciliation list: 120 notes of four customers

struct ReconciliationData {
    MemDataSet rows, conditions;
    DataContext ctx;
    QList<QPair<QString, Decimal>> perCustomer;  // in print order
    Decimal total;

    // Rows come grouped by customer. The customer index i × 4 / count puts rows 0–29 with the
    // first customer, 30–59 with the second, and so on for 120 rows. Each due amount is 5000 + (i
    // × 7919) mod 250000 cents, so row 1 owes 129.19. Every third row is paid in full; the rest
    // show zero paid. Business dates cycle through 28 consecutive days.
    explicit ReconciliationData(int count = 120)
    {
        rows.addField(FieldDef{str("DJBH"), FieldType::String, 20, 0, {}});
        rows.addField(FieldDef{str("YWRQ"), FieldType::Date, 0, 0, {}});
        rows.addField(FieldDef{str("KHMC"), FieldType::String, 40, 0, {}});
        rows.addField(FieldDef{str("YSJE"), FieldType::Decimal, 0, 2, {}});
        rows.addField(FieldDef{str("YISJE"), FieldType::Decimal, 0, 2, {}});
        const QStringList customers{str("东方五金商行"), str("华南建材有限公司"), str("利民商行"),
                                    str("新兴装饰工程部")};
        for (int i = 0; i < count; ++i) {
            const int c = i * int(customers.size()) / count;
            const QString& customer = customers[c];
            const qint64 cents = 5000 + (qint64(i) * 7919) % 250000;
            const Decimal due(cents, 2);
            rows.appendRow({QStringLiteral("SHD-2024%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                            QDate(2024, 3, 1).addDays(i % 28), customer, QVariant::fromValue(due),
                            QVariant::fromValue(i % 3 == 0 ? due : Decimal(0, 2))});
            // A new pair starts whenever the customer changes, which relies on the rows being
            // grouped, so perCustomer follows print order.
            if (perCustomer.isEmpty() || perCustomer.last().first != customer)
                perCustomer.append({customer, Decimal(0, 2)});
            perCustomer.last().second = perCustomer.last().second + due;
            total = total + due;
        }
        conditions.addField(FieldDef{str("QSRQ"), FieldType::Date, 0, 0, {}});
        conditions.addField(FieldDef{str("ZZRQ"), FieldType::Date, 0, 0, {}});
        conditions.appendRow({QDate(2024, 3, 1), QDate(2024, 3, 31)});
        ctx.addDataSet(str("主表"), &rows,
                       {{str("单据编号"), str("DJBH")},
                        {str("业务日期"), str("YWRQ")},
                        {str("客户名称"), str("KHMC")},
                        {str("应收金额"), str("YSJE")},
                        {str("已收金额"), str("YISJE")}});
        ctx.addDataSet(str("统计条件"), &conditions,
                       {{str("起始日期"), str("QSRQ")}, {str("终止日期"), str("ZZRQ")}});
    }
};

// ---- the two-up form: three notes, two beside each other on a sheet

struct TwoUpData {
    MemDataSet header, lines, company;
    DataContext ctx;

    // Fields are named by their captions, so no aliases are given. The three notes have 2, 6 and 4
    // lines, and line i of each is worth 12.50 × (i + 1).
    TwoUpData()
    {
        header.addField(FieldDef{str("单据编号"), FieldType::String, 20, 0, {}});
        header.addField(FieldDef{str("客户名称"), FieldType::String, 40, 0, {}});
        header.addField(FieldDef{str("业务日期"), FieldType::Date, 0, 0, {}});
        lines.addField(FieldDef{str("单据编号"), FieldType::String, 20, 0, {}});
        lines.addField(FieldDef{str("品名"), FieldType::String, 40, 0, {}});
        lines.addField(FieldDef{str("数量"), FieldType::Int32, 0, 0, {}});
        lines.addField(FieldDef{str("金额"), FieldType::Decimal, 0, 2, {}});
        const int counts[] = {2, 6, 4};
        for (int n = 0; n < 3; ++n) {
            const QString number = QStringLiteral("SHD-%1").arg(n + 1);
            header.appendRow(
                {number, QStringLiteral("客户%1").arg(QChar(u'甲' + n)), QDate(2024, 3, 10 + n)});
            for (int i = 0; i < counts[n]; ++i)
                lines.appendRow({number, QStringLiteral("货品%1-%2").arg(n + 1).arg(i + 1), i + 1,
                                 QVariant::fromValue(Decimal(1250 * (i + 1), 2))});
        }
        company.addField(FieldDef{str("gsm"), FieldType::String, 50, 0, {}});
        company.appendRow({str("泽摩商贸")});
        ctx.addDataSet(str("主表"), &header);
        ctx.addDataSet(str("从表"), &lines);
        ctx.addDataSet(str("系统设置"), &company);
    }
};

TEST(LayoutGolden, DeliveryNote)
{
    DeliveryData data;
    QString error;
    const Document doc = LayoutReport(fixture("delivery.fr3"), data.ctx, {}, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    expectGolden(doc, "delivery.txt");

    // The first note takes two pages and the second one, so three in all.
    ASSERT_EQ(doc.pages.size(), 3u);
    // Numbers restart with the second note, and [TotalPages] counts that note's pages.
    EXPECT_TRUE(texts(doc.pages[0]).contains(str("第 1 页 共 2 页")));
    EXPECT_TRUE(texts(doc.pages[1]).contains(str("第 2 页 共 2 页")));
    EXPECT_TRUE(texts(doc.pages[2]).contains(str("第 1 页 共 1 页")));
    // The line header comes again on the note's second page; the note header does not.
    EXPECT_TRUE(texts(doc.pages[1]).contains(str("品名")));
    EXPECT_EQ(findText(doc.pages[1], str("客户：")), nullptr);

    // The total under the lines carries its exact value; the first note's 18 lines.
    Decimal first(0, 2);
    for (int r = 0; r < 18; ++r)
        first = first + data.lines.value(r, 4).value<Decimal>();
    const TextBox* count = findText(doc.pages[1], str("合计（18 项）"));
    ASSERT_NE(count, nullptr);
    // The total is the box on the count label's row that carries a number. Both its exact Decimal
    // and its shown text must equal the summed amounts of the first note.
    const TextBox* sum = nullptr;
    for (const TextBox* t : textBoxes(doc.pages[1]))
        if (t->rect.y() == count->rect.y() && t->number)
            sum = t;
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->number->compare(first), 0);
    EXPECT_EQ(money(sum->text()).compare(first), 0);
    EXPECT_EQ(sum->numberFormat, str("#,##0.00"));
    EXPECT_TRUE(texts(doc.pages[1]).contains(str("大额")));

    // The second note: 3 lines padded with 5 blank bordered rows up to 8, then the total.
    const QStringList third = texts(doc.pages[2]);
    EXPECT_TRUE(third.contains(str("合计（3 项）")));
    EXPECT_TRUE(third.contains(str("1,460.00")));
    EXPECT_TRUE(third.contains(str("大额")));
    // Padding rows are the empty boxes at x = 1000 with a visible left border: 8 rows minus 3
    // lines leaves 5.
    int blankRows = 0;
    for (const TextBox* t : textBoxes(doc.pages[2]))
        if (t->rect.x() == 1000 && t->lines.isEmpty() && t->left.isVisible())
            ++blankRows;
    EXPECT_EQ(blankRows, 5);
    EXPECT_FALSE(third.contains(str("备注：")));  // the empty remark is not shown
}

TEST(LayoutGolden, DeliveryNoteRowGrowsWithItsLongestCell)
{
    DeliveryData data;
    const Document doc = LayoutReport(fixture("delivery.fr3"), data.ctx);
    ASSERT_FALSE(doc.pages.empty());
    // The long name wraps to at least two lines, and every one of the row's six boxes takes that
    // height.
    const TextBox* name = findText(doc.pages[0], str("不锈钢"));
    ASSERT_NE(name, nullptr);
    EXPECT_GE(name->lines.size(), 2);
    EXPECT_GT(name->rect.height(), 600);
    // Every cell of that row reaches the same bottom, so the borders meet.
    int cells = 0;
    for (const TextBox* t : textBoxes(doc.pages[0])) {
        if (t->rect.y() != name->rect.y())
            continue;
        ++cells;
        EXPECT_EQ(t->rect.height(), name->rect.height()) << t->text().toStdString();
    }
    EXPECT_EQ(cells, 6);
    // The gift line: no price or amount, the iif's text instead of the remark.
    const QStringList first = texts(doc.pages[0]);
    EXPECT_TRUE(first.contains(str("赠品")));
    // No box reads 0.00, so the gift's zero price and amount are not printed.
    EXPECT_FALSE(first.contains(str("0.00")));
}

TEST(LayoutGolden, ReconciliationList)
{
    ReconciliationData data;
    QString error;
    const Document doc = LayoutReport(fixture("reconciliation.fr3"), data.ctx, {}, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    expectGolden(doc, "reconciliation.txt");
    ASSERT_GE(doc.pages.size(), 3u);

    // Page totals add up to the report's total; group subtotals are each customer's sum.
    Decimal pages(0, 2);
    QStringList subtotals;
    for (const Page& page : doc.pages) {
        const auto boxes = textBoxes(page);
        for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
            if (boxes[i]->text() == str("本页合计："))
                pages = pages + *boxes[i + 1]->number;
            if (boxes[i]->text().startsWith(str("小计")))
                subtotals << boxes[i + 1]->text();
        }
        EXPECT_TRUE(texts(page).contains(str("单据编号")));  // the header on every page
        EXPECT_FALSE(texts(page).contains(str("0.00")));     // hidden zeros
    }
    EXPECT_EQ(pages.compare(data.total), 0) << pages.toString().toStdString();
    QStringList expected;
    // Both sides pass through money() and toString, so the printed thousands separators do not
    // count as a difference.
    for (const auto& [customer, sum] : data.perCustomer)
        expected << money(sum.toString()).toString();
    QStringList got;
    for (const QString& s : subtotals)
        got << money(s).toString();
    EXPECT_EQ(got, expected);
    const TextBox* grand = findText(doc.pages.back(), str("总计（120 张）"));
    ASSERT_NE(grand, nullptr);
    const QStringList last = texts(doc.pages.back());
    // The last page shows its own number as the page count.
    EXPECT_TRUE(last.contains(str("第 %1 页 共 %1 页").arg(doc.pages.size())));
}

TEST(LayoutGolden, TwoUpContinuousForm)
{
    TwoUpData data;
    QString error;
    const Document doc = LayoutReport(fixture("twoup.fr3"), data.ctx, {}, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    expectGolden(doc, "twoup.txt");
    ASSERT_EQ(doc.pages.size(), 2u);
    // Two notes share a sheet at the same height, the second 11250 + 600 to the right of the
    // first, and the third starts the next sheet at the first's x.
    EXPECT_EQ(doc.pages[0].width, 24100);
    EXPECT_EQ(doc.pages[0].height, 9310);
    // Notes one and two side by side, the third on the next sheet's left.
    const TextBox* one = findText(doc.pages[0], str("SHD-1"));
    const TextBox* two = findText(doc.pages[0], str("SHD-2"));
    const TextBox* three = findText(doc.pages[1], str("SHD-3"));
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(two->rect.y(), one->rect.y());
    EXPECT_EQ(two->rect.x() - one->rect.x(), 11250 + 600);
    EXPECT_EQ(three->rect.x(), one->rect.x());
}

// ---- pagination: a master row with its lines on a page of 6 bands of body

QString summary(const Document& doc)
{
    // Reduces a document to its text-box texts. An empty box shows as _, boxes on a page are
    // joined by spaces and pages by " | ", e.g. "PH M1 1 2 | PH 3 2/2".
    QStringList pages;
    for (const Page& page : doc.pages) {
        QStringList items;
        for (const TextBox* t : textBoxes(page))
            items << (t->lines.isEmpty() ? str("_") : t->text());
        pages << items.join(u' ');
    }
    return pages.join(str(" | "));
}

struct PaginationCase {
    const char* name;
    int lines = 0;
    int secondLines = -1;  // lines of a second master row; -1: one master row only
    // An expression text for the detail band's minimum row count; empty means none.
    const char* minRows = "";
    int footerHeight = 0;
    bool keepFooter = false;
    // Both starts a new page for each master row and restarts page numbers with it.
    bool restart = false;
    bool detailHeader = false;
    const char* expected = "";
};

TextObject textObject(const char* content, int width, int height)
{
    // Every object is 4000 wide and as high as its band.
    TextObject t;
    t.width = width;
    t.height = height;
    t.text = str(content);
    t.borders.left.visible = true;
    return t;
}

Band bandOf(BandKind kind, const char* name, int height, const char* content)
{
    Band b;
    b.kind = kind;
    b.name = str(name);
    b.height = height;
    // A null content leaves the band without objects.
    if (content)
        b.objects.emplace_back(textObject(content, 4000, height));
    return b;
}

// Body: 10000 high less 2 × 1000 margins, 1000 page header and 1000 page footer; 1000 a band.
ReportTemplate paginationTemplate(const PaginationCase& c)
{
    ReportTemplate t;
    t.page.paperName.clear();
    t.page.width = 10000;
    t.page.height = 10000;
    t.page.margins = Margins{1000, 1000, 1000, 1000};
    t.bands.push_back(bandOf(BandKind::PageHeader, "PageHeader1", 1000, "PH"));
    Band master = bandOf(BandKind::MasterData, "MasterData1", 1000, "M[主表.no]");
    master.dataSet = str("主表");
    master.newPagePerRow = c.restart;
    master.restartPageNumbers = c.restart;
    t.bands.push_back(master);
    if (c.detailHeader) {
        Band h = bandOf(BandKind::DetailHeader, "DetailHeader1", 1000, "H");
        h.repeatOnEveryPage = true;
        t.bands.push_back(h);
    }
    Band detail = bandOf(BandKind::DetailData, "DetailData1", 1000, "[从表.n]");
    detail.dataSet = str("从表");
    // Each master row shows only its own lines.
    detail.filter = str("从表.no = 主表.no");
    detail.minRowCount = str(c.minRows);
    t.bands.push_back(detail);
    if (c.footerHeight > 0) {
        Band f = bandOf(BandKind::DetailFooter, "DetailFooter1", c.footerHeight, "F");
        // A kept footer pulls the band before it along when it has to move to the next page.
        f.keepWithPrevious = c.keepFooter;
        t.bands.push_back(f);
    }
    t.bands.push_back(bandOf(BandKind::PageFooter, "PageFooter1", 1000, "[Page]/[TotalPages]"));
    return t;
}

// Master 1 gets lines numbered 1 to lines, and master 2, when asked for, 1 to secondLines. Data
// sets and context are local to this call, and the Document is returned by value.
Document layoutCase(const PaginationCase& c, QString* error = nullptr)
{
    MemDataSet masters, lines;
    masters.addField(FieldDef{str("no"), FieldType::Int32, 0, 0, {}});
    lines.addField(FieldDef{str("no"), FieldType::Int32, 0, 0, {}});
    lines.addField(FieldDef{str("n"), FieldType::Int32, 0, 0, {}});
    masters.appendRow({1});
    for (int i = 1; i <= c.lines; ++i)
        lines.appendRow({1, i});
    if (c.secondLines >= 0) {
        masters.appendRow({2});
        for (int i = 1; i <= c.secondLines; ++i)
            lines.appendRow({2, i});
    }
    DataContext ctx;
    ctx.addDataSet(str("主表"), &masters);
    ctx.addDataSet(str("从表"), &lines);
    return LayoutReport(paginationTemplate(c), ctx, {}, error);
}

class Pagination : public testing::TestWithParam<PaginationCase> {};

TEST_P(Pagination, PutsBandsOnPages)
{
    QString error;
    EXPECT_EQ(summary(layoutCase(GetParam(), &error)), str(GetParam().expected));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layout, Pagination, testing::Values(
    PaginationCase{.name = "NoLines", .lines = 0,
        .expected = "PH M1 1/1"},
    PaginationCase{.name = "OneLine", .lines = 1,
        .expected = "PH M1 1 1/1"},
    PaginationCase{.name = "LinesFillExactlyOnePage", .lines = 5,
        .expected = "PH M1 1 2 3 4 5 1/1"},
    PaginationCase{.name = "OneLineFewer", .lines = 4,
        .expected = "PH M1 1 2 3 4 1/1"},
    PaginationCase{.name = "OneLineMore", .lines = 6,
        .expected = "PH M1 1 2 3 4 5 1/2 | PH 6 2/2"},
    PaginationCase{.name = "ThreeLinesPaddedTo15", .lines = 3, .minRows = "15",
        .expected = "PH M1 1 2 3 _ _ 1/3 | PH _ _ _ _ _ _ 2/3 | PH _ _ _ _ 3/3"},
    PaginationCase{.name = "PaddingBelowTheLineCountAddsNothing", .lines = 3, .minRows = "2",
        .expected = "PH M1 1 2 3 1/1"},
    PaginationCase{.name = "FooterFitsWhatIsLeft", .lines = 3, .footerHeight = 1500,
        .expected = "PH M1 1 2 3 F 1/1"},
    PaginationCase{.name = "FooterTallerThanWhatIsLeftMovesOn", .lines = 4, .footerHeight = 1500,
        .expected = "PH M1 1 2 3 4 1/2 | PH F 2/2"},
    PaginationCase{.name = "KeptFooterTakesTheLastLineAlong", .lines = 4, .footerHeight = 1500,
        .keepFooter = true,
        .expected = "PH M1 1 2 3 1/2 | PH 4 F 2/2"},
    PaginationCase{.name = "KeptFooterTakesTheLastPaddingRowAlong", .lines = 2, .minRows = "5",
        .footerHeight = 1500, .keepFooter = true,
        .expected = "PH M1 1 2 _ _ 1/2 | PH _ F 2/2"},
    PaginationCase{.name = "FooterTallerThanAPageIsCut", .lines = 1, .footerHeight = 9000,
        .expected = "PH M1 1 1/2 | PH F 2/2"},
    PaginationCase{.name = "DetailHeaderRepeats", .lines = 6, .detailHeader = true,
        .expected = "PH M1 H 1 2 3 4 1/2 | PH H 5 6 2/2"},
    PaginationCase{.name = "TotalPagesPerMasterRow", .lines = 6, .secondLines = 1,
        .restart = true,
        .expected = "PH M1 1 2 3 4 5 1/2 | PH 6 2/2 | PH M2 1 1/1"},
    PaginationCase{.name = "MasterRowsWithoutRestartShareNumbers", .lines = 6, .secondLines = 1,
        .expected = "PH M1 1 2 3 4 5 1/2 | PH 6 M2 1 2/2"}),
    [](const testing::TestParamInfo<PaginationCase>& info) { return info.param.name; });
// clang-format on

TEST(Layout, BandTallerThanAPageIsCutAtThePageEnd)
{
    // The 9000 footer exceeds the 6000 body, so on the second page it is cut to the whole body:
    // from 2000, under margin and page header, to 8000, where the page footer begins.
    PaginationCase c;
    c.lines = 1;
    c.footerHeight = 9000;
    const Document doc = layoutCase(c);
    ASSERT_EQ(doc.pages.size(), 2u);
    const TextBox* footer = findText(doc.pages[1], str("F"));
    ASSERT_NE(footer, nullptr);
    // Starts under the page header and ends where the page footer begins.
    EXPECT_EQ(footer->rect.y(), 2000);
    EXPECT_EQ(footer->rect.y() + footer->rect.height(), 8000);
}

TEST(Layout, PageHeaderPrintsOnThePagesItsRuleNames)
{
    struct Case {
        PrintOn rule;
        const char* expected;
    };
    // Only the page header's rule changes. Under NotFirstPage the first page has no header, so the
    // body gains 1000 and all six lines fit beside the master. That single page is then also the
    // first, and it prints no header.
    const Case cases[] = {
        {PrintOn::AllPages, "PH M1 1 2 3 4 5 1/2 | PH 6 2/2"},
        {PrintOn::FirstPage, "PH M1 1 2 3 4 5 1/2 | 6 2/2"},
        {PrintOn::LastPage, "M1 1 2 3 4 5 1/2 | PH 6 2/2"},
        {PrintOn::NotLastPage, "PH M1 1 2 3 4 5 1/2 | 6 2/2"},
        {PrintOn::NotFirstPage, "M1 1 2 3 4 5 6 1/1"},
    };
    for (const Case& c : cases) {
        PaginationCase p;
        p.lines = 6;
        ReportTemplate t = paginationTemplate(p);
        t.bands.front().printOn = c.rule;
        MemDataSet masters, lines;
        masters.addField(FieldDef{str("no"), FieldType::Int32, 0, 0, {}});
        lines.addField(FieldDef{str("no"), FieldType::Int32, 0, 0, {}});
        lines.addField(FieldDef{str("n"), FieldType::Int32, 0, 0, {}});
        masters.appendRow({1});
        for (int i = 1; i <= 6; ++i)
            lines.appendRow({1, i});
        DataContext ctx;
        ctx.addDataSet(str("主表"), &masters);
        ctx.addDataSet(str("从表"), &lines);
        EXPECT_EQ(summary(LayoutReport(t, ctx)), str(c.expected)) << int(c.rule);
    }
}

// A master text naming a missing field and a band bound to a missing data set do not stop layout.
// The error text names the missing set, the lines still print, and the master box shows its error
// in place.
TEST(Layout, FaultsShowInPlaceAndTheRestIsLaidOut)
{
    PaginationCase c;
    c.lines = 2;
    ReportTemplate t = paginationTemplate(c);
    std::get<TextObject>(t.bands[1].objects[0]).text = str("M[主表.nosuch]");
    Band orphan = bandOf(BandKind::MasterData, "MasterData2", 1000, "x");
    orphan.dataSet = str("没有这个");
    t.bands.push_back(orphan);
    MemDataSet masters, lines;
    masters.addField(FieldDef{str("no"), FieldType::Int32, 0, 0, {}});
    lines.addField(FieldDef{str("no"), FieldType::Int32, 0, 0, {}});
    lines.addField(FieldDef{str("n"), FieldType::Int32, 0, 0, {}});
    masters.appendRow({1});
    lines.appendRow({1, 1});
    lines.appendRow({1, 2});
    DataContext ctx;
    ctx.addDataSet(str("主表"), &masters);
    ctx.addDataSet(str("从表"), &lines);
    QString error;
    const Document doc = LayoutReport(t, ctx, {}, &error);
    EXPECT_TRUE(error.contains(str("没有这个"))) << error.toStdString();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList shown = texts(doc.pages[0]);
    EXPECT_TRUE(shown.contains(str("1")));
    EXPECT_TRUE(shown.contains(str("2")));
    const TextBox* master = findText(doc.pages[0], str("M"));
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->text().contains(str("nosuch"))) << master->text().toStdString();
}

TEST(Layout, TemplateVariablesYieldToTheCallers)
{
    PaginationCase c;
    c.lines = 1;
    c.minRows = "最少条目数";
    ReportTemplate t = paginationTemplate(c);
    // The template sets the variable to 1 + 2, so with no caller value the detail pads to 3 rows;
    // a caller's 5 overrides it. Each run builds fresh data sets and context.
    t.variables.push_back(Variable{str("最少条目数"), str("1 + 2")});
    for (const auto& [set, rows] : {std::pair{false, 3}, std::pair{true, 5}}) {
        MemDataSet masters, lines;
        masters.addField(FieldDef{str("no"), FieldType::Int32, 0, 0, {}});
        lines.addField(FieldDef{str("no"), FieldType::Int32, 0, 0, {}});
        lines.addField(FieldDef{str("n"), FieldType::Int32, 0, 0, {}});
        masters.appendRow({1});
        lines.appendRow({1, 1});
        DataContext ctx;
        ctx.addDataSet(str("主表"), &masters);
        ctx.addDataSet(str("从表"), &lines);
        if (set)
            ctx.setVariable(str("最少条目数"), Value::integer(5));
        const Document doc = LayoutReport(t, ctx);
        ASSERT_EQ(doc.pages.size(), 1u);
        // Page header, master, the rows, page footer.
        EXPECT_EQ(textBoxes(doc.pages[0]).size(), std::size_t(rows + 3)) << set;
    }
}

}  // namespace
