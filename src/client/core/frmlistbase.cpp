/*
 * Builds the common frame of a paged list window and drives its loading. The subclass constructor
 * adds toolbar buttons and the search bar; BuildList then creates the filter tree, the pager, the
 * grid, the splitter and the PagedList that loads pages into the grid. OnShown reads layouts and
 * settings once, FirstLoad fills the tree and loads the first page, and OnClosing writes the
 * settings back. Filter choices and searches both set the list's Condition and go to page 1 before
 * DbGrd1Fill. Sync commands for the listed table are merged under MergeScope, so the grid's row
 * changes during a merge never reach CurrentRowChanged.
 */
#include "client/core/frmlistbase.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/core/gridlayout.h"
#include "client/core/pagedlist.h"
#include "client/core/pagerbar.h"
#include "client/core/searchbar.h"
#include "platform/grid/datagrid.h"
#include "shared/contract.h"

namespace zn::client {

namespace {

const QString kSearchNode = QStringLiteral("(查找结果)");
// Keys under which OnClosing stores, and OnShown reads back, the left panel's width, the page size
// and the search bar's field caption.
const QString kKeyLeftWidth = QStringLiteral("PnlLeftWidth");
const QString kKeyPageSize = QStringLiteral("fRecordInAPage");
const QString kKeyCbb1 = QStringLiteral("Cbb1Text");
// Marks the search node, so that no node of the filters passes for it whatever its text.
constexpr int kSearchRole = Qt::UserRole + 64;

// The rows a command carries are going into the page: the row changes this causes are not
// the user's.
class MergeScope {
public:
    // Sets the flag on entry and clears it on every exit from the block, including an exception
    // thrown by the merge.
    explicit MergeScope(bool& merging) : fMerging(merging) { fMerging = true; }
    ~MergeScope() { fMerging = false; }
    MergeScope(const MergeScope&) = delete;
    MergeScope& operator=(const MergeScope&) = delete;

private:
    bool& fMerging;
};

}  // namespace

bool SameName(const QString& a, const QString& b)
{
    // Case-insensitive, so "Goods" and "GOODS" name the same table.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TFrmListBase::TFrmListBase(QWidget* parent) : TFrmBase(parent)
{
    BuildFrame();
}

TFrmListBase::TFrmListBase(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    BuildFrame();
}

TFrmListBase::~TFrmListBase() = default;

const zn::data::MemDataSet& TFrmListBase::ClientDataSetZb() const
{
    return fList->Data;
}

// ---------------------------------------------------------------- building

void TFrmListBase::BuildFrame()
{
    setMinimumSize(1024, 600);
    // The toolbar and the left panel exist before the subclass constructor runs, so AddToolButton
    // and LeftPanel() work before BuildList. The toolbar enters the window's layout only in
    // BuildList.
    fToolbar = new QHBoxLayout;
    fToolbar->setSpacing(4);
    pnlLeft = new QWidget(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    fLeft = new QVBoxLayout(pnlLeft);
    fLeft->setContentsMargins(0, 0, 0, 0);
}

QPushButton* TFrmListBase::AddToolButton(const char* caption, const char* name,
                                         const std::function<void()>& action)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so taking the focus does not make this button the default button.
    b->setAutoDefault(false);
    fToolbar->addWidget(b);
    // An empty action leaves the button unconnected; the caller can still connect it through the
    // returned pointer.
    if (action)
        connect(b, &QPushButton::clicked, this, action);
    return b;
}

QToolButton* TFrmListBase::AddMenuButton(const char* caption, const char* name)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(caption));
    // InstantPopup opens the attached menu on any click on the button.
    b->setPopupMode(QToolButton::InstantPopup);
    // Room for the menu arrow, which the style would draw over the end of the caption.
    b->setMinimumWidth(b->sizeHint().width() + 12);
    fToolbar->addWidget(b);
    return b;
}

void TFrmListBase::AddSearchBar(LogicalSearch logical)
{
    sb1 = new SearchBar(this);
    sb1->setLogicalSearch(logical);
    fToolbar->addWidget(sb1);
    connect(sb1, &SearchBar::searchRequested, this, &TFrmListBase::Search);
}

void TFrmListBase::BuildList(int minWidth, int maxWidth, int width)
{
    // The stretch comes after every button added so far and pushes them to the left.
    fToolbar->addStretch();
    pnlLeft->setMinimumWidth(minWidth);
    pnlLeft->setMaximumWidth(maxWidth);
    fLeftWidth = width;
    fTree = new QTreeWidget(pnlLeft);
    fTree->setHeaderHidden(true);
    fTree->setColumnCount(1);
    fLeft->addWidget(fTree, 1);

    auto* right = new QWidget(this);
    fRight = new QVBoxLayout(right);
    fRight->setContentsMargins(0, 0, 0, 0);
    pager = new PagerBar(right);
    fGrid = new zn::grid::DataGrid(right);
    // Only the pager goes in here; SetListArea later adds the grid, or the area holding it, below
    // the pager with stretch 1.
    fRight->addWidget(pager);

    btnHideLeft = new QPushButton(QStringLiteral("<"), this);
    btnHideLeft->setObjectName(QStringLiteral("btnHideLeft"));
    btnHideLeft->setFixedWidth(16);
    btnHideLeft->setAutoDefault(false);
    splLeft = new QSplitter(Qt::Horizontal, this);
    splLeft->setObjectName(QStringLiteral("splLeft"));
    splLeft->addWidget(pnlLeft);
    splLeft->addWidget(right);
    splLeft->setStretchFactor(1, 1);
    // The first split assumes the 1024-pixel minimum width: a width of 200 gives 200 and 824.
    // RestoreLeftWidth later works from the real sizes.
    splLeft->setSizes({width, 1024 - width});

    auto* middle = new QHBoxLayout;
    middle->addWidget(btnHideLeft);
    middle->addWidget(splLeft, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fToolbar);
    layout->addLayout(middle, 1);

    // Built after the grid and the pager and given references to them and to fListCols, which the
    // subclass names before OnShown uses it.
    fList = new PagedList(*this, *fGrid, *pager, fListCols);
    pager->setNetworkMode(IsWangLuo());

    connect(btnHideLeft, &QPushButton::clicked, this, &TFrmListBase::ToggleLeftPanel);
    connect(fTree, &QTreeWidget::currentItemChanged, this, &TFrmListBase::FilterChanged);
    // Merged row changes are filtered out here, so the CurrentRowChanged hook sees only other
    // changes.
    connect(fGrid, &zn::grid::DataGrid::currentRowChanged, this, [this] {
        if (!fMerging)
            CurrentRowChanged();
    });
}

void TFrmListBase::SetListArea(QWidget* area)
{
    fRight->addWidget(area, 1);
}

void TFrmListBase::ToggleLeftPanel()
{
    const bool show = !pnlLeft->isVisible();
    pnlLeft->setVisible(show);
    btnHideLeft->setText(show ? QStringLiteral("<") : QStringLiteral(">"));
}

// ---------------------------------------------------------------- opening and closing

void TFrmListBase::OnShown()
{
    // Runs once per window; later shows keep the layout, the page size and the pager state.
    if (fIniRead)
        return;
    fIniRead = true;
    if (fLayout == nullptr)
        fLayout = &AddGridLayout(fListCols, *fGrid, ListColumns(), QStringLiteral("_db1.db"));
    ReadOwnSettings();
    LoadGridLayouts();
    pager->setSortType(fListCols.SortType);
    pager->setPageSize(ReadSetting(kKeyPageSize, 50));
    pager->setCurrentPage(1);
    // The saved width is applied only while the panel is not hidden.
    if (!pnlLeft->isHidden())
        RestoreLeftWidth();
    sb1->setColumns(fListCols);
    // The search field defaults to the caption of the first column until a field text has been
    // saved; with no columns it is empty.
    const QString firstCaption =
        fListCols.ColInfos.isEmpty() ? QString() : fListCols.ColInfos[0].CxXsm;
    sb1->setFieldText(ReadSetting(kKeyCbb1, firstCaption));
    sb1->valueWidget()->setFocus();
}

void TFrmListBase::RestoreLeftWidth()
{
    const QList<int> sizes = splLeft->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    int width = ReadSetting(kKeyLeftWidth, fLeftWidth);
    // The saved width must lie between the panel's minimum and the smaller of its maximum and
    // total - 100, so the list keeps at least 100 pixels. With total 1024 and maximum 400, a saved
    // 950 falls back to fLeftWidth.
    if (width < pnlLeft->minimumWidth() || width > qMin(pnlLeft->maximumWidth(), total - 100))
        width = fLeftWidth;
    // qMax keeps the right pane at least 1 pixel wide even when the width exceeds the total.
    splLeft->setSizes({width, qMax(1, total - width)});
}

bool TFrmListBase::FirstLoad()
{
    {
        // Signals are blocked while the tree is filled and the root is chosen, so FilterChanged
        // does not run; SetFilter is then called once, directly.
        const QSignalBlocker blocker(fTree);
        if (!FillLeft())
            return false;
        if (fTree->currentItem() == nullptr && RootNode() != nullptr)
            fTree->setCurrentItem(RootNode());
    }
    SetFilter();
    if (!DbGrd1Fill())
        return false;
    // Tree choices start loading pages only after the first load has succeeded.
    IsSouCixianShi = false;
    return true;
}

void TFrmListBase::OnClosing()
{
    WriteOwnSettings();
    // A hidden panel leaves the previously stored width in place.
    if (pnlLeft->isVisible())
        WriteSetting(kKeyLeftWidth, pnlLeft->width());
    WriteSetting(kKeyPageSize, pager->pageSize());
    WriteSetting(kKeyCbb1, sb1->fieldText());
}

// ---------------------------------------------------------------- filters and search

QTreeWidgetItem* TFrmListBase::RootNode() const
{
    return fTree->topLevelItemCount() > 0 ? fTree->topLevelItem(0) : nullptr;
}

QTreeWidgetItem* TFrmListBase::SearchNode() const
{
    const int n = fTree->topLevelItemCount();
    // At least two top-level nodes are needed, so the root is never taken for the search node. The
    // role flag, not the caption, identifies it.
    QTreeWidgetItem* last = n > 1 ? fTree->topLevelItem(n - 1) : nullptr;
    return last != nullptr && last->data(0, kSearchRole).toBool() ? last : nullptr;
}

bool TFrmListBase::Searching() const
{
    return fTree->currentItem() != nullptr && fTree->currentItem() == SearchNode();
}

void TFrmListBase::DropSearchNode()
{
    QTreeWidgetItem* search = SearchNode();
    if (search == nullptr)
        return;
    const QSignalBlocker blocker(fTree);
    // The selection moves to the root first, with signals blocked, so deleting the current item
    // starts no filter change.
    if (fTree->currentItem() == search)
        fTree->setCurrentItem(RootNode());
    delete search;
}

void TFrmListBase::SetFilter()
{
    DropSearchNode();
    fList->Condition = FilterCondition();
    pager->setCurrentPage(1);
}

void TFrmListBase::FilterChanged()
{
    // Before the first load nothing happens; FirstLoad sets the filter itself.
    if (IsSouCixianShi)
        return;
    SetFilter();
    DbGrd1Fill();
}

void TFrmListBase::Search(const QString& clause)
{
    // A clause "name like 'a%'" becomes "where name like 'a%'". The tree's filters are not
    // combined with it.
    fList->Condition = QStringLiteral("where ") + clause;
    // Without a tree there is nowhere to show the results' node.
    if (RootNode() != nullptr) {
        // Blocking keeps setCurrentItem from reaching FilterChanged, which would drop the node and
        // restore the filters.
        const QSignalBlocker blocker(fTree);
        QTreeWidgetItem* search = SearchNode();
        // Repeated searches reuse the one search node.
        if (search == nullptr) {
            search = new QTreeWidgetItem(fTree, {kSearchNode});
            search->setData(0, kSearchRole, true);
        }
        fTree->setCurrentItem(search);
    }
    pager->setCurrentPage(1);
    DbGrd1Fill();
}

bool TFrmListBase::DbGrd1Fill()
{
    fList->Table = ListedTable();
    const bool ok = fList->Load();
    // The grid takes the focus only after a successful load, and only when the page has rows.
    if (ok && fFocusGridOnLoad && fGrid->rowCount() > 0)
        fGrid->setFocus();
    return ok;
}

void TFrmListBase::ReloadKeepingRow()
{
    // The key is read before the reload and is reselected only when the load succeeded.
    const QString current = fList->CurrentKey();
    if (DbGrd1Fill())
        fList->SelectKey(current);
}

// ---------------------------------------------------------------- sync commands

void TFrmListBase::ExecuteCmd(const TCommandInfo& Cmd)
{
    switch (Cmd.MessageID) {
        case CmdRecordAdded:
        case CmdRecordChanged:
        case CmdRecordDeleted:
        case CmdBatchSettled:
            // The table comes from Par1. Record commands for other tables are dropped and do not
            // reach ExecuteOtherCmd.
            if (SameName(Cmd.Par1.toString(), ListedTable()) && TakesCommand(Cmd.MessageID))
                ApplyRecordCommand(Cmd);
            return;
        case CmdXtszChanged:
            if (fLayout != nullptr)
                fLayout->RefreshDecimals(&fList->Data);
            fGrid->refresh();
            RefreshOwnDecimals();
            return;
        case CmdCatchUp:
            ReloadKeepingRow();
            return;
        default:
            ExecuteOtherCmd(Cmd);
            return;
    }
}

bool TFrmListBase::TakesCommand(std::int32_t messageId) const
{
    // Deletions are applied even while search results show; additions and changes are ignored
    // then.
    return messageId == CmdRecordDeleted || !Searching();
}

bool TFrmListBase::AddedRowShown(const zn::data::MemDataSet& /*rows*/, int /*row*/) const
{
    return true;
}

void TFrmListBase::ApplyRecordCommand(const TCommandInfo& Cmd)
{
    // A settled batch reloads the page instead of merging rows.
    if (Cmd.MessageID == CmdBatchSettled) {
        ReloadKeepingRow();
        return;
    }
    zn::data::MemDataSet rows;
    // A deletion carries only its key, in Par2, so no rows are read. Other commands whose rows
    // cannot be read are dropped.
    if (Cmd.MessageID != CmdRecordDeleted && !PagedList::CommandRows(Cmd, rows))
        return;
    // Whether this window sent the command, judged by its handle. It is passed to UpdateRows and
    // AppendRows.
    const bool own = Cmd.CtrlFormHandle == Handle();
    {
        const MergeScope merging(fMerging);
        if (Cmd.MessageID == CmdRecordDeleted) {
            fList->RemoveKey(Cmd.Par2.toString());
        } else if (Cmd.MessageID == CmdRecordChanged) {
            fList->UpdateRows(rows, own);
        } else {
            // Copies the columns, then keeps only the rows that AddedRowShown accepts. If 3 rows
            // arrive and 1 is accepted, 1 is appended; if none is accepted, nothing is.
            zn::data::MemDataSet shown = rows;
            shown.clearRows();
            for (int r = 0; r < rows.rowCount(); ++r)
                if (AddedRowShown(rows, r))
                    shown.appendRowFrom(rows, r);
            if (shown.rowCount() > 0)
                fList->AppendRows(shown, own);
        }
    }
    // Runs after the scope has closed, so row changes made by the hook reach CurrentRowChanged
    // again.
    RowsMerged(Cmd, rows);
}

}  // namespace zn::client
