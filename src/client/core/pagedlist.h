#pragma once

#include <cstdint>
#include <QObject>
#include <QString>

#include "platform/dataset/memdataset.h"
#include "shared/contract.h"
#include "shared/tcols_vk.h"
#include "shared/tcommandlist.h"

namespace zn::grid {
class DataGrid;
}

namespace zn::client {

class PagerBar;
class TFrmBase;

// What every paged list window does with its grid, column model and paging bar, whatever it
// lists: load a page with one count-plus-page call, keep the page within its bounds, sort by
// title clicks, and apply sync commands to the rows on screen without reloading. The window
// sets Table and Condition and decides when to load; it keeps the grid, the bar and the model.
class PagedList : public QObject {
    Q_OBJECT
public:
    PagedList(TFrmBase& form, zn::grid::DataGrid& grid, PagerBar& pager, TCols_vk& cols);

    // What is listed: the table or view after "from", and its where text (with " where ",
    // or empty).
    QString Table;
    QString Condition;
    // The column that identifies a row for the sync commands: "lsh" or "id".
    QString KeyField = QStringLiteral("lsh");
    // The permission position the page query is sent with.
    std::uint8_t NeedQx = QxNone;
    // The rows of the page on screen.
    zn::data::MemDataSet Data;

    // Loads the pager's current page. On failure (the data module has told the user) the
    // previous rows stay and false is returned.
    bool Load();
    // Loads a page (kept within the bounds of the last count).
    bool LoadPage(int page);
    // A title click: sorts, tells the user when the sort settings are damaged, reloads.
    void TitleClicked(const QString& field);
    // Rewrites the titles' sort arrows (after the column model changed).
    void ShowSortArrows();
    // "多列排序": the sort dialog over the model; reloads when the user saved. The pager's
    // button then names the sort mode in force. True when saved.
    bool EditSortSettings();
    // "保存Excel": the rows of the page into a spreadsheet file the user names. False when
    // there was nothing to save, the user gave up or the file could not be written (told).
    bool SaveExcel();

    // ---- sync commands
    // The rows a command carries (element 0 of its content, a data packet); false, logged,
    // when they cannot be read, and the command is then dropped.
    static bool CommandRows(const TCommandInfo& Cmd, zn::data::MemDataSet& rows);
    // The row holding key in KeyField; -1 when it is not on the page.
    int RowOfKey(const QString& key) const;
    // Appends rows (fields by name) and counts them into the total; a row whose key the page
    // already shows overwrites it instead. The current row stays unless makeCurrent, when the
    // last row appended or overwritten becomes current (announced).
    void AppendRows(const zn::data::MemDataSet& rows, bool makeCurrent);
    // Each row of rows whose key is on the page overwrites it; false when none was. With
    // makeCurrent the changed row becomes current and is announced again.
    bool UpdateRows(const zn::data::MemDataSet& rows, bool makeCurrent);
    // Removes the row of key and counts one record less; false when it is not on the page. A
    // later page left without rows gives way to the last page there is (loaded).
    bool RemoveKey(const QString& key);
    // The current row's key; empty without one.
    QString CurrentKey() const;
    // Makes the row of key current again (after a reload), announced; false when it is gone.
    bool SelectKey(const QString& key);

signals:
    // A page has been loaded and shown.
    void PageLoaded();

private:
    void ShowCounts();

    TFrmBase& fForm;
    zn::grid::DataGrid& fGrid;
    PagerBar& fPager;
    TCols_vk& fCols;
};

}  // namespace zn::client
