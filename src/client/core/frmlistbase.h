#pragma once

#include <cstdint>
#include <functional>
#include <QString>

#include "client/core/basefrm.h"
#include "client/core/listquery.h"
#include "platform/dataset/memdataset.h"
#include "shared/tcols_vk.h"

class QHBoxLayout;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace zn::grid {
class DataGrid;
}

namespace zn::client {

class GridLayout;
class PagedList;
class PagerBar;
class SearchBar;

// The sync commands name tables without regard to case.
bool SameName(const QString& a, const QString& b);

// What every paged list window is and does, whatever it lists: a toolbar ending in the search
// bar; on the left the list's filters above the filter tree, with the button that hides them
// and the splitter; on the right the pager over the list's grid. A search shows "(查找结果)"
// as the tree's last root-level node; any other filter choice takes it away. Both start on
// page 1. The page size, the left panel's width and the search field are kept in the window's
// settings. The sync commands of the listed table go into the rows on screen; a catch-up
// reloads the page and keeps the current row.
//
// The subclass's constructor puts its buttons into the toolbar (AddToolButton, AddMenuButton,
// then AddSearchBar), its filters into LeftPanel(), then calls BuildList and hands the area
// holding ListGrid() to SetListArea. The hooks below describe what it lists.
class TFrmListBase : public TFrmBase {
    Q_OBJECT
public:
    ~TFrmListBase() override;

    SearchBar* sb1 = nullptr;
    QWidget* pnlLeft = nullptr;
    QPushButton* btnHideLeft = nullptr;
    QSplitter* splLeft = nullptr;
    PagerBar* pager = nullptr;
    // True until the first page has loaded: filter changes before then load nothing.
    bool IsSouCixianShi = true;

    // The rows of the page on screen (ClientDataSetZb).
    const zn::data::MemDataSet& ClientDataSetZb() const;
    PagedList& List() const { return *fList; }

    // The filter tree; false when it could not be read.
    virtual bool FillLeft() = 0;
    // Loads the current page; false (previous rows kept) on failure.
    bool DbGrd1Fill();
    // A search clause (without "where ") replaces the filters for all records, from page 1.
    void Search(const QString& clause);
    // The node "(查找结果)" when it is the tree's last root-level node, else nullptr.
    QTreeWidgetItem* SearchNode() const;
    // The tree's first node; nullptr while the tree is empty.
    QTreeWidgetItem* RootNode() const;

    void ExecuteCmd(const TCommandInfo& Cmd) override;

protected:
    explicit TFrmListBase(QWidget* parent);
    TFrmListBase(TDm1& dm, QWidget* parent);

    // ---- building, in this order
    QHBoxLayout* Toolbar() const { return fToolbar; }
    // A button of the toolbar that runs action when clicked.
    QPushButton* AddToolButton(const char* caption, const char* name,
                               const std::function<void()>& action = {});
    QToolButton* AddMenuButton(const char* caption, const char* name);
    void AddSearchBar(LogicalSearch logical);
    // The left panel's layout, for the filters above the tree.
    QVBoxLayout* LeftPanel() const { return fLeft; }
    // The tree under the filters, the pager, the grid and the splitter; the left panel keeps
    // between minWidth and maxWidth and starts at width.
    void BuildList(int minWidth, int maxWidth, int width);
    // The grid, or the area holding it, under the pager.
    void SetListArea(QWidget* area);
    QTreeWidget* FilterTree() const { return fTree; }
    zn::grid::DataGrid* ListGrid() const { return fGrid; }
    // The model of the grid's columns, which the subclass names.
    TCols_vk fListCols;
    // Whether a loaded page with rows takes the focus.
    bool fFocusGridOnLoad = false;

    // ---- what the subclass describes
    // The table or view listed, as the sync commands name it.
    virtual QString ListedTable() const = 0;
    // The where text of the filters (with "where", or empty).
    virtual QString FilterCondition() = 0;
    // The default columns of the grid.
    virtual TLbzdSetProcedure ListColumns() const = 0;
    // The subclass's own settings and layouts, read before the grid layouts load.
    virtual void ReadOwnSettings() {}
    virtual void WriteOwnSettings() {}
    // Whether a record command of the listed table is applied now; by default deletions
    // always, the others not while the search results show.
    virtual bool TakesCommand(std::int32_t messageId) const;
    // Whether a row a command adds belongs to what the filters show.
    virtual bool AddedRowShown(const zn::data::MemDataSet& rows, int row) const;
    // After a record command went into the rows (rows empty for a deletion).
    virtual void RowsMerged(const TCommandInfo& /*Cmd*/, const zn::data::MemDataSet& /*rows*/) {}
    // The system settings changed: the decimals of what else the window shows.
    virtual void RefreshOwnDecimals() {}
    // Commands that are not about the listed table's records.
    virtual void ExecuteOtherCmd(const TCommandInfo& /*Cmd*/) {}
    // The current row changed, other than by a command being merged.
    virtual void CurrentRowChanged() {}

    // The filters into the list, the search node gone, page 1.
    void SetFilter();
    // A filter choice of the user: SetFilter, then the page (once the list has loaded).
    void FilterChanged();
    bool Searching() const;
    // Reloads the page and makes the current row current again.
    void ReloadKeepingRow();
    GridLayout* ListLayout() const { return fLayout; }

    void OnShown() override;
    bool FirstLoad() override;
    void OnClosing() override;

private:
    void BuildFrame();
    void RestoreLeftWidth();
    void ToggleLeftPanel();
    void DropSearchNode();
    void ApplyRecordCommand(const TCommandInfo& Cmd);

    QHBoxLayout* fToolbar = nullptr;
    QVBoxLayout* fLeft = nullptr;
    QVBoxLayout* fRight = nullptr;
    QTreeWidget* fTree = nullptr;
    zn::grid::DataGrid* fGrid = nullptr;
    PagedList* fList = nullptr;
    GridLayout* fLayout = nullptr;
    int fLeftWidth = 0;
    bool fIniRead = false;
    bool fMerging = false;  // a command's rows going in: no CurrentRowChanged
};

}  // namespace zn::client
