#include "client/core/pagedlist.h"

#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/gridactions.h"
#include "client/core/listquery.h"
#include "client/core/pagerbar.h"
#include "client/core/sujumukuai.h"
#include "platform/dataset/datapacket.h"
#include "platform/grid/datagrid.h"
#include "shared/errorlog.h"
#include "shared/vkerror.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

PagedList::PagedList(TFrmBase& form, zn::grid::DataGrid& grid, PagerBar& pager, TCols_vk& cols)
    : QObject(&form), fForm(form), fGrid(grid), fPager(pager), fCols(cols)
{
    connect(&fPager, &PagerBar::pageRequested, this, [this](int page) { LoadPage(page); });
    connect(&fGrid, &zn::grid::DataGrid::titleClicked, this, &PagedList::TitleClicked);
    connect(&fPager, &PagerBar::sortSettingsRequested, this, &PagedList::EditSortSettings);
}

bool PagedList::Load()
{
    return LoadPage(fPager.currentPage());
}

bool PagedList::LoadPage(int page)
{
    const int size = fPager.pageSize();
    page = qMax(1, page);
    const BusyScope busy = fForm.Busy();
    QList<zn::data::MemDataSet> out;
    const auto query = [&](int p) {
        out.clear();
        return fForm.Dm().dmQuery(
                   {CountSql(Table, Condition), PageSql(fCols, Table, Condition, p, size)}, out,
                   busy.TiShi(), NeedQx) &&
               out.size() == 2;
    };
    if (!query(page))
        return false;
    const zn::data::MemDataSet& count = out[0];
    const int records = count.isEmpty() || count.fieldCount() == 0 ? 0 : count.value(0, 0).toInt();
    // Rows went away since the last count, or a new filter finds fewer: show the last page
    // there is rather than an empty one; nothing at all is page 1 of nothing.
    const int last = PageCount(records, size);
    if (page > last) {
        page = qMax(1, last);
        if (records > 0 && !query(page))
            return false;
    }
    fGrid.setDataSet(nullptr);
    Data = std::move(out[1]);
    fCols.FormatCds(Data);
    fGrid.setDataSet(&Data);
    fPager.setPageLoaded(page, records, Data.rowCount());
    ShowSortArrows();
    emit PageLoaded();
    return true;
}

void PagedList::TitleClicked(const QString& field)
{
    const TitleClickOutcome outcome = ApplyTitleClick(fCols, field);
    if (!outcome.message.isEmpty())
        ShowInfo(outcome.message);
    if (outcome.reload)
        Load();
}

void PagedList::ShowSortArrows()
{
    SetSortArrows(fGrid, fCols);
}

bool PagedList::EditSortSettings()
{
    const bool saved = zn::client::EditSortSettings(fForm, fCols);
    fPager.setSortType(fCols.SortType);
    if (saved)
        Load();
    return saved;
}

bool PagedList::SaveExcel()
{
    return SaveGridExcel(fForm, fGrid);
}

bool PagedList::CommandRows(const TCommandInfo& Cmd, zn::data::MemDataSet& rows)
{
    QString xml;
    QString error;
    try {
        if (Cmd.NeiRon.isArray() && Cmd.NeiRon.lowBound() <= 0 && Cmd.NeiRon.highBound() >= 0)
            xml = Cmd.NeiRon.at(0).toString();
        if (zn::data::fromXmlPacket(xml, rows, &error))
            return true;
    } catch (const zn::rpc::WireError& e) {
        error = e.message();
    }
    try {
        WriteErrorLog(QStringLiteral("同步命令%1的内容无法读取：").arg(Cmd.MessageID) + error +
                          QLatin1Char('\n') + xml,
                      AppInfo().LogFile, 201010052128);
    } catch (const VkError&) {
        // Nothing more to do: the command is dropped either way.
    }
    return false;
}

int PagedList::RowOfKey(const QString& key) const
{
    const int col = Data.fieldIndex(KeyField);
    for (int r = 0; col >= 0 && r < Data.rowCount(); ++r) {
        if (Data.value(r, col).toString() == key)
            return r;
    }
    return -1;
}

QString PagedList::CurrentKey() const
{
    const int row = fGrid.currentRow();
    const int col = Data.fieldIndex(KeyField);
    return row < 0 || col < 0 ? QString() : Data.value(row, col).toString();
}

bool PagedList::SelectKey(const QString& key)
{
    const int row = key.isEmpty() ? -1 : RowOfKey(key);
    if (row < 0)
        return false;
    fGrid.setCurrentRow(row);
    return true;
}

void PagedList::AppendRows(const zn::data::MemDataSet& rows, bool makeCurrent)
{
    // A page loaded from an empty result may have no fields yet.
    if (Data.fieldCount() == 0 && rows.fieldCount() > 0) {
        fGrid.setDataSet(nullptr);
        Data = rows;
        Data.clearRows();
        fCols.FormatCds(Data);
        fGrid.setDataSet(&Data);
    }
    const int keyCol = rows.fieldIndex(KeyField);
    int added = -1;
    int last = -1;
    int newRows = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // A record the page already shows (a reload got it before its command came) is
        // overwritten, not shown twice or counted again.
        const int existing = keyCol < 0 ? -1 : RowOfKey(rows.value(r, keyCol).toString());
        if (existing >= 0) {
            if (fGrid.setRowFrom(existing, rows, r))
                last = existing;
            continue;
        }
        added = fGrid.appendRowFrom(rows, r);
        if (added >= 0) {
            last = added;
            ++newRows;
        }
    }
    if (last < 0)
        return;
    // What is shown is counted: the new records belong to the total as well.
    fPager.setRecordCount(fPager.recordCount() + newRows);
    ShowCounts();
    if (makeCurrent)
        fGrid.setCurrentRow(last);
}

bool PagedList::UpdateRows(const zn::data::MemDataSet& rows, bool makeCurrent)
{
    const int keyCol = rows.fieldIndex(KeyField);
    int changed = -1;
    for (int r = 0; keyCol >= 0 && r < rows.rowCount(); ++r) {
        const int row = RowOfKey(rows.value(r, keyCol).toString());
        if (row >= 0 && fGrid.setRowFrom(row, rows, r))
            changed = row;
    }
    if (changed < 0)
        return false;
    if (makeCurrent) {
        // The record shown changed: announce it even when it was current already.
        fGrid.setCurrentRow(-1);
        fGrid.setCurrentRow(changed);
    }
    return true;
}

bool PagedList::RemoveKey(const QString& key)
{
    const int row = RowOfKey(key);
    if (row < 0 || !fGrid.removeRow(row))
        return false;
    fPager.setRecordCount(qMax(0, fPager.recordCount() - 1));
    ShowCounts();
    // The last row of a later page went: that page is no more, so the last one there is shows.
    if (Data.rowCount() == 0 && fPager.currentPage() > 1)
        Load();
    return true;
}

void PagedList::ShowCounts()
{
    fPager.setRowsOnPage(Data.rowCount());
}

}  // namespace zn::client
