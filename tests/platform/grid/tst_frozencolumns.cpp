/*
 * Qt Test cases for the frozen-column overlay, a second table view (`frozenView`) laid over the
 * left of the main `GridTableView`. `Fixture` builds a 360×240 grid over `deliveryNotes` with a
 * chosen frozen count. Two helpers turn the main header's `frozenSections` and the overlay
 * header's unhidden sections into field names through `columnOrder`, so cases compare names rather
 * than section numbers. Cases cover which columns freeze, overlay geometry, the syncing of widths
 * and scroll positions both ways, shared selection, and refreezing after columns move.
 */
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "gridsamples.h"
#include "platform/grid/gridtableview_p.h"
#include "platform/grid/plaindatagrid.h"

using namespace zn::grid;
using namespace zn::grid::test;
using zn::data::MemDataSet;

namespace {

GridTableView* viewOf(const DataGrid& grid)
{
    return grid.findChild<GridTableView*>();
}

// `frozenSections` yields logical sections, and `visualIndex` turns each into a display position
// that indexes `columnOrder`. For example, once `JE` (logical 3) is moved first, it maps to visual
// 0 and so to `all[0]`, "JE".
QStringList frozenFields(const DataGrid& grid)
{
    QStringList fields;
    const QStringList all = grid.columnOrder();
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    for (int section : viewOf(grid)->frozenSections())
        fields.append(all[header->visualIndex(section)]);
    return fields;
}

// What the overlay shows: the columns not hidden in its header, in its display order.
QStringList overlayFields(const DataGrid& grid)
{
    // Overlay sections are read in the overlay's own display order, then mapped to names through
    // the main header's positions.
    QStringList fields;
    const QStringList all = grid.columnOrder();
    QHeaderView* mainHeader = viewOf(grid)->horizontalHeader();
    QHeaderView* header = viewOf(grid)->frozenView()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            fields.append(all[mainHeader->visualIndex(header->logicalIndex(v))]);
    return fields;
}

// A grid wider than its window, with enough rows to scroll both ways.
class Fixture {
public:
    // The window is 360 wide against 580 of column width, so it scrolls sideways. With 200 rows it
    // also scrolls down. Cases that need real geometry wait for exposure themselves.
    explicit Fixture(int frozen, int rows = 200) : ds(deliveryNotes(rows))
    {
        addDeliveryColumns(grid);
        grid.setDataSet(&ds);
        grid.setFrozenColumnCount(frozen);
        grid.resize(360, 240);
        grid.show();
    }
    GridTableView* view() const { return viewOf(grid); }
    QTableView* frozen() const { return view()->frozenView(); }

    // `ds` is declared before `grid`, so it is built first and destroyed after the grid that
    // points at it.
    MemDataSet ds;
    DataGrid grid;
};

}  // namespace

class TstFrozenColumns : public QObject {
    Q_OBJECT
private slots:
    void frozenAreTheFirstVisibleColumns_data();
    void frozenAreTheFirstVisibleColumns();
    void overlayCoversTheFrozenColumns();
    void resizingInEitherHeaderKeepsBothInStep();
    void verticalScrollingStaysInStep();
    void horizontalScrollingPassesBeneath();
    void currentCellIsNeverHiddenBeneath();
    void selectionIsShared();
    void movingAColumnRefreezes();
    void plainGridFreezesNothing();
};

// Hidden columns are skipped when counting. A count larger than the visible columns freezes all
// six visible ones. A negative count freezes nothing.
void TstFrozenColumns::frozenAreTheFirstVisibleColumns_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("frozen");
    QTest::newRow("none") << 0 << QStringList() << QStringList();
    QTest::newRow("one") << 1 << QStringList() << QStringList({"DJBH"});
    QTest::newRow("two") << 2 << QStringList() << QStringList({"DJBH", "RQ"});
    QTest::newRow("hidden skipped") << 2 << QStringList({"RQ"}) << QStringList({"DJBH", "SL"});
    QTest::newRow("first hidden") << 1 << QStringList({"DJBH"}) << QStringList({"RQ"});
    QTest::newRow("more than columns")
        << 9 << QStringList({"BZ"}) << QStringList({"DJBH", "RQ", "SL", "JE", "JS", "SH"});
    QTest::newRow("negative") << -3 << QStringList() << QStringList();
}

void TstFrozenColumns::frozenAreTheFirstVisibleColumns()
{
    QFETCH(int, count);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, frozen);
    Fixture f(count);
    for (const QString& field : hidden)
        f.grid.setColumnVisible(field, false);
    QCOMPARE(frozenFields(f.grid), frozen);
    QCOMPARE(overlayFields(f.grid), frozen);
    // The overlay is visible only while at least one column is frozen.
    QCOMPARE(f.frozen()->isVisibleTo(&f.grid), !frozen.isEmpty());
    // The requested count is reported unclamped: 9 stays 9 even though six columns freeze, while
    // -3 reads back as 0.
    QCOMPARE(f.grid.frozenColumnCount(), qMax(count, 0));
}

void TstFrozenColumns::overlayCoversTheFrozenColumns()
{
    Fixture f(2);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    const QRect overlay = f.frozen()->geometry();
    QCOMPARE(overlay.x(), f.view()->viewport()->x());
    // Two frozen columns: `DJBH` 100 + `RQ` 90 gives an overlay 190 wide. It starts where the main
    // viewport starts, and its height is the header plus the viewport.
    QCOMPARE(overlay.width(), 100 + 90);
    QCOMPARE(f.frozen()->horizontalHeader()->height(), f.view()->horizontalHeader()->height());
    QCOMPARE(overlay.height(),
             f.view()->horizontalHeader()->height() + f.view()->viewport()->height());
}

void TstFrozenColumns::resizingInEitherHeaderKeepsBothInStep()
{
    Fixture f(2);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.grid.setColumnWidth("RQ", 120);
    // A width set through the grid reaches the overlay's section and widens the overlay to 100 +
    // 120.
    QCOMPARE(f.frozen()->horizontalHeader()->sectionSize(1), 120);
    QCOMPARE(f.frozen()->width(), 100 + 120);

    f.frozen()->horizontalHeader()->resizeSection(0, 70);  // as the user drags it there
    QCOMPARE(f.view()->horizontalHeader()->sectionSize(0), 70);
    // A drag in the overlay's header flows back to the main header and the grid's stored width.
    QCOMPARE(f.grid.columnWidth("DJBH"), 70);
    QCOMPARE(f.frozen()->width(), 70 + 120);

    f.grid.resize(500, 300);
    // The overlay height follows the resized window only after layout runs, so the value is
    // polled.
    QTRY_COMPARE(f.frozen()->height(),
                 f.view()->horizontalHeader()->height() + f.view()->viewport()->height());
}

void TstFrozenColumns::verticalScrollingStaysInStep()
{
    Fixture f(1);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QScrollBar* mainBar = f.view()->verticalScrollBar();
    QScrollBar* frozenBar = f.frozen()->verticalScrollBar();
    QVERIFY(mainBar->maximum() > 0);
    // The two vertical bars share one range and follow each other in both directions.
    QCOMPARE(frozenBar->maximum(), mainBar->maximum());
    for (int value : {mainBar->maximum() / 2, mainBar->maximum(), 7, 0}) {
        mainBar->setValue(value);
        QCOMPARE(frozenBar->value(), value);
    }
    frozenBar->setValue(mainBar->maximum() / 3);  // a wheel turned over the frozen part
    QCOMPARE(mainBar->value(), mainBar->maximum() / 3);
    // Both views then show the same top row: x 200 in the main view and x 5 in the overlay.
    const QModelIndex first = f.view()->indexAt(QPoint(200, 1));
    const QModelIndex frozenFirst = f.frozen()->indexAt(QPoint(5, 1));
    QCOMPARE(frozenFirst.row(), first.row());
}

void TstFrozenColumns::horizontalScrollingPassesBeneath()
{
    Fixture f(1);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    const QRect before = f.frozen()->geometry();
    QScrollBar* bar = f.view()->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // At full horizontal scroll, the main columns slide beneath the overlay. The overlay keeps its
    // place, its own horizontal scroll stays 0, and its first column stays at x 0.
    bar->setValue(bar->maximum());
    QCOMPARE(f.frozen()->geometry(), before);
    QCOMPARE(f.frozen()->horizontalScrollBar()->value(), 0);
    QCOMPARE(f.frozen()->columnViewportPosition(0), 0);
    // The last column ends at the right edge, in sight.
    QHeaderView* header = f.view()->horizontalHeader();
    const int last = header->logicalIndex(header->count() - 1);
    // The last displayed column ends exactly at the viewport's right edge.
    QCOMPARE(header->sectionViewportPosition(last) + header->sectionSize(last),
             f.view()->viewport()->width());
}

void TstFrozenColumns::currentCellIsNeverHiddenBeneath()
{
    Fixture f(2);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QScrollBar* bar = f.view()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    QAbstractItemModel* model = f.view()->model();
    const QModelIndex amount = model->index(0, 3);  // JE, right after the frozen pair
    // `scrollTo` on an unfrozen cell leaves it to the right of `frozenWidth`, not under the
    // overlay.
    f.view()->scrollTo(amount);
    QVERIFY(f.view()->visualRect(amount).left() >= f.view()->frozenWidth());
    const int value = bar->value();
    // For a frozen cell only rows scroll, so the horizontal value stays put.
    f.view()->scrollTo(model->index(5, 0));  // a frozen cell: rows only
    QCOMPARE(bar->value(), value);
}

void TstFrozenColumns::selectionIsShared()
{
    Fixture f(1);
    // The overlay uses the main view's selection model, so `setCurrentRow` shows the same current
    // and selected row in both views.
    QCOMPARE(f.frozen()->selectionModel(), f.view()->selectionModel());
    f.grid.setCurrentRow(42);
    QCOMPARE(f.frozen()->currentIndex().row(), 42);
    QVERIFY(f.frozen()->selectionModel()->isRowSelected(42, {}));
}

void TstFrozenColumns::movingAColumnRefreezes()
{
    Fixture f(2);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // Moving `JE` to the front refreezes the first two displayed columns, `JE` and `DJBH`, and
    // resizes the overlay to 90 + 100.
    f.grid.setColumnOrder({"JE"});
    QCOMPARE(frozenFields(f.grid), QStringList({"JE", "DJBH"}));
    QCOMPARE(overlayFields(f.grid), QStringList({"JE", "DJBH"}));
    QCOMPARE(f.frozen()->width(), 90 + 100);
    QHeaderView* header = f.view()->horizontalHeader();
    header->moveSection(header->visualIndex(6), 1);  // the user drops BZ second
    QCOMPARE(overlayFields(f.grid), QStringList({"JE", "BZ"}));
}

void TstFrozenColumns::plainGridFreezesNothing()
{
    PlainDataGrid grid;
    addDeliveryColumns(grid);
    // A plain grid ignores the request: the count stays 0 and no sections freeze.
    grid.setFrozenColumnCount(2);
    QCOMPARE(grid.frozenColumnCount(), 0);
    QVERIFY(viewOf(grid)->frozenSections().isEmpty());
}

// The moc include that follows is needed for the `Q_OBJECT` class declared in this .cpp.
QTEST_MAIN(TstFrozenColumns)
#include "tst_frozencolumns.moc"
