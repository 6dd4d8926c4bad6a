#pragma once

#include "platform/grid/datagrid.h"

namespace zn::grid {

// The grid without title buttons, footer, frozen columns and check boxes: logical columns show
// their values as text.
class PlainDataGrid : public DataGrid {
    Q_OBJECT
public:
    explicit PlainDataGrid(QWidget* parent = nullptr);
};

}  // namespace zn::grid
