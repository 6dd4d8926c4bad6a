#pragma once

#include <memory>
#include <QStringList>
#include <QWidget>

#include "platform/grid/gridcolumn.h"

class QVariant;

namespace zn::data {
class MemDataSet;
}

namespace zn::grid {

// A read-only grid over a MemDataSet: whole-row selection, columns named by field (ignoring
// case) with caption, width, alignment and visibility, which the user may resize and move.
// Clickable titles, a footer row, frozen left columns and check boxes for logical columns are
// features; PlainDataGrid has none of them and ignores the calls that set them up.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum Feature {
        TitleButtons = 0x1,
        Footer = 0x2,
        FrozenColumns = 0x4,
        CheckBoxes = 0x8,
        AllFeatures = TitleButtons | Footer | FrozenColumns | CheckBoxes,
    };
    Q_DECLARE_FLAGS(Features, Feature)

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;
    Features features() const;

    // ---- data
    // The dataset is not owned; nullptr detaches it (no rows shown). Columns, widths and
    // footers stay. The current row becomes the dataset's current row, else the first row,
    // and currentRowChanged is emitted.
    void setDataSet(data::MemDataSet* ds);
    data::MemDataSet* dataSet() const;
    // After rows, fields or display formats of the dataset changed behind the grid's back;
    // as setDataSet with the same dataset.
    void refresh();

    // ---- columns
    void clearColumns();
    // False, adding nothing, for an empty field name or one the grid already has.
    bool addColumn(const GridColumn& column);
    int columnCount() const;
    bool hasColumn(const QString& field) const;
    // The column as it stands: the user's width (kept while hidden), caption, visibility.
    // A default GridColumn for an unknown field.
    GridColumn column(const QString& field) const;
    // Field names in display order, hidden columns included.
    QStringList columnOrder() const;
    // The named columns first, in the given order (unknown names skipped), then the others in
    // their current order.
    void setColumnOrder(const QStringList& fields);
    int columnWidth(const QString& field) const;  // -1 for an unknown field
    void setColumnWidth(const QString& field, int width);
    bool isColumnVisible(const QString& field) const;
    void setColumnVisible(const QString& field, bool visible);
    QString columnCaption(const QString& field) const;
    void setColumnCaption(const QString& field, const QString& caption);

    // ---- titles
    // The header's arrow on one column; an unknown or empty field removes it. A title click
    // never sorts the rows itself: the owner re-queries on titleClicked.
    void setSortIndicator(const QString& field, Qt::SortOrder order);

    // ---- frozen columns: the first n visible columns stay at the left while the others scroll
    void setFrozenColumnCount(int n);
    int frozenColumnCount() const;

    // ---- footer row (hidden until setFooterVisible(true))
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    // An empty alignment takes the column's.
    void setFooterText(const QString& field, const QString& text, Qt::Alignment alignment = {});
    // The exact sum of the column's values, in the field's display format, kept up to date.
    void setFooterSum(const QString& field);
    // A number (Decimal, integer, double) in the field's display format, or a text.
    void setFooterValue(const QString& field, const QVariant& value);
    void clearFooter(const QString& field);
    void clearFooters();
    // While off, sum cells are empty (on at the start).
    void setFooterSumsActive(bool active);
    bool footerSumsActive() const;
    QString footerText(const QString& field) const;

    // ---- rows
    int currentRow() const;  // -1 when none
    // A row outside the data clears the current row.
    void setCurrentRow(int row);

signals:
    void titleClicked(const QString& field);
    // The dataset's cursor has already moved to the row; -1: no current row.
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);
    void returnPressed(int row);

protected:
    DataGrid(Features features, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    void setUpView();
    void connectView();
    int sectionOf(const QString& field) const;
    int anchorColumn() const;
    void showNewData();
    void rowChanged(int row, bool force);

    std::unique_ptr<Private> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataGrid::Features)

}  // namespace zn::grid
