/*
 * Three actions every list window shares on its grid: writing the visible dataset's rows to an
 * .xlsx file the user picks, running the sort settings dialog over a column model, and building
 * the sum footer. Each works only on what it is passed and keeps nothing between calls.
 */
#include "client/core/gridactions.h"

#include <QFileDialog>
#include <QFileInfo>

#include "client/core/tfrmpaixusezhi.h"
#include "platform/dataset/memdataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/xlsxexport.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

bool SaveGridExcel(QWidget& owner, zn::grid::DataGrid& grid)
{
    // A grid with no dataset counts as empty, so both cases show the message instead of opening a
    // save dialog.
    if (grid.dataSet() == nullptr || grid.dataSet()->rowCount() == 0) {
        ShowInfo(QStringLiteral("当前没有可供操作的记录！"));
        return false;
    }
    // The overwrite question is ours, so that every list asks it in the same words.
    QString path = QFileDialog::getSaveFileName(&owner, QStringLiteral("保存Excel"), QString(),
                                                QStringLiteral("Excel文件(*.xlsx)"), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return false;
    const QFileInfo chosen(path);
    // The typed suffix and its dot are replaced: "report.xls" becomes "report.xlsx", and "report"
    // simply gains ".xlsx".
    if (!chosen.suffix().isEmpty())
        path.chop(chosen.suffix().size() + 1);
    path += QStringLiteral(".xlsx");
    // The existence check runs on the final name, after the suffix change, so it asks about the
    // file that will really be written.
    if (QFileInfo::exists(path) &&
        AskYesNo(QStringLiteral("目标文件已存在，确认覆盖目标文件吗？")) != kIdYes)
        return false;
    QString error;
    if (!zn::grid::exportToXlsx(grid, path, &error)) {
        ShowInfo(QStringLiteral("保存Excel文件失败：") + error);
        return false;
    }
    return true;
}

bool EditSortSettings(QWidget& owner, TCols_vk& cols)
{
    TFrmPaiXuSeZhi dialog(&owner);
    dialog.Lbzd = &cols;
    dialog.ChuShiZhi();
    dialog.exec();
    return dialog.HadSave;
}

void SetSumFooters(zn::grid::DataGrid& grid, const QStringList& sumFields)
{
    grid.setFooterSumsActive(false);
    grid.clearFooters();
    // Only the first visible column that is not summed gets the label: in the order A (hidden), B,
    // C (summed), D, it goes under B.
    bool labelled = false;
    for (const QString& field : grid.columnOrder()) {
        if (sumFields.contains(field, Qt::CaseInsensitive)) {
            grid.setFooterSum(field);
        } else if (!labelled && grid.isColumnVisible(field)) {
            grid.setFooterText(field, QStringLiteral("合计"), Qt::AlignCenter);
            labelled = true;
        }
    }
    grid.setFooterSumsActive(true);
}

}  // namespace zn::client
