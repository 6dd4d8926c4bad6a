/*
 * Writes a laid-out report document as one worksheet of an xlsx workbook through libxlsxwriter.
 * BuildSheetGrid stacks the pages vertically and turns the edges of each text box worth a cell
 * into row and column boundaries. It then maps each box onto one cell or a merged range.
 * writeSheet sizes the columns and rows, writes each cell with a cached format and breaks pages at
 * each page's first row. ExportXlsx creates the workbook, writes it and closes it, since closing
 * is what writes the file.
 */
#include "platform/report/xlsxexport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace zn::report {

namespace {

constexpr int kSnap = 30;            // 0.3 mm: edges this close are one
constexpr int kMaxCellText = 32767;  // longer strings are refused by the file format
// A grid larger than these limits is refused before any sheet is added.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Sorted edges, those closer than kSnap merged into the first of them.
class Edges {
public:
    void add(int v) { m_values.push_back(v); }
    // Each value is compared with the last kept cut, not its neighbour, so 0, 20, 40 keeps 0 and
    // 40; finish must run before indexOf or spans.
    void finish()
    {
        std::sort(m_values.begin(), m_values.end());
        for (int v : m_values)
            if (m_cuts.empty() || v - m_cuts.back() >= kSnap)
                m_cuts.push_back(v);
        m_values.clear();
    }
    // This returns the index of the last cut at or below v, so a snapped-away edge maps to the cut
    // it merged into; values below the first cut give 0.
    int indexOf(int v) const
    {
        const auto it = std::upper_bound(m_cuts.begin(), m_cuts.end(), v);
        return qMax(0, int(it - m_cuts.begin()) - 1);
    }
    // N cuts give n - 1 spans, one per row or column.
    std::vector<int> spans() const
    {
        std::vector<int> out;
        for (std::size_t i = 1; i < m_cuts.size(); ++i)
            out.push_back(m_cuts[i] - m_cuts[i - 1]);
        return out;
    }

private:
    std::vector<int> m_values;
    std::vector<int> m_cuts;
};

bool hasBorder(const TextBox& t)
{
    return t.left.isVisible() || t.top.isVisible() || t.right.isVisible() || t.bottom.isVisible();
}

bool worthACell(const TextBox& t)
{
    // Zero-size boxes, and boxes with no text, no visible border and no opaque fill, get no cell.
    return t.rect.width() > 0 && t.rect.height() > 0 &&
           (!t.text().isEmpty() || hasBorder(t) || (t.fill.isValid() && t.fill.alpha() > 0));
}

struct Placed {
    const TextBox* box;
    int top;  // on the sheet: the page's offset added
};

}  // namespace

SheetGrid BuildSheetGrid(const Document& document)
{
    Edges xs, ys;
    std::vector<Placed> boxes;
    std::vector<int> pageTops;
    int offset = 0;
    // Zero is always a column edge, so the first column starts at the page's left edge.
    xs.add(0);
    for (const Page& page : document.pages) {
        pageTops.push_back(offset);
        // Page tops and bottoms are row edges even on pages without boxes, so each page keeps its
        // full height on the sheet.
        ys.add(offset);
        ys.add(offset + page.height);
        for (const Primitive& item : page.items) {
            const auto* t = std::get_if<TextBox>(&item);
            if (!t || !worthACell(*t))
                continue;
            xs.add(t->rect.x());
            xs.add(t->rect.x() + t->rect.width());
            ys.add(offset + t->rect.y());
            ys.add(offset + t->rect.y() + t->rect.height());
            boxes.push_back({t, offset + t->rect.y()});
        }
        // A negative page height adds nothing to the offset.
        offset += qMax(page.height, 0);
    }
    xs.finish();
    ys.finish();

    SheetGrid grid;
    grid.columnWidths = xs.spans();
    grid.rowHeights = ys.spans();
    // The first page needs no break; each later page records the row its top falls in.
    for (std::size_t i = 1; i < pageTops.size(); ++i)
        grid.pageStartRows.push_back(ys.indexOf(pageTops[i]));

    // Boxes with text claim their cells before bare bordered ones.
    std::stable_partition(boxes.begin(), boxes.end(),
                          [](const Placed& p) { return !p.box->text().isEmpty(); });
    QSet<quint64> taken;
    const auto key = [](int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); };
    for (const Placed& p : boxes) {
        const QRect& r = p.box->rect;
        SheetCell cell{p.box, ys.indexOf(p.top), xs.indexOf(r.x()), 0, 0};
        // A box runs to the row before the one starting at its bottom: with cuts 0, 500, 1000, a
        // box from 0 to 1000 spans rows 0 to 1. A box shorter than kSnap has its bottom snapped
        // onto its top, and qMax keeps it to one row.
        cell.lastRow = qMax(cell.row, ys.indexOf(p.top + r.height()) - 1);
        cell.lastColumn = qMax(cell.column, xs.indexOf(r.x() + r.width()) - 1);
        // A box whose top-left cell is already claimed gets no cell at all.
        if (taken.contains(key(cell.row, cell.column)))
            continue;
        bool free = true;
        for (int row = cell.row; free && row <= cell.lastRow; ++row)
            for (int col = cell.column; free && col <= cell.lastColumn; ++col)
                free = !taken.contains(key(row, col));
        // If only part of its range is taken, the box keeps just its top-left cell and is not
        // merged.
        if (!free) {
            cell.lastRow = cell.row;
            cell.lastColumn = cell.column;
        }
        for (int row = cell.row; row <= cell.lastRow; ++row)
            for (int col = cell.column; col <= cell.lastColumn; ++col)
                taken.insert(key(row, col));
        grid.cells.push_back(cell);
    }
    std::sort(grid.cells.begin(), grid.cells.end(), [](const SheetCell& a, const SheetCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return grid;
}

namespace {

// Positions count 2540 units per inch, so 100 units (1 mm) are about 3.78 pixels.
double pixels(int units)
{
    return units * 96.0 / 2540.0;
}  // the sheet's 96 dpi

quint8 borderStyle(const StrokeSpec& s)
{
    if (!s.isVisible())
        return LXW_BORDER_NONE;
    // Only the default branch can give a thick border; dotted lines have a single weight.
    const bool thick = s.width > 35;
    const bool medium = s.width > 15;
    switch (s.style) {
        case Qt::DashLine:
            return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
        case Qt::DotLine:
            return LXW_BORDER_DOTTED;
        case Qt::DashDotLine:
            return medium ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
        case Qt::DashDotDotLine:
            return medium ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
        default:
            return thick ? LXW_BORDER_THICK : medium ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

lxw_color_t rgb(const QColor& c)
{
    // The alpha byte is dropped; only red, green and blue reach the file.
    return lxw_color_t(c.rgb() & 0xFFFFFF);
}

QString strokeKey(const StrokeSpec& s)
{
    return QString::number(borderStyle(s)) % u'/' % s.color.name();
}

// Owns the workbook until close(); one format per distinct look.
class Workbook {
public:
    explicit Workbook(const QString& path)
        : m_book(workbook_new(QFile::encodeName(path).constData()))
    {
    }
    // A workbook still open here is closed, which also writes the file.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    lxw_error close()
    {
        const lxw_error e = workbook_close(m_book);
        // The pointer is cleared so the destructor does not close the workbook a second time.
        m_book = nullptr;
        return e;
    }

    lxw_format* format(const TextBox& t, bool number)
    {
        const FontSpec& f = t.font;
        // The key holds every attribute set below, so boxes that look alike share one format; the
        // number format counts only for number cells.
        const QString key =
            f.family % u'|' % QString::number(f.pointSize) % u'|' %
            QString::number(int(f.bold) | int(f.italic) << 1 | int(f.underline) << 2) % u'|' %
            t.color.name() % u'|' %
            (t.fill.isValid() && t.fill.alpha() > 0 ? t.fill.name() : QString()) % u'|' %
            QString::number(int(t.alignment)) % u'|' % QString::number(t.lines.size() > 1) % u'|' %
            strokeKey(t.left) % strokeKey(t.top) % strokeKey(t.right) % strokeKey(t.bottom) % u'|' %
            (number ? t.numberFormat : QString());
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return *it;
        lxw_format* x = workbook_add_format(m_book);
        format_set_font_name(x, f.family.toUtf8().constData());
        format_set_font_size(x, f.pointSize);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        if (f.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (t.color.isValid() && t.color != Qt::black)
            format_set_font_color(x, rgb(t.color));
        if (t.fill.isValid() && t.fill.alpha() > 0) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, rgb(t.fill));
        }
        // Right wins over centre, and bottom over vertical centre; with no vertical flag, text
        // sits at the top.
        format_set_align(x, t.alignment & Qt::AlignRight     ? LXW_ALIGN_RIGHT
                            : t.alignment & Qt::AlignHCenter ? LXW_ALIGN_CENTER
                                                             : LXW_ALIGN_LEFT);
        format_set_align(x, t.alignment & Qt::AlignBottom    ? LXW_ALIGN_VERTICAL_BOTTOM
                            : t.alignment & Qt::AlignVCenter ? LXW_ALIGN_VERTICAL_CENTER
                                                             : LXW_ALIGN_VERTICAL_TOP);
        if (t.lines.size() > 1)
            format_set_text_wrap(x);
        const auto side = [x](const StrokeSpec& s, void (*style)(lxw_format*, uint8_t),
                              void (*color)(lxw_format*, lxw_color_t)) {
            if (!s.isVisible())
                return;
            style(x, borderStyle(s));
            if (s.color != Qt::black)
                color(x, rgb(s.color));
        };
        side(t.left, format_set_left, format_set_left_color);
        side(t.top, format_set_top, format_set_top_color);
        side(t.right, format_set_right, format_set_right_color);
        side(t.bottom, format_set_bottom, format_set_bottom_color);
        if (number && !t.numberFormat.isEmpty())
            format_set_num_format(x, t.numberFormat.toUtf8().constData());
        m_formats.insert(key, x);
        return x;
    }

private:
    lxw_workbook* m_book;
    QHash<QString, lxw_format*> m_formats;
};

QByteArray cellText(const TextBox& t)
{
    // Text is cut to kMaxCellText UTF-16 units before encoding, so long text is shortened rather
    // than refused.
    return t.text().left(kMaxCellText).toUtf8();
}

lxw_error writeSheet(Workbook& book, const Document& document)
{
    const SheetGrid grid = BuildSheetGrid(document);
    if (grid.rowHeights.size() > std::size_t(kMaxRows) ||
        grid.columnWidths.size() > std::size_t(kMaxColumns))
        return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    // A sheet name is at most 31 characters and has none of []:*?/\.
    QString name = document.title.left(31);
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    // A blank name, or one the library refuses, falls back to the default sheet name.
    lxw_worksheet* sheet = workbook_add_worksheet(
        book.get(), name.trimmed().isEmpty() ? nullptr : name.toUtf8().constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book.get(), nullptr);
    if (!sheet)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    lxw_error first = LXW_NO_ERROR;
    // Only the first error is kept; later calls still run.
    const auto keep = [&first](lxw_error e) {
        if (first == LXW_NO_ERROR)
            first = e;
    };
    for (std::size_t c = 0; c < grid.columnWidths.size(); ++c)
        keep(worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c),
                                         uint32_t(qRound(pixels(grid.columnWidths[c]))), nullptr));
    // Row heights are at least one pixel; column widths may round to zero.
    for (std::size_t r = 0; r < grid.rowHeights.size(); ++r)
        keep(worksheet_set_row_pixels(
            sheet, lxw_row_t(r), uint32_t(qMax(1, qRound(pixels(grid.rowHeights[r])))), nullptr));
    for (const SheetCell& cell : grid.cells) {
        const TextBox& t = *cell.box;
        const bool number = t.number.has_value();
        lxw_format* f = book.format(t, number);
        const auto row = lxw_row_t(cell.row);
        const auto col = lxw_col_t(cell.column);
        // The merge writes an empty string first; the value written next into the top-left cell
        // replaces it.
        if (cell.lastRow > cell.row || cell.lastColumn > cell.column)
            keep(worksheet_merge_range(sheet, row, col, lxw_row_t(cell.lastRow),
                                       lxw_col_t(cell.lastColumn), "", f));
        // Number cells keep the numeric value and the box's number format; other cells get text,
        // or a blank that still carries borders and fill.
        if (number)
            keep(worksheet_write_number(sheet, row, col, t.number->toDouble(), f));
        else if (!t.text().isEmpty())
            keep(worksheet_write_string(sheet, row, col, cellText(t).constData(), f));
        else
            keep(worksheet_write_blank(sheet, row, col, f));
    }
    std::vector<lxw_row_t> breaks;
    for (int r : grid.pageStartRows)
        if (r > 0)
            breaks.push_back(lxw_row_t(r));
    // The zero ends the list, so only rows above zero are breaks, and the call is made only when
    // at least one exists.
    breaks.push_back(0);  // the list ends with a zero
    if (breaks.size() > 1)
        keep(worksheet_set_h_pagebreaks(sheet, breaks.data()));
    return first;
}

}  // namespace

bool ExportXlsx(const Document& document, const QString& path, QString* error)
{
    Workbook book(path);
    lxw_error e = book.get() ? writeSheet(book, document) : LXW_ERROR_CREATING_XLSX_FILE;
    // The workbook is closed even after a failed write; the close error counts only when writing
    // succeeded.
    const lxw_error closed = book.get() ? book.close() : LXW_NO_ERROR;
    if (e == LXW_NO_ERROR)
        e = closed;
    // The message carries the path and the library's text for the error.
    if (e != LXW_NO_ERROR && error)
        *error =
            QStringLiteral("无法写入文件“%1”：%2").arg(path, QString::fromUtf8(lxw_strerror(e)));
    return e == LXW_NO_ERROR;
}

}  // namespace zn::report
