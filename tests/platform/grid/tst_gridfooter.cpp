/*
 * Checks the DataGrid footer: sums over a dataset field, fixed texts and values, and footer cells
 * lining up with the table's columns. Each test builds a grid over MemDataSet samples and reads
 * footer texts back through footerText, which answers whether or not the footer is shown. The sum
 * cases pin exact decimal totals and formatting by the field's display format. The layout case
 * shows the grid and compares GridFooter::cellRect with the table's horizontal header. A last case
 * checks that a PlainDataGrid ignores every footer call.
 */
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "gridsamples.h"
#include "platform/grid/gridfooter.h"
#include "platform/grid/gridtableview_p.h"
#include "platform/grid/plaindatagrid.h"

using namespace zn::grid;
using namespace zn::grid::test;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// A dataset of one field holding the given values ("" is NULL), each repeated `times` times.
MemDataSet oneField(FieldType type, int scale, const char* format, const QStringList& values,
                    int times)
{
    MemDataSet ds;
    ds.addField(field("N", type, scale, format));
    // The outer loop repeats the whole list, so values {"a", "b"} with times 2 give the rows a, b,
    // a, b.
    for (int i = 0; i < times; ++i)
        for (const QString& v : values)
            ds.appendRow({v.isEmpty() ? QVariant() : QVariant(v)});
    return ds;
}

}  // namespace

class TstGridFooter : public QObject {
    Q_OBJECT
private slots:
    void sumsAreExact_data();
    void sumsAreExact();
    void staticTextAndValues();
    void sumsFollowTheData();
    void sumsCanBeSwitchedOff();
    void footersOutliveColumnRebuilds();
    void cellsFollowTheirColumns();
    void plainGridHasNoFooter();
};

void TstGridFooter::sumsAreExact_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("sum");

    const int decimal = int(FieldType::Decimal);
    QTest::newRow("tenths") << decimal << 4 << "0.00" << QStringList({"0.1", "0.2"}) << 1 << "0.30";
    // Adding 0.01 ten thousand times must give exactly 100.00, which a running binary double total
    // would not guarantee.
    QTest::newRow("cents many times")
        << decimal << 4 << "0.00" << QStringList({"0.01"}) << 10000 << "100.00";
    // Two passes over 1.25, NULL, 2 give 2 × 3.25 = 6.50, the NULL counting as nothing.
    QTest::newRow("NULLs skipped")
        << decimal << 2 << "0.00" << QStringList({"1.25", "", "2"}) << 2 << "6.50";
    QTest::newRow("negative") << decimal << 4 << "0.00" << QStringList({"-5.5", "2.25"}) << 1
                              << "-3.25";
    // 1.2340 + 0.0005 = 1.2345, and the three-place format rounds it up to 1.235.
    QTest::newRow("three decimals, rounded")
        << decimal << 4 << "0.000" << QStringList({"1.2340", "0.0005"}) << 1 << "1.235";
    // The format "0." shows no decimals, so 2.5 + 0.4 = 2.9 shows as 3.
    QTest::newRow("no decimals") << decimal << 4 << "0." << QStringList({"2.5", "0.4"}) << 1 << "3";
    // 123456789012.3456 + 0.0044 = 123456789012.3500, shown to two places.
    QTest::newRow("large") << decimal << 4 << "0.00" << QStringList({"123456789012.3456", "0.0044"})
                           << 1 << "123456789012.35";
    // With no format the sum is expected as 4.5 (3 × 1.5), not padded to the field's three places.
    QTest::newRow("no format: as the cells")
        << decimal << 3 << "" << QStringList({"1.5"}) << 3 << "4.5";
    // No rows still give a formatted zero rather than an empty text.
    QTest::newRow("empty dataset") << decimal << 4 << "0.00" << QStringList() << 1 << "0.00";
    QTest::newRow("integers") << int(FieldType::Int32) << 0 << "" << QStringList({"7", "-2"}) << 3
                              << "15";
    // (4000000000000 + 1) × 2 = 8000000000002, beyond the 32-bit range.
    QTest::newRow("int64") << int(FieldType::Int64) << 0 << ""
                           << QStringList({"4000000000000", "1"}) << 2 << "8000000000002";
    QTest::newRow("doubles as typed")
        << int(FieldType::Double) << 0 << "0.00" << QStringList({"0.1"}) << 3 << "0.30";
    // 0.1 + 0.2 with no format must show 0.3, without the long binary tail of a double sum.
    QTest::newRow("doubles, no format")
        << int(FieldType::Double) << 0 << "" << QStringList({"0.1", "0.2"}) << 1 << "0.3";
    // Text that parses as a number is summed and "abc" is skipped: 1.10 + 2 = 3.10.
    QTest::newRow("numbers in text") << int(FieldType::String) << 0 << "0.00"
                                     << QStringList({"1.10", "abc", "2"}) << 1 << "3.10";
}

void TstGridFooter::sumsAreExact()
{
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(QString, format);
    QFETCH(QStringList, values);
    QFETCH(int, times);
    QFETCH(QString, sum);
    MemDataSet ds = oneField(FieldType(type), scale, format.toUtf8().constData(), values, times);
    DataGrid grid;
    grid.addColumn(column("N", "数"));
    grid.setDataSet(&ds);
    // The field is named in lower case here: footer calls match field names regardless of case, as
    // footerText("djbh") below also shows.
    grid.setFooterSum("n");
    // No setFooterVisible call is made, so this also shows footerText reporting a sum while the
    // footer is hidden.
    QCOMPARE(grid.footerText("N"), sum);
}

void TstGridFooter::staticTextAndValues()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(4);
    grid.setDataSet(&ds);
    // A new grid starts with its footer hidden.
    QVERIFY(!grid.isFooterVisible());
    grid.setFooterVisible(true);
    QVERIFY(grid.isFooterVisible());
    grid.setFooterText("DJBH", QStringLiteral("合计"), Qt::AlignCenter);
    grid.setFooterSum("SL");
    grid.setFooterValue("JE", dec("12.345"));
    grid.setFooterValue("JS", 12);
    grid.setFooterValue("BZ", QStringLiteral("共4张"));
    QCOMPARE(grid.footerText("djbh"), QStringLiteral("合计"));
    // Four sample rows give 6.00; the other tests' SL totals, 4.50 for three rows and 3.00 for
    // two, agree with 1.5 per row.
    QCOMPARE(grid.footerText("SL"), QStringLiteral("6.00"));
    // A fixed value is shown by the column's format, so 12.345 rounds to 12.35.
    QCOMPARE(grid.footerText("JE"), QStringLiteral("12.35"));
    QCOMPARE(grid.footerText("JS"), QStringLiteral("12"));
    QCOMPARE(grid.footerText("BZ"), QStringLiteral("共4张"));
    // A column with no footer entry and an unknown field both give an empty text.
    QCOMPARE(grid.footerText("RQ"), QString());
    QCOMPARE(grid.footerText("NOPE"), QString());
    grid.clearFooter("SL");
    QCOMPARE(grid.footerText("SL"), QString());
    // clearFooter drops one entry, clearFooters drops all of them, fixed texts included.
    grid.clearFooters();
    QCOMPARE(grid.footerText("DJBH"), QString());
}

void TstGridFooter::sumsFollowTheData()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(3);
    grid.setDataSet(&ds);
    grid.setFooterSum("JE");
    grid.setFooterSum("JS");
    QCOMPARE(grid.footerText("JE"), QStringLiteral("0.30"));
    QCOMPARE(grid.footerText("JS"), QStringLiteral("3"));

    // A row added to the dataset directly is picked up by refresh(): 0.30 + 99.7 = 100.00 and 3 +
    // 10 = 13.
    ds.appendRow({QStringLiteral("SH9"), QVariant(), QVariant(), dec("99.7"), 10});
    grid.refresh();
    QCOMPARE(grid.footerText("JE"), QStringLiteral("100.00"));
    QCOMPARE(grid.footerText("JS"), QStringLiteral("13"));

    // The footer text follows the field's display format, so a new format changes it after a
    // refresh.
    ds.setDisplayFormat(ds.fieldIndex("JE"), QStringLiteral("0.0000"));
    grid.refresh();
    QCOMPARE(grid.footerText("JE"), QStringLiteral("100.0000"));

    MemDataSet other = deliveryNotes(1);
    // Switching datasets recomputes the sum, one sample row giving 0.10; with no dataset the sum
    // text is empty.
    grid.setDataSet(&other);
    QCOMPARE(grid.footerText("JE"), QStringLiteral("0.10"));
    grid.setDataSet(nullptr);
    QCOMPARE(grid.footerText("JE"), QString());
}

void TstGridFooter::sumsCanBeSwitchedOff()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(3);
    grid.setDataSet(&ds);
    // While sums are off, a sum entry reports an empty text but fixed texts still show.
    grid.setFooterSumsActive(false);
    grid.setFooterSum("SL");
    grid.setFooterText("DJBH", QStringLiteral("合计"));
    QCOMPARE(grid.footerText("SL"), QString());
    QCOMPARE(grid.footerText("DJBH"), QStringLiteral("合计"));
    // Switching sums back on recomputes them at once, with no refresh: three rows of 1.5 give
    // 4.50.
    grid.setFooterSumsActive(true);
    QVERIFY(grid.footerSumsActive());
    QCOMPARE(grid.footerText("SL"), QStringLiteral("4.50"));
}

void TstGridFooter::footersOutliveColumnRebuilds()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(2);
    grid.setDataSet(&ds);
    grid.setFooterSum("SL");
    // Footer entries are kept by field name, not by column: with no columns SL has no text, and
    // once the columns return the same entry sums two rows to 3.00.
    grid.clearColumns();
    QCOMPARE(grid.footerText("SL"), QString());
    addDeliveryColumns(grid);
    QCOMPARE(grid.footerText("SL"), QStringLiteral("3.00"));
}

void TstGridFooter::cellsFollowTheirColumns()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(50);
    grid.setDataSet(&ds);
    // One frozen column, 50 rows and a small window give horizontal and vertical scrolling to test
    // against.
    grid.setFrozenColumnCount(1);
    grid.setFooterVisible(true);
    grid.resize(360, 240);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto* view = grid.findChild<GridTableView*>();
    auto* footer = grid.findChild<GridFooter*>();
    QHeaderView* header = view->horizontalHeader();
    // left is the viewport's x in footer coordinates, the offset every cell rect is measured from.
    const int left = view->viewport()->mapTo(&grid, QPoint()).x() - footer->x();
    QCOMPARE(footer->width(), view->width());
    // The footer spans the table's full width and sits below it.
    QVERIFY(footer->y() >= view->geometry().bottom());

    const auto expectAligned = [&] {
        for (int section = 0; section < header->count(); ++section) {
            const QRect r = footer->cellRect(section);
            // Section 0 is frozen, so its cell uses the unscrolled sectionPosition; the other
            // sections use sectionViewportPosition, which moves with scrolling.
            const int x = section == 0 ? header->sectionPosition(0)
                                       : header->sectionViewportPosition(section);
            QCOMPARE(r.x(), left + x);
            QCOMPARE(r.width(), header->sectionSize(section));
        }
    };
    expectAligned();
    const QRect frozenCell = footer->cellRect(0);
    const QRect amountCell = footer->cellRect(3);
    // Scrolling 55 pixels leaves the frozen cell in place and moves column 3's cell left by
    // exactly 55.
    view->horizontalScrollBar()->setValue(55);
    QCOMPARE(footer->cellRect(0), frozenCell);
    QCOMPARE(footer->cellRect(3).x(), amountCell.x() - 55);
    expectAligned();
    // Width changes and reordering must move the footer cells along with the header sections.
    grid.setColumnWidth("SL", 33);
    grid.setColumnOrder({"DJBH", "BZ"});
    expectAligned();
    // Once RQ is hidden, cellRect(1) is empty.
    grid.setColumnVisible("RQ", false);
    QVERIFY(footer->cellRect(1).isEmpty());
}

void TstGridFooter::plainGridHasNoFooter()
{
    PlainDataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(2);
    grid.setDataSet(&ds);
    // A PlainDataGrid accepts footer calls but keeps no footer: it stays hidden, reports no text
    // and creates no GridFooter child.
    grid.setFooterVisible(true);
    grid.setFooterSum("SL");
    QVERIFY(!grid.isFooterVisible());
    QCOMPARE(grid.footerText("SL"), QString());
    QVERIFY(!grid.findChild<GridFooter*>());
}

QTEST_MAIN(TstGridFooter)
#include "tst_gridfooter.moc"
