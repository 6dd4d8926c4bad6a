#pragma once

#include <memory>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "platform/grid/gridcolumn.h"

class QContextMenuEvent;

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
    // A mark shown after the caption in the title (the sort arrow); the caption stays as it is.
    void setColumnTitleMark(const QString& field, const QString& mark);
    // What the title shows: the caption (or the field name when it is empty) and the mark.
    QString columnTitle(const QString& field) const;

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
    // The footer cell's content (GridFooter::value): a text, an exact sum or a value; invalid
    // for an empty cell and without a footer.
    QVariant footerValue(const QString& field) const;

    // Widens every visible column whose title, cells or footer do not fit; never narrows one.
    void fitColumnsToContents();

    // ---- rows
    int currentRow() const;  // -1 when none
    // Announced with currentRowChanged when the row differs. A row outside the data clears the
    // current row.
    void setCurrentRow(int row);

    // ---- row changes in place
    // For rows that change while the data is on screen (a sync command adds, changes or
    // removes one): the view updates those rows only. The current record stays current, its
    // row number following rows inserted or removed above it, and the selection with it; if it
    // was in sight it stays in sight. currentRowChanged is not emitted, so an owner that loads
    // details per row does not reload them. Footer sums follow. The dataset's cursor is put
    // back on the current row. Each returns false (-1) and changes nothing without a dataset or
    // for a row or source row that does not exist.
    //
    // Appends a row taking each field of src's row by name (fields src lacks stay NULL);
    // returns the new row.
    int appendRowFrom(const data::MemDataSet& src, int srcRow);
    // Inserts before row; rowCount() appends.
    bool insertRow(int row, const QVariantList& values = {});
    bool insertRowFrom(int row, const data::MemDataSet& src, int srcRow);
    // Overwrites the fields of row that src also has, by name.
    bool setRowFrom(int row, const data::MemDataSet& src, int srcRow);
    // Removing the current row makes the next row current, or the previous one when it was the
    // last, or none when no row is left; that is announced with currentRowChanged, because the
    // record shown has changed.
    bool removeRow(int row);
    int rowCount() const;

signals:
    void titleClicked(const QString& field);
    // The dataset's cursor has already moved to the row; -1: no current row.
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);
    void returnPressed(int row);
    // A context menu is asked for: row is the row under the pointer (-1 over empty space), or
    // the current row when asked from the keyboard. A right click on a row has made it current
    // (announced) before this.
    void contextMenuRequested(int row, const QPoint& globalPos);

protected:
    DataGrid(Features features, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    class QuietRowChange;
    void setUpView();
    void connectView();
    int sectionOf(const QString& field) const;
    int anchorColumn() const;
    void showNewData();
    void rowChanged(int row, bool force);
    bool currentRowInSight() const;
    void contextMenu(QWidget* from, const QContextMenuEvent& event);

    std::unique_ptr<Private> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataGrid::Features)

}  // namespace zn::grid
