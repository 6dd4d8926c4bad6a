/*
 * Tests the report output layer, which takes a Document of pages in 0.01 mm units holding text
 * boxes, lines, rectangles and images. The exporters turn it into PDF, printed PDF, XLSX,
 * SpreadsheetML, HTML, RTF and raster images; the layer also paints pages, dumps documents as text
 * and resolves font names. deliveryNote builds the shared two-page fixture. Most tests export it
 * and inspect the result with pdftotext or pdfinfo, an XLSX reader, an XML stream reader, image
 * pixels or string matches. ExportDocument is tested as the single entry point that picks a format
 * from the file extension. The file's own main creates a GUI application on the offscreen platform
 * before the tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "../grid/xlsxreader.h"
#include "platform/report/document.h"
#include "platform/report/exportdocument.h"
#include "platform/report/fontalias.h"
#include "platform/report/htmlexport.h"
#include "platform/report/imageexport.h"
#include "platform/report/painter.h"
#include "platform/report/pdfexport.h"
#include "platform/report/printexport.h"
#include "platform/report/rtfexport.h"
#include "platform/report/spreadsheetml.h"
#include "platform/report/xlsxexport.h"
#include "testsupport.h"

using namespace zn::report;
using zn::data::Decimal;

// Fonts, the PDF writer and the printer need a GUI application; this main takes the place of
// the shared one, which offers only a core application.
int main(int argc, char** argv)
{
    // The offscreen platform lets the tests run without a display; a platform already chosen in
    // the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must be created before InitGoogleTest and RUN_ALL_TESTS, because fonts, the PDF writer and
    // QPrinter are used inside the tests.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

StrokeSpec thin()
{
    return StrokeSpec{10, QColor(0, 0, 0), Qt::SolidLine};
}

// Geometry is in 0.01 mm, like pages. Text is split at each newline into lines; an empty string
// gives no lines at all rather than one empty line. Only bordered boxes get the thin stroke on all
// four sides.
TextBox box(int x, int y, int w, int h, const QString& text, bool bordered = false)
{
    TextBox t;
    t.rect = QRect(x, y, w, h);
    t.lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    t.font.family = QStringLiteral("宋体");
    t.font.pointSize = 10;
    t.padding = 50;
    t.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (bordered)
        t.left = t.top = t.right = t.bottom = thin();
    return t;
}

// shown is the already formatted text that most formats draw. number and numberFormat carry the
// value for spreadsheet exports: 4278000 at scale 2 is 42780, shown as "42,780.00".
TextBox numberBox(int x, int y, int w, int h, qint64 cents, const QString& shown)
{
    TextBox t = box(x, y, w, h, shown, true);
    t.alignment = Qt::AlignRight | Qt::AlignVCenter;
    t.number = Decimal(cents, 2);
    t.numberFormat = QStringLiteral("#,##0.00");
    return t;
}

// A delivery note on a 241 × 139.7 mm continuous form, then a second page. Columns are cut at
// x = 10, 70, 90, 110, 140 mm; page 1's rows at y = 5, 13, 15, 21, 27, 33, 39 mm.
Document deliveryNote()
{
    Document d;
    d.title = QStringLiteral("送货单");
    Page p;
    p.width = 24100;
    p.height = 13970;
    // The title runs from x = 10 mm to 140 mm, across the four table columns, which the XLSX test
    // expects as the merge B2:E2.
    TextBox title = box(1000, 500, 13000, 800, QStringLiteral("送货单"));
    title.font.pointSize = 16;
    title.font.bold = true;
    title.alignment = Qt::AlignCenter;
    p.items.push_back(title);
    p.items.push_back(LineItem{QPoint(1000, 1400), QPoint(14000, 1400), thin()});
    p.items.push_back(box(1000, 1500, 6000, 600, QStringLiteral("品名"), true));
    p.items.push_back(box(7000, 1500, 2000, 600, QStringLiteral("数量"), true));
    p.items.push_back(box(9000, 1500, 2000, 600, QStringLiteral("单价"), true));
    p.items.push_back(box(11000, 1500, 3000, 600, QStringLiteral("金额"), true));
    p.items.push_back(box(1000, 2100, 6000, 600, QStringLiteral("水泥 P.O 42.5"), true));
    p.items.push_back(numberBox(7000, 2100, 2000, 600, 12000, QStringLiteral("120")));
    p.items.push_back(numberBox(9000, 2100, 2000, 600, 35650, QStringLiteral("356.50")));
    p.items.push_back(numberBox(11000, 2100, 3000, 600, 4278000, QStringLiteral("42,780.00")));
    p.items.push_back(box(1000, 2700, 6000, 600, QStringLiteral("螺纹钢 Φ12"), true));
    p.items.push_back(numberBox(7000, 2700, 2000, 600, 350, QStringLiteral("3.50")));
    p.items.push_back(numberBox(9000, 2700, 2000, 600, 419800, QStringLiteral("4,198.00")));
    p.items.push_back(numberBox(11000, 2700, 3000, 600, 1469300, QStringLiteral("14,693.00")));
    // The order text carries <, > and &, so each text format's escaping is exercised.
    p.items.push_back(box(1000, 3300, 10000, 600, QStringLiteral("单号：XS-0123456789 <b> & c")));
    p.items.push_back(numberBox(11000, 3300, 3000, 600, 5747300, QStringLiteral("57,473.00")));
    // An invalid QColor is given as the fill of this frame around the logo.
    p.items.push_back(RectItem{QRect(15000, 500, 8000, 3400), thin(), QColor()});
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // A 40 × 20 pixel red image placed in a 40 × 20 mm rectangle; HTML output is expected to embed
    // it as a PNG data URL.
    p.items.push_back(ImageItem{QRect(15500, 1000, 4000, 2000), logo, true});
    d.pages.push_back(p);

    // A second page of the same size whose text appears after page 1 in every multi-page format.
    Page second;
    second.width = 24100;
    second.height = 13970;
    second.items.push_back(box(1000, 500, 6000, 800, QStringLiteral("第 2 页 共 2 页")));
    d.pages.push_back(second);
    return d;
}

// If the tool cannot start, a failure is recorded and an empty string is returned, so the content
// checks that follow fail instead of crashing. On timeout, whatever standard output has arrived so
// far is returned.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << program.toStdString()
                      << " is missing; `./zelmor setup` installs poppler-utils";
        return {};
    }
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page sizes in points as pdfinfo reports them, in page order.
QList<QSizeF> pdfPageSizes(const QString& path)
{
    // -f 1 -l 1000 makes pdfinfo print a size line for every page up to 1000, not only for the
    // first.
    const QString info =
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QStringLiteral("1000"), path});
    QList<QSizeF> sizes;
    // Captures width and height of each "Page N size: W x H pts" line; pages appear in order, so
    // list index i is page i + 1.
    static const QRegularExpression re(
        QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

// 72 points per 25.4 mm inch: 139.7 mm is exactly 396 pt, and 241 mm is 683.15 pt.
double mmToPoints(double mm)
{
    return mm * 72.0 / 25.4;
}

// Gives each test its own temporary directory for output files, removed after the test.
class OutputTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------- PDF

TEST_F(OutputTest, PdfTextExtractsWithEveryChineseCharacterAndDigit)
{
    const QString file = path(QStringLiteral("note.pdf"));
    QString error;
    ASSERT_TRUE(ExportPdf(deliveryNote(), file, &error)) << error.toStdString();
    // pdftotext keeps no space between Chinese characters; spacing is not what is checked.
    const auto squeezed = [](QString s) {
        return s.remove(QRegularExpression(QStringLiteral("\\s")));
    };
    // The "-" argument makes pdftotext write the text to standard output, which runTool captures.
    const QString text = squeezed(
        runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")}));
    for (const QString& expected :
         {QStringLiteral("送货单"), QStringLiteral("品名"), QStringLiteral("数量"),
          QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("水泥 P.O 42.5"),
          QStringLiteral("螺纹钢"), QStringLiteral("42,780.00"), QStringLiteral("356.50"),
          QStringLiteral("4,198.00"), QStringLiteral("57,473.00"), QStringLiteral("XS-0123456789"),
          QStringLiteral("第 2 页 共 2 页")})
        EXPECT_TRUE(text.contains(squeezed(expected)))
            << "missing " << expected.toStdString() << " in:\n"
            << text.toStdString();
}

struct PageSizeCase {
    const char* name;
    // Width and height of each page, in document order.
    std::vector<QSize> pages;  // 0.01 mm
};

class PdfPageSizeTest : public OutputTest, public testing::WithParamInterface<PageSizeCase> {};

// Each page gets one small text box so that no exporter sees an empty page.
Document blankPages(const std::vector<QSize>& sizes)
{
    Document d;
    for (const QSize& s : sizes) {
        Page p;
        p.width = s.width();
        p.height = s.height();
        p.items.push_back(box(500, 500, 3000, 600, QStringLiteral("页")));
        d.pages.push_back(p);
    }
    return d;
}

// The PDF writer gives page sizes in whole points (1/72 inch, 0.35 mm): 93.1 mm comes out as
// 264 pt, 263.9 exactly.
void expectSizes(const QString& file, const std::vector<QSize>& pages)
{
    const QList<QSizeF> sizes = pdfPageSizes(file);
    // A page count mismatch stops the test before the per-page comparison, which would otherwise
    // index past the end.
    ASSERT_EQ(sizes.size(), qsizetype(pages.size()));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Page sizes in 0.01 mm are divided by 100 to get millimetres; 0.5 pt of tolerance allows
        // for rounding to whole points.
        EXPECT_NEAR(sizes[qsizetype(i)].width(), mmToPoints(pages[i].width() / 100.0), 0.5)
            << "page " << i + 1;
        EXPECT_NEAR(sizes[qsizetype(i)].height(), mmToPoints(pages[i].height() / 100.0), 0.5)
            << "page " << i + 1;
    }
}

TEST_P(PdfPageSizeTest, WriterGivesEachPageItsExactSize)
{
    const QString file = path(QStringLiteral("sizes.pdf"));
    ASSERT_TRUE(ExportPdf(blankPages(GetParam().pages), file));
    expectSizes(file, GetParam().pages);
}

TEST_P(PdfPageSizeTest, PrinterGivesEachPageItsExactSize)
{
    const QString file = path(QStringLiteral("printed.pdf"));
    // The printer writes a PDF file so the printing path can be measured with the same pdfinfo
    // check. The offset of (3, -2) passed to PrintDocument must leave every page size unchanged.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QString error;
    ASSERT_TRUE(PrintDocument(printer, blankPages(GetParam().pages), QPointF(3, -2), &error))
        << error.toStdString();
    expectSizes(file, GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(
    Papers, PdfPageSizeTest,
    testing::Values(PageSizeCase{"a4", {QSize(21000, 29700)}},
                    PageSizeCase{"a4_landscape", {QSize(29700, 21000)}},
                    PageSizeCase{"continuous_93_1", {QSize(24100, 9310)}},
                    PageSizeCase{"continuous_139_7", {QSize(24100, 13970)}},
                    PageSizeCase{"mixed",
                                 {QSize(24100, 9310), QSize(21000, 29700), QSize(24100, 13970)}}),
    [](const testing::TestParamInfo<PageSizeCase>& info) { return std::string(info.param.name); });

TEST_F(OutputTest, PrintingWithoutPagesIsRefused)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("none.pdf")));
    QString error;
    // An empty document is refused with a non-empty error message rather than printing nothing.
    EXPECT_FALSE(PrintDocument(printer, Document(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// ---------------------------------------------------------------- spreadsheets

struct CellCase {
    const char* ref;
    // number holds the value a numeric cell must have; when it is empty, text is compared instead.
    std::optional<double> number;  // empty: a text cell
    const char* text;
};

TEST_F(OutputTest, XlsxKeepsNumbersAsNumbersOnTheBoxesGrid)
{
    const QString file = path(QStringLiteral("note.xlsx"));
    QString error;
    ASSERT_TRUE(ExportXlsx(deliveryNote(), file, &error)) << error.toStdString();
    const zn::grid::test::XlsxSheet sheet(file);
    ASSERT_TRUE(sheet.isValid());
    // Cells follow the columns cut at 10, 70, 90 and 110 mm (B to E) and the row lines from 5 mm
    // on. For example, the box at x = 70 mm, y = 21 mm holding 120 lands in C5, and page 2's rows
    // start below page 1's, which puts its text in B10.
    const CellCase cases[] = {
        {"B2", {}, "送货单"}, {"B4", {}, "品名"},
        {"E4", {}, "金额"},   {"B5", {}, "水泥 P.O 42.5"},
        {"C5", 120, ""},      {"D5", 356.5, ""},
        {"E5", 42780, ""},    {"C6", 3.5, ""},
        {"E6", 14693, ""},    {"B7", {}, "单号：XS-0123456789 <b> & c"},
        {"E7", 57473, ""},    {"B10", {}, "第 2 页 共 2 页"},  // page 2 continues below page 1
    };
    for (const CellCase& c : cases) {
        const QString ref = QString::fromLatin1(c.ref);
        // Tags every failure inside the loop with the cell reference being checked.
        SCOPED_TRACE(c.ref);
        ASSERT_TRUE(sheet.has(ref));
        if (c.number) {
            EXPECT_TRUE(sheet.isNumber(ref));
            EXPECT_DOUBLE_EQ(sheet.number(ref), *c.number);
            // Numeric cells keep the box's number format, so 42780 still displays as 42,780.00.
            EXPECT_EQ(sheet.numberFormat(ref), QStringLiteral("#,##0.00"));
        } else {
            EXPECT_EQ(sheet.text(ref), QString::fromUtf8(c.text));
        }
    }
    // The title spans the four columns of the table.
    EXPECT_TRUE(sheet.sheetXml().contains("<mergeCell ref=\"B2:E2\"/>"));
}

// "b" sits 0.2 mm right of and 0.1 mm below "a"'s edges and snaps onto the same lines. That gives
// columns of 1000, 2000 and 2000 (to b's right edge near 5000) and rows of 1000, 500 and 3500
// (down to the page bottom at 5000).
TEST_F(OutputTest, SheetGridMergesNearEdgesAndSkipsOverlaps)
{
    Document d;
    Page p;
    p.width = 10000;
    p.height = 5000;
    p.items.push_back(box(1000, 1000, 2000, 500, QStringLiteral("a")));
    // 0.2 mm off the first box's edges: the same column and row lines.
    p.items.push_back(box(3020, 1010, 2000, 490, QStringLiteral("b")));
    // Starts where "a" is: it cannot have a cell of its own.
    p.items.push_back(box(1000, 1000, 4000, 500, QStringLiteral("over")));
    d.pages.push_back(p);
    const SheetGrid grid = BuildSheetGrid(d);
    // "over" starts at the same corner as "a", so it gets no cell; the two cells that remain are
    // in item order.
    ASSERT_EQ(grid.cells.size(), 2u);
    EXPECT_EQ(grid.cells[0].box->text(), QStringLiteral("a"));
    EXPECT_EQ(grid.cells[1].box->text(), QStringLiteral("b"));
    EXPECT_EQ(grid.cells[0].row, grid.cells[1].row);
    EXPECT_EQ(grid.cells[1].column, grid.cells[0].lastColumn + 1);
    EXPECT_EQ(grid.columnWidths, (std::vector<int>{1000, 2000, 2000}));
    EXPECT_EQ(grid.rowHeights, (std::vector<int>{1000, 500, 3500}));
}

TEST_F(OutputTest, SpreadsheetXmlHasExactNumbersAndMerges)
{
    // Walks the start elements: it counts Column elements, takes ss:MergeAcross from the first
    // Cell only (the title) and sorts each Data element's text by whether ss:Type is Number.
    const QByteArray xml = DocumentToSpreadsheetXml(deliveryNote());
    QXmlStreamReader r(xml);
    QStringList numbers, texts;
    int columns = 0;
    QString titleMerge;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"Column")
            ++columns;
        else if (r.name() == u"Cell" && titleMerge.isEmpty())
            titleMerge = r.attributes().value(QStringLiteral("ss:MergeAcross")).toString();
        else if (r.name() == u"Data") {
            const bool number = r.attributes().value(QStringLiteral("ss:Type")) == u"Number";
            (number ? numbers : texts).append(r.readElementText());
        }
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_TRUE(xml.startsWith("<?xml"));
    EXPECT_TRUE(xml.contains("<?mso-application progid=\"Excel.Sheet\"?>"));
    EXPECT_EQ(columns, 5);
    // MergeAcross counts extra columns: the title covers its own column plus three more, B to E.
    EXPECT_EQ(titleMerge, QStringLiteral("3"));
    // Numbers are written without thousands separators or trailing zeros, in the order the boxes
    // appear, for example 356.50 as 356.5.
    EXPECT_EQ(numbers, (QStringList{"120", "356.5", "42780", "3.5", "4198", "14693", "57473"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("单号：XS-0123456789 <b> & c")));
    EXPECT_TRUE(texts.contains(QStringLiteral("第 2 页 共 2 页")));
}

// ---------------------------------------------------------------- HTML and RTF

TEST_F(OutputTest, HtmlPlacesEveryBoxInMillimetres)
{
    // Boxes are placed in millimetres with two decimals: the title box (1000, 500, 13000, 800)
    // becomes left 10.00 mm, top 5.00 mm, width 130.00 mm, height 8.00 mm. Text is HTML-escaped,
    // while line coordinates stay in 0.01 mm units.
    const QString html = QString::fromUtf8(DocumentToHtml(deliveryNote()));
    for (const QString& expected : {
             QStringLiteral("<meta charset=\"utf-8\">"),
             QStringLiteral("<title>送货单</title>"),
             QStringLiteral("class=\"page\" style=\"width:241.00mm;height:139.70mm\""),
             QStringLiteral("left:10.00mm;top:5.00mm;width:130.00mm;height:8.00mm;"),
             QStringLiteral("<span>送货单</span>"),
             QStringLiteral("<span>单号：XS-0123456789 &lt;b&gt; &amp; c</span>"),
             QStringLiteral("left:110.00mm;top:21.00mm;width:30.00mm;height:6.00mm;"),
             QStringLiteral("<span>42,780.00</span>"),
             QStringLiteral("<line x1=\"1000\" y1=\"1400\" x2=\"14000\" y2=\"1400\""),
             QStringLiteral("src=\"data:image/png;base64,"),
             QStringLiteral("<span>第 2 页 共 2 页</span>"),
         })
        EXPECT_TRUE(html.contains(expected)) << "missing " << expected.toStdString();
    // One page element per page of the document.
    EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 2);
}

// The text of an RTF file with its \uN escapes decoded and control words dropped.
QString rtfText(const QByteArray& rtf)
{
    QString out;
    static const QRegularExpression token(
        QStringLiteral("\\\\u(-?\\d+)\\?|\\\\line |\\\\([{}\\\\])"));
    const QString s = QString::fromLatin1(rtf);
    qsizetype at = 0;
    for (auto it = token.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(at, m.capturedStart() - at);
        if (m.captured(1).size())
            out += QChar(char16_t(m.captured(1).toInt()));
        else if (m.captured(2).size())
            out += m.captured(2);
        else
            out += u'\n';
        at = m.capturedEnd();
    }
    return out + s.mid(at);
}

TEST_F(OutputTest, RtfIsSevenBitAndKeepsTheChineseTextInPlace)
{
    const QByteArray rtf = DocumentToRtf(deliveryNote());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; }));
    EXPECT_TRUE(rtf.contains("\\u-28671?\\u-29401?\\u21333?"));  // 送货单, as signed 16 bits
    // 241 × 139.7 mm in twips, and the title's frame at 10 mm, 5 mm, 130 × 8 mm.
    EXPECT_TRUE(rtf.contains("\\pgwsxn13663\\pghsxn7920"));
    // 10 mm is 567 twips, 5 mm is 283 and 130 mm is 7370. 8 mm is 454, negated because in RTF a
    // negative \absh means an exact frame height.
    EXPECT_TRUE(rtf.contains("\\posx567\\posy283\\absw7370\\absh-454"));
    // Only the second page opens a new section; the first uses the document's initial one.
    EXPECT_EQ(rtf.count("\\sect\\sectd"), 1);  // the second page's section
    const QString text = rtfText(rtf);
    for (const QString& expected :
         {QStringLiteral("送货单"), QStringLiteral("螺纹钢 Φ12"), QStringLiteral("42,780.00"),
          QStringLiteral("单号：XS-0123456789 <b> & c"), QStringLiteral("第 2 页 共 2 页")})
        EXPECT_TRUE(text.contains(expected)) << "missing " << expected.toStdString();
}

TEST_F(OutputTest, RtfEscapesItsOwnSyntaxAndCharactersOutsideTheBasicPlane)
{
    Document d;
    Page p;
    p.items.push_back(box(0, 0, 5000, 1000, QStringLiteral("a{b}\\c\n𠀀")));
    d.pages.push_back(p);
    const QByteArray rtf = DocumentToRtf(d);
    // Braces and backslashes are escaped, the newline becomes \line, and U+20000 becomes its
    // surrogate pair 0xD840 0xDC00, written signed as -10176 and -9216.
    EXPECT_TRUE(rtf.contains("a\\{b\\}\\\\c\\line \\u-10176?\\u-9216?"));
}

// ---------------------------------------------------------------- images and painting

struct ImageCase {
    const char* name;
    QSize page;  // 0.01 mm
    int dpi;
    const char* suffix;
};

class ImageExportTest : public OutputTest, public testing::WithParamInterface<ImageCase> {};

TEST_P(ImageExportTest, WhitePageOfTheRightPixelSize)
{
    const ImageCase& c = GetParam();
    Document d;
    Page p;
    p.width = c.page.width();
    p.height = c.page.height();
    // A black square 20 mm from the top left corner, 10 mm wide.
    p.items.push_back(RectItem{QRect(2000, 2000, 1000, 1000), StrokeSpec{}, QColor(Qt::black)});
    d.pages.push_back(p);
    const QString file = path(QStringLiteral("page.") + QLatin1String(c.suffix));
    QStringList written;
    QString error;
    ASSERT_TRUE(ExportImages(d, file, c.dpi, &written, &error)) << error.toStdString();
    // A one-page document writes exactly the file named, with no page number added.
    ASSERT_EQ(written, QStringList{file});
    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    // Pixels are page size in inches times dpi: 210 mm at 96 dpi is 8.27 × 96 = 793.7, rounded to
    // 794.
    EXPECT_EQ(image.size(), QSize(qRound(c.page.width() / 2540.0 * c.dpi),
                                  qRound(c.page.height() / 2540.0 * c.dpi)));
    const auto grey = [&image](double xMm, double yMm, int dpi) {
        return qGray(image.pixel(int(xMm / 25.4 * dpi), int(yMm / 25.4 * dpi)));
    };
    EXPECT_GT(grey(1, 1, c.dpi), 245);
    // The probe 1 mm inside the bottom right corner shows the page background is white out to its
    // edges.
    EXPECT_GT(grey(c.page.width() / 100.0 - 1, c.page.height() / 100.0 - 1, c.dpi), 245);
    EXPECT_GT(grey(18, 25, c.dpi), 245);
    EXPECT_LT(grey(25, 25, c.dpi), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageExportTest,
    testing::Values(ImageCase{"a4_96_png", QSize(21000, 29700), 96, "png"},
                    ImageCase{"a4_150_jpg", QSize(21000, 29700), 150, "jpg"},
                    ImageCase{"continuous_300_png", QSize(24100, 9310), 300, "png"},
                    ImageCase{"continuous_72_jpeg", QSize(24100, 13970), 72, "jpeg"}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

TEST_F(OutputTest, ImagesAreOneFilePerPage)
{
    QStringList written;
    ASSERT_TRUE(ExportImages(deliveryNote(), path(QStringLiteral("note.png")), 50, &written));
    // With several pages each file gets _1, _2 and so on before the extension. The low 50 dpi
    // keeps the files small.
    EXPECT_EQ(written, (QStringList{path(QStringLiteral("note_1.png")),
                                    path(QStringLiteral("note_2.png"))}));
    for (const QString& f : written)
        EXPECT_FALSE(QImage(f).isNull()) << f.toStdString();
}

struct OffsetCase {
    const char* name;
    QPointF offsetMm;
};

class PaintOffsetTest : public testing::TestWithParam<OffsetCase> {};

// At 254 dpi a millimetre is ten pixels: a 10 mm square at (20, 20) mm covers 200..299.
TEST_P(PaintOffsetTest, OffsetMovesTheWholePageByMillimetres)
{
    Page p;
    p.width = 6000;
    p.height = 6000;
    p.items.push_back(RectItem{QRect(2000, 2000, 1000, 1000), StrokeSpec{}, QColor(Qt::black)});
    QImage image(600, 600, QImage::Format_RGB32);
    // 10000 dots per metre is the 254 dpi that the expected pixel positions assume.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintPage(painter, p, GetParam().offsetMm);
    }
    // The left_up case expects the square at 200 + round(-20) = 180 px across and 200 + round(-15)
    // = 185 px down.
    const int left = 200 + qRound(GetParam().offsetMm.x() * 10);
    const int top = 200 + qRound(GetParam().offsetMm.y() * 10);
    EXPECT_EQ(qGray(image.pixel(left + 1, top + 1)), 0);
    EXPECT_EQ(qGray(image.pixel(left + 98, top + 98)), 0);
    // Probes 2 px outside the left and top edges and 1 px past the right edge check that the
    // square moved as a whole rather than growing.
    EXPECT_EQ(qGray(image.pixel(left - 2, top + 50)), 255);
    EXPECT_EQ(qGray(image.pixel(left + 50, top - 2)), 255);
    EXPECT_EQ(qGray(image.pixel(left + 101, top + 50)), 255);
}

INSTANTIATE_TEST_SUITE_P(Offsets, PaintOffsetTest,
                         testing::Values(OffsetCase{"none", {0, 0}},
                                         OffsetCase{"right_down", {5, 3}},
                                         OffsetCase{"left_up", {-2, -1.5}}),
                         [](const testing::TestParamInfo<OffsetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PaintPage, OnlyThePrimitivesInTheVisibleAreaAreDrawn)
{
    Page p;
    p.items.push_back(RectItem{QRect(0, 0, 1000, 1000), StrokeSpec{}, QColor(Qt::black)});
    p.items.push_back(RectItem{QRect(5000, 5000, 1000, 1000), StrokeSpec{}, QColor(Qt::black)});
    QImage image(600, 600, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The visible area (40 to 60 mm) is in page units. The square at the origin lies outside
        // it, so its pixels stay white, while the one at 50 mm is drawn.
        PaintPage(painter, p, {}, QRect(4000, 4000, 2000, 2000));
    }
    EXPECT_EQ(qGray(image.pixel(50, 50)), 255);
    EXPECT_EQ(qGray(image.pixel(550, 550)), 0);
}

// ---------------------------------------------------------------- one entry point

struct FormatCase {
    const char* suffix;
    QByteArray magic;  // how the written file begins
};

class ExportDocumentTest : public OutputTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(ExportDocumentTest, ExtensionChoosesTheFormat)
{
    const QString file = path(QStringLiteral("out.") + QLatin1String(GetParam().suffix));
    QString error;
    ASSERT_TRUE(ExportDocument(blankPages({QSize(24100, 9310)}), file, &error))
        << error.toStdString();
    // The file must begin with the magic of the format its extension names; the PDF case shows
    // extensions match regardless of case.
    EXPECT_TRUE(zn::test::readFile(file).startsWith(GetParam().magic));
}

TEST_P(ExportDocumentTest, UnwritablePathIsReportedNotThrown)
{
    const QString file =
        path(QStringLiteral("missing/folder/out.") + QLatin1String(GetParam().suffix));
    QString error;
    // A missing folder must make the export return false with a message, not throw an exception or
    // create the folder.
    EXPECT_FALSE(ExportDocument(deliveryNote(), file, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_P(ExportDocumentTest, DegenerateDocumentsDoNotBreakAnyFormat)
{
    Document d;
    Page odd;
    odd.width = 0;
    odd.height = -5;
    odd.items.push_back(box(-100, -100, -50, 0, QStringLiteral("负")));
    odd.items.push_back(TextBox{});
    odd.items.push_back(ImageItem{QRect(0, 0, 100, 100), QImage(), true});
    odd.items.push_back(LineItem{QPoint(5, 5), QPoint(5, 5), thin()});
    // Both documents in the list are written in turn to the same file name, and each export must
    // succeed.
    for (const Document& doc : {Document(), d}) {
        const QString file = path(QStringLiteral("odd.") + QLatin1String(GetParam().suffix));
        QString error;
        EXPECT_TRUE(ExportDocument(doc, file, &error)) << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ExportDocumentTest,
    testing::Values(FormatCase{"pdf", "%PDF"}, FormatCase{"PDF", "%PDF"}, FormatCase{"xlsx", "PK"},
                    FormatCase{"xml", "<?xml"}, FormatCase{"html", "<!DOCTYPE html>"},
                    FormatCase{"htm", "<!DOCTYPE html>"}, FormatCase{"rtf", "{\\rtf1"},
                    FormatCase{"png", "\x89PNG"}, FormatCase{"jpg", "\xFF\xD8"}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        // The index is appended so every parameter gets a distinct test name.
        return std::string(info.param.suffix) + "_" + std::to_string(info.index);
    });

TEST_F(OutputTest, UnknownExtensionIsRefused)
{
    // An unsupported extension and a name with no extension are both refused with a message.
    for (const char* name : {"out.doc", "out"}) {
        QString error;
        EXPECT_FALSE(ExportDocument(deliveryNote(), path(QLatin1String(name)), &error));
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

// ---------------------------------------------------------------- dump and fonts

TEST(DumpDocument, OneStableLinePerPrimitive)
{
    Document d;
    Page p;
    p.items.push_back(box(1000, 500, 13000, 800, QStringLiteral("送货单")));
    p.items.push_back(box(1000, 1500, 6000, 1200, QStringLiteral("two\nlines \\ here")));
    p.items.push_back(box(1000, 2700, 6000, 600, QString(), true));
    p.items.push_back(LineItem{QPoint(14000, 1400), QPoint(1000, 1400), thin()});
    p.items.push_back(RectItem{QRect(15000, 500, 8000, 3400), thin(), QColor()});
    d.pages.push_back(p);
    Page second;
    second.items.push_back(ImageItem{QRect(0, 0, 100, 50), QImage(8, 4, QImage::Format_RGB32)});
    d.pages.push_back(second);
    // Each line holds the page number, the kind and the rectangle. Text follows with newlines and
    // backslashes escaped and is omitted when empty. A line gives its start point and delta (1000
    // - 14000 = -13000), and an image adds its pixel size.
    EXPECT_EQ(DumpDocument(d), QStringLiteral("1 text 1000 500 13000 800 送货单\n"
                                              "1 text 1000 1500 6000 1200 two\\nlines \\\\ here\n"
                                              "1 text 1000 2700 6000 600\n"
                                              "1 line 14000 1400 -13000 0\n"
                                              "1 rect 15000 500 8000 3400\n"
                                              "2 image 0 0 100 50 8x4\n"));
    // A document without pages dumps as an empty string.
    EXPECT_EQ(DumpDocument(Document()), QString());
}

struct FontCase {
    const char* family;
    bool cjk;    // resolves to a font with Chinese glyphs
    bool fixed;  // resolves to a fixed-pitch font
};

class FontAliasTest : public testing::TestWithParam<FontCase> {};

TEST_P(FontAliasTest, WindowsNamesResolveToInstalledFonts)
{
    const FontCase& c = GetParam();
    FontSpec spec;
    spec.family = QString::fromUtf8(c.family);
    spec.pointSize = 10.5;
    // Windows font names, including a lower-case spelling, an empty name and an unknown name, must
    // map to an installed family. The cases mark the empty and unknown names as having Chinese
    // glyphs.
    const QString family = ResolveFamily(spec.family);
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    const QFont font = ResolveFont(spec);
    // No substitution by the system: what layout measures is what every machine draws.
    EXPECT_EQ(QFontInfo(font).family(), family);
    // The fractional point size must pass through unchanged, not rounded to a whole point.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5);
    if (c.cjk) {
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'送')) << family.toStdString();
    }
    if (c.fixed) {
        EXPECT_TRUE(QFontInfo(font).fixedPitch()) << family.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontAliasTest,
    testing::Values(FontCase{"宋体", true, false}, FontCase{"黑体", true, false},
                    FontCase{"楷体", true, false}, FontCase{"仿宋", true, false},
                    FontCase{"微软雅黑", true, false}, FontCase{"SimSun", true, false},
                    FontCase{"simsun", true, false}, FontCase{"SimHei", true, false},
                    FontCase{"KaiTi", true, false}, FontCase{"Arial", false, false},
                    FontCase{"Times New Roman", false, false}, FontCase{"Tahoma", false, false},
                    FontCase{"Courier New", false, true}, FontCase{"", true, false},
                    FontCase{"No Such Font 123", true, false}),
    [](const testing::TestParamInfo<FontCase>& info) {
        return "font_" + std::to_string(info.index);
    });

}  // namespace
