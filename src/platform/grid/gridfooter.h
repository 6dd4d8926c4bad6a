#pragma once

#include <QHash>
#include <QVariant>
#include <QWidget>

namespace zn::grid {

class GridModel;
class GridTableView;

// The footer row under a grid: one cell per visible column, aligned with the columns and
// scrolling with them (frozen columns stay put). A cell shows a fixed text, the exact sum of its
// column's numbers or a value the caller computed; numbers take the field's display format.
// Cells are kept by field name, so they outlive rebuilding the columns.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(GridTableView* view, GridModel* model, QWidget* parent = nullptr);

    // An empty alignment takes the column's.
    void setText(const QString& field, const QString& text, Qt::Alignment alignment = {});
    void setSum(const QString& field);
    void setValue(const QString& field, const QVariant& value);
    void clearCell(const QString& field);
    void clearCells();
    // Sums show nothing while off.
    void setSumsActive(bool on);
    bool sumsActive() const { return m_sumsActive; }
    // What the cell of the field shows now; empty for a field the grid has no column for.
    QString text(const QString& field) const;
    // What the cell holds rather than its text: a text as a QString, a sum as the exact Decimal
    // (nothing while sums are off), a value as given; invalid for an empty cell.
    QVariant value(const QString& field) const;
    // The width the field's cell needs to show its text whole; 0 when it shows nothing.
    int contentWidth(const QString& field) const;
    // Where the cell of a model column lies in the footer (empty for a hidden column): under
    // its column, frozen ones included; parts outside the table's viewport are not painted.
    QRect cellRect(int section) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Between the text and either edge of its cell.
    static constexpr int kTextMargin = 4;

    enum class Kind { Text, Sum, Value };
    struct Cell {
        Kind kind = Kind::Text;
        QString text;
        QVariant value;
        Qt::Alignment alignment;
    };

    const Cell* cellOf(int section) const;
    QString cellText(int section) const;
    QString sumText(int section) const;
    QString valueText(int section, const QVariant& value) const;
    QString displayFormat(int section) const;
    int viewportLeft() const;
    void paintCell(QPainter& painter, int section) const;
    void changed();

    GridTableView* m_view;
    GridModel* m_model;
    QHash<QString, Cell> m_cells;        // by field name in lower case
    mutable QHash<int, QString> m_sums;  // by model column, until the data changes
    bool m_sumsActive = true;
};

}  // namespace zn::grid
