/*
 * Qt Test cases for `DataGrid` and `PlainDataGrid`. They act through the grid's public calls and,
 * where needed, through the `GridTableView` and `GridModel` children found with `findChild`. Most
 * cases attach `deliveryNotes` data under the `addDeliveryColumns` layout with `setDataSet`. They
 * then check model data by role, header state, emitted signals or the dataset cursor. Cases that
 * click, grab pixels or read `visualRect` first show the grid and wait until it is exposed,
 * because they rely on real on-screen geometry.
 */
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "gridsamples.h"
#include "platform/grid/gridmodel_p.h"
#include "platform/grid/gridtableview_p.h"
#include "platform/grid/plaindatagrid.h"

using namespace zn::grid;
using namespace zn::grid::test;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// `findChild` searches the grid's children recursively and returns the first `GridTableView` it
// meets.
GridTableView* viewOf(const DataGrid& grid)
{
    return grid.findChild<GridTableView*>();
}

GridModel* modelOf(const DataGrid& grid)
{
    return grid.findChild<GridModel*>();
}

// The model column is looked up by field name through `GridModel::indexOf`, not by position, so
// the helper still finds a cell after columns are reordered.
QModelIndex cell(const DataGrid& grid, int row, const char* field)
{
    GridModel* model = modelOf(grid);
    return model->index(row, model->indexOf(QString::fromUtf8(field)));
}

// `sectionViewportPosition` takes the logical section and already allows for reordering and
// scrolling. A section drawn at x 100 with width 70 is therefore clicked at x 135, half-way down
// the header.
QPoint titleCenter(QHeaderView* header, int section)
{
    return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                  header->height() / 2);
}

}  // namespace

class TstDataGrid : public QObject {
    Q_OBJECT
private slots:
    void addColumnRefusesEmptyAndRepeatedNames();
    void modelPassesTheTester();
    void cellsReadTheirFieldByName();
    void checkBoxDisplay_data();
    void checkBoxDisplay();
    void checkBoxesArePaintedAndNeverEdited();
    void plainGridShowsLogicalValuesAsText();
    void titleClickSignalsFieldName();
    void plainGridTitlesAreNotButtons();
    void sortIndicator();
    void widthAndOrderRoundTrip();
    void userResizeAndMoveAreRead();
    void hiddenColumnsKeepWidthAndPlace();
    void captions();
    void setDataSetKeepsColumnSettings();
    void currentRowFollowsAndMovesTheCursor();
    void rebuildingColumnsKeepsTheRowQuietly();
    void currentRowIsScrolledIntoSight();
    void doubleClickAndReturn();
};

void TstDataGrid::addColumnRefusesEmptyAndRepeatedNames()
{
    DataGrid grid;
    QVERIFY(grid.addColumn(column("DJBH", "单据编号")));
    // A name that differs only in case counts as a repeat, so `addColumn` returns false. Blank
    // names are refused too, even when they are only spaces.
    QVERIFY(!grid.addColumn(column("djbh", "again")));
    QVERIFY(!grid.addColumn(column("", "empty")));
    QVERIFY(!grid.addColumn(column("  ", "blank")));
    QVERIFY(grid.addColumn(column("JE", "金额")));
    QCOMPARE(grid.columnCount(), 2);
    QCOMPARE(grid.columnOrder(), QStringList({"DJBH", "JE"}));
    // `hasColumn` matches names regardless of case, just as `addColumn` does when it looks for
    // repeats.
    QVERIFY(grid.hasColumn("je"));
    grid.clearColumns();
    QCOMPARE(grid.columnCount(), 0);
    QVERIFY(!grid.hasColumn("JE"));
    // A name with no column reports a width of -1.
    QCOMPARE(grid.columnWidth("JE"), -1);
}

void TstDataGrid::modelPassesTheTester()
{
    DataGrid grid;
    // The tester is attached before any change. It can then check every reset, insert and header
    // change made by the calls below.
    QAbstractItemModelTester tester(modelOf(grid),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    MemDataSet ds = deliveryNotes(5);
    addDeliveryColumns(grid);
    grid.setDataSet(&ds);
    // This row gives only the first field. The final count of 6 (5 generated + 1) shows that
    // `refresh` makes the model pick it up.
    ds.appendRow({QStringLiteral("X")});
    grid.refresh();
    // A column whose field the dataset lacks must still give a consistent model.
    grid.addColumn(column("MISSING", "无此字段"));
    grid.setDataSet(nullptr);
    grid.setDataSet(&ds);
    grid.clearColumns();
    addDeliveryColumns(grid);
    QCOMPARE(modelOf(grid)->rowCount(), 6);
}

void TstDataGrid::cellsReadTheirFieldByName()
{
    DataGrid grid;
    MemDataSet ds = deliveryNotes(2);
    // Columns are added in lowercase while the dataset fields are uppercase, yet the cells below
    // resolve. Field lookup therefore ignores case.
    grid.addColumn(column("je", "金额"));
    grid.addColumn(column("MISSING", "无此字段"));
    grid.addColumn(column("djbh", "单据编号"));
    grid.setDataSet(&ds);
    QCOMPARE(cell(grid, 1, "DJBH").data().toString(), QStringLiteral("SH0002"));
    // The stored 0.1 has scale 4 and display format "0.00", so the display text "0.10" follows the
    // field's format.
    QCOMPARE(cell(grid, 0, "JE").data().toString(), QStringLiteral("0.10"));
    // A column with no matching field yields an invalid value, not an empty string.
    QVERIFY(!cell(grid, 0, "MISSING").data().isValid());
    GridColumn right = column("SL", "数量");
    right.alignment = Qt::AlignRight;
    // A column added after `setDataSet` is filled at once, without another `setDataSet` call.
    grid.addColumn(right);
    // The column's horizontal alignment is combined with `AlignVCenter`, and a column with no
    // alignment set is reported as left-aligned.
    QCOMPARE(cell(grid, 0, "SL").data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(cell(grid, 0, "DJBH").data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignLeft | Qt::AlignVCenter);
}

// Each row pairs a field type and stored value with the expected `CheckStateRole`; an invalid
// expected state means the cell reports no check state at all. Only 1 and 0 map to a state: a
// number, trimmed text, a bool, or a decimal equal to 1.00 or 0.00. Values such as 2, NULL, other
// text, empty text and 0.50 map to none.
void TstDataGrid::checkBoxDisplay_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("state");

    const QVariant on{int(Qt::Checked)};
    const QVariant off{int(Qt::Unchecked)};
    // The field type travels through the data table as an int and is turned back with
    // `FieldType(type)` in the test.
    const auto add = [](const char* name, FieldType t, QVariant v, QVariant s) {
        QTest::newRow(name) << int(t) << v << s;
    };
    add("smallint 1", FieldType::Int16, 1, on);
    add("smallint 0", FieldType::Int16, 0, off);
    add("smallint 2", FieldType::Int16, 2, QVariant());
    add("smallint NULL", FieldType::Int16, QVariant(), QVariant());
    add("text 1", FieldType::String, QStringLiteral("1"), on);
    add("text 0", FieldType::String, QStringLiteral("0"), off);
    add("text padded", FieldType::String, QStringLiteral(" 1 "), on);
    add("text other", FieldType::String, QStringLiteral("是"), QVariant());
    add("text empty", FieldType::String, QString(""), QVariant());
    add("bool true", FieldType::Bool, true, on);
    add("bool false", FieldType::Bool, false, off);
    add("decimal 1.00", FieldType::Decimal, dec("1.00"), on);
    add("decimal 0.00", FieldType::Decimal, dec("0.00"), off);
    add("decimal 0.50", FieldType::Decimal, dec("0.50"), QVariant());
}

void TstDataGrid::checkBoxDisplay()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, state);
    MemDataSet ds;
    // Scale 2 is given for every type, but only the decimal rows use it.
    ds.addField(field("SH", FieldType(type), 2));
    ds.appendRow({value});
    DataGrid grid;
    grid.addColumn(column("SH", "审核", 50, true, true));
    grid.setDataSet(&ds);
    const QModelIndex index = cell(grid, 0, "SH");
    QCOMPARE(index.data(Qt::CheckStateRole).isValid(), state.isValid());
    if (state.isValid())
        QCOMPARE(index.data(Qt::CheckStateRole).toInt(), state.toInt());
    // A check-box cell gives no display text, so no "1" or "0" is printed beside the box.
    QVERIFY(index.data(Qt::DisplayRole).toString().isEmpty());
    // The box is shown only: the cell is neither editable nor user-checkable.
    QVERIFY(!(index.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
}

void TstDataGrid::checkBoxesArePaintedAndNeverEdited()
{
    MemDataSet ds;
    ds.addField(field("SH", FieldType::Int16));
    ds.appendRow({1});
    ds.appendRow({0});
    ds.appendRow({QVariant()});
    DataGrid grid;
    GridColumn box = column("SH", "审核", 60, true, true);
    box.alignment = Qt::AlignHCenter;
    grid.addColumn(box);
    grid.setDataSet(&ds);
    // No row is made current, so no current-row highlight can make the grabbed images differ for a
    // reason other than the check state.
    grid.setCurrentRow(-1);
    grid.resize(200, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    GridTableView* view = viewOf(grid);
    const auto image = [&](int row) {
        return view->viewport()->grab(view->visualRect(cell(grid, row, "SH"))).toImage();
    };
    // Comparing pixels proves that checked, unchecked and no-state cells are each drawn
    // differently.
    const QImage ticked = image(0), empty = image(1), none = image(2);
    QVERIFY(ticked != empty);
    QVERIFY(empty != none);

    // Clicking and double-clicking the unchecked box in row 1 leaves the stored 0 unchanged. It
    // only makes row 1 current.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(cell(grid, 1, "SH")).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(cell(grid, 1, "SH")).center());
    QCOMPARE(ds.value(1, 0).toInt(), 0);
    QCOMPARE(grid.currentRow(), 1);
}

void TstDataGrid::plainGridShowsLogicalValuesAsText()
{
    MemDataSet ds = deliveryNotes(2);
    PlainDataGrid grid;
    // A plain grid starts with an empty set of features.
    QCOMPARE(grid.features(), DataGrid::Features());
    addDeliveryColumns(grid);
    grid.setDataSet(&ds);
    // Row 1 holds `SH` = 1 (1 % 2), which a plain grid shows as the text "1" with no check state.
    // The column's `checkBox` flag is kept all the same.
    QCOMPARE(cell(grid, 1, "SH").data().toString(), QStringLiteral("1"));
    QVERIFY(!cell(grid, 1, "SH").data(Qt::CheckStateRole).isValid());
    QVERIFY(grid.column("SH").checkBox);  // kept, only not shown as a box
}

void TstDataGrid::titleClickSignalsFieldName()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    // With one column frozen, `DJBH`'s title is clicked in the overlay's own header, not the main
    // one.
    grid.setFrozenColumnCount(1);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &DataGrid::titleClicked);
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    QHeaderView* frozenHeader = viewOf(grid)->frozenView()->horizontalHeader();
    // Logical section 2 is `SL`. Clicks in either header emit `titleClicked` with the field name,
    // in click order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleCenter(header, 2));
    QTest::mouseClick(frozenHeader->viewport(), Qt::LeftButton, {}, titleCenter(frozenHeader, 0));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("SL"));
    QCOMPARE(spy[1][0].toString(), QStringLiteral("DJBH"));
}

void TstDataGrid::plainGridTitlesAreNotButtons()
{
    PlainDataGrid grid;
    addDeliveryColumns(grid);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &DataGrid::titleClicked);
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    // In a plain grid a title click emits no `titleClicked` at all.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleCenter(header, 1));
    QCOMPARE(spy.count(), 0);
}

void TstDataGrid::sortIndicator()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    // The name is matched regardless of case: "je" lands on logical section 3, the fourth column
    // added.
    grid.setSortIndicator("je", Qt::DescendingOrder);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // An empty field name hides the indicator rather than moving it.
    grid.setSortIndicator(QString(), Qt::AscendingOrder);
    QVERIFY(!header->isSortIndicatorShown());
}

void TstDataGrid::widthAndOrderRoundTrip()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    grid.setColumnVisible("BZ", false);
    // Entries are trimmed and matched regardless of case. Unknown ("NOPE"), repeated (the second
    // "JE") and empty names are skipped. The listed columns go first, the rest keep their relative
    // order, and the hidden `BZ` keeps a place.
    grid.setColumnOrder({"je", " rq ", "NOPE", "JE", "", "BZ"});
    const QStringList order{"JE", "RQ", "BZ", "DJBH", "SL", "JS", "SH"};
    QCOMPARE(grid.columnOrder(), order);
    // Widths run 40, 50, …, 100 in display order, so `BZ`, third, gets 60.
    for (int i = 0; i < order.size(); ++i)
        grid.setColumnWidth(order[i], 40 + 10 * i);

    // Copying `columnOrder` and each `columnWidth` onto a fresh grid rebuilds the same layout.
    DataGrid copy;
    addDeliveryColumns(copy);
    copy.setColumnOrder(grid.columnOrder());
    for (const QString& f : grid.columnOrder())
        copy.setColumnWidth(f, grid.columnWidth(f));
    QCOMPARE(copy.columnOrder(), order);
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(copy.columnWidth(order[i]), 40 + 10 * i);
    QCOMPARE(grid.columnWidth("BZ"), 60);  // hidden: the width it will come back with
}

void TstDataGrid::userResizeAndMoveAreRead()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    // Resizing and moving the header directly, as a user drag would, is read back by
    // `columnWidth`, `columnOrder` and `column()`. Logical section 3 is `JE`.
    header->resizeSection(3, 155);
    header->moveSection(header->visualIndex(3), 0);
    QCOMPARE(grid.columnWidth("JE"), 155);
    QCOMPARE(grid.columnOrder().first(), QStringLiteral("JE"));
    QCOMPARE(grid.column("je").width, 155);
}

void TstDataGrid::hiddenColumnsKeepWidthAndPlace()
{
    DataGrid grid;
    grid.addColumn(column("DJBH", "单据编号", 100));
    // A column added invisible gets a hidden header section but keeps its place in the order and
    // its given width.
    grid.addColumn(column("BZ", "备注", 130, false));
    grid.addColumn(column("JE", "金额", 90));
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    QVERIFY(header->isSectionHidden(1));
    QVERIFY(!grid.isColumnVisible("BZ"));
    QCOMPARE(grid.columnOrder(), QStringList({"DJBH", "BZ", "JE"}));
    QCOMPARE(grid.columnWidth("BZ"), 130);
    // A width set while hidden is the one the section comes back with when it is shown.
    grid.setColumnWidth("BZ", 140);
    grid.setColumnVisible("BZ", true);
    QVERIFY(!header->isSectionHidden(1));
    QCOMPARE(header->sectionSize(1), 140);
    grid.setColumnVisible("DJBH", false);
    QCOMPARE(grid.column("DJBH").visible, false);
    // Hiding keeps the last width and clears the stored column's `visible` flag.
    QCOMPARE(grid.columnWidth("DJBH"), 100);
}

void TstDataGrid::captions()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    // With an empty caption, the header falls back to the field name. That column is section 7,
    // after the seven delivery columns.
    grid.addColumn(column("XX", ""));
    GridModel* model = modelOf(grid);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("单据编号"));
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("XX"));
    QSignalSpy spy(model, &QAbstractItemModel::headerDataChanged);
    // The caption is set by a lowercase name, and `headerDataChanged` is emitted exactly once.
    grid.setColumnCaption("djbh", QStringLiteral("单据编号↑"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(grid.columnCaption("DJBH"), QStringLiteral("单据编号↑"));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("单据编号↑"));
}

void TstDataGrid::setDataSetKeepsColumnSettings()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet first = deliveryNotes(3);
    grid.setDataSet(&first);
    // `JE` moves first and `DJBH` second; the other columns keep their order after them.
    grid.setColumnOrder({"JE", "DJBH"});
    grid.setColumnWidth("JE", 111);
    grid.setColumnVisible("BZ", false);
    grid.setFrozenColumnCount(1);

    // Detaching leaves no rows, but the column settings made above must survive the next dataset.
    grid.setDataSet(nullptr);
    QCOMPARE(modelOf(grid)->rowCount(), 0);
    MemDataSet second;  // other fields, another order
    second.addField(field("je", FieldType::Decimal, 2, "0.0"));
    second.addField(field("djbh", FieldType::String));
    second.appendRow({dec("2.25"), QStringLiteral("B1")});
    grid.setDataSet(&second);

    QCOMPARE(grid.columnOrder().mid(0, 2), QStringList({"JE", "DJBH"}));
    QCOMPARE(grid.columnWidth("JE"), 111);
    QVERIFY(!grid.isColumnVisible("BZ"));
    QCOMPARE(grid.frozenColumnCount(), 1);
    // Section 3 is `JE`'s logical index, so the header width itself, not just the stored value,
    // survives the swap.
    QCOMPARE(viewOf(grid)->horizontalHeader()->sectionSize(3), 111);
    QCOMPARE(cell(grid, 0, "DJBH").data().toString(), QStringLiteral("B1"));
    // The second dataset's own format "0.0" now applies, so 2.25 is shown as "2.3".
    QCOMPARE(cell(grid, 0, "JE").data().toString(), QStringLiteral("2.3"));
    // `SL` keeps its column but has no field in the new dataset, so its cells are invalid.
    QVERIFY(!cell(grid, 0, "SL").data().isValid());
}

void TstDataGrid::currentRowFollowsAndMovesTheCursor()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    QSignalSpy spy(&grid, &DataGrid::currentRowChanged);
    MemDataSet ds = deliveryNotes(5);
    // The cursor is placed before the dataset is attached, and the grid takes row 2 from it with
    // one signal.
    ds.moveTo(2);
    grid.setDataSet(&ds);
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst()[0].toInt(), 2);

    // Setting the row moves the dataset cursor too, so `recNo` follows the grid.
    grid.setCurrentRow(4);
    QCOMPARE(ds.recNo(), 4);
    QCOMPARE(spy.takeFirst()[0].toInt(), 4);
    // Setting the row that is already current emits nothing.
    grid.setCurrentRow(4);
    QCOMPARE(spy.count(), 0);

    ds.moveTo(-1);
    grid.refresh();  // new data: announced even for the same row number
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(spy.takeFirst()[0].toInt(), 0);
    // A second refresh with the cursor unchanged still announces row 0.
    grid.refresh();
    QCOMPARE(spy.takeFirst()[0].toInt(), 0);
    QCOMPARE(spy.count(), 0);

    // With 5 rows, row 99 is out of range, so the current row becomes -1 and the change is
    // announced.
    grid.setCurrentRow(99);
    QCOMPARE(grid.currentRow(), -1);
    QCOMPARE(spy.takeFirst()[0].toInt(), -1);

    MemDataSet empty = deliveryNotes(0);
    // An empty dataset announces -1 even though -1 was already current, just as a refresh
    // announces new data.
    grid.setDataSet(&empty);
    QCOMPARE(grid.currentRow(), -1);
    QCOMPARE(spy.takeFirst()[0].toInt(), -1);
    // Detaching the dataset emits no `currentRowChanged`.
    grid.setDataSet(nullptr);
    QCOMPARE(spy.count(), 0);
}

void TstDataGrid::rebuildingColumnsKeepsTheRowQuietly()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(5);
    grid.setDataSet(&ds);
    grid.setCurrentRow(3);
    QSignalSpy spy(&grid, &DataGrid::currentRowChanged);
    // Clearing and re-adding every column keeps row 3 current, emits no `currentRowChanged` and
    // leaves the dataset cursor where it was.
    grid.clearColumns();
    addDeliveryColumns(grid);
    QCOMPARE(grid.currentRow(), 3);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(ds.recNo(), 3);
}

void TstDataGrid::currentRowIsScrolledIntoSight()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    grid.setColumnVisible("DJBH", false);
    // Three hundred rows cannot fit a 200-pixel-high window, so row 250 starts out of sight.
    MemDataSet ds = deliveryNotes(300);
    grid.setDataSet(&ds);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentRow(250);
    GridTableView* view = viewOf(grid);
    const QRect rect = view->visualRect(cell(grid, 250, "RQ"));
    // The whole `RQ` cell of row 250 must lie inside the viewport after `setCurrentRow`.
    QVERIFY(view->viewport()->rect().contains(rect));
}

void TstDataGrid::doubleClickAndReturn()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(5);
    grid.setDataSet(&ds);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy dbl(&grid, &DataGrid::rowDoubleClicked);
    QSignalSpy ret(&grid, &DataGrid::returnPressed);
    GridTableView* view = viewOf(grid);
    const QPoint at = view->visualRect(cell(grid, 2, "JE")).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);  // the double click's first
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl[0][0].toInt(), 2);
    // Return is reported with the current row. The double click made that row 2.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(ret.count(), 1);
    QCOMPARE(ret[0][0].toInt(), 2);

    // Once a column is frozen, `DJBH` is clicked in the overlay. A double click there must report
    // its row and make it current, just as one in the main view does.
    grid.setFrozenColumnCount(1);
    QTableView* frozen = view->frozenView();
    const QPoint inFrozen = frozen->visualRect(cell(grid, 4, "DJBH")).center();
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, inFrozen);
    QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, inFrozen);
    QCOMPARE(dbl.count(), 2);
    QCOMPARE(dbl[1][0].toInt(), 4);
    QCOMPARE(grid.currentRow(), 4);
}

// `QTEST_MAIN` supplies a `main` with the application object that widget tests need. The moc
// include that follows is needed because the `Q_OBJECT` class is declared in this .cpp.
QTEST_MAIN(TstDataGrid)
#include "tst_datagrid.moc"
