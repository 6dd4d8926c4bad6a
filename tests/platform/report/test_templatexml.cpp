/*
 * Tests the XML reader and writer for report templates: readTemplate, writeTemplate,
 * loadTemplateFile and saveTemplateFile. Small helpers build text objects, pens and bands, and
 * richTemplate builds one template that touches every band kind and many non-default properties.
 * The tests compare the writer's output byte for byte with a stored fixture and check that reading
 * then writing gives the same template and the same bytes. They also cover saving and loading
 * files, dropping characters XML cannot hold, and refusing truncated, mutated and malformed input.
 * Every refusal must give a message that starts with "第 " and the line number.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <random>

#include "platform/report/templatexml.h"
#include "reportfixture.h"
#include "testsupport.h"

using namespace zn::report;

namespace {

// Every literal in this file is UTF-8 and many hold Chinese text, so they all pass through here to
// become QStrings.
QString str(const char* s)
{
    return QString::fromUtf8(s);
}

QString fixturePath(const char* name)
{
    // The path comes from __FILE__ through sourceDir, so the fixture is found next to this source
    // file and not in the current working directory.
    return QDir(zn::test::sourceDir(__FILE__)).filePath(u"fixtures/" + str(name));
}

// Only the name, the geometry and the content are set. Every other property keeps TextObject's
// default, so callers change what a test needs after this returns.
TextObject text(const char* name, int left, int top, int width, int height, const char* content)
{
    TextObject t;
    t.name = str(name);
    t.left = left;
    t.top = top;
    t.width = width;
    t.height = height;
    t.text = str(content);
    return t;
}

// Defaults to a solid black pen, so callers give only the width unless the colour or style
// matters.
Pen pen(int width, QColor color = QColor(0, 0, 0), LineStyle style = LineStyle::Solid)
{
    Pen p;
    p.width = width;
    p.color = color;
    p.style = style;
    return p;
}

// The band gets a kind, a name and a height and nothing else. Kind-specific properties such as
// dataSet are set by the caller.
Band band(BandKind kind, const char* name, int height)
{
    Band b;
    b.kind = kind;
    b.name = str(name);
    b.height = height;
    return b;
}

// A delivery note on a continuous form, using every band kind and every property that differs
// from its default somewhere.
ReportTemplate richTemplate()
{
    ReportTemplate t;
    t.name = str("送货单（连续纸）");
    // Sizes are in hundredths of a millimetre: the paper named 241×93.1 is 24100 by 9310. The A5
    // test below agrees, giving 21000 for 210 mm.
    t.page.paperName = str("241×93.1");
    t.page.width = 24100;
    t.page.height = 9310;
    t.page.orientation = Orientation::Landscape;
    t.page.margins = {500, 300, 450, 0};
    t.page.columns = 2;
    t.page.columnGap = 250;
    t.dataSets = {
        {str("主表"), {str("单据编号"), str("客户名称"), str("业务日期"), str("应收金额")}},
        {str("从表"), {str("品名"), str("数量"), str("单价"), str("金额")}},
        {str("系统设置"), {str("gsm"), str("GSDZ"), str("DH")}}};

    Style title;
    title.name = str("标题");
    // The font size is in tenths of a point, so 160 is 16 pt. The StylesFillWhatObjectsLeaveOut
    // test reads fontSize="10.5" as 105.
    title.font = {str("黑体"), 160, true, false, false, false};
    title.hAlign = HAlign::Center;
    title.vAlign = VAlign::Center;
    Style cell;
    cell.name = str("表格");
    cell.font.size = 105;
    cell.borders.left = {true, pen(10)};
    cell.borders.top = {true, pen(10)};
    cell.borders.right = {true, pen(10)};
    // This bottom border differs from the other three in width, colour and line style, so each
    // part of a border has to be written and read back on its own.
    cell.borders.bottom = {true, pen(25, QColor(0x33, 0x66, 0x99), LineStyle::Dash)};
    cell.fill = QColor(0xf0, 0xf0, 0xf0);
    cell.color = QColor(0x20, 0x20, 0x20);
    t.styles = {title, cell};
    // A variable with a null value checks that an empty value survives the round trip and is not
    // lost or turned into something else.
    t.variables = {{str("最少条目数"), str("10")}, {str("备注"), QString()}};

    Band pageHeader = band(BandKind::PageHeader, "PageHeader1", 1500);
    pageHeader.printOn = PrintOn::NotLastPage;
    TextObject company = text("Memo1", 0, 0, 23000, 800, "[系统设置.\"gsm\"]送货单");
    // Once the style is applied, the underline set next differs from the style. The writer must
    // record that one property on the object itself, because it writes only what differs from the
    // style.
    applyStyle(company, title);
    company.font.underline = true;  // over the style
    pageHeader.objects.push_back(company);
    LineObject rule;
    rule.name = str("Line1");
    rule.left = 0;
    rule.top = 1400;
    rule.width = 23000;
    rule.pen = pen(30, QColor(0xcc, 0, 0), LineStyle::DashDot);
    pageHeader.objects.push_back(rule);
    ImageObject logo;
    logo.name = str("Logo");
    logo.left = 21000;
    logo.width = 2000;
    logo.height = 1400;
    logo.file = str("logo.png");
    logo.fit = ImageFit::Stretch;
    pageHeader.objects.push_back(logo);

    Band title1 = band(BandKind::ReportTitle, "ReportTitle1", 600);
    title1.canShrink = true;
    title1.visibleIf = str("[Page] = 1");
    title1.child = str("Child1");
    TextObject address =
        text("Memo2", 0, 0, 12000, 600, "地址：[系统设置.GSDZ]  电话：[系统设置.DH]");
    address.canGrow = true;
    address.canShrink = true;
    address.wordWrap = false;
    address.padding = 0;
    title1.objects.push_back(address);
    Band child = band(BandKind::Child, "Child1", 400);
    // The CR LF pair, the leading spaces, the ampersand, the angle brackets and the double quotes
    // must all be escaped on writing and come back exactly.
    child.objects.push_back(text("Memo3", 0, 0, 5000, 400, "第二行\r\n  缩进 & <尖括号> \"引号\""));

    Band groupHeader = band(BandKind::GroupHeader, "GroupHeader1", 600);
    groupHeader.groupExpression = str("主表.客户名称");
    groupHeader.repeatOnEveryPage = true;
    groupHeader.startNewPage = true;
    Band masterHeader = band(BandKind::MasterHeader, "MasterHeader1", 500);
    masterHeader.repeatOnEveryPage = true;
    Band master = band(BandKind::MasterData, "MasterData1", 1200);
    master.dataSet = str("主表");
    master.newPagePerRow = true;
    master.restartPageNumbers = true;
    master.filter = str("主表.应收金额 <> 0");
    TextObject date = text("Memo4", 0, 0, 4000, 500, "[主表.业务日期]");
    date.format = {DisplayFormat::Kind::Date, str("yyyy年M月d日")};
    date.visibleIf = str("not (主表.业务日期 = '')");
    master.objects.push_back(date);
    RectObject box;
    box.name = str("Frame");
    box.top = 600;
    box.width = 23000;
    box.height = 600;
    // This pen colour has an alpha of 0x80, which checks that transparency survives in the colour
    // encoding.
    box.pen = pen(5, QColor(0x10, 0x20, 0x30, 0x80));
    box.fill = QColor(255, 255, 200);
    master.objects.push_back(box);

    Band detailHeader = band(BandKind::DetailHeader, "DetailHeader1", 500);
    detailHeader.repeatOnEveryPage = true;
    TextObject head = text("Memo5", 0, 0, 3000, 500, "品名");
    applyStyle(head, cell);
    // The object drops a border its style has. On reading, that border must not be filled back in
    // from the style.
    head.borders.bottom = Border();  // the style's bottom border removed
    detailHeader.objects.push_back(head);
    Band detail = band(BandKind::DetailData, "DetailData1", 500);
    detail.dataSet = str("从表");
    // minRowCount holds an expression string, not a number, so the writer must keep it as text.
    detail.minRowCount = str("f最少打印行()");
    detail.canGrow = true;
    TextObject amount = text("Memo6", 15000, 0, 3000, 500, "[从表.金额]");
    applyStyle(amount, cell);
    amount.hAlign = HAlign::Right;
    amount.format = {DisplayFormat::Kind::Number, str("#,##0.00")};
    amount.hideZero = true;
    amount.font.family = str("Arial");
    amount.font.italic = true;
    amount.font.strikeOut = true;
    amount.color = QColor(0, 0, 0xff);
    // An invalid QColor stands for no fill. It has to override the style's grey fill rather than
    // be treated as left out and inherited.
    amount.fill = QColor();  // transparent over the style's fill
    detail.objects.push_back(amount);
    ImageObject photo;
    photo.name = str("Photo");
    photo.left = 18500;
    photo.width = 500;
    photo.height = 500;
    photo.field = str("从表.图片");
    photo.fit = ImageFit::Center;
    detail.objects.push_back(photo);
    Band detailFooter = band(BandKind::DetailFooter, "DetailFooter1", 600);
    detailFooter.keepWithPrevious = true;
    detailFooter.objects.push_back(
        text("Memo7", 0, 0, 18000, 600,
             "合计：[SUM(从表.金额, DetailData1)] 元 [f数字转大写金额(主表.应收金额)]"));
    Band masterFooter = band(BandKind::MasterFooter, "MasterFooter1", 300);
    Band groupFooter = band(BandKind::GroupFooter, "GroupFooter1", 500);
    groupFooter.objects.push_back(text("Memo8", 0, 0, 8000, 500, "小计 [COUNT(MasterData1)] 张"));
    Band summary = band(BandKind::ReportSummary, "ReportSummary1", 500);
    // This line has no name and a negative width and height, so it runs up and to the left from
    // (1000, 400) to (200, 100). Lines accept negative sizes, while a rect with width="-5" is
    // refused below.
    LineObject diagonal;
    diagonal.left = 1000;
    diagonal.top = 400;
    diagonal.width = -800;
    diagonal.height = -300;
    summary.objects.push_back(diagonal);
    Band pageFooter = band(BandKind::PageFooter, "PageFooter1", 400);
    pageFooter.printOn = PrintOn::FirstPage;
    pageFooter.objects.push_back(text("Memo9", 0, 0, 5000, 400, "第 [Page] 页 共 [TotalPages] 页"));

    // The == comparisons in the tests below cover this order too, so the reader must keep bands in
    // the order the file lists them.
    t.bands = {pageHeader,  title1,       child,     groupHeader,  masterHeader,
               master,      detailHeader, detail,    detailFooter, masterFooter,
               groupFooter, summary,      pageFooter};
    return t;
}

TEST(TemplateXml, RichTemplateMatchesItsFixtureByteForByte)
{
    const QString path = fixturePath("rich.fr3");
    const QByteArray written = writeTemplate(richTemplate());
    // With ZN_UPDATE_GOLDEN set, the fixture is rewritten from the current output first. The byte
    // comparison then passes, but the read-back checks below still run against the new file.
    if (qEnvironmentVariableIsSet("ZN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(zn::test::writeFile(path, written));
    }
    const QByteArray fixture = zn::test::readFile(path);
    // An empty read stands for a missing or unreadable fixture, so the test stops here instead of
    // reporting a confusing byte difference.
    ASSERT_FALSE(fixture.isEmpty()) << path.toStdString();
    EXPECT_EQ(written, fixture)
        << "the writer's output changed; if intended, run ZN_UPDATE_GOLDEN=1 "
        << testing::internal::GetArgvs()[0] << " --gtest_filter=TemplateXml.*";

    QString error;
    const auto read = readTemplate(fixture, &error);
    ASSERT_TRUE(read) << error.toStdString();
    // Reading must rebuild the whole template, and writing it again must give the fixture's exact
    // bytes, so the writer's output depends only on the template.
    EXPECT_TRUE(*read == richTemplate());  // every property survives the file
    EXPECT_EQ(writeTemplate(*read), fixture);
}

TEST(TemplateXml, DefaultsAndNamedPapersRoundTrip)
{
    ReportTemplate plain;  // A4 portrait, 10 mm margins, nothing else
    const QByteArray bytes = writeTemplate(plain);
    // A default page is written by its paper name alone. Leaving out every width attribute shows
    // that defaults are not written at all.
    EXPECT_FALSE(bytes.contains("width=")) << bytes.toStdString();
    const auto read = readTemplate(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == plain);

    // The lower-case paper name "a5" is accepted and stored as "A5". Landscape swaps the sides, so
    // the sheet is 21000 wide and 14800 high.
    const auto a5 = readTemplate(R"(<report><page paper="a5" orientation="landscape"/></report>)");
    ASSERT_TRUE(a5);
    EXPECT_EQ(a5->page.paperName, str("A5"));
    EXPECT_EQ(a5->page.sheetWidth(), 21000);
    EXPECT_EQ(a5->page.sheetHeight(), 14800);
}

TEST(TemplateXml, SavesAndLoadsFiles)
{
    QTemporaryDir dir;
    // A non-ASCII file name checks that the path reaches the file system intact.
    const QString path = dir.filePath(str("送货单.fr3"));
    QString error;
    ASSERT_TRUE(saveTemplateFile(path, richTemplate(), &error)) << error.toStdString();
    const auto loaded = loadTemplateFile(path, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_TRUE(*loaded == richTemplate());

    // The error for a missing file must name that file.
    EXPECT_FALSE(loadTemplateFile(dir.filePath(str("无此文件.fr3")), &error));
    EXPECT_TRUE(error.contains(str("无此文件.fr3"))) << error.toStdString();
    // Saving into a directory that does not exist fails rather than creating the directory.
    EXPECT_FALSE(saveTemplateFile(dir.filePath(str("无此目录/a.fr3")), richTemplate(), &error));
}

// Characters XML cannot carry are left out rather than making a file that cannot be read.
TEST(TemplateXml, WritesOnlyWhatXmlCanCarry)
{
    ReportTemplate t;
    Band b = band(BandKind::Child, "Child1", 500);
    // QChar(1) is a control character that XML 1.0 forbids, 0xd800 is a lone high surrogate, and
    // 0xfffe is a noncharacter. The tab and the emoji, as a proper surrogate pair, are allowed.
    // Only "ab\t" plus the emoji should survive.
    const QString bad =
        str("a") + QChar(1) + QChar(0xd800) + str("b\t") + QChar(0xfffe) + QString::fromUcs4(U"😀");
    TextObject o = text("Memo1", 0, 0, 100, 100, "");
    o.text = bad;
    // The same string goes into an attribute as well as into element text, so both ways of writing
    // are checked.
    o.visibleIf = bad;
    b.objects.push_back(o);
    t.bands.push_back(b);
    QString error;
    const auto read = readTemplate(writeTemplate(t), &error);
    ASSERT_TRUE(read) << error.toStdString();
    const auto& back = std::get<TextObject>(read->bands[0].objects[0]);
    const QString clean = str("ab\t") + QString::fromUcs4(U"😀");
    EXPECT_EQ(back.text, clean);
    EXPECT_EQ(back.visibleIf, clean);
}

// Every cut of a written file before its root element closes is refused with a line number.
TEST(TemplateXml, RefusesEveryTruncation)
{
    const QByteArray full = writeTemplate(richTemplate());
    // "</report>" is 9 bytes long. Cuts from n = 0 up to end + 8 therefore cover the empty input
    // and every prefix that ends before the closing tag is complete.
    const qsizetype end = full.lastIndexOf("</report>");
    ASSERT_GT(end, 0);
    for (qsizetype n = 0; n < end + 9; ++n) {
        QString error;
        const auto t = readTemplate(full.left(n), &error);
        ASSERT_FALSE(t) << "accepted a cut at byte " << n;
        // Even a cut at byte 0 must be refused with a line-numbered message, not just an empty
        // error string.
        ASSERT_TRUE(error.startsWith(str("第 "))) << error.toStdString();
    }
}

// What the fuzz target checks, on mutants of the rich fixture from a fixed seed: a file is
// refused with a message or read, and what reads writes back to itself.
TEST(TemplateXml, MutantsAreRefusedOrRoundTrip)
{
    const QByteArray base = writeTemplate(richTemplate());
    const char* snippets[] = {"\"",     "<",
                              "/>",     "&amp;",
                              "&#13;",  " kind=\"Child\"",
                              "-1",     "99999999",
                              "true",   "none",
                              "<text>", "</band>",
                              "[",      "]",
                              "#fff",   " style=\"表格\"",
                              "\n",     " child=\"Child1\""};
    // A fixed seed makes every run produce the same mutants, so a failure can be reproduced.
    std::mt19937 random(20240305);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray mutant = base;
        // Each mutant gets one to three edits.
        for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
            // The base file is large, and three edits remove at most 24 bytes, so mutant.size()
            // never reaches zero and the modulo is always defined.
            const qsizetype at = qsizetype(random() % quint32(mutant.size()));
            switch (random() % 3) {
                case 0:
                    mutant.remove(at, 1 + qsizetype(random() % 8));
                    break;
                case 1:
                    mutant.insert(at, snippets[random() % std::size(snippets)]);
                    break;
                default:
                    // A byte can be replaced by any value, including ones that make the UTF-8
                    // invalid. The reader must refuse these with a message rather than accept
                    // broken text.
                    mutant[at] = char(random() % 256);
                    break;
            }
        }
        QString error;
        const auto t = readTemplate(mutant, &error);
        // A refused mutant still has to explain itself with the line-numbered prefix.
        if (!t) {
            ASSERT_TRUE(error.startsWith(str("第 "))) << error.toStdString();
            continue;
        }
        ++accepted;
        // The accepted mutant is not compared with its own bytes, since it may be spelled
        // differently. Writing what was read, reading that again and writing once more must agree
        // both as a template and as bytes.
        const QByteArray once = writeTemplate(*t);
        const auto again = readTemplate(once, &error);
        ASSERT_TRUE(again) << error.toStdString() << "\n" << mutant.toStdString();
        ASSERT_TRUE(*again == *t) << mutant.toStdString();
        ASSERT_EQ(writeTemplate(*again), once);
    }
    // Of the 3000 rounds, more than 100 must be accepted, so the round-trip checks actually run on
    // many edited files.
    EXPECT_GT(accepted, 100);  // the mutants reach past the first fault
}

struct BadCase {
    const char* name;
    const char* xml;
    // This is the line number the message must name, counted from 1 by the "\n" characters in xml.
    int line;
    const char* fragment;  // of the message
};

TEST(TemplateXml, RefusesFaultsNamingTheLine)
{
    const BadCase cases[] = {
        {"empty", "", 1, "XML"},
        {"not xml", "送货单", 1, "XML"},
        {"wrong root", "<template/>", 1, "<report>"},
        {"no page", "<report>\n</report>", 2, "<page>"},
        {"page not first", "<report>\n<bands/>\n<page/>\n</report>", 2, "<page>"},
        {"page twice", "<report>\n<page paper=\"A4\"/>\n<page paper=\"A4\"/>\n</report>", 3,
         "重复"},
        {"newer version", "<report version=\"2\">\n<page/></report>", 1, "版本"},
        {"no paper nor size", "<report>\n<page orientation=\"landscape\"/>\n</report>", 2, "paper"},
        {"unknown paper", "<report>\n<page paper=\"A9\"/>\n</report>", 2, "A9"},
        {"bad number", "<report>\n<page width=\"21O00\" height=\"29700\"/>\n</report>", 2, "21O00"},
        {"number with a plus", "<report>\n<page width=\"+1\" height=\"29700\"/>\n</report>", 2,
         "+1"},
        {"number too big", "<report>\n<page width=\"99999999999\" height=\"29700\"/>\n</report>", 2,
         "99999999999"},
        {"margins fill the sheet",
         "<report>\n<page paper=\"A4\" left=\"10500\" right=\"10500\"/>\n</report>", 2, "页边距"},
        {"bad orientation", "<report>\n<page paper=\"A4\" orientation=\"sideways\"/>\n</report>", 2,
         "portrait"},
        {"unknown attribute", "<report>\n<page paper=\"A4\" colour=\"red\"/>\n</report>", 2,
         "colour"},
        {"unknown element", "<report><page paper=\"A4\"/>\n<pictures/>\n</report>", 2, "pictures"},
        {"unknown band kind",
         "<report><page paper=\"A4\"/>\n<bands>\n<band kind=\"Footnote\" height=\"10\"/>\n</bands>"
         "</report>",
         3, "Footnote"},
        {"band without kind",
         "<report><page paper=\"A4\"/><bands>\n<band height=\"10\"/>\n</bands></report>", 2,
         "kind"},
        {"attribute of another band kind",
         "<report><page paper=\"A4\"/><bands>\n<band kind=\"PageHeader\" height=\"10\" "
         "dataset=\"主表\"/>\n</bands></report>",
         2, "dataset"},
        {"data band without dataset",
         "<report><page paper=\"A4\"/><bands>\n\n<band kind=\"MasterData\" height=\"10\"/>"
         "</bands></report>",
         3, "dataset"},
        {"bad bool",
         "<report><page paper=\"A4\"/><bands>\n<band kind=\"Child\" height=\"10\" canGrow=\"yes\"/>"
         "</bands></report>",
         2, "true"},
        {"negative height",
         "<report><page paper=\"A4\"/><bands>\n<band kind=\"Child\" "
         "height=\"-1\"/></bands></report>",
         2, "-1"},
        {"duplicate band name",
         "<report><page paper=\"A4\"/><bands><band kind=\"Child\" name=\"B\" height=\"1\"/>\n"
         "<band kind=\"Child\" name=\"b\" height=\"1\"/></bands></report>",
         2, "重复"},
        {"child that is no Child band",
         "<report><page paper=\"A4\"/><bands>\n<band kind=\"ReportTitle\" name=\"T\" height=\"1\" "
         "child=\"S\"/>\n<band kind=\"ReportSummary\" name=\"S\" height=\"1\"/></bands></report>",
         2, "S"},
        {"child loop",
         "<report><page paper=\"A4\"/><bands>\n<band kind=\"Child\" name=\"A\" height=\"1\" "
         "child=\"B\"/>\n<band kind=\"Child\" name=\"B\" height=\"1\" "
         "child=\"A\"/></bands></report>",
         2, "圈"},
        {"own child",
         "<report><page paper=\"A4\"/><bands>\n<band kind=\"Child\" name=\"A\" height=\"1\" "
         "child=\"A\"/></bands></report>",
         2, "自己"},
        {"unknown style",
         "<report><page paper=\"A4\"/><bands><band kind=\"Child\" height=\"1\">\n<text "
         "style=\"无\" "
         "/></band></bands></report>",
         2, "无"},
        {"text with an element inside",
         "<report><page paper=\"A4\"/><bands><band kind=\"Child\" height=\"1\"><text>a\n<b/></text>"
         "</band></bands></report>",
         2, "<b>"},
        {"two formats",
         "<report><page paper=\"A4\"/><bands><band kind=\"Child\" height=\"1\">\n<text "
         "numberFormat=\"0\" dateFormat=\"yyyy\"/></band></bands></report>",
         2, "numberFormat"},
        {"bad font size",
         "<report><page paper=\"A4\"/><styles>\n<style name=\"s\" fontSize=\"10.25\"/></styles>"
         "</report>",
         2, "10.25"},
        {"bad colour",
         "<report><page paper=\"A4\"/><styles>\n<style name=\"s\" "
         "color=\"red\"/></styles></report>",
         2, "red"},
        {"bad border",
         "<report><page paper=\"A4\"/><styles>\n<style name=\"s\" borderLeft=\"10 #000000 wavy\"/>"
         "</styles></report>",
         2, "wavy"},
        {"image without source",
         "<report><page paper=\"A4\"/><bands><band kind=\"Child\" height=\"1\">\n<image/></band>"
         "</bands></report>",
         2, "file"},
        {"negative rectangle",
         "<report><page paper=\"A4\"/><bands><band kind=\"Child\" height=\"1\">\n<rect "
         "width=\"-5\"/></band></bands></report>",
         2, "-5"},
        {"text between elements", "<report><page paper=\"A4\"/>\nstray</report>", 2, "stray"},
        {"second root", "<report><page paper=\"A4\"/></report>\n<report/>", 2, "XML"},
        {"duplicate attribute", "<report>\n<page paper=\"A4\" paper=\"A5\"/></report>", 2, "XML"},
        {"duplicate dataset",
         "<report><page paper=\"A4\"/><datasets><dataset name=\"主表\"/>\n<dataset name=\"主表\"/>"
         "</datasets></report>",
         2, "主表"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(readTemplate(QByteArray(c.xml), &error));
        // Every message must start with exactly "第 N 行：" for the expected N, and then contain the
        // fragment that names the offending value or element.
        EXPECT_TRUE(error.startsWith(QStringLiteral("第 %1 行：").arg(c.line)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(str(c.fragment))) << error.toStdString();
    }
}

// Objects take the attributes they leave out from their style, and write only what differs.
TEST(TemplateXml, StylesFillWhatObjectsLeaveOut)
{
    // The style gives the font, a size of 10.5 pt (read as 105), bold, right alignment and a top
    // border of width 20. The object leaves all of these out except bold, which it turns off.
    const auto t = readTemplate(R"(<report><page paper="A4"/>
<styles><style name="s" font="黑体" fontSize="10.5" bold="true" align="right" borderTop="20"/></styles>
<bands><band kind="Child" height="500"><text style="s" bold="false">x</text></band></bands>
</report>)");
    ASSERT_TRUE(t);
    const auto& o = std::get<TextObject>(t->bands[0].objects[0]);
    EXPECT_EQ(o.font.family, str("黑体"));
    EXPECT_EQ(o.font.size, 105);
    EXPECT_FALSE(o.font.bold);
    EXPECT_EQ(o.hAlign, HAlign::Right);
    // Only the border the style names becomes visible. The left, right and bottom borders stay at
    // their hidden default.
    EXPECT_TRUE(o.borders.top.visible);
    EXPECT_EQ(o.borders.top.pen.width, 20);
    EXPECT_FALSE(o.borders.left.visible);
    const QByteArray again = writeTemplate(*t);
    // The object is written with its geometry, even when zero, plus style and bold. The font,
    // size, alignment and border it takes from the style are left out.
    EXPECT_TRUE(again.contains(
        R"(<text left="0" top="0" width="0" height="0" style="s" bold="false">x</text>)"))
        << again.toStdString();
}

}  // namespace
