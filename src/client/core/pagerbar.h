#pragma once

#include <functional>
#include <QWidget>

#include "client/core/listquery.h"

class QLabel;
class QPushButton;

namespace zn::client {

// The paging bar of a list window: "上一页", "下一页", "到首页", "到尾页", "到指定页",
// "修改每页记录数", the page-info line and the sort-mode button.
//
// The bar never loads anything itself. When the user asks for a page it emits pageRequested;
// the owning window runs its count and page statements for that page (with pageSize()) and,
// when they succeed, reports back with setPageLoaded. A failed load leaves the bar as it was.
// The page the bar asks for always lies within 1 and the page count (1 when there are none).
class PagerBar : public QWidget {
    Q_OBJECT
public:
    using StatusFormat = std::function<QString(const PageState&)>;

    explicit PagerBar(QWidget* parent = nullptr);
    ~PagerBar() override;

    // ---- numbers
    const PageState& state() const { return m_state; }
    int currentPage() const { return m_state.currentPage; }
    int pageSize() const { return m_state.pageSize; }
    int recordCount() const { return m_state.recordCount; }
    int pageCount() const { return m_state.pageCount(); }
    int rowsOnPage() const { return m_state.rowsOnPage; }

    // The owner's page load succeeded: the page it loaded, the total count and the rows it got.
    void setPageLoaded(int page, int recordCount, int rowsOnPage);
    // A value below 1 becomes 50, the default of the windows' settings.
    void setPageSize(int pageSize);
    // Where the next load starts (the owner resets to 1 when its filter changes); at least 1.
    void setCurrentPage(int page);
    // Sync commands change the loaded page without a reload.
    void setRecordCount(int recordCount);
    void setRowsOnPage(int rows);

    // ---- settings
    // The page-size advice differs between network and local work.
    void setNetworkMode(bool network) { m_network = network; }
    bool networkMode() const { return m_network; }
    // How the numbers are written (rich text); PageInfoRichText by default.
    void setStatusFormat(StatusFormat format);
    QString statusText() const;
    // The sort-mode button's caption: "多列排序" or "单列排序".
    void setSortType(TSortType type);

    // ---- the buttons' actions, callable without clicking
    void priorPage();
    void nextPage();
    void firstPage();
    void lastPage();
    void goToPage();
    void changePageSize();

signals:
    // Load this page (with pageSize()), then call setPageLoaded.
    void pageRequested(int page);
    // The sort-mode button: open the sort settings.
    void sortSettingsRequested();

private:
    QPushButton* addButton(const QString& caption, const char* name);
    void updateStatus();
    int lastAllowedPage() const;

    PageState m_state;
    bool m_network = false;
    StatusFormat m_format;
    QLabel* m_status = nullptr;
    QPushButton* m_sortButton = nullptr;
};

}  // namespace zn::client
