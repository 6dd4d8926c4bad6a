/*
 * Ties one grid to its column model, default table and layout file. Load builds the model from the
 * defaults and then the file before filling the grid. Save and EditColumns first copy the grid's
 * current widths and order back into the model, so the user's adjustments reach the file and the
 * dialog.
 */
#include "client/core/gridlayout.h"

#include "client/core/tfrmcolinfoset.h"
#include "platform/grid/datagrid.h"
#include "shared/widgets/colsgrid.h"

namespace zn::client {

GridLayout::GridLayout(TCols_vk& cols, zn::grid::DataGrid& grid, TLbzdSetProcedure defaults,
                       const QString& file)
    : fCols(cols), fGrid(grid), fDefaults(std::move(defaults)), fFile(file)
{
}

void GridLayout::Load()
{
    if (fDefaults)
        fDefaults(fCols);
    fCols.SetFromFile(fFile);
    FillDbgrdCol(fCols, fGrid);
}

void GridLayout::TakeFromGrid()
{
    if (fCols.ColCount() > 0)
        SetColSortandWidthFromDbGrd(fCols, fGrid);
}

void GridLayout::Save()
{
    if (fCols.ColCount() == 0)
        return;
    TakeFromGrid();
    fCols.SaveToFile(fFile);
}

void GridLayout::RefreshDecimals(zn::data::MemDataSet* ds)
{
    if (fDefaults) {
        TCols_vk fresh;
        fDefaults(fresh);
        // Only XSWS is taken from the fresh table; a column that the fresh table lacks keeps its
        // old decimals.
        for (TColInfo_vk& c : fCols.ColInfos) {
            const int i = fresh.IndexOfDbZdm(c.DbZdm);
            if (i >= 0)
                c.XSWS = fresh.ColInfos[i].XSWS;
        }
    }
    if (ds)
        fCols.FormatCds(*ds);
}

bool GridLayout::EditColumns(QWidget* parent)
{
    TakeFromGrid();
    TFrmColInfoSet dialog(parent);
    dialog.Lbzd = &fCols;
    dialog.ShowType = TSetType::Xs;
    dialog.exec();
    if (!dialog.HasSave)
        return false;
    FillDbgrdCol(fCols, fGrid);
    return true;
}

}  // namespace zn::client
