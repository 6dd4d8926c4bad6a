#pragma once

// The column list's operations on grids and list views. They live here rather than in
// TCols_vk because the column list is compiled into programs without widgets.

class QTreeWidget;
class TCols_vk;

namespace zn::grid {
class DataGrid;
}

// Rebuilds the grid's columns from the list, in order: caption, field name, width, alignment,
// visible when the display mode is 0 or 2, a check box for a logical column; then the frozen
// column count. A column the grid refuses is left out and the next one added. A grid without
// title buttons, check boxes or frozen columns (PlainDataGrid) ignores those parts.
void FillDbgrdCol(const TCols_vk& cols, zn::grid::DataGrid& grid);

// One list column per column, hidden ones included, with caption, width and alignment; the
// alignment is that of the header item, for the caller's items to copy.
void FillDbGrdCol(const TCols_vk& cols, QTreeWidget& lv);

// Takes the grid's column widths into the columns of the same field name, then the grid's
// column order (hidden columns included) into the list.
void SetColSortandWidthFromDbGrd(TCols_vk& cols, const zn::grid::DataGrid& grid);
