/*
 * Paints check-only cells: a cell with a check state and empty text gets the usual item
 * background, selection and focus, then a single box placed by the cell's horizontal alignment and
 * centred vertically. Other cells use the standard painting.
 */
#include <QApplication>
#include <QPainter>

#include "platform/grid/celldelegate_p.h"

namespace zn::grid {

namespace {

bool isBoxOnly(const QModelIndex& index)
{
    return index.data(Qt::CheckStateRole).isValid() &&
           index.data(Qt::DisplayRole).toString().isEmpty();
}

QRect boxRect(const QStyleOptionViewItem& opt, const QStyle* style, const QWidget* widget)
{
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget));
    // One pixel beyond the focus frame margin on each side keeps a left or right aligned box off
    // the cell's edge.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1;
    const Qt::Alignment align =
        (opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    return QStyle::alignedRect(opt.direction, align, size,
                               opt.rect.adjusted(margin, 0, -margin, 0));
}

}  // namespace

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    if (!isBoxOnly(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool checked = opt.checkState == Qt::Checked;
    // Without this flag CE_ItemViewItem would also draw its own box at the left.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as for any cell, then the box on top.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QStyleOptionViewItem box(opt);
    box.rect = boxRect(opt, style, widget);
    // The box gets no focus frame, and its On/Off comes from the saved check state, so a partially
    // checked cell shows as Off.
    box.state = (opt.state & ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off)) |
                (checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool CellDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                               const QModelIndex&)
{
    return false;  // display only: clicks on a box select the row, they never toggle it
}

}  // namespace zn::grid
