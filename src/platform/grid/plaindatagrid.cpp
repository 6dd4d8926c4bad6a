/*
 * Constructs the grid with a default-constructed Features(), passing parent through to DataGrid.
 */
#include "platform/grid/plaindatagrid.h"

namespace zn::grid {

PlainDataGrid::PlainDataGrid(QWidget* parent) : DataGrid(Features(), parent) {}

}  // namespace zn::grid
