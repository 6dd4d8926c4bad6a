/*
 * Checks DataGrid's row editing calls against a MemDataSet, with the current-row signal, footer
 * sums, scrolling, the context menu and column fitting that depend on them. Row calls go through
 * the grid, which changes the dataset and keeps the current record and the dataset cursor in step.
 * It is expected to emit currentRowChanged only when the current record itself changes. A
 * QAbstractItemModelTester watches the private GridModel in the row tests so that model signals
 * stay consistent with each edit. SignalLog records the order in which the grid's row signals
 * arrive.
 */
#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "gridsamples.h"
#include "platform/grid/gridmodel_p.h"
#include "platform/grid/gridtableview_p.h"

using namespace zn::grid;
using namespace zn::grid::test;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// The private table view and model are reached as child objects of the grid.
GridTableView* viewOf(const DataGrid& grid)
{
    return grid.findChild<GridTableView*>();
}

GridModel* modelOf(const DataGrid& grid)
{
    return grid.findChild<GridModel*>();
}

QString numberAt(const MemDataSet& ds, int row)
{
    return ds.value(row, ds.fieldIndex(QStringLiteral("DJBH"))).toString();
}

// Rows the selection holds, in order.
QList<int> selectedRows(const DataGrid& grid)
{
    QList<int> rows;
    for (const QModelIndex& i : viewOf(grid)->selectionModel()->selectedRows())
        rows << i.row();
    // Sorting makes the result independent of the order in which the selection model reports its
    // rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A row as a sync command brings it: other fields, another order, one field missing.
MemDataSet incoming(const char* number, const char* amount)
{
    MemDataSet ds;
    // Lower-case names in reverse order: the *From calls must match fields by name, not by
    // position, for NEW1 to land in DJBH.
    ds.addField(field("je", FieldType::Decimal, 4));
    ds.addField(field("djbh", FieldType::String));
    ds.appendRow({dec(amount), QString::fromUtf8(number)});
    return ds;
}

// The order in which the grid's row signals came.
struct SignalLog {
    explicit SignalLog(DataGrid& grid)
    {
        QObject::connect(&grid, &DataGrid::currentRowChanged,
                         [this](int row) { events << QStringLiteral("current %1").arg(row); });
        QObject::connect(&grid, &DataGrid::contextMenuRequested, [this](int row, const QPoint& at) {
            events << QStringLiteral("menu %1").arg(row);
            // Only the last menu's global position is kept.
            globalPos = at;
        });
    }
    QStringList events;
    QPoint globalPos;
};

}  // namespace

class TstGridRows : public QObject {
    Q_OBJECT
private slots:
    void rowChangesKeepTheCurrentRecordQuietly_data();
    void rowChangesKeepTheCurrentRecordQuietly();
    void removingTheCurrentRowAnnouncesItsSuccessor_data();
    void removingTheCurrentRowAnnouncesItsSuccessor();
    void rowsThatDoNotExistChangeNothing();
    void footerSumFollowsRowChanges();
    void currentRowInSightStaysInSight();
    void contextMenuNamesTheRowUnderThePointer_data();
    void contextMenuNamesTheRowUnderThePointer();
    void fitColumnsWidensButNeverNarrows();
};

void TstGridRows::rowChangesKeepTheCurrentRecordQuietly_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("current");  // the row of the record current before (SH0004)
    QTest::addColumn<int>("rows");

    // Five rows, row 3 (SH0004) current.
    QTest::newRow("insert above") << "insert" << 1 << 4 << 6;
    // Inserting at the current row pushes the current record down from 3 to 4; inserting below it
    // leaves it at 3.
    QTest::newRow("insert at the current row") << "insert" << 3 << 4 << 6;
    QTest::newRow("insert below") << "insert" << 4 << 3 << 6;
    QTest::newRow("insert at the end") << "insert" << 5 << 3 << 6;
    QTest::newRow("insert from at the top") << "insertFrom" << 0 << 4 << 6;
    // For append, at is the index appendRowFrom must return, here 5.
    QTest::newRow("append") << "append" << 5 << 3 << 6;
    // Removing a row above moves the record up to 2; removing row 4 leaves it at 3.
    QTest::newRow("remove above") << "remove" << 0 << 2 << 4;
    QTest::newRow("remove just above") << "remove" << 2 << 2 << 4;
    QTest::newRow("remove below") << "remove" << 4 << 3 << 4;
    // Overwriting keeps five rows and row 3 current.
    QTest::newRow("overwrite another row") << "set" << 1 << 3 << 5;
    QTest::newRow("overwrite the current row") << "set" << 3 << 3 << 5;
}

void TstGridRows::rowChangesKeepTheCurrentRecordQuietly()
{
    QFETCH(QString, op);
    QFETCH(int, at);
    QFETCH(int, current);
    QFETCH(int, rows);

    DataGrid grid;
    // Attached before columns and data arrive, so it checks every model change that follows.
    QAbstractItemModelTester tester(modelOf(grid),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(5);
    grid.setDataSet(&ds);
    grid.setCurrentRow(3);
    const QString record = numberAt(ds, 3);
    const MemDataSet src = incoming("NEW1", "2.5");
    ds.moveTo(0);  // as a search through the rows leaves it
    // The spy starts after setup, so only signals caused by the edit are counted.
    QSignalSpy spy(&grid, &DataGrid::currentRowChanged);

    bool done = false;
    if (op == u"insert")
        done = grid.insertRow(at, {QStringLiteral("NEW1")});
    else if (op == u"insertFrom")
        done = grid.insertRowFrom(at, src, 0);
    else if (op == u"append")
        done = grid.appendRowFrom(src, 0) == at;
    else if (op == u"remove")
        done = grid.removeRow(at);
    else if (op == u"set")
        done = grid.setRowFrom(at, src, 0);
    QVERIFY(done);

    // No currentRowChanged: the current record is the same one, only its row number may have
    // shifted.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(ds.rowCount(), rows);
    QCOMPARE(grid.currentRow(), current);
    // The dataset cursor, moved to 0 above, is back on the current row.
    QCOMPARE(ds.recNo(), current);
    QCOMPARE(selectedRows(grid), QList<int>{current});
    // Overwriting the current row replaces its number, so the record check is skipped for that
    // case.
    if (op != u"set" || at != current)
        QCOMPARE(numberAt(ds, current), record);
    if (op != u"remove") {
        // The new or overwritten row is the last one for append and at for the other calls; its
        // column 0 must show NEW1.
        const int changed = op == u"append" ? rows - 1 : at;
        const QModelIndex number = modelOf(grid)->index(changed, 0);
        QCOMPARE(number.data().toString(), QStringLiteral("NEW1"));
    }

    // The grid knows the row number it announced last has moved: going to that number again
    // is a move to another record.
    grid.setCurrentRow(current == 3 ? 0 : 3);
    QCOMPARE(spy.count(), 1);
}

void TstGridRows::removingTheCurrentRowAnnouncesItsSuccessor_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("next");        // -1: none left
    QTest::addColumn<QString>("record");  // the number of the row now current

    // Removing row 0 of five slides SH0002 from row 1 into row 0, where it becomes current.
    QTest::newRow("first") << 5 << 0 << 0 << "SH0002";
    QTest::newRow("middle") << 5 << 2 << 2 << "SH0004";
    // Removing the last row makes the row before it current: row 3, SH0004.
    QTest::newRow("last goes back") << 5 << 4 << 3 << "SH0004";
    // Removing the only row leaves no current row, announced as -1.
    QTest::newRow("only row") << 1 << 0 << -1 << "";
}

void TstGridRows::removingTheCurrentRowAnnouncesItsSuccessor()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, next);
    QFETCH(QString, record);

    DataGrid grid;
    QAbstractItemModelTester tester(modelOf(grid),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(rows);
    grid.setDataSet(&ds);
    grid.setCurrentRow(current);
    QSignalSpy spy(&grid, &DataGrid::currentRowChanged);
    // -2 marks that the handler never ran, distinct from the -1 that removing the last row
    // announces.
    int recordWhenAnnounced = -2;
    connect(&grid, &DataGrid::currentRowChanged, this, [&] { recordWhenAnnounced = ds.recNo(); });

    QVERIFY(grid.removeRow(current));
    // Exactly one announcement, carrying the successor's row.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toInt(), next);
    QCOMPARE(recordWhenAnnounced, next);  // the cursor is there when the owner hears of it
    QCOMPARE(grid.currentRow(), next);
    QCOMPARE(ds.rowCount(), rows - 1);
    if (next >= 0) {
        QCOMPARE(numberAt(ds, next), record);
        QCOMPARE(selectedRows(grid), QList<int>{next});
    } else {
        QVERIFY(selectedRows(grid).isEmpty());
    }
}

void TstGridRows::rowsThatDoNotExistChangeNothing()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    const MemDataSet src = incoming("NEW1", "1");
    QCOMPARE(grid.appendRowFrom(src, 0), -1);  // no dataset
    QVERIFY(!grid.insertRow(0));
    QVERIFY(!grid.removeRow(0));

    MemDataSet ds = deliveryNotes(3);
    grid.setDataSet(&ds);
    grid.setCurrentRow(1);
    QSignalSpy spy(&grid, &DataGrid::currentRowChanged);
    // src holds one row, so source rows 1 and -1 are out of range.
    QCOMPARE(grid.appendRowFrom(src, 1), -1);
    QCOMPARE(grid.appendRowFrom(src, -1), -1);
    // Insert positions run from 0 to rowCount, where 3 would append; -1 and 4 fall outside.
    QVERIFY(!grid.insertRow(-1));
    QVERIFY(!grid.insertRow(4));
    QVERIFY(!grid.insertRowFrom(0, src, 1));
    // setRowFrom and removeRow need an existing row, here 0 to 2.
    QVERIFY(!grid.setRowFrom(3, src, 0));
    QVERIFY(!grid.setRowFrom(0, src, 1));
    QVERIFY(!grid.removeRow(3));
    QVERIFY(!grid.removeRow(-1));
    // The failed calls leave the rows, the current row and the signal untouched.
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(spy.count(), 0);
}

void TstGridRows::footerSumFollowsRowChanges()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    grid.setFooterVisible(true);
    // The sum is set before the dataset arrives and is computed once it does.
    grid.setFooterSum("JE");
    MemDataSet ds = deliveryNotes(3);  // 0.1 each
    grid.setDataSet(&ds);
    QCOMPARE(grid.footerText("JE"), QStringLiteral("0.30"));

    // Each grid edit updates the total with no refresh: 0.30 + 2.5 = 2.80.
    grid.appendRowFrom(incoming("A", "2.5"), 0);
    QCOMPARE(grid.footerText("JE"), QStringLiteral("2.80"));
    // Row 0 goes from 0.1 to 1: 2.80 + 0.9 = 3.70.
    grid.setRowFrom(0, incoming("B", "1"), 0);
    QCOMPARE(grid.footerText("JE"), QStringLiteral("3.70"));
    // 3.70 + 0.05 = 3.75.
    grid.insertRowFrom(1, incoming("C", "0.05"), 0);
    QCOMPARE(grid.footerText("JE"), QStringLiteral("3.75"));
    // Row 0 is now the B row with 1: 3.75 − 1 = 2.75.
    grid.removeRow(0);
    QCOMPARE(grid.footerText("JE"), QStringLiteral("2.75"));
    grid.insertRow(0);  // NULL amounts add nothing
    QCOMPARE(grid.footerText("JE"), QStringLiteral("2.75"));
}

void TstGridRows::currentRowInSightStaysInSight()
{
    DataGrid grid;
    addDeliveryColumns(grid);
    MemDataSet ds = deliveryNotes(300);
    grid.setDataSet(&ds);
    // The window shows only a few of 300 rows, so setCurrentRow must scroll row 250 into sight.
    grid.resize(500, 250);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    GridTableView* view = viewOf(grid);
    grid.setCurrentRow(250);
    // In sight means the whole cell rect lies inside the viewport, not just part of it.
    const auto inSight = [&](int row) {
        const QRect rect = view->visualRect(modelOf(grid)->index(row, 0));
        return view->viewport()->rect().contains(rect);
    };
    QVERIFY(inSight(250));
    // Rows come in above the last row in sight: the current row stays in sight.
    for (int i = 0; i < 20; ++i)
        QVERIFY(grid.insertRow(0));
    // Twenty rows above push the record from 250 to 270.
    QCOMPARE(grid.currentRow(), 270);
    QVERIFY(inSight(270));
    for (int i = 0; i < 20; ++i)
        QVERIFY(grid.removeRow(0));
    // Removing them brings it back to 250, again in sight.
    QCOMPARE(grid.currentRow(), 250);
    QVERIFY(inSight(250));
}

void TstGridRows::contextMenuNamesTheRowUnderThePointer_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("events");

    // Row 1 is current at the start.
    QTest::newRow("another row") << "table" << 3 << QStringList{"current 3", "menu 3"};
    // Right-clicking the current row only asks for the menu, with no currentRowChanged.
    QTest::newRow("the current row") << "table" << 1 << QStringList{"menu 1"};
    // The frozen column's own view also moves the current row before the menu.
    QTest::newRow("frozen column") << "frozen" << 4 << QStringList{"current 4", "menu 4"};
    // Empty space below the rows names no row and leaves row 1 current.
    QTest::newRow("empty space") << "empty" << -1 << QStringList{"menu -1"};
    // A keyboard menu names the current row.
    QTest::newRow("keyboard") << "keyboard" << 1 << QStringList{"menu 1"};
    // A real press before the menu event must still give a single current change, ahead of the
    // menu.
    QTest::newRow("right click") << "click" << 2 << QStringList{"current 2", "menu 2"};
}

void TstGridRows::contextMenuNamesTheRowUnderThePointer()
{
    QFETCH(QString, where);
    QFETCH(int, row);
    QFETCH(QStringList, events);

    DataGrid grid;
    addDeliveryColumns(grid);
    grid.setFrozenColumnCount(1);
    MemDataSet ds = deliveryNotes(5);
    grid.setDataSet(&ds);
    grid.setCurrentRow(1);
    grid.resize(500, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The log starts only after setup, so it holds just the events this case sends.
    SignalLog log(grid);

    GridTableView* view = viewOf(grid);
    QWidget* target = view->viewport();
    QPoint pos;
    QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse;
    if (where == u"table" || where == u"click") {
        // Column 3 lies in the scrolling part, right of the single frozen column.
        pos = view->visualRect(modelOf(grid)->index(row, 3)).center();
    } else if (where == u"frozen") {
        target = view->frozenView()->viewport();
        pos = view->frozenView()->visualRect(modelOf(grid)->index(row, 0)).center();
    } else if (where == u"empty") {
        // Five pixels above the viewport's bottom, below the last of the five rows, as indexAt
        // confirms.
        pos = QPoint(10, view->viewport()->height() - 5);
        QVERIFY(!view->indexAt(pos).isValid());
    } else {
        // A keyboard menu event goes to the view itself rather than its viewport.
        target = view;
        reason = QContextMenuEvent::Keyboard;
    }
    // The global point is mapped from the same widget the event is sent to.
    const QPoint global = target->mapToGlobal(pos);
    // A right click: the press reaches the table first, then the platform asks for the menu.
    if (where == u"click")
        QTest::mousePress(target, Qt::RightButton, {}, pos);
    QContextMenuEvent event(reason, pos, global);
    QApplication::sendEvent(target, &event);
    if (where == u"click")
        QTest::mouseRelease(target, Qt::RightButton, {}, pos);

    QCOMPARE(log.events, events);
    // The current row is the one named, or stays at 1 when no row is named, and the dataset cursor
    // follows it.
    QCOMPARE(grid.currentRow(), row < 0 ? 1 : row);
    QCOMPARE(ds.recNo(), grid.currentRow());
    // A mouse menu passes on the event's global point; for a keyboard menu the grid supplies a
    // point inside the current row, checked after mapping it back to the viewport.
    if (reason == QContextMenuEvent::Mouse)
        QCOMPARE(log.globalPos, global);
    else  // at the current row
        QVERIFY(view->visualRect(modelOf(grid)->index(1, 0))
                    .contains(view->viewport()->mapFromGlobal(log.globalPos)));
}

void TstGridRows::fitColumnsWidensButNeverNarrows()
{
    MemDataSet ds;
    ds.addField(field("jlrq", FieldType::DateTime, 0, "yyyy-mm-dd hh:nn:ss"));
    ds.addField(field("ztm", FieldType::String));
    ds.addField(field("bz", FieldType::String));
    ds.addField(field("je", FieldType::Decimal, 4, "0.00"));
    ds.appendRow({QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)), QStringLiteral("一号店"),
                  QStringLiteral("短"), dec("1")});
    ds.appendRow({QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)),
                  QStringLiteral("一个名字相当长的帐套"), QString(), dec("2")});

    DataGrid grid;
    // Starting widths are small except bz's 300; the false argument hides the hidden column.
    grid.addColumn(column("jlrq", "建立日期", 40));
    grid.addColumn(column("ztm", "帐套名称", 30));
    grid.addColumn(column("bz", "备注", 300));
    grid.addColumn(column("je", "一个很长很长很长的金额标题", 20));
    grid.addColumn(column("hidden", "隐藏", 40, false));
    // js has no field in ds, so only its footer text can widen it.
    grid.addColumn(column("js", "件", 20));
    grid.setDataSet(&ds);
    grid.setFooterVisible(true);
    grid.setFooterText("js", QStringLiteral("合计：一百二十三件"));

    // Each visible column is expected to widen to its widest cell text, caption or footer text.
    grid.fitColumnsToContents();

    const QFontMetrics fm = grid.fontMetrics();
    const auto fits = [&](const char* field, const QString& text) {
        return grid.columnWidth(QString::fromUtf8(field)) > fm.horizontalAdvance(text);
    };
    // The formatted date, the long name in row 1, the long je caption and the js footer text must
    // each fit strictly.
    QVERIFY(fits("jlrq", ds.displayText(0, 0)));
    QVERIFY(fits("ztm", ds.displayText(1, 1)));
    QVERIFY(fits("je", QStringLiteral("一个很长很长很长的金额标题")));
    QVERIFY(fits("js", QStringLiteral("合计：一百二十三件")));
    // bz is already wider than its text and is not narrowed; the hidden column keeps its 40 and
    // stays hidden.
    QCOMPARE(grid.columnWidth("bz"), 300);
    QCOMPARE(grid.columnWidth("hidden"), 40);
    QVERIFY(!grid.isColumnVisible("hidden"));
    // The view's header section takes the fitted width.
    QCOMPARE(viewOf(grid)->horizontalHeader()->sectionSize(0), grid.columnWidth("jlrq"));

    // Fitting again, or after the texts got shorter, changes nothing.
    const int jlrq = grid.columnWidth("jlrq");
    // Shorter texts, a refresh and a second fit must leave both widths as they were.
    ds.setValue(0, 1, QStringLiteral("甲"));
    ds.setValue(1, 1, QStringLiteral("乙"));
    grid.refresh();
    const int ztm = grid.columnWidth("ztm");
    grid.fitColumnsToContents();
    QCOMPARE(grid.columnWidth("jlrq"), jlrq);
    QCOMPARE(grid.columnWidth("ztm"), ztm);
}

QTEST_MAIN(TstGridRows)
#include "tst_gridrows.moc"
