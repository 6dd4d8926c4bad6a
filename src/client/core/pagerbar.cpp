/*
 * Turns the six paging buttons into page requests and writes the page-info line from a PageState.
 * Each move checks the current page against 1 and the last allowed page, and either tells the user
 * there is nowhere to go or emits pageRequested. The owner loads and reports back through
 * setPageLoaded or the single setters, each of which clamps its value and re-renders the label
 * through m_format, so the label always follows m_state. The sort-mode button only forwards its
 * click as sortSettingsRequested.
 */
#include "client/core/pagerbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "client/core/listquery.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// The size setPageSize falls back to for any value below 1.
constexpr int kDefaultPageSize = 50;

const QString kFirstAlready = QStringLiteral("当前已是第一页!");
const QString kLastAlready = QStringLiteral("当前已是最后一页!");

// A whole number typed into an input box; anything else is 0.
int typedInteger(const QString& text)
{
    bool ok = false;
    // Trimming lets " 12 " count as 12; callers reject 0, so a non-number and a typed 0 end the
    // same way.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

// m_format is set here so that updateStatus at the end of the constructor has a formatter to call.
PagerBar::PagerBar(QWidget* parent) : QWidget(parent), m_format(PageInfoRichText)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    connect(addButton(QStringLiteral("上一页"), "btnPriorPage"), &QPushButton::clicked, this,
            &PagerBar::priorPage);
    connect(addButton(QStringLiteral("下一页"), "btnNextPage"), &QPushButton::clicked, this,
            &PagerBar::nextPage);
    connect(addButton(QStringLiteral("到首页"), "btnFirstPage"), &QPushButton::clicked, this,
            &PagerBar::firstPage);
    connect(addButton(QStringLiteral("到尾页"), "btnLastPage"), &QPushButton::clicked, this,
            &PagerBar::lastPage);
    connect(addButton(QStringLiteral("到指定页"), "btnGoToPage"), &QPushButton::clicked, this,
            &PagerBar::goToPage);
    connect(addButton(QStringLiteral("修改每页记录数"), "btnPageSize"), &QPushButton::clicked, this,
            &PagerBar::changePageSize);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("REdt1"));
    m_status->setTextFormat(Qt::RichText);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_status, 1);

    m_sortButton = addButton(QString(), "btnSortType");
    m_sortButton->setToolTip(QStringLiteral("排序方式设置"));
    connect(m_sortButton, &QPushButton::clicked, this, &PagerBar::sortSettingsRequested);
    // Needs m_sortButton to exist already; the bar starts out showing the single-column sort
    // caption.
    setSortType(SingleFieldSort);

    // Comes last because it needs both m_status and m_format in place.
    updateStatus();
}

PagerBar::~PagerBar() = default;

QPushButton* PagerBar::addButton(const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // Not a default button and taking no focus, so Enter in the window does not page and a click
    // leaves keyboard focus where it was.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    // layout() is the QHBoxLayout the constructor set up, so addButton only works after that line.
    layout()->addWidget(button);
    return button;
}

// ---- numbers

void PagerBar::setPageLoaded(int page, int recordCount, int rowsOnPage)
{
    // One render for all three values; a page of 0 becomes 1 and negative counts become 0.
    m_state.currentPage = std::max(1, page);
    m_state.recordCount = std::max(0, recordCount);
    m_state.rowsOnPage = std::max(0, rowsOnPage);
    updateStatus();
}

void PagerBar::setPageSize(int pageSize)
{
    m_state.pageSize = pageSize > 0 ? pageSize : kDefaultPageSize;
    updateStatus();
}

void PagerBar::setCurrentPage(int page)
{
    m_state.currentPage = std::max(1, page);
    updateStatus();
}

void PagerBar::setRecordCount(int recordCount)
{
    m_state.recordCount = std::max(0, recordCount);
    updateStatus();
}

void PagerBar::setRowsOnPage(int rows)
{
    m_state.rowsOnPage = std::max(0, rows);
    updateStatus();
}

// ---- settings

void PagerBar::setStatusFormat(StatusFormat format)
{
    // An empty function falls back to PageInfoRichText, so updateStatus never calls an empty
    // formatter.
    m_format = format ? std::move(format) : StatusFormat(PageInfoRichText);
    updateStatus();
}

QString PagerBar::statusText() const
{
    return m_status->text();
}

void PagerBar::setSortType(TSortType type)
{
    m_sortButton->setText(SortTypeCaption(type));
}

void PagerBar::updateStatus()
{
    m_status->setText(m_format(m_state));
}

// The last page the bar moves to: the page count, or 1 when nothing matched, so that an empty
// result never sends the list to page 0 or 2.
int PagerBar::lastAllowedPage() const
{
    return ClampPage(m_state.pageCount(), m_state.pageCount());
}

// ---- moves

void PagerBar::priorPage()
{
    if (m_state.currentPage <= 1)
        return ShowInfo(kFirstAlready);
    // A page beyond the end (the filter changed under it) steps back onto the last real page.
    emit pageRequested(ClampPage(m_state.currentPage - 1, m_state.pageCount()));
}

void PagerBar::nextPage()
{
    // Greater-or-equal rather than equal, so a current page left past the end by a shrinking count
    // also counts as the last.
    if (m_state.currentPage >= lastAllowedPage())
        return ShowInfo(kLastAlready);
    emit pageRequested(m_state.currentPage + 1);
}

void PagerBar::firstPage()
{
    if (m_state.currentPage <= 1)
        return ShowInfo(kFirstAlready);
    emit pageRequested(1);
}

void PagerBar::lastPage()
{
    const int last = lastAllowedPage();
    // Equality only: a current page past the last still requests the last, which moves the list
    // back onto it.
    if (m_state.currentPage == last)
        return ShowInfo(kLastAlready);
    emit pageRequested(last);
}

void PagerBar::goToPage()
{
    const int pages = m_state.pageCount();
    if (pages == 1)
        return ShowInfo(QStringLiteral("共计仅有一页!"));
    QString text;
    if (!InputText(QStringLiteral("请输入欲跳转的页"), text))
        return;
    // With 4 pages, "5", "0" or "x" (read as 0) are refused with a message and nothing is emitted.
    const int page = typedInteger(text);
    if (page < 1 || page > pages)
        return ShowInfo(QStringLiteral("输入的值应该为1到总页数之间!"));
    emit pageRequested(page);
}

void PagerBar::changePageSize()
{
    const QString advice =
        m_network
            ? QStringLiteral(
                  "视网络状况，建议取值：局域网时300以下；互联网时50以下。"
                  "此值不宜过大，以免造成载入缓慢。")
            : QStringLiteral("视电脑配置情况，建议取值1000以下。此值不宜过大，以免造成载入缓慢。");
    // The box is prefilled with the current size; confirming it unchanged still reloads from page
    // 1.
    QString text = QString::number(m_state.pageSize);
    if (!InputText(QStringLiteral("请输入每页欲显示记录数。") + advice, text))
        return;
    const int size = typedInteger(text);
    if (size <= 0)
        return ShowInfo(QStringLiteral("输入的值应该为大于0的整数!"));
    // Stored before the signal so the owner's slot reads the new pageSize(); page 1 because the
    // old page number would cover different rows under another size.
    m_state.pageSize = size;
    updateStatus();
    emit pageRequested(1);
}

}  // namespace zn::client
