/*
 * Presents a MemDataSet as a flat table for Qt views: one row per record, one column per field,
 * nothing below the root. With no data set attached, every count is zero and every cell query is
 * empty. Values come straight from the data set, display text from its displayText, and headers
 * from captions or field names. Editing passes through flags(), so setData writes only while
 * m_editable is set, and row inserts and removals are wrapped in the model's begin and end calls
 * so attached views stay in step.
 */
#include "platform/dataset/datasetmodel.h"

namespace zn::data {

namespace {

// Number columns are right-aligned in TextAlignmentRole.
bool isNumber(FieldType t)
{
    switch (t) {
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64:
        case FieldType::Double:
        case FieldType::Decimal:
            return true;
        default:
            return false;
    }
}

}  // namespace

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent)
{
    registerDecimalMetaType();
}

void DataSetModel::setDataSet(MemDataSet* ds)
{
    beginResetModel();
    m_ds = ds;
    endResetModel();
}

void DataSetModel::reset()
{
    // Call after the data set changed without going through the model, so views reload every row
    // and column.
    beginResetModel();
    endResetModel();
}

void DataSetModel::setCaptions(const QStringList& captions)
{
    m_captions = captions;
    // An empty model has no section range to report, since the last section would be -1.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return m_ds && !parent.isValid() ? m_ds->rowCount() : 0;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return m_ds && !parent.isValid() ? m_ds->fieldCount() : 0;
}

// Also rejects indexes of other models and rows or columns beyond the data set, which may have
// shrunk since the index was made.
bool DataSetModel::isCell(const QModelIndex& index) const
{
    // Views ask about the invalid root index too: no warning for that, unlike checkIndex().
    return m_ds && index.isValid() && index.model() == this && index.row() < m_ds->rowCount() &&
           index.column() < m_ds->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index))
        return {};
    const FieldType type = m_ds->field(index.column()).type;
    switch (role) {
        case Qt::DisplayRole:
            // Bool cells show a check box, not words.
            return type == FieldType::Bool ? QVariant()
                                           : m_ds->displayText(index.row(), index.column());
        case Qt::EditRole:
            return m_ds->value(index.row(), index.column());
        case Qt::CheckStateRole:
            if (type != FieldType::Bool)
                return {};
            // A NULL Bool value reads as unchecked.
            return m_ds->value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (isNumber(type) ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isCell(index) || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const bool isBool = m_ds->field(index.column()).type == FieldType::Bool;
    QVariant v;
    // A check box toggle on a Bool column stores a bool; an EditRole value is stored as given, and
    // any other role is refused.
    if (role == Qt::CheckStateRole && isBool)
        v = value.toInt() == Qt::Checked;
    else if (role == Qt::EditRole)
        v = value;
    else
        return false;
    m_ds->setValue(index.row(), index.column(), v);
    // One stored value feeds all three roles, so all three are announced.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole});
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Vertical)
        return section < rowCount() ? QVariant(section + 1) : QVariant();
    if (section >= columnCount())
        return {};
    if (section < m_captions.size() && !m_captions[section].isEmpty())
        return m_captions[section];
    return m_ds->field(section).name;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_editable)
        f |= m_ds->field(index.column()).type == FieldType::Bool ? Qt::ItemIsUserCheckable
                                                                 : Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (!m_ds || parent.isValid() || row < 0 || row > rowCount() || count <= 0)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    // Inserting at row + i puts the count new rows at row to row + count - 1, matching the range
    // announced above.
    for (int i = 0; i < count; ++i)
        m_ds->insertRow(row + i);
    endInsertRows();
    return true;
}

bool DataSetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!m_ds || parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Removing at the same index works because later rows move up: removeRows(2, 3) removes index
    // 2 three times, dropping the old rows 2, 3 and 4.
    for (int i = 0; i < count; ++i)
        m_ds->removeRow(row);
    endRemoveRows();
    return true;
}

}  // namespace zn::data
