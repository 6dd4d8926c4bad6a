#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "platform/dataset/memdataset.h"

namespace zn::data {

// Adapts a MemDataSet to views. The model does not own the dataset; call reset() after changing
// it behind the model's back, or change it through setData/insertRows/removeRows.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSet(MemDataSet* ds);  // nullptr: empty model
    MemDataSet* dataSet() const { return m_ds; }
    void reset();

    // Column captions (by field index); a field without caption shows its name.
    void setCaptions(const QStringList& captions);
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: displayText (none for Bool fields, which show a check box); EditRole: the raw
    // value; TextAlignmentRole: numbers right; CheckStateRole for Bool fields. Editable Bool
    // cells are user-checkable rather than editable.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    bool isCell(const QModelIndex& index) const;

    MemDataSet* m_ds = nullptr;
    QStringList m_captions;
    bool m_editable = false;
};

}  // namespace zn::data
