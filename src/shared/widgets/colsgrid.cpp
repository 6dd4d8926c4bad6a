/*
 * Carries column-list settings between TCols_vk and two kinds of view. A DataGrid is rebuilt
 * column by column, a QTreeWidget gets header captions, alignments and widths, and a DataGrid the
 * user has resized or reordered is read back into the list. gridColumnOf turns each TColInfo_vk
 * into a grid column, and alignmentOf maps the list's alignment to Qt's.
 */
#include "shared/widgets/colsgrid.h"

#include <QTreeWidget>

#include "platform/grid/datagrid.h"
#include "shared/tcols_vk.h"

namespace {

Qt::Alignment alignmentOf(TAlignment a)
{
    switch (a) {
        case taRightJustify:
            return Qt::AlignRight;
        case taCenter:
            return Qt::AlignHCenter;
        default:
            // Any other value, left justification included, falls to left.
            return Qt::AlignLeft;
    }
}

zn::grid::GridColumn gridColumnOf(const TColInfo_vk& c)
{
    zn::grid::GridColumn column;
    column.fieldName = c.DbZdm;
    column.caption = c.CxXsm;
    column.width = c.Lk;
    column.alignment = alignmentOf(c.Dqfs);
    // Display modes lxsXianShi and lxsBiXian show the column, and every other mode hides it.
    column.visible = c.XSFS == lxsXianShi || c.XSFS == lxsBiXian;
    column.checkBox = c.Sjlx == sjlxLj;
    return column;
}

}  // namespace

void FillDbgrdCol(const TCols_vk& cols, zn::grid::DataGrid& grid)
{
    // Clearing first keeps columns of an earlier fill from staying beside the new ones.
    grid.clearColumns();
    for (const TColInfo_vk& c : cols.ColInfos)
        grid.addColumn(gridColumnOf(c));  // a refused column is skipped, the rest still come
    grid.setFrozenColumnCount(cols.SuoDinLieSu());
}

void FillDbGrdCol(const TCols_vk& cols, QTreeWidget& lv)
{
    lv.setColumnCount(cols.ColCount());
    QTreeWidgetItem* header = lv.headerItem();
    for (int i = 0; i < cols.ColCount(); ++i) {
        const TColInfo_vk& c = cols.ColInfos[i];
        header->setText(i, c.CxXsm);
        header->setTextAlignment(i, alignmentOf(c.Dqfs) | Qt::AlignVCenter);
        lv.setColumnWidth(i, c.Lk);
    }
}

void SetColSortandWidthFromDbGrd(TCols_vk& cols, const zn::grid::DataGrid& grid)
{
    const QStringList order = grid.columnOrder();
    for (const QString& field : order) {
        const int i = cols.IndexOfDbZdm(field);
        if (i >= 0)
            cols.ColInfos[i].Lk = grid.columnWidth(field);
    }
    // Widths are stored by field name before the reorder, so they stay with their columns whatever
    // order results.
    cols.SetSortFromStrLst(order);
}
