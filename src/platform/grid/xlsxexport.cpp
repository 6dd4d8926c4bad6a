/*
 * Turns a DataGrid into a one-sheet xlsx workbook through libxlsxwriter. exportColumns reads the
 * visible columns in display order, together with each column's dataset field, type and a
 * spreadsheet number format from spreadsheetFormat. writeSheet then writes a bold caption row,
 * every dataset row through writeCell and, when shown, the footer through writeFooterCell, and
 * freezes the header and the frozen columns. Workbook holds the lxw_workbook and a cache of one
 * lxw_format per pattern, which all columns with that pattern share. exportToXlsx opens the
 * workbook, writes the sheet, closes it and turns the first error met into a message.
 */
#include "platform/grid/xlsxexport.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QFile>
#include <QHash>

#include "platform/dataset/memdataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridmodel_p.h"

namespace zn::grid {

namespace {

using data::FieldType;

// writeText cuts every cell text to this many QChars before encoding it as UTF-8.
constexpr int kMaxCellText = 32767;  // longer strings are refused by the file format
// writeCell compares a date's year against this and writes earlier dates as plain text through
// toString.
constexpr int kFirstYear = 1900;     // spreadsheets count days from 1900; earlier dates as text

// One exported column, gathered once by exportColumns so that the per-row loop in writeSheet needs
// no lookups in the grid or the dataset.
struct ExportColumn {
    QString fieldName;
    QString caption;
    int field = -1;  // -1: the dataset lacks it; the column stays empty
    FieldType type = FieldType::String;
    // True for check-box columns of a grid with CheckBoxes and for Bool fields; such cells become
    // 是 / 否 text whatever their type.
    bool yesNo = false;
    // Width in pixels as the grid gives it; writeSheet sets negative widths as 0.
    int width = 0;
    QString numberFormat;  // empty: General
};

// Delphi-style display patterns to spreadsheet ones: "0." has no decimals, "nn" are minutes.
QString spreadsheetFormat(FieldType type, const QString& display, int scale)
{
    // Examples: a Decimal with no display format and scale 2 gives "0.00", and scale 0 gives "0";
    // a display of "#,##0." gives "#,##0"; a DateTime display of "dd.mm.yyyy hh:nn" gives
    // "dd.mm.yyyy hh:mm". Types that are not named get no format, so their cells stay General.
    switch (type) {
        case FieldType::Decimal:
            if (display.isEmpty())
                return scale > 0 ? QStringLiteral("0.") + QString(scale, u'0')
                                 : QStringLiteral("0");
            // A Decimal that has its own display pattern is treated like the other number types.
            [[fallthrough]];
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64:
        case FieldType::Double:
            return display.endsWith(u'.') ? display.chopped(1) : display;
        case FieldType::Date:
            return display.isEmpty() ? QStringLiteral("yyyy-mm-dd")
                                     : QString(display).replace(u'n', u'm');
        case FieldType::DateTime:
            return display.isEmpty() ? QStringLiteral("yyyy-mm-dd hh:mm:ss")
                                     : QString(display).replace(u'n', u'm');
        case FieldType::Time:
            // Times always use this pattern; their display format is not read.
            return QStringLiteral("hh:mm:ss");
        default:
            return {};
    }
}

// Hidden columns are skipped, so sheet column indexes count only visible ones. A column whose
// field the dataset lacks, or any column when there is no dataset, keeps type String, no format
// and field -1.
QList<ExportColumn> exportColumns(const DataGrid& grid)
{
    const data::MemDataSet* ds = grid.dataSet();
    const bool boxes = grid.features().testFlag(DataGrid::CheckBoxes);
    QList<ExportColumn> columns;
    for (const QString& name : grid.columnOrder()) {
        const GridColumn c = grid.column(name);
        if (!c.visible)
            continue;
        ExportColumn e;
        e.fieldName = c.fieldName;
        // The caption alone: a title's sort arrow is no part of the column's name.
        e.caption = c.caption.isEmpty() ? c.fieldName : c.caption;
        e.width = c.width;
        e.field = ds ? ds->fieldIndex(c.fieldName) : -1;
        if (e.field >= 0) {
            const data::FieldDef& def = ds->field(e.field);
            e.type = def.type;
            // A Bool field is yes/no even when the grid shows no check boxes.
            e.yesNo = (boxes && c.checkBox) || def.type == FieldType::Bool;
            e.numberFormat = spreadsheetFormat(def.type, def.displayFormat, def.scale);
        }
        columns.append(e);
    }
    return columns;
}

// Milliseconds go into the fractional seconds: 08:15:30.250 becomes second 30.25.
lxw_datetime toLxw(const QDate& d, const QTime& t)
{
    return lxw_datetime{d.year(), d.month(),  d.day(),
                        t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// Owns the workbook until close(); formats are made once per pattern.
class Workbook {
public:
    // workbook_new gives null when it cannot start a workbook, so callers test get() before they
    // use it.
    explicit Workbook(const QString& path)
        : m_book(workbook_new(QFile::encodeName(path).constData()))
    {
    }
    // Closing in the destructor covers early returns; close() nulls the pointer, so the workbook
    // is never closed twice.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    // libxlsxwriter writes the file inside workbook_close, so errors from the actual write are
    // returned here.
    lxw_error close()
    {
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        return e;
    }
    // An empty pattern means General: the null format leaves the cell unformatted. Each distinct
    // pattern gets one format, which every column with that pattern reuses. The formats belong to
    // the workbook and are freed when it closes.
    lxw_format* format(const QString& pattern)
    {
        if (pattern.isEmpty())
            return nullptr;
        auto it = m_formats.find(pattern);
        if (it == m_formats.end()) {
            lxw_format* f = workbook_add_format(m_book);
            format_set_num_format(f, pattern.toUtf8().constData());
            it = m_formats.insert(pattern, f);
        }
        return *it;
    }

private:
    lxw_workbook* m_book;
    QHash<QString, lxw_format*> m_formats;
};

// Every text cell goes through here, so the length limit holds for captions, values and footer
// texts alike.
lxw_error writeText(lxw_worksheet* sheet, int row, int col, const QString& text, lxw_format* f)
{
    return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col),
                                  text.left(kMaxCellText).toUtf8().constData(), f);
}

lxw_error writeCell(lxw_worksheet* sheet, int row, int col, const ExportColumn& c,
                    const QVariant& v, lxw_format* f)
{
    const auto r = lxw_row_t(row);
    const auto k = lxw_col_t(col);
    // For a yes/no column, checkStateOf decides the text. A valid state gives 是 for Qt::Checked
    // and 否 otherwise; a value without a state is written as its text.
    if (c.yesNo) {
        const QVariant state = checkStateOf(v);
        if (state.isValid())
            return writeText(
                sheet, row, col,
                state.toInt() == Qt::Checked ? QStringLiteral("是") : QStringLiteral("否"),
                nullptr);
        return writeText(sheet, row, col, v.toString(), nullptr);
    }
    switch (c.type) {
        case FieldType::Decimal:
            return worksheet_write_number(sheet, r, k, v.value<data::Decimal>().toDouble(), f);
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64:
            return worksheet_write_number(sheet, r, k, double(v.toLongLong()), f);
        case FieldType::Double:
            return worksheet_write_number(sheet, r, k, v.toDouble(), f);
        case FieldType::Date:
        case FieldType::DateTime: {
            const bool dateOnly = c.type == FieldType::Date;
            const QDate day = dateOnly ? v.toDate() : v.toDateTime().date();
            // Dates before 1900 cannot be written as spreadsheet dates here, so they go in as text
            // without the column's format.
            if (day.year() < kFirstYear)
                return writeText(sheet, row, col, v.toString(), nullptr);
            // A Date gets midnight as its time, so only the day carries a value.
            lxw_datetime dt = toLxw(day, dateOnly ? QTime(0, 0) : v.toDateTime().time());
            return worksheet_write_datetime(sheet, r, k, &dt, f);
        }
        case FieldType::Time:
            // Times are written as a fraction of a day, the spreadsheet's unit: 18:00 is 64800000
            // / 86400000 = 0.75.
            return worksheet_write_number(sheet, r, k,
                                          v.toTime().msecsSinceStartOfDay() / 86400000.0, f);
        // Strings and other types are written as text; their format is null because
        // spreadsheetFormat gives them none.
        default:
            return writeText(sheet, row, col, v.toString(), f);
    }
}

// The footer cell of a column: numbers as numbers in the column's format, texts as texts.
lxw_error writeFooterCell(lxw_worksheet* sheet, int row, int col, const QVariant& v,
                          lxw_format* number, lxw_format* text)
{
    const auto r = lxw_row_t(row);
    const auto k = lxw_col_t(col);
    // Decimal is tested by its meta type first, because it has no built-in type id and would
    // otherwise fall into the text branch.
    if (v.metaType() == QMetaType::fromType<data::Decimal>())
        return worksheet_write_number(sheet, r, k, v.value<data::Decimal>().toDouble(), number);
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return worksheet_write_number(sheet, r, k, v.toDouble(), number);
        default:
            // Texts, such as the footer's label, take the bold header format.
            return writeText(sheet, row, col, v.toString(), text);
    }
}

// Row 0 holds the captions, and dataset row r goes to sheet row r + 1. Errors do not stop the
// writing: keep stores only the first one, which is returned once the sheet is complete.
lxw_error writeSheet(Workbook& book, const DataGrid& grid)
{
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
    if (!sheet)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const QList<ExportColumn> columns = exportColumns(grid);
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_error first = LXW_NO_ERROR;
    const auto keep = [&first](lxw_error e) {
        if (first == LXW_NO_ERROR)
            first = e;
    };
    QList<lxw_format*> formats;
    for (int col = 0; col < columns.size(); ++col) {
        // formats is filled in step with columns, so formats[col] is the number format of
        // columns[col] (null for General).
        formats.append(book.format(columns[col].numberFormat));
        keep(worksheet_set_column_pixels(sheet, lxw_col_t(col), lxw_col_t(col),
                                         uint32_t(qMax(columns[col].width, 0)), nullptr));
        keep(writeText(sheet, 0, col, columns[col].caption, bold));
    }
    const data::MemDataSet* ds = grid.dataSet();
    // Cells of missing fields and NULL values are skipped and stay empty.
    for (int row = 0; ds && row < ds->rowCount(); ++row)
        for (int col = 0; col < columns.size(); ++col)
            if (columns[col].field >= 0 && !ds->isNull(row, columns[col].field))
                keep(writeCell(sheet, row + 1, col, columns[col],
                               ds->value(row, columns[col].field), formats[col]));
    // The footer (合计 and the sums) closes the sheet as it closes the grid.
    if (grid.isFooterVisible()) {
        // The footer follows the last data row directly: with 12 data rows, it goes in sheet row
        // 13.
        const int footerRow = (ds ? ds->rowCount() : 0) + 1;
        for (int col = 0; col < columns.size(); ++col) {
            const QVariant v = grid.footerValue(columns[col].fieldName);
            if (v.isValid() && !v.isNull())
                keep(writeFooterCell(sheet, footerRow, col, v, formats[col], bold));
        }
    }
    // The header row is always frozen. The frozen column count is clamped to the exported columns,
    // so 3 frozen with 2 exported freezes 2, and 0 freezes only the row.
    const int frozen = qMin(grid.frozenColumnCount(), int(columns.size()));
    worksheet_freeze_panes(sheet, 1, lxw_col_t(frozen));
    return first;
}

}  // namespace

// The workbook is closed even after a failed write, so its handle is released. A write error takes
// precedence over a close error, and a close error is reported only when writing succeeded. A null
// workbook from workbook_new is reported as a memory failure.
bool exportToXlsx(const DataGrid& grid, const QString& path, QString* error)
{
    Workbook book(path);
    lxw_error e = book.get() ? writeSheet(book, grid) : LXW_ERROR_MEMORY_MALLOC_FAILED;
    const lxw_error closed = book.get() ? book.close() : LXW_NO_ERROR;
    if (e == LXW_NO_ERROR)
        e = closed;
    if (e != LXW_NO_ERROR && error)
        *error =
            QStringLiteral("无法写入文件“%1”：%2").arg(path, QString::fromUtf8(lxw_strerror(e)));
    return e == LXW_NO_ERROR;
}

}  // namespace zn::grid
