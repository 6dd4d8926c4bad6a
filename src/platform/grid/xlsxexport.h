#pragma once

class QString;

namespace zn::grid {

class DataGrid;

// Writes every row of the grid's dataset (not only those in sight) to a new .xlsx file at path,
// replacing it: the visible columns in display order under a header row of their captions
// (without the titles' marks), at their widths, frozen columns frozen. A visible footer becomes
// the last row: its sums as numbers, its texts as texts. Numbers are written as numbers in the
// number format of their field's display format, dates and times as dates, texts as texts;
// check-box columns and logical fields as "是" / "否". NULL cells stay empty. False with a message
// in *error when the file cannot be written.
bool exportToXlsx(const DataGrid& grid, const QString& path, QString* error = nullptr);

}  // namespace zn::grid
