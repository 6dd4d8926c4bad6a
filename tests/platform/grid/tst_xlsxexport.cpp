/*
 * Checks exportToXlsx, which writes a grid's visible columns, its dataset rows and, when shown,
 * its footer to an .xlsx file. Each test exports into a QTemporaryDir held by the test object and
 * reads the file back with XlsxSheet, comparing cell texts, numbers, number formats and the sheet
 * XML. Row 1 holds the captions and the data start at row 2, so with n rows the last data row is n
 * + 1. The cases cover column order and visibility, how each field type is written, PlainDataGrid
 * check boxes, frozen panes, empty grids, footers and an unwritable path.
 */
#include <QTemporaryDir>
#include <QTest>

#include "gridsamples.h"
#include "platform/grid/plaindatagrid.h"
#include "platform/grid/xlsxexport.h"
#include "xlsxreader.h"

using namespace zn::grid;
using namespace zn::grid::test;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Spreadsheet serial dates count days from 1899-12-30, so 2024-01-31 gives 45322, and a time of
// day adds a fraction of a day.
double excelDate(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

}  // namespace

class TstXlsxExport : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test; the directory is created once with the test object and shared by all
    // tests.
    void init() { QVERIFY(m_dir.isValid()); }
    void everyRowOfTheVisibleColumnsInOrder();
    void valuesKeepTheirKind_data();
    void valuesKeepTheirKind();
    void plainGridWritesLogicalValuesAsNumbers();
    void headerAndFrozenColumnsStayInSight();
    void withoutDataOnlyCaptions();
    void titlesWithoutMarksAndTheFooterLast();
    void hiddenFooterIsNotWritten();
    void unwritablePathIsReported();

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_dir;
};

void TstXlsxExport::everyRowOfTheVisibleColumnsInOrder()
{
    MemDataSet ds = deliveryNotes(300);
    DataGrid grid;  // never shown: no row is in sight
    addDeliveryColumns(grid);
    grid.setDataSet(&ds);
    // BZ is hidden and JE, DJBH are moved to the front; the other visible columns follow in their
    // own order.
    grid.setColumnVisible("BZ", false);
    grid.setColumnOrder({"JE", "DJBH"});
    // The export writes the grid's caption, not the field name.
    grid.setColumnCaption("JE", QStringLiteral("金额↓"));
    const QString file = path("all.xlsx");
    QString error;
    QVERIFY2(exportToXlsx(grid, file, &error), qPrintable(error));

    const XlsxSheet sheet(file);
    QVERIFY(sheet.isValid());
    const QStringList captions{"金额↓", "单据编号", "日期", "数量", "件数", "审核"};
    const QString letters = QStringLiteral("ABCDEFG");
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(sheet.text(letters[i] + QStringLiteral("1")), captions[i]);
    // Six visible columns fill A to F, and nothing is written in G.
    QVERIFY(!sheet.has("G1"));
    // One caption row plus 300 data rows.
    QCOMPARE(sheet.lastRow(), 301);
    QCOMPARE(sheet.text("B301"), QStringLiteral("SH0300"));
    QVERIFY(sheet.isNumber("A301"));
    // JE is written as a number cell, 0.1 in the last row.
    QCOMPARE(sheet.number("A301"), 0.1);
    QCOMPARE(sheet.number("E301"), 299.0);
    // The check box column is written as text, with different words for the last two rows.
    QCOMPARE(sheet.text("F301"), QStringLiteral("是"));
    QCOMPARE(sheet.text("F300"), QStringLiteral("否"));
    QVERIFY(!sheet.has("G2"));
    QVERIFY(!sheet.has("G301"));
}

void TstXlsxExport::valuesKeepTheirKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");  // double: a number cell; QString: a text cell
    QTest::addColumn<QString>("numberFormat");

    const int decimal = int(FieldType::Decimal);
    const QDate day(2024, 1, 31);
    QTest::newRow("decimal") << decimal << 4 << "0.00" << false << dec("12.3400") << QVariant(12.34)
                             << "0.00";
    // The format "0." is written as the number format "0".
    QTest::newRow("decimal, no decimals shown")
        << decimal << 4 << "0." << false << dec("2.5") << QVariant(2.5) << "0";
    // With no format, the field's scale of 3 gives 0.000.
    QTest::newRow("decimal, no format")
        << decimal << 3 << "" << false << dec("-1.5") << QVariant(-1.5) << "0.000";
    QTest::newRow("large decimal") << decimal << 4 << "0.00" << false << dec("123456789012.3456")
                                   << QVariant(123456789012.3456) << "0.00";
    // Integers without a format become numbers with the General format.
    QTest::newRow("integer") << int(FieldType::Int32) << 0 << "" << false << QVariant(42)
                             << QVariant(42.0) << "General";
    QTest::newRow("double") << int(FieldType::Double) << 0 << "0.00" << false << QVariant(0.25)
                            << QVariant(0.25) << "0.00";
    QTest::newRow("date") << int(FieldType::Date) << 0 << "yyyy-mm-dd" << false << QVariant(day)
                          << QVariant(excelDate(day)) << "yyyy-mm-dd";
    // hh:nn:ss in the field format becomes hh:mm:ss in the sheet, and noon adds 0.5 to the day
    // number.
    QTest::newRow("date and time") << int(FieldType::DateTime) << 0 << "yyyy-mm-dd hh:nn:ss"
                                   << false << QVariant(QDateTime(day, QTime(12, 0)))
                                   << QVariant(excelDate(day) + 0.5) << "yyyy-mm-dd hh:mm:ss";
    // A date before 1900 is written as its yyyy-mm-dd text instead of a number.
    QTest::newRow("date before 1900")
        << int(FieldType::Date) << 0 << "yyyy-mm-dd" << false << QVariant(QDate(1899, 12, 31))
        << QVariant(QStringLiteral("1899-12-31")) << "General";
    // A date without a format still gets yyyy-mm-dd.
    QTest::newRow("date, no format") << int(FieldType::Date) << 0 << "" << false << QVariant(day)
                                     << QVariant(excelDate(day)) << "yyyy-mm-dd";
    // Characters that must be escaped in XML come back unchanged.
    QTest::newRow("text") << int(FieldType::String) << 0 << "" << false
                          << QVariant(QStringLiteral("送货单 <甲> & 乙"))
                          << QVariant(QStringLiteral("送货单 <甲> & 乙")) << "General";
    // Leading zeros survive because string fields are written as text, not numbers.
    QTest::newRow("digits stay text")
        << int(FieldType::String) << 0 << "" << false << QVariant(QStringLiteral("00123"))
        << QVariant(QStringLiteral("00123")) << "General";
    // Text is cut to 32767 characters, the cell text limit of the format.
    QTest::newRow("over-long text cut")
        << int(FieldType::Memo) << 0 << "" << false << QVariant(QString(40000, u'长'))
        << QVariant(QString(32767, u'长')) << "General";
    // A check box column writes 1 and 0 as its two words, for text fields too; any other value
    // stays as its own text.
    QTest::newRow("check box 1") << int(FieldType::Int16) << 0 << "" << true << QVariant(1)
                                 << QVariant(QStringLiteral("是")) << "General";
    QTest::newRow("check box 0") << int(FieldType::Int16) << 0 << "" << true << QVariant(0)
                                 << QVariant(QStringLiteral("否")) << "General";
    QTest::newRow("check box text 1")
        << int(FieldType::String) << 0 << "" << true << QVariant(QStringLiteral("1"))
        << QVariant(QStringLiteral("是")) << "General";
    QTest::newRow("check box other") << int(FieldType::Int16) << 0 << "" << true << QVariant(7)
                                     << QVariant(QStringLiteral("7")) << "General";
    // A Bool field is written as the checked word even without the check box flag.
    QTest::newRow("logical field") << int(FieldType::Bool) << 0 << "" << false << QVariant(true)
                                   << QVariant(QStringLiteral("是")) << "General";
    // NULL writes no cell at all.
    QTest::newRow("NULL") << decimal << 4 << "0.00" << false << QVariant() << QVariant() << "";
}

void TstXlsxExport::valuesKeepTheirKind()
{
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(QString, format);
    QFETCH(bool, checkBox);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(QString, numberFormat);

    MemDataSet ds;
    ds.addField(field("F", FieldType(type), scale, format.toUtf8().constData()));
    ds.appendRow({value});
    DataGrid grid;
    grid.addColumn(column("F", "列", 80, true, checkBox));
    grid.setDataSet(&ds);
    const QString file = path("one.xlsx");
    QString error;
    QVERIFY2(exportToXlsx(grid, file, &error), qPrintable(error));

    const XlsxSheet sheet(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("列"));
    if (!expected.isValid()) {
        QVERIFY(!sheet.has("A2"));
        return;
    }
    // The expected value's type says whether a number cell or a text cell is wanted.
    if (expected.metaType() == QMetaType::fromType<double>()) {
        QVERIFY(sheet.isNumber("A2"));
        QCOMPARE(sheet.number("A2"), expected.toDouble());
    } else {
        QVERIFY(!sheet.isNumber("A2"));
        QCOMPARE(sheet.text("A2"), expected.toString());
    }
    QCOMPARE(sheet.numberFormat("A2"), numberFormat);
}

void TstXlsxExport::plainGridWritesLogicalValuesAsNumbers()
{
    MemDataSet ds = deliveryNotes(2);
    PlainDataGrid grid;
    addDeliveryColumns(grid);
    grid.setDataSet(&ds);
    const QString file = path("plain.xlsx");
    QVERIFY(exportToXlsx(grid, file));
    const XlsxSheet sheet(file);
    QCOMPARE(sheet.text("F1"), QStringLiteral("审核"));
    // PlainDataGrid writes the check box column as a plain number, 1 for the second data row.
    QVERIFY(sheet.isNumber("F3"));
    QCOMPARE(sheet.number("F3"), 1.0);
}

void TstXlsxExport::headerAndFrozenColumnsStayInSight()
{
    MemDataSet ds = deliveryNotes(2);
    DataGrid grid;
    addDeliveryColumns(grid);
    grid.setDataSet(&ds);
    grid.setFrozenColumnCount(2);
    const QString file = path("frozen.xlsx");
    QVERIFY(exportToXlsx(grid, file));
    const XlsxSheet sheet(file);
    // Two frozen columns and the caption row appear as a frozen pane split in the sheet XML.
    QVERIFY(sheet.sheetXml().contains("xSplit=\"2\""));
    QVERIFY(sheet.sheetXml().contains("ySplit=\"1\""));
    QVERIFY(sheet.sheetXml().contains("state=\"frozen\""));
}

void TstXlsxExport::withoutDataOnlyCaptions()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    const QString file = path("empty.xlsx");
    // With no dataset the export still succeeds and writes only the caption row.
    QVERIFY(exportToXlsx(grid, file));
    const XlsxSheet sheet(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("单据编号"));
    QCOMPARE(sheet.lastRow(), 1);
}

void TstXlsxExport::titlesWithoutMarksAndTheFooterLast()
{
    MemDataSet ds = deliveryNotes(3);
    DataGrid grid;
    addDeliveryColumns(grid);
    grid.setDataSet(&ds);
    // The mark shows in columnTitle but is left out of the exported caption.
    grid.setColumnTitleMark("DJBH", QStringLiteral("↓"));
    grid.setColumnVisible("BZ", false);
    grid.setFooterVisible(true);
    grid.setFooterText("DJBH", QStringLiteral("合计"), Qt::AlignCenter);
    grid.setFooterSum("SL");
    grid.setFooterSum("JE");
    grid.setFooterValue("JS", 42);
    QCOMPARE(grid.columnTitle("DJBH"), QStringLiteral("单据编号↓"));
    const QString file = path("footer.xlsx");
    QVERIFY(exportToXlsx(grid, file));

    const XlsxSheet sheet(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("单据编号"));
    // Caption, three data rows, then the footer in row 5.
    QCOMPARE(sheet.lastRow(), 5);
    QCOMPARE(sheet.text("A5"), QStringLiteral("合计"));
    // Columns with no footer entry, B and F, get no footer cell.
    QVERIFY(!sheet.has("B5"));
    QVERIFY(sheet.isNumber("C5"));
    // The SL sum is written as the number 4.5 with the column's format, not as its text.
    QCOMPARE(sheet.number("C5"), 4.5);
    QCOMPARE(sheet.numberFormat("C5"), QStringLiteral("0.00"));
    QCOMPARE(sheet.number("D5"), 0.3);
    QCOMPARE(sheet.number("E5"), 42.0);
    QVERIFY(!sheet.has("F5"));
}

void TstXlsxExport::hiddenFooterIsNotWritten()
{
    MemDataSet ds = deliveryNotes(2);
    DataGrid grid;
    addDeliveryColumns(grid);
    grid.setDataSet(&ds);
    grid.setFooterText("DJBH", QStringLiteral("合计"));
    grid.setFooterSum("SL");
    const QString file = path("nofooter.xlsx");
    QVERIFY(exportToXlsx(grid, file));
    const XlsxSheet sheet(file);
    // The footer is hidden, so the sheet ends after the caption and two rows.
    QCOMPARE(sheet.lastRow(), 3);
}

void TstXlsxExport::unwritablePathIsReported()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    const QString file = path("no/such/folder/x.xlsx");
    QString error;
    QVERIFY(!exportToXlsx(grid, file, &error));
    // The message names the path, and no partial file is left behind.
    QVERIFY(error.contains(file));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!exportToXlsx(grid, file));  // no message wanted
}

QTEST_MAIN(TstXlsxExport)
#include "tst_xlsxexport.moc"
