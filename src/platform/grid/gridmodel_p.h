#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "platform/dataset/datasetmodel.h"
#include "platform/grid/gridcolumn.h"

namespace zn::grid {

// The grid's columns over a DataSetModel: one model column per grid column, in the order they
// were added, each reading the dataset field of its name (a column whose field the dataset
// lacks stays empty). The column count does not depend on the dataset, so the header keeps
// widths, order and hidden columns while datasets come and go.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setDataSet(data::MemDataSet* ds);
    data::MemDataSet* dataSet() const { return m_source.dataSet(); }
    // Rereads rows and fields after the dataset changed behind the model's back.
    void refresh();
    // Row changes made through the model, announced as row insertions, removals and data
    // changes rather than a reset. False (nothing changed) without a dataset or for a row or
    // source row that does not exist.
    bool insertRecord(int row, const QVariantList& values);
    bool insertRecordFrom(int row, const data::MemDataSet& src, int srcRow);
    bool setRecordFrom(int row, const data::MemDataSet& src, int srcRow);
    bool removeRecord(int row);
    void setCheckBoxesEnabled(bool on) { m_checkBoxes = on; }

    void clearColumns();
    // False for an empty field name or one the grid already has.
    bool addColumn(const GridColumn& column);
    int indexOf(const QString& fieldName) const;  // model column, -1 if none
    GridColumn& column(int section) { return m_columns[section]; }
    const GridColumn& column(int section) const { return m_columns[section]; }
    void setCaption(int section, const QString& caption);
    void setTitleMark(int section, const QString& mark);
    // What the title shows: the caption (or the field name), then the mark.
    QString title(int section) const;
    int fieldOf(int section) const { return m_fields.value(section, -1); }
    bool showsCheckBox(int section) const { return m_checkBoxes && m_columns[section].checkBox; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void mapFields();
    QModelIndex sourceIndex(const QModelIndex& index) const;

    data::DataSetModel m_source;
    QList<GridColumn> m_columns;
    QList<int> m_fields;  // dataset field of each column
    // Shown after each caption in the title only (a sort arrow): never part of the caption, so
    // an export or a dialog that names the column does not carry it.
    QStringList m_marks;
    bool m_checkBoxes = true;
};

// Check state of a logical value: "1" / true ticked, "0" / false empty, anything else none.
QVariant checkStateOf(const QVariant& value);

}  // namespace zn::grid
