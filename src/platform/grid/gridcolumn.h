#pragma once

#include <QString>

namespace zn::grid {

// One column of a DataGrid, identified by its field name (compared ignoring case).
struct GridColumn {
    QString fieldName;
    QString caption;  // empty: the field name
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft;  // horizontal part only
    bool visible = true;
    // Shows "1" (or true) as a ticked box and "0" (or false) as an empty one; other values and
    // NULL show no box. Only in grids with check boxes switched on.
    bool checkBox = false;
};

}  // namespace zn::grid
