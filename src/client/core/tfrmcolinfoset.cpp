/*
 * Dialog that edits the column settings of Lbzd, either for display (ShowType Xs, the XSFS mode)
 * or for data entry (the TXfs mode). Each show requested by the program rebuilds the grid from
 * Lbzd->ColInfos, with one read-only row per column whose mode is not 3 and the column's list
 * index kept on the caption cell. The buttons then reorder rows or cycle the alignment or mode
 * text in place. Nothing reaches Lbzd until save, which rebuilds ColInfos from the rows' text,
 * appends the unlisted columns, stores the locked-column count in display mode, sets HasSave and
 * accepts.
 */
#include "client/core/tfrmcolinfoset.h"

#include <array>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidgetItem>

#include "shared/widgets/formhelpers.h"
#include "shared/widgets/my_dlgbox.h"
#include "ui_tfrmcolinfoset.h"

namespace zn::client {

namespace {

// Grid column order; each row's settings live only in the text of these cells until save reads
// them back.
enum GridColumn { ColNumber = 0, ColCaption = 1, ColAlignment = 2, ColMode = 3 };

// Where the row's column stood in the list when the dialog was shown.
constexpr int kColIndexRole = Qt::UserRole;

using Names = std::array<QStringView, 3>;

// Indexed by TAlignment.
constexpr Names kAlignmentNames = {u"左对齐", u"右对齐", u"中间对齐"};
// Indexed by the mode numbers 0 to 2; mode 3 columns get no row.
constexpr Names kDisplayNames = {u"显示", u"隐藏", u"必显"};
constexpr Names kEntryNames = {u"填写", u"不填", u"必填"};

// ShowType Xs uses the display names; any other ShowType uses the entry names.
const Names& modeNames(TSetType type)
{
    return type == TSetType::Xs ? kDisplayNames : kEntryNames;
}

QString nameAt(const Names& names, int index)
{
    // An alignment or mode outside 0 to 2 shows as an empty cell.
    return index >= 0 && index < int(names.size()) ? names[index].toString() : QString();
}

TAlignment alignmentFromText(const QString& text)
{
    // Any text other than the left and right names, including empty text, reads back as center.
    if (text == kAlignmentNames[taLeftJustify])
        return taLeftJustify;
    return text == kAlignmentNames[taRightJustify] ? taRightJustify : taCenter;
}

QString nextAlignment(const QString& text)
{
    // Cycles left, right, center, then left again; unrecognised text restarts at left.
    if (text == kAlignmentNames[taLeftJustify])
        return kAlignmentNames[taRightJustify].toString();
    if (text == kAlignmentNames[taRightJustify])
        return kAlignmentNames[taCenter].toString();
    return kAlignmentNames[taLeftJustify].toString();
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the cells change only through the buttons.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

TFrmColInfoSet::TFrmColInfoSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TFrmColInfoSet>())
{
    ui->setupUi(this);
    setFixedSize(457, 459);
    QTableWidget* grid = ui->grdCols;
    grid->horizontalHeader()->setHighlightSections(false);
    // A minimum section size of 0 lets the number column be set as narrow as 25 pixels.
    grid->horizontalHeader()->setMinimumSectionSize(0);
    grid->setColumnWidth(ColNumber, 25);
    grid->setColumnWidth(ColCaption, 105);
    grid->setColumnWidth(ColAlignment, 70);
    grid->setColumnWidth(ColMode, 70);

    connect(ui->btnMoveUp, &QPushButton::clicked, this, [this] { moveRow(-1); });
    connect(ui->btnMoveDown, &QPushButton::clicked, this, [this] { moveRow(1); });
    connect(ui->btnToggleAlignment, &QPushButton::clicked, this, &TFrmColInfoSet::toggleAlignment);
    connect(ui->btnToggleMode, &QPushButton::clicked, this, &TFrmColInfoSet::toggleMode);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmColInfoSet::save);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmColInfoSet::~TFrmColInfoSet() = default;

void TFrmColInfoSet::showEvent(QShowEvent* event)
{
    // Only a show requested by the program refills the grid; a spontaneous one from the window
    // system keeps the user's unsaved edits.
    if (!event->spontaneous()) {
        // Reset on each showing, so HasSave reports only whether this showing ended in save.
        HasSave = false;
        applyShowType();
        fillRows();
    }
    QDialog::showEvent(event);
}

void TFrmColInfoSet::applyShowType()
{
    const bool display = ShowType == TSetType::Xs;
    ui->grdCols->horizontalHeaderItem(ColMode)->setText(display ? QStringLiteral("是否显示")
                                                                : QStringLiteral("是否填写"));
    ui->btnToggleMode->setText(display ? QStringLiteral("切换是否显示")
                                       : QStringLiteral("切换是否填写"));
    // The locked-column count applies only to display settings.
    ui->lblLocked->setVisible(display);
    ui->spnLocked->setVisible(display);
}

void TFrmColInfoSet::fillRows()
{
    ui->grdCols->setRowCount(0);
    if (Lbzd == nullptr)
        return;
    // Rows follow the order of ColInfos; row 0 is selected so the toggle buttons have a target at
    // once.
    for (int i = 0; i < Lbzd->ColCount(); ++i)
        if (modeOf(Lbzd->ColInfos[i]) != 3)
            addRow(i);
    if (ui->grdCols->rowCount() > 0)
        ui->grdCols->selectRow(0);
    ui->spnLocked->setValue(Lbzd->SuoDinLieSu());
}

void TFrmColInfoSet::addRow(int colIndex)
{
    const TColInfo_vk& col = Lbzd->ColInfos[colIndex];
    QTableWidget* grid = ui->grdCols;
    const int row = grid->rowCount();
    grid->insertRow(row);
    grid->setItem(row, ColNumber, cell(QString::number(row + 1)));
    QTableWidgetItem* caption = cell(col.CxXsm);
    caption->setData(kColIndexRole, colIndex);
    grid->setItem(row, ColCaption, caption);
    grid->setItem(row, ColAlignment, cell(nameAt(kAlignmentNames, col.Dqfs)));
    grid->setItem(row, ColMode, cell(nameAt(modeNames(ShowType), modeOf(col))));
}

int TFrmColInfoSet::selectedRow() const
{
    const int row = ui->grdCols->currentRow();
    // currentRow is -1 when there is no current cell; that and any row past the end both give -1,
    // which the toggles answer with a message.
    return row < ui->grdCols->rowCount() ? row : -1;
}

// The number column stays put, so both rows come out renumbered.
void TFrmColInfoSet::moveRow(int delta)
{
    MoveTableRow(*ui->grdCols, selectedRow(), delta, ColCaption, ColMode);
}

void TFrmColInfoSet::toggleAlignment()
{
    const int row = selectedRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("没有选择的列！"));
        return;
    }
    QTableWidgetItem* item = ui->grdCols->item(row, ColAlignment);
    item->setText(nextAlignment(item->text()));
}

void TFrmColInfoSet::toggleMode()
{
    const int row = selectedRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("没有选择的列！"));
        return;
    }
    const Names& names = modeNames(ShowType);
    QTableWidgetItem* item = ui->grdCols->item(row, ColMode);
    // Only the first two names flip; a row showing mode 2's name, or empty text, is refused with a
    // message.
    if (item->text() == names[0]) {
        item->setText(names[1].toString());
    } else if (item->text() == names[1]) {
        item->setText(names[0].toString());
    } else {
        ShowInfo(ShowType == TSetType::Xs
                     ? QStringLiteral("该列为“必显”或者“必隐”列不能更改显示方式！")
                     : QStringLiteral("该列为“必填”或者“必不填”列不能更改显示方式！"));
    }
}

void TFrmColInfoSet::save()
{
    // With no Lbzd the dialog still accepts with HasSave set to true.
    if (Lbzd != nullptr) {
        Lbzd->ColInfos = columnsFromRows();
        if (ShowType == TSetType::Xs)
            Lbzd->SetSuoDinLieSu(ui->spnLocked->value());
    }
    HasSave = true;
    accept();
}

// The listed columns in dialog order, then the unlisted (mode 3) ones in their old order.
TColinfos_vk TFrmColInfoSet::columnsFromRows() const
{
    const QTableWidget* grid = ui->grdCols;
    TColinfos_vk result;
    // Example: with 4 columns where column 2 has mode 3 and the rows holding indices 3, 0 and 1,
    // the result is columns 3, 0, 1, 2.
    QList<bool> listed(Lbzd->ColCount(), false);
    for (int row = 0; row < grid->rowCount(); ++row) {
        const int index = grid->item(row, ColCaption)->data(kColIndexRole).toInt();
        TColInfo_vk col = Lbzd->ColInfos[index];
        col.Dqfs = alignmentFromText(grid->item(row, ColAlignment)->text());
        setModeFromText(col, grid->item(row, ColMode)->text());
        result.append(col);
        listed[index] = true;
    }
    for (int i = 0; i < Lbzd->ColCount(); ++i)
        if (!listed[i])
            result.append(Lbzd->ColInfos[i]);
    return result;
}

int TFrmColInfoSet::modeOf(const TColInfo_vk& col) const
{
    return ShowType == TSetType::Xs ? int(col.XSFS) : int(col.TXfs);
}

// Modes 2 and 3 belong to the default table and stay.
void TFrmColInfoSet::setModeFromText(TColInfo_vk& col, const QString& text) const
{
    // The check uses the column's stored mode, not the row text, so only modes 0 and 1 are
    // rewritten.
    if (modeOf(col) > 1)
        return;
    const bool first = text == modeNames(ShowType)[0];
    if (ShowType == TSetType::Xs)
        col.XSFS = first ? lxsXianShi : lxsYinCang;
    else
        col.TXfs = first ? ltxTianXie : ltxBuTian;
}

}  // namespace zn::client
