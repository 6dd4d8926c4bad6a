#pragma once

#include <QString>
#include <vector>

#include "platform/report/document.h"

namespace zn::report {

// The text boxes of every page on one spreadsheet grid, pages one under the other: the
// columns and rows are cut at the boxes' edges (edges closer than 0.3 mm are one), and a box
// spanning several of them becomes a merged range. A box that would overlap one placed
// before it loses its merge, or is left out when even its first cell is taken.
struct SheetCell {
    const TextBox* box = nullptr;
    int row = 0;  // 0-based
    int column = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

struct SheetGrid {
    std::vector<int> columnWidths;  // 0.01 mm
    std::vector<int> rowHeights;
    std::vector<SheetCell> cells;    // in row, then column order
    std::vector<int> pageStartRows;  // the first row of each page after the first
};

SheetGrid BuildSheetGrid(const Document& document);

// Text boxes become cells, their exact numbers numeric cells with the box's number format;
// fonts, alignment, fills and borders go with them. Lines, rectangles and images are left out.
bool ExportXlsx(const Document& document, const QString& path, QString* error = nullptr);

}  // namespace zn::report
