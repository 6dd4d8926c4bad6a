#pragma once

#include <QStringList>

#include "shared/tcols_vk.h"

class QWidget;

namespace zn::grid {
class DataGrid;
}

// What every list window offers on its grid, whether it pages or loads its whole result.
namespace zn::client {

// "保存Excel": the grid's rows into an .xlsx the user names, asking before it overwrites one;
// "当前没有可供操作的记录！" without rows. True when written.
bool SaveGridExcel(QWidget& owner, zn::grid::DataGrid& grid);

// "多列排序": the sort settings dialog over cols; true when the user saved (the caller
// queries again).
bool EditSortSettings(QWidget& owner, TCols_vk& cols);

// The footer: sums under the named fields (ignoring case) and "合计", centred, under the first
// other visible column.
void SetSumFooters(zn::grid::DataGrid& grid, const QStringList& sumFields);

}  // namespace zn::client
