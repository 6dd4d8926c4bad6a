/*
 * Checks how a column list becomes grid or list-view columns, and how grid changes flow back into
 * that list. deliveryList builds a fresh six-column list on each call, so a filled grid can be
 * compared against an untouched copy. FillDbgrdCol fills a DataGrid or PlainDataGrid, and
 * FillDbGrdCol fills a QTreeWidget. SetColSortandWidthFromDbGrd copies the grid's order and widths
 * back into the list. SaveToFile and SetFromFile carry that list through a file and back.
 */
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "platform/grid/plaindatagrid.h"
#include "shared/tcols_vk.h"
#include "shared/widgets/colsgrid.h"

using zn::grid::DataGrid;
using zn::grid::PlainDataGrid;

namespace {

// Builds one column entry: the field name goes into DbZdm, the caption into CxXsm and the width
// into Lk, then alignment, data type and display mode go into Dqfs, Sjlx and XSFS.
TColInfo_vk col(const char* field, const char* caption, int width, TAlignment align,
                TSuJuLeiXin_vk type, TLieXianShiFangShi mode)
{
    TColInfo_vk c;
    c.DbZdm = QString::fromUtf8(field);
    c.CxXsm = QString::fromUtf8(caption);
    c.Lk = width;
    c.Dqfs = align;
    c.Sjlx = type;
    c.XSFS = mode;
    return c;
}

// A delivery-note list: every alignment, type of interest and display mode.
TCols_vk deliveryList()
{
    TCols_vk cols;
    cols.ColInfos = {
        col("DJBH", "单据编号", 100, taLeftJustify, sjlxWb, lxsXianShi),
        col("RQ", "日期", 90, taCenter, sjlxRq, lxsYinCang),
        col("JE", "金额", 80, taRightJustify, sjlxXs, lxsBiXian),
        col("SH", "审核", 40, taCenter, sjlxLj, lxsXianShi),
        col("LSH", "流水号", 70, taLeftJustify, sjlxWb, lxsBiYin),
        col("BZ", "备注", 150, taLeftJustify, sjlxWb, lxsXianShi),
    };
    // Two frozen columns: the DataGrid test expects them back from frozenColumnCount, and the
    // plain grid test expects them dropped.
    cols.SetSuoDinLieSu(2);
    return cols;
}

// Field names in list order, the form in which column orders are compared throughout.
QStringList fieldsOf(const TCols_vk& cols)
{
    QStringList fields;
    for (const TColInfo_vk& c : cols.ColInfos)
        fields.append(c.DbZdm);
    return fields;
}

}  // namespace

class TstColsGrid : public QObject {
    Q_OBJECT
private slots:
    void fillBuildsTheColumnsInOrder();
    void visibleByDisplayMode_data();
    void visibleByDisplayMode();
    void refusedColumnsAreSkipped();
    void fillReplacesEarlierColumns();
    void plainGridGetsNoExtras();
    void listViewGetsEveryColumn();
    void widthsAndOrderGoBackIntoTheList();
    void layoutSurvivesGridListFileAndBack();
};

void TstColsGrid::fillBuildsTheColumnsInOrder()
{
    DataGrid grid;
    FillDbgrdCol(deliveryList(), grid);
    // A second deliveryList call gives the untouched order to compare against.
    QCOMPARE(grid.columnOrder(), fieldsOf(deliveryList()));
    const zn::grid::GridColumn je = grid.column("JE");
    QCOMPARE(je.caption, QStringLiteral("金额"));
    QCOMPARE(je.width, 80);
    QCOMPARE(je.alignment, Qt::AlignRight);
    QCOMPARE(grid.column("RQ").alignment, Qt::AlignHCenter);
    QCOMPARE(grid.column("DJBH").alignment, Qt::AlignLeft);
    // SH is the only column of type sjlxLj in the list, and the only one expected to get a check
    // box.
    QVERIFY(grid.column("SH").checkBox);
    QVERIFY(!grid.column("JE").checkBox);
    QCOMPARE(grid.frozenColumnCount(), 2);
    QVERIFY(grid.features().testFlag(DataGrid::TitleButtons));
}

void TstColsGrid::visibleByDisplayMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("visible");
    QTest::newRow("shown") << int(lxsXianShi) << true;
    QTest::newRow("hidden") << int(lxsYinCang) << false;
    QTest::newRow("always shown") << int(lxsBiXian) << true;
    QTest::newRow("never shown") << int(lxsBiYin) << false;
}

void TstColsGrid::visibleByDisplayMode()
{
    QFETCH(int, mode);
    QFETCH(bool, visible);
    TCols_vk cols;
    // The mode arrives as an int from the data table and is cast back to the enum.
    cols.ColInfos = {col("A", "甲", 50, taLeftJustify, sjlxWb, TLieXianShiFangShi(mode))};
    DataGrid grid;
    FillDbgrdCol(cols, grid);
    QVERIFY(grid.hasColumn("A"));
    QCOMPARE(grid.isColumnVisible("A"), visible);
    // A hidden column keeps its width, so every row expects 50.
    QCOMPARE(grid.columnWidth("A"), 50);
}

void TstColsGrid::refusedColumnsAreSkipped()
{
    TCols_vk cols;
    cols.ColInfos = {
        col("DJBH", "单据编号", 100, taLeftJustify, sjlxWb, lxsXianShi),
        col("djbh", "重复", 60, taLeftJustify, sjlxWb, lxsXianShi),
        col("", "无名", 60, taLeftJustify, sjlxWb, lxsXianShi),
        col("JE", "金额", 80, taRightJustify, sjlxXs, lxsXianShi),
    };
    cols.SetSuoDinLieSu(1);
    DataGrid grid;
    FillDbgrdCol(cols, grid);
    QCOMPARE(grid.columnOrder(), QStringList({"DJBH", "JE"}));
    QCOMPARE(grid.columnCaption("DJBH"), QStringLiteral("单据编号"));
    QCOMPARE(grid.frozenColumnCount(), 1);
}

void TstColsGrid::fillReplacesEarlierColumns()
{
    DataGrid grid;
    FillDbgrdCol(deliveryList(), grid);
    TCols_vk other;
    other.ColInfos = {col("ZTM", "账套名", 80, taCenter, sjlxWb, lxsXianShi)};
    // A second fill drops every earlier column, and the frozen count goes back to 0 because the
    // other list never sets one.
    FillDbgrdCol(other, grid);
    QCOMPARE(grid.columnOrder(), QStringList({"ZTM"}));
    QCOMPARE(grid.frozenColumnCount(), 0);
}

void TstColsGrid::plainGridGetsNoExtras()
{
    PlainDataGrid grid;
    FillDbgrdCol(deliveryList(), grid);
    QCOMPARE(grid.columnOrder(), fieldsOf(deliveryList()));
    QCOMPARE(grid.frozenColumnCount(), 0);
    // A plain grid takes the columns and their order but no frozen columns, title buttons or check
    // boxes, while RQ is still hidden by its display mode.
    QVERIFY(!grid.features().testFlag(DataGrid::TitleButtons));
    QVERIFY(!grid.features().testFlag(DataGrid::CheckBoxes));
    QVERIFY(!grid.isColumnVisible("RQ"));
}

void TstColsGrid::listViewGetsEveryColumn()
{
    QTreeWidget lv;
    // Starting with nine columns shows that the fill resets the count to the list's six.
    lv.setColumnCount(9);
    FillDbGrdCol(deliveryList(), lv);
    const TCols_vk cols = deliveryList();
    QCOMPARE(lv.columnCount(), cols.ColCount());
    // The table is indexed by Dqfs, so it relies on left, right and center having the values 0, 1
    // and 2.
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};  // by Dqfs
    for (int i = 0; i < cols.ColCount(); ++i) {
        QCOMPARE(lv.headerItem()->text(i), cols.ColInfos[i].CxXsm);
        QCOMPARE(lv.columnWidth(i), cols.ColInfos[i].Lk);
        QCOMPARE(Qt::Alignment(lv.headerItem()->textAlignment(i)) & Qt::AlignHorizontal_Mask,
                 aligns[cols.ColInfos[i].Dqfs]);
        // Unlike the grid, the list view hides no column, not even RQ or LSH.
        QVERIFY(!lv.isColumnHidden(i));
    }
}

void TstColsGrid::widthsAndOrderGoBackIntoTheList()
{
    TCols_vk cols = deliveryList();
    DataGrid grid;
    FillDbgrdCol(cols, grid);
    // A partial order: the named columns lead and the rest follow in their earlier order, giving
    // BZ, LSH, JE, DJBH, RQ, SH.
    grid.setColumnOrder({"BZ", "LSH", "JE"});
    grid.setColumnWidth("BZ", 200);
    grid.setColumnWidth("RQ", 95);  // hidden in the grid, still taken
    grid.setColumnWidth("JE", 66);

    SetColSortandWidthFromDbGrd(cols, grid);
    QCOMPARE(fieldsOf(cols), QStringList({"BZ", "LSH", "JE", "DJBH", "RQ", "SH"}));
    // LSH, DJBH and SH keep their list widths of 70, 100 and 40, while the other three take the
    // widths set on the grid.
    const int expected[] = {200, 70, 66, 100, 95, 40};
    for (int i = 0; i < cols.ColCount(); ++i)
        QCOMPARE(cols.ColInfos[i].Lk, expected[i]);
    // The other fields travel with their column.
    QCOMPARE(cols.ColInfos[2].CxXsm, QStringLiteral("金额"));
    QCOMPARE(cols.ColInfos[2].Dqfs, taRightJustify);
    QCOMPARE(cols.ColInfos[1].XSFS, lxsBiYin);
    // The frozen count is left at 2.
    QCOMPARE(cols.SuoDinLieSu(), 2);
}

void TstColsGrid::layoutSurvivesGridListFileAndBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("frmtest_db1.db"));
    {
        // The inner block ends the first grid and list before the file is read back into a fresh
        // list.
        TCols_vk cols = deliveryList();
        DataGrid grid;
        FillDbgrdCol(cols, grid);
        grid.setColumnOrder({"SH", "JE"});
        grid.setColumnWidth("SH", 55);
        SetColSortandWidthFromDbGrd(cols, grid);
        cols.SaveToFile(file);
    }
    TCols_vk cols = deliveryList();
    cols.SetFromFile(file);
    PlainDataGrid grid;
    FillDbgrdCol(cols, grid);
    // SH and JE lead as saved, and BZ, never resized, keeps its width of 150.
    QCOMPARE(grid.columnOrder(), QStringList({"SH", "JE", "DJBH", "RQ", "LSH", "BZ"}));
    QCOMPARE(grid.columnWidth("SH"), 55);
    QCOMPARE(grid.columnWidth("BZ"), 150);
}

QTEST_MAIN(TstColsGrid)
#include "tst_colsgrid.moc"
