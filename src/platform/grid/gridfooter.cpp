/*
 * Paints and computes the footer row under the grid table. Cells are stored by lower-cased field
 * name and turned into a model column through GridModel on each query, so they outlive rebuilt
 * columns. Every setter ends in changed(), which drops the cached sum texts and repaints; model
 * resets, data changes and row or column insertions call it too, while header resizes, moves and
 * horizontal scrolling only repaint. Painting asks the GridTableView for its frozen sections so
 * each cell lines up under its column, whether it scrolls or not. Sums are Decimal totals over
 * every row of the dataset, shown in the field's display format.
 */
#include "platform/grid/gridfooter.h"

#include <optional>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include "platform/dataset/displayformat.h"
#include "platform/grid/gridmodel_p.h"
#include "platform/grid/gridtableview_p.h"

namespace zn::grid {

namespace {

using data::Decimal;
using data::FieldType;

// Doubles have no exact value of their own; six decimals keep any typed amount intact.
constexpr int kDoubleScale = 6;

// Turns one stored value into a Decimal according to the field's type. NULL (invalid) values and
// unlisted types give nothing, so sumOf skips them.
std::optional<Decimal> numberOf(const QVariant& v, FieldType type)
{
    if (!v.isValid())
        return std::nullopt;
    switch (type) {
        case FieldType::Decimal:
            return v.value<Decimal>();
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64:
            return Decimal::fromInt(v.toLongLong());
        case FieldType::Double:
            return Decimal::tryFromDouble(v.toDouble(), kDoubleScale);
        // Strings and memos are trimmed before parsing, so surrounding spaces do not keep a number
        // out of the sum.
        case FieldType::String:
        case FieldType::Memo:
            return Decimal::fromString(v.toString().trimmed());
        default:
            return std::nullopt;
    }
}

// The starting zero takes the field's scale for Decimal fields and 0 for every other type, so an
// empty dataset, or one holding only NULLs, sums to that zero. Rows whose value gives no number
// are skipped.
Decimal sumOf(const data::MemDataSet& ds, int field)
{
    const data::FieldDef& def = ds.field(field);
    Decimal total(0, def.type == FieldType::Decimal ? def.scale : 0);
    for (int row = 0; row < ds.rowCount(); ++row)
        if (const auto d = numberOf(ds.value(row, field), def.type))
            total = total + *d;
    return total;
}

// Picks the format type from the variant's own type, not the field's: Decimal, then double or
// float, then anything that converts to an integer. Everything else is shown as its plain text. A
// qint64 5 is formatted as Int64; a QString "5" is shown as "5" without the format.
QString numberText(const QVariant& v, const QString& format)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return data::formatValue(v, FieldType::Decimal, format);
    if (v.metaType() == QMetaType::fromType<double>() ||
        v.metaType() == QMetaType::fromType<float>())
        return data::formatValue(v, FieldType::Double, format);
    bool isInt = false;
    v.toLongLong(&isInt);
    // The QString check matters because toLongLong also succeeds on numeric strings.
    if (isInt && v.metaType() != QMetaType::fromType<QString>())
        return data::formatValue(v, FieldType::Int64, format);
    return v.toString();
}

}  // namespace

// The height is one text line plus 8 pixels. Geometry signals only repaint, because cell positions
// are read from the header at paint time. Data signals go through changed() so cached sums are
// recomputed.
GridFooter::GridFooter(GridTableView* view, GridModel* model, QWidget* parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    setFixedHeight(fontMetrics().height() + 8);
    const QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    connect(view->horizontalScrollBar(), &QAbstractSlider::valueChanged, this,
            qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::modelReset, this, &GridFooter::changed);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridFooter::changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridFooter::changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridFooter::changed);
    connect(model, &QAbstractItemModel::columnsInserted, this, &GridFooter::changed);
}

void GridFooter::changed()
{
    // m_sums holds formatted text keyed by model column, so any change to data, cells or the sums
    // switch must clear it before the next paint.
    m_sums.clear();
    update();
}

void GridFooter::setText(const QString& field, const QString& text, Qt::Alignment alignment)
{
    // insert replaces any earlier cell for the field, so a field holds one cell of one kind. The
    // lower-cased key matches cellOf's lookup, which makes footer field names case-insensitive
    // like the model's.
    m_cells.insert(field.toLower(), Cell{Kind::Text, text, {}, alignment});
    changed();
}

void GridFooter::setSum(const QString& field)
{
    m_cells.insert(field.toLower(), Cell{Kind::Sum, {}, {}, {}});
    changed();
}

void GridFooter::setValue(const QString& field, const QVariant& value)
{
    m_cells.insert(field.toLower(), Cell{Kind::Value, {}, value, {}});
    changed();
}

void GridFooter::clearCell(const QString& field)
{
    m_cells.remove(field.toLower());
    changed();
}

void GridFooter::clearCells()
{
    m_cells.clear();
    changed();
}

void GridFooter::setSumsActive(bool on)
{
    m_sumsActive = on;
    changed();
}

QString GridFooter::text(const QString& field) const
{
    // The field is turned into a column on every call, so a cell kept for a field with no column
    // shows nothing.
    const int section = m_model->indexOf(field);
    return section < 0 ? QString() : cellText(section);
}

QVariant GridFooter::value(const QString& field) const
{
    const int section = m_model->indexOf(field);
    const Cell* cell = section < 0 ? nullptr : cellOf(section);
    if (!cell)
        return {};
    switch (cell->kind) {
        case Kind::Text:
            return cell->text.isEmpty() ? QVariant() : QVariant(cell->text);
        // Computes a fresh Decimal total rather than reading m_sums, which holds only formatted
        // text.
        case Kind::Sum: {
            const int f = m_model->fieldOf(section);
            if (!m_sumsActive || f < 0)
                return {};
            return QVariant::fromValue(sumOf(*m_model->dataSet(), f));
        }
        case Kind::Value:
            return cell->value;
    }
    return {};
}

int GridFooter::contentWidth(const QString& field) const
{
    // For a text 40 pixels wide this gives 40 + 2 * 4 + 1 = 49.
    const QString shown = text(field);
    // The margins and the cell's right edge line.
    return shown.isEmpty() ? 0 : fontMetrics().horizontalAdvance(shown) + 2 * kTextMargin + 1;
}

const GridFooter::Cell* GridFooter::cellOf(int section) const
{
    const auto it = m_cells.constFind(m_model->column(section).fieldName.toLower());
    return it == m_cells.cend() ? nullptr : &*it;
}

QString GridFooter::cellText(int section) const
{
    const Cell* cell = cellOf(section);
    if (!cell)
        return {};
    switch (cell->kind) {
        case Kind::Text:
            return cell->text;
        case Kind::Sum:
            return m_sumsActive ? sumText(section) : QString();
        case Kind::Value:
            return valueText(section, cell->value);
    }
    return {};
}

QString GridFooter::displayFormat(int section) const
{
    const int field = m_model->fieldOf(section);
    return field < 0 ? QString() : m_model->dataSet()->field(field).displayFormat;
}

QString GridFooter::sumText(int section) const
{
    const int field = m_model->fieldOf(section);
    if (field < 0)
        return {};
    // Summing walks every row, so the text is cached per column until changed() clears it.
    const auto cached = m_sums.constFind(section);
    if (cached != m_sums.cend())
        return *cached;
    const data::MemDataSet& ds = *m_model->dataSet();
    const Decimal total = sumOf(ds, field);
    // A Double field with no display format gets the total back as a double, so numberText formats
    // it as a Double like the column's own values. Every other case formats the Decimal.
    const QVariant shown =
        ds.field(field).type == FieldType::Double && displayFormat(section).isEmpty()
            ? QVariant(total.toDouble())
            : QVariant::fromValue(total);
    return *m_sums.insert(section, numberText(shown, displayFormat(section)));
}

QString GridFooter::valueText(int section, const QVariant& value) const
{
    return value.isValid() ? numberText(value, displayFormat(section)) : QString();
}

// The footer and the viewport may sit in different parents, so both are mapped into the window.
// The difference in x is where the viewport's left edge falls inside the footer, and the header's
// positions are relative to that edge.
int GridFooter::viewportLeft() const
{
    const QWidget* viewport = m_view->viewport();
    return viewport->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
}

QRect GridFooter::cellRect(int section) const
{
    const QHeaderView* header = m_view->horizontalHeader();
    if (section < 0 || section >= header->count() || header->isSectionHidden(section))
        return {};
    // Frozen sections use sectionPosition, which ignores horizontal scrolling because the frozen
    // overlay does not scroll. Others use sectionViewportPosition, which subtracts the scroll
    // offset.
    const int x = m_view->frozenSections().contains(section)
                      ? header->sectionPosition(section)
                      : header->sectionViewportPosition(section);
    return QRect(viewportLeft() + x, 0, header->sectionSize(section), height());
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const QHeaderView* header = m_view->horizontalHeader();
    const int left = viewportLeft();
    const int width = m_view->viewport()->width();
    // Capped like the overlay itself: with a 500-pixel viewport and 120 pixels of frozen columns,
    // scrolling cells are clipped to the 380 pixels right of left + 120.
    const int frozen = qMin(m_view->frozenWidth(), width);

    // The scrolling columns pass beneath the frozen ones, as in the table.
    painter.setClipRect(left + frozen, 0, width - frozen, height());
    // Walks visual positions and maps each to its logical section, so moved columns paint in their
    // displayed place.
    for (int v = 0; v < header->count(); ++v)
        if (!m_view->frozenSections().contains(header->logicalIndex(v)))
            paintCell(painter, header->logicalIndex(v));
    // Frozen cells are painted last, into the left strip, so they sit over the part of any
    // scrolling cell cut off beneath them.
    painter.setClipRect(left, 0, frozen, height());
    for (int section : m_view->frozenSections())
        paintCell(painter, section);
}

void GridFooter::paintCell(QPainter& painter, int section) const
{
    const QRect rect = cellRect(section);
    if (rect.isEmpty())
        return;
    const QColor line =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor)));
    // Uses the style's grid line colour, or the palette's Mid when the style gives an invalid one.
    // Each cell draws its top edge and its right edge.
    painter.setPen(line.isValid() ? line : palette().color(QPalette::Mid));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());

    const QString text = cellText(section);
    if (text.isEmpty())
        return;
    // Not null here: cellText returns a non-empty text only for an existing cell.
    const Cell* cell = cellOf(section);
    // The cell's own horizontal alignment wins; an empty one falls back to the column's.
    Qt::Alignment align = cell->alignment & Qt::AlignHorizontal_Mask;
    if (!align)
        align = m_model->column(section).alignment & Qt::AlignHorizontal_Mask;
    const QRect inner = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(inner, int(align | Qt::AlignVCenter),
                     fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
}

}  // namespace zn::grid
