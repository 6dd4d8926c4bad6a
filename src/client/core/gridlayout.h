#pragma once

#include <QString>

#include "shared/tcols_vk.h"

class QWidget;

namespace zn::data {
class MemDataSet;
}
namespace zn::grid {
class DataGrid;
}

namespace zn::client {

// One grid of a window with its column model, default column table and layout file: loads the
// user's layout over the defaults, builds the grid, and takes the user's widths and order back
// before saving. The window keeps the model; the layout only points at it.
class GridLayout {
public:
    GridLayout(TCols_vk& cols, zn::grid::DataGrid& grid, TLbzdSetProcedure defaults,
               const QString& file);

    // Default table, then the layout file over it, then the grid's columns.
    void Load();
    // The grid's widths and column order into the model (before a dialog edits the model).
    void TakeFromGrid();
    // TakeFromGrid, then the model into the layout file. Throws VkError when it cannot be
    // written.
    void Save();
    // After the system settings changed: decimals of the default table into the model (widths,
    // order and the user's choices stay) and the dataset formatted again.
    void RefreshDecimals(zn::data::MemDataSet* ds);
    // "列显示设置": the grid's widths and order into the model, the column dialog in display
    // mode over it and, when the user saved, the grid's columns built again. True when saved.
    bool EditColumns(QWidget* parent);

    TCols_vk& Cols() const { return fCols; }
    zn::grid::DataGrid& Grid() const { return fGrid; }
    const QString& File() const { return fFile; }

private:
    TCols_vk& fCols;
    zn::grid::DataGrid& fGrid;
    TLbzdSetProcedure fDefaults;
    QString fFile;
};

}  // namespace zn::client
