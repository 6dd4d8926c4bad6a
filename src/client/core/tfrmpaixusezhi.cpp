/*
 * Runs the sort settings dialog over a caller-owned TCols_vk. OnShown loads the pick list and the
 * sort grid from Lbzd, and save writes the grid back as SortFields, SortValues and SortType. The
 * pick list holds every column except those whose XSFS is lxsBiYin. The grid has a caption column
 * and a direction column. When it has no real rows it holds one placeholder row flagged by
 * kPlaceholderRole: addColumn drops it before its first append, and removeColumn restores it after
 * the last removal. Rows are matched to columns by caption (CxXsm) in the dialog and stored back
 * by DbZdm.
 */
#include "client/core/tfrmpaixusezhi.h"

#include <algorithm>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidgetItem>

#include "client/core/clientcontext.h"
#include "shared/widgets/formhelpers.h"
#include "shared/widgets/my_dlgbox.h"
#include "ui_tfrmpaixusezhi.h"

namespace zn::client {

namespace {

// Cell indexes of the sort grid, shared by appendSortRow, the textAt readers and MoveTableRow.
enum SortColumn { ColCaption = 0, ColDirection = 1 };

// Marks the one empty row that stands for an empty sort list.
constexpr int kPlaceholderRole = Qt::UserRole;

// Direction captions for grid cells and the delegate's list. fillSortList shows this one only for
// a stored value equal to "asc" in any case; save writes asc only for this exact text, and desc
// for anything else.
QString ascText()
{
    return QStringLiteral("升");
}

QString descText()
{
    return QStringLiteral("降");
}

// The direction cell's pick list.
class DirectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The combo offers just the two captions, and setModelData writes the chosen caption back as
    // plain text, which is what save compares. Only editable cells open it, so the placeholder's
    // direction cell never does.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cbxDirection"));
        combo->addItems({ascText(), descText()});
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

// Every cell is enabled and selectable. Only direction cells of real rows are editable, so
// captions change only through add and remove.
QTableWidgetItem* cell(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

// A missing cell reads as empty text, so callers need no null check.
QString textAt(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

TFrmPaiXuSeZhi::TFrmPaiXuSeZhi(QWidget* parent)
    : TFrmBase(parent), ui(std::make_unique<Ui::TFrmPaiXuSeZhi>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(553, 512);
    // The radio buttons sit in different panels; the group keeps them exclusive.
    auto* group = new QButtonGroup(this);
    group->addButton(ui->rbSingle);
    group->addButton(ui->rbMulti);
    QTableWidget* grid = ui->grdSort;
    grid->setColumnWidth(ColCaption, 131);
    grid->setColumnWidth(ColDirection, 91);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setMinimumSectionSize(0);
    // The delegate is parented to the grid, which deletes it.
    grid->setItemDelegateForColumn(ColDirection, new DirectionDelegate(grid));

    connect(ui->btnAdd, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::addColumn);
    connect(ui->btnRemove, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::removeColumn);
    connect(ui->btnRowUp, &QToolButton::clicked, this, [this] { moveSortRow(-1); });
    connect(ui->btnRowDown, &QToolButton::clicked, this, [this] { moveSortRow(1); });
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::save);
    // Cancel clears HadSave before rejecting, so the caller reloads nothing.
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        HadSave = false;
        reject();
    });
}

TFrmPaiXuSeZhi::~TFrmPaiXuSeZhi() = default;

void TFrmPaiXuSeZhi::ChuShiZhi()
{
    sName = QStringLiteral("FrmPaiXuSeZhi");
}

void TFrmPaiXuSeZhi::OnShown()
{
    // Reset on every show, so a reused dialog does not report a save from an earlier run.
    HadSave = false;
    if (!fillFromLbzd())
        QMetaObject::invokeMethod(this, &TFrmPaiXuSeZhi::refuseAndClose, Qt::QueuedConnection);
}

// Closing from inside the show would leave exec() waiting, so this runs queued.
void TFrmPaiXuSeZhi::refuseAndClose()
{
    ShowInfo(QStringLiteral("传入类型错误！"));
    reject();
}

// Returns false only for a SortType other than SingleFieldSort or MuiltFieldSort. A null Lbzd
// returns true and fills nothing.
bool TFrmPaiXuSeZhi::fillFromLbzd()
{
    if (Lbzd == nullptr)
        return true;
    if (Lbzd->SortType != SingleFieldSort && Lbzd->SortType != MuiltFieldSort)
        return false;
    ui->rbSingle->setChecked(Lbzd->SortType == SingleFieldSort);
    ui->rbMulti->setChecked(Lbzd->SortType == MuiltFieldSort);
    fillAvailable();
    fillSortList();
    return true;
}

void TFrmPaiXuSeZhi::fillAvailable()
{
    // The first remaining column is selected, so addColumn has a current item at once.
    ui->lstAvailable->clear();
    for (const TColInfo_vk& col : Lbzd->ColInfos)
        if (col.XSFS != lxsBiYin)
            ui->lstAvailable->addItem(col.CxXsm);
    if (ui->lstAvailable->count() > 0)
        ui->lstAvailable->setCurrentRow(0);
}

void TFrmPaiXuSeZhi::fillSortList()
{
    ui->grdSort->setRowCount(0);
    // A stored field with no matching DbZdm gets an empty caption. SortValues may be shorter than
    // SortFields; value() then yields an empty string, which shows descending. For example,
    // SortFields {a, b} with SortValues {"ASC"} gives ascending, then descending.
    for (int i = 0; i < Lbzd->SortFields.size(); ++i) {
        const int index = Lbzd->IndexOfDbZdm(Lbzd->SortFields[i]);
        const QString caption = index >= 0 ? Lbzd->ColInfos[index].CxXsm : QString();
        const QString value = Lbzd->SortValues.value(i);
        const bool asc = value.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0;
        appendSortRow(caption, asc ? ascText() : descText());
    }
    if (ui->grdSort->rowCount() == 0)
        appendPlaceholderRow();
    // When the list is empty, this selects the placeholder.
    ui->grdSort->selectRow(0);
}

void TFrmPaiXuSeZhi::appendSortRow(const QString& caption, const QString& direction)
{
    QTableWidget* grid = ui->grdSort;
    const int row = grid->rowCount();
    grid->insertRow(row);
    grid->setItem(row, ColCaption, cell(caption, false));
    grid->setItem(row, ColDirection, cell(direction, true));
}

// Replaces the whole grid with one read-only row. Only its caption cell carries the flag that
// sortListEmpty reads.
void TFrmPaiXuSeZhi::appendPlaceholderRow()
{
    QTableWidget* grid = ui->grdSort;
    grid->setRowCount(1);
    QTableWidgetItem* caption = cell(QString(), false);
    caption->setData(kPlaceholderRole, true);
    grid->setItem(0, ColCaption, caption);
    grid->setItem(0, ColDirection, cell(QString(), false));
}

// True for a grid with no rows or with only the placeholder, so callers never treat the
// placeholder as a sort column.
bool TFrmPaiXuSeZhi::sortListEmpty() const
{
    const QTableWidgetItem* first = ui->grdSort->item(0, ColCaption);
    return first == nullptr || first->data(kPlaceholderRole).toBool();
}

// Captions compare case-insensitively, so one that differs only in case counts as already present.
int TFrmPaiXuSeZhi::sortRowOf(const QString& caption) const
{
    if (sortListEmpty())
        return -1;
    for (int row = 0; row < ui->grdSort->rowCount(); ++row)
        if (textAt(ui->grdSort, row, ColCaption).compare(caption, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

// New columns start descending. The placeholder is cleared first, so the new row becomes row 0
// instead of following the empty row.
void TFrmPaiXuSeZhi::addColumn()
{
    const QListWidgetItem* chosen = ui->lstAvailable->currentItem();
    if (chosen == nullptr)
        return;
    if (sortRowOf(chosen->text()) >= 0) {
        ShowInfo(QStringLiteral("此列已在排序列中，不可重复添加！"));
        return;
    }
    if (sortListEmpty())
        ui->grdSort->setRowCount(0);
    appendSortRow(chosen->text(), descText());
    ui->grdSort->selectRow(ui->grdSort->rowCount() - 1);
}

// Does nothing while only the placeholder shows. The selection stays at the same index or moves to
// the new last row: removing row 2 of rows 0..2 leaves 2 rows and selects min(2, 1) = 1.
void TFrmPaiXuSeZhi::removeColumn()
{
    QTableWidget* grid = ui->grdSort;
    const int row = grid->currentRow();
    if (sortListEmpty() || row < 0)
        return;
    grid->removeRow(row);
    if (grid->rowCount() == 0)
        appendPlaceholderRow();
    grid->selectRow(std::min(row, grid->rowCount() - 1));
}

void TFrmPaiXuSeZhi::moveSortRow(int delta)
{
    MoveTableRow(*ui->grdSort, ui->grdSort->currentRow(), delta, ColCaption, ColDirection);
}

QString TFrmPaiXuSeZhi::CheckSortList() const
{
    // Every row is checked and messages number rows from 1. With a null Lbzd, every row is
    // refused.
    for (int row = 0; row < ui->grdSort->rowCount(); ++row) {
        const QString caption = textAt(ui->grdSort, row, ColCaption);
        if (Lbzd == nullptr || Lbzd->IndexOfCxXsm(caption) < 0)
            return u"第" % QString::number(row + 1) % u"行的列不存在！";
    }
    return QString();
}

void TFrmPaiXuSeZhi::save()
{
    // Validation comes first, so the loop below can index ColInfos with each lookup knowing it is
    // not negative.
    const QString refusal = CheckSortList();
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    TStrArr_vk fields;
    TStrArr_vk values;
    // Captions go back as DbZdm, and directions as lowercase asc or desc, which fillSortList reads
    // case-insensitively.
    for (int row = 0; row < ui->grdSort->rowCount(); ++row) {
        const int index = Lbzd->IndexOfCxXsm(textAt(ui->grdSort, row, ColCaption));
        fields.append(Lbzd->ColInfos[index].DbZdm);
        const bool asc = textAt(ui->grdSort, row, ColDirection) == ascText();
        values.append(asc ? QStringLiteral("asc") : QStringLiteral("desc"));
    }
    Lbzd->SortFields = fields;
    Lbzd->SortValues = values;
    // MuiltFieldSort is saved whenever rbSingle is not checked.
    Lbzd->SortType = ui->rbSingle->isChecked() ? SingleFieldSort : MuiltFieldSort;
    HadSave = true;
    accept();
}

}  // namespace zn::client
