#pragma once

#include <cstdint>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "shared/tcols_vk.h"

namespace zn::grid {
class DataGrid;
}

// What the list windows share about loading one page: the count and page statements, the sort
// part, page arithmetic, title clicks, title arrows and the search clause. No widgets here but
// the one helper that writes arrows into a grid.
namespace zn::client {

// ---- page load

// first = (page - 1) * size + 1 and last = page * size: the engine's ROWS range, counted from
// 1, both ends included. 64-bit because a page size typed by a user can be large.
std::int64_t FirstRowOfPage(int page, int pageSize);
std::int64_t LastRowOfPage(int page, int pageSize);

// "select count(*) as jls from " + table + " " + condition; condition is the list's where
// text (with its " where "), possibly empty.
QString CountSql(const QString& table, const QString& condition);
// cols.GetSql() + " from " + table + " " + condition + " order by " + SortPart(cols) +
// " rows " + first + " to " + last.
QString PageSql(const TCols_vk& cols, const QString& table, const QString& condition, int page,
                int pageSize);
// Multi-column: each sort field + " " + its direction, joined by ","; otherwise the single
// sort field + " " + its direction. A multi-column list without fields falls back to the single
// field, so the statement stays well-formed.
QString SortPart(const TCols_vk& cols);
// The caption of the sort-settings button: "多列排序" or "单列排序" by the sort type.
QString SortTypeCaption(TSortType type);

// ---- pages

// Rounded up; 0 without rows or without a valid page size.
int PageCount(int recordCount, int pageSize);
// The page kept within 1 and the page count; 1 when there are no pages.
int ClampPage(int page, int pageCount);

// The numbers of the page-info line of a list.
struct PageState {
    int recordCount = 0;
    int pageSize = 50;
    int currentPage = 1;
    int rowsOnPage = 0;
    int pageCount() const { return PageCount(recordCount, pageSize); }
};

// "共N条. M条/页.共P页第C页.当前页：R条".
QString PageInfoText(const PageState& state);
// The same as rich text with the five numbers in bold.
QString PageInfoRichText(const PageState& state);

// ---- sorting by title clicks

struct TitleClickOutcome {
    bool reload = false;  // run the page query again
    QString message;      // when not empty, show it (information box) before reloading
};

// A click on the title of `field`. Single-column: another field becomes the sort field
// ascending, the same field (ignoring case) flips. Multi-column: a field in the sort list
// flips, any other does nothing. Another sort type: an error text and a reload. Flipping turns
// "asc" (ignoring case) into "desc" and anything else into "asc".
TitleClickOutcome ApplyTitleClick(TCols_vk& cols, const QString& field);

// "↑" (ascending, ignoring case) or "↓" when `field` is sorted, else empty. Multi-column lists
// match every sort field, the others the single sort field; names compare ignoring case.
QString SortArrow(const TCols_vk& cols, const QString& field);
// The caption without any "↑"/"↓".
QString StripSortArrows(const QString& caption);
// The caption without arrows, then the field's arrow.
QString CaptionWithSortArrow(const TCols_vk& cols, const QString& field, const QString& caption);
// Every column caption of cols, in model order, with its arrow.
QStringList CaptionsWithSortArrows(const TCols_vk& cols);
// Marks every title of the grid with its arrow (after the caption, which stays as it is).
void SetSortArrows(zn::grid::DataGrid& grid, const TCols_vk& cols);

// ---- search

// How a logical column is compared: the delivery-note list stores 1/0, the basic-data lists
// compare with the marks '√'/'×'.
enum class LogicalSearch { Number, Mark };

enum class SearchValueKind {
    None,      // a column type the search does not know
    Edit,      // the value edit, enabled
    Date,      // the date picker, date only
    DateTime,  // the date picker with the time
    Disabled,  // the value edit, disabled and grey
};

// What the search bar offers for a column type.
struct SearchUi {
    QStringList operators;  // empty for an unknown type
    int selected = -1;      // the operator chosen when the field changes
    SearchValueKind value = SearchValueKind::None;
    QString dateFormat;  // display format of the date picker
};
SearchUi SearchUiFor(int columnType);

// "出现未经认证的数据类型，请将此错误报告给我们。编号：200911121618"
QString UnknownColumnTypeText();

struct SearchInput {
    int columnType = sjlxWb;  // TSuJuLeiXin_vk; int so that a damaged value stays visible
    QString field;            // the column's field name, from the column model
    QString op;               // one of SearchUiFor(columnType).operators
    QString text;             // the value edit (numbers are trimmed first)
    QDateTime when;           // the date picker
};

struct SearchClause {
    bool ok = false;
    QString clause;       // without the leading " where "
    QString message;      // why there is no clause (empty for an operator the type does not offer)
    QString trimmedText;  // what the value edit shows after a numeric search
};
SearchClause BuildSearchClause(const SearchInput& input, LogicalSearch logical);

}  // namespace zn::client
