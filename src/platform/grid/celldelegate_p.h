#pragma once

#include <QStyledItemDelegate>

namespace zn::grid {

// Paints a cell that has a check state and no text as a box placed by the cell's alignment
// (the standard delegate puts it at the left, before the text). Nothing is editable.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace zn::grid
