/*
 * Maps each grid column to the dataset field of the same name through m_fields, and forwards reads
 * to the inner DataSetModel at that row and field. m_fields is rebuilt by mapFields whenever the
 * dataset or its fields may differ. The record methods change the dataset inside begin/end insert
 * or remove calls, or emit dataChanged, instead of resetting the model. m_columns, m_marks and
 * m_fields are parallel lists that addColumn and clearColumns keep at the same length. Columns
 * shown as check boxes give a check state in place of their display text.
 */
#include "platform/dataset/decimal.h"
#include "platform/grid/gridmodel_p.h"

namespace zn::grid {

// Bools map directly. A Decimal ticks only when it is exactly 1 and is empty only when it is
// exactly 0. Anything else goes by its trimmed text, so " 1 " ticks, while "2", "yes" or "1.0"
// show no box.
QVariant checkStateOf(const QVariant& value)
{
    if (!value.isValid())
        return {};
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    if (value.metaType() == QMetaType::fromType<data::Decimal>()) {
        const auto d = value.value<data::Decimal>();
        if (d == data::Decimal::fromInt(1) || d == data::Decimal::fromInt(0))
            return d == data::Decimal::fromInt(1) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const QString text = value.toString().trimmed();
    if (text == u"1" || text == u"0")
        return text == u"1" ? Qt::Checked : Qt::Unchecked;
    return {};
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setDataSet(data::MemDataSet* ds)
{
    // The reset brackets the swap so views drop the old rows. Field indices differ from one
    // dataset to the next, so mapFields must run before endResetModel.
    beginResetModel();
    m_source.setDataSet(ds);
    mapFields();
    endResetModel();
}

void GridModel::refresh()
{
    beginResetModel();
    m_source.reset();
    mapFields();
    endResetModel();
}

bool GridModel::insertRecord(int row, const QVariantList& values)
{
    data::MemDataSet* ds = dataSet();
    if (!ds || row < 0 || row > ds->rowCount())
        return false;
    beginInsertRows({}, row, row);
    ds->insertRow(row, values);
    endInsertRows();
    return true;
}

bool GridModel::insertRecordFrom(int row, const data::MemDataSet& src, int srcRow)
{
    data::MemDataSet* ds = dataSet();
    if (!ds || row < 0 || row > ds->rowCount() || srcRow < 0 || srcRow >= src.rowCount())
        return false;
    beginInsertRows({}, row, row);
    // The row is inserted empty and filled from src inside one insertion notice, so views first
    // see it already filled.
    ds->insertRow(row);
    ds->setRowFrom(row, src, srcRow);
    endInsertRows();
    return true;
}

bool GridModel::setRecordFrom(int row, const data::MemDataSet& src, int srcRow)
{
    data::MemDataSet* ds = dataSet();
    if (!ds || row < 0 || row >= ds->rowCount() || srcRow < 0 || srcRow >= src.rowCount())
        return false;
    ds->setRowFrom(row, src, srcRow);
    // Covers the whole row. It is skipped without columns, where index(row, -1) would be invalid.
    if (columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

bool GridModel::removeRecord(int row)
{
    data::MemDataSet* ds = dataSet();
    if (!ds || row < 0 || row >= ds->rowCount())
        return false;
    beginRemoveRows({}, row, row);
    ds->removeRow(row);
    endRemoveRows();
    return true;
}

void GridModel::mapFields()
{
    // Without a dataset every column maps to -1. A column whose field the dataset lacks gets -1
    // from fieldIndex. Either way sourceIndex gives an invalid index and the cell stays empty.
    const data::MemDataSet* ds = dataSet();
    m_fields.clear();
    for (const GridColumn& c : std::as_const(m_columns))
        m_fields.append(ds ? ds->fieldIndex(c.fieldName) : -1);
}

void GridModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    m_marks.clear();
    m_fields.clear();
    endResetModel();
}

bool GridModel::addColumn(const GridColumn& column)
{
    // The trim is only for the emptiness test: the name is stored as given. Duplicates are found
    // ignoring case.
    if (column.fieldName.trimmed().isEmpty() || indexOf(column.fieldName) >= 0)
        return false;
    const int at = static_cast<int>(m_columns.size());
    beginInsertColumns({}, at, at);
    m_columns.append(column);
    m_marks.append(QString());
    // All three lists grow inside the column insertion so they keep the same length.
    m_fields.append(dataSet() ? dataSet()->fieldIndex(column.fieldName) : -1);
    endInsertColumns();
    return true;
}

int GridModel::indexOf(const QString& fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridModel::setCaption(int section, const QString& caption)
{
    // section must be an existing model column. headerDataChanged makes the header repaint the
    // title.
    m_columns[section].caption = caption;
    emit headerDataChanged(Qt::Horizontal, section, section);
}

void GridModel::setTitleMark(int section, const QString& mark)
{
    // Unchanged marks emit nothing, so repeated sort indicators do not repaint the header.
    if (m_marks[section] == mark)
        return;
    m_marks[section] = mark;
    emit headerDataChanged(Qt::Horizontal, section, section);
}

QString GridModel::title(int section) const
{
    const GridColumn& c = m_columns[section];
    // With an empty caption, field "Amount" and mark " ^", the title reads "Amount ^".
    return (c.caption.isEmpty() ? c.fieldName : c.caption) + m_marks[section];
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QModelIndex GridModel::sourceIndex(const QModelIndex& index) const
{
    // Indexes from another model, or beyond the mapped columns, give an invalid source index and
    // so empty data.
    if (!index.isValid() || index.model() != this || index.column() >= m_fields.size())
        return {};
    const int field = m_fields[index.column()];
    return field < 0 ? QModelIndex() : m_source.index(index.row(), field);
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const QModelIndex src = sourceIndex(index);
    if (!src.isValid())
        return {};
    const bool checkBox = showsCheckBox(index.column());
    switch (role) {
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(m_columns[index.column()].alignment | Qt::AlignVCenter);
        case Qt::DisplayRole:
            // A check-box column gives no display text, so only the box is drawn.
            if (checkBox)
                return {};
            break;
        case Qt::CheckStateRole:
            if (checkBox)
                return checkStateOf(m_source.data(src, Qt::EditRole));
            break;
        default:
            break;
    }
    // Every other role, and display or check state for plain columns, comes from the dataset model
    // unchanged.
    return m_source.data(src, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    return title(section);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    // ItemIsEditable is never set, so the grid is read-only whatever edit triggers a view has.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace zn::grid
