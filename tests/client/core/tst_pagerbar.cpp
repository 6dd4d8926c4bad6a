// The paging bar of the list windows, and the sort arrows it goes with, on real widgets.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "boxrecorder.h"
#include "client/core/listquery.h"
#include "client/core/pagerbar.h"
#include "platform/grid/datagrid.h"
#include "shared/widgets/my_dlgbox.h"

using zn::client::PagerBar;

namespace {

using Boxes = zn::test::BoxRecorder;

// What the input box showed.
struct Prompted {
    // Set once the visible InputBox is found.
    bool shown = false;
    // The text of the box's lblPrompt label.
    QString prompt;
    // What the box held when it appeared, before any typing.
    QString preset;
};

// Answers the input box the next action opens: types the answer and presses OK, or cancels
// for a null answer.
void answerNextInput(const QString& answer, Prompted* seen)
{
    // A zero-delay timer fires inside the modal loop the click opens, so it finds the visible
    // InputBox among the top-level widgets.
    QTimer::singleShot(0, qApp, [answer, seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<InputBox*>(w);
            if (box == nullptr || !box->isVisible())
                continue;
            seen->shown = true;
            seen->prompt = box->findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
            seen->preset = box->text();
            // A null answer (QString()) cancels, while an empty but non-null answer is typed and
            // confirmed; goToPage uses both cases.
            if (answer.isNull())
                return box->reject();
            box->findChild<QLineEdit*>(QStringLiteral("edtInput"))->setText(answer);
            box->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            return;
        }
    });
}

// A stray answer must not reach the next test's box.
void flushEvents()
{
    // Runs a pending answer timer if no box consumed it, so the timer cannot fire during the next
    // test.
    QCoreApplication::processEvents();
}

void click(PagerBar& bar, const QString& name)
{
    auto* button = bar.findChild<QPushButton*>(name);
    // The failure message names the button that was not found.
    QVERIFY2(button != nullptr, qPrintable(name));
    button->click();
}

// The bar as the owner leaves it after loading `page` of `records` rows.
void loaded(PagerBar& bar, int page, int records, int pageSize = 50)
{
    bar.setPageSize(pageSize);
    // Rows shown on the page are the records left after the earlier pages, clamped to 0 through
    // pageSize: page 3 of 101 at 50 gives 1, and page 3 of 10 gives 0.
    const int rows = std::clamp(records - (page - 1) * pageSize, 0, pageSize);
    bar.setPageLoaded(page, records, rows);
}

const QString kFirstAlready = QStringLiteral("当前已是第一页!");
const QString kLastAlready = QStringLiteral("当前已是最后一页!");
// The message for a go-to-page answer outside 1 to the page count.
const QString kOutOfRange = QStringLiteral("输入的值应该为1到总页数之间!");
// The message for a page-size answer that is not a positive integer.
const QString kNotPositive = QStringLiteral("输入的值应该为大于0的整数!");
// The input prompt for the page size in network mode; kLocalAdvice is the prompt used when network
// mode is off.
const QString kNetworkAdvice = QStringLiteral(
    "请输入每页欲显示记录数。视网络状况，建议取值：局域网时300以下；互联网时50以下。"
    "此值不宜过大，以免造成载入缓慢。");
const QString kLocalAdvice = QStringLiteral(
    "请输入每页欲显示记录数。视电脑配置情况，建议取值1000以下。此值不宜过大，以免造成载入缓慢。");

}  // namespace

class TstPagerBar : public QObject {
    Q_OBJECT
private slots:
    void buttons();
    void statusText();
    void moves_data();
    void moves();
    void goToPage_data();
    void goToPage();
    void pageSize_data();
    void pageSize();
    void sortButton();
    void gridArrows();
};

void TstPagerBar::buttons()
{
    PagerBar bar;
    QStringList captions;
    // findChildren returns the buttons in creation order, so this list fixes their order in the
    // bar as well as their names and captions.
    for (QPushButton* b : bar.findChildren<QPushButton*>())
        captions << b->objectName() + QLatin1Char('=') + b->text();
    QCOMPARE(captions, QStringList({
                           QStringLiteral("btnPriorPage=上一页"),
                           QStringLiteral("btnNextPage=下一页"),
                           QStringLiteral("btnFirstPage=到首页"),
                           QStringLiteral("btnLastPage=到尾页"),
                           QStringLiteral("btnGoToPage=到指定页"),
                           QStringLiteral("btnPageSize=修改每页记录数"),
                           QStringLiteral("btnSortType=单列排序"),
                       }));
}

void TstPagerBar::statusText()
{
    PagerBar bar;
    auto* label = bar.findChild<QLabel*>(QStringLiteral("REdt1"));
    QVERIFY(label != nullptr);
    // The status label is rich text, so its numbers are in bold tags.
    QCOMPARE(label->textFormat(), Qt::RichText);
    // An empty list before and after its first load: page 1 of 0.
    const QString empty =
        QStringLiteral("共<b>0</b>条. <b>50</b>条/页.共<b>0</b>页第<b>1</b>页.当前页：<b>0</b>条");
    QCOMPARE(label->text(), empty);
    // Loading page 1 of an empty list shows the same text as a fresh bar.
    bar.setPageLoaded(1, 0, 0);
    QCOMPARE(label->text(), empty);

    // 101 records at 50 per page make 3 pages, with 1 row on page 3.
    loaded(bar, 3, 101);
    QCOMPARE(label->text(), QStringLiteral("共<b>101</b>条. <b>50</b>条/页.共<b>3</b>页第<b>3</b>"
                                           "页.当前页：<b>1</b>条"));

    // Sync commands: a row added to the page, one deleted from the total.
    bar.setRowsOnPage(2);
    bar.setRecordCount(100);
    QCOMPARE(zn::client::PageInfoText(bar.state()),
             QStringLiteral("共100条. 50条/页.共2页第3页.当前页：2条"));

    // The page size from the settings: 0 or less is the default.
    bar.setPageSize(0);
    QCOMPARE(bar.pageSize(), 50);
    bar.setPageSize(-3);
    QCOMPARE(bar.pageSize(), 50);

    // A custom format gets the PageState; here current page 3 and page count 2 produce "3/2".
    bar.setStatusFormat([](const zn::client::PageState& s) {
        return QStringLiteral("%1/%2").arg(s.currentPage).arg(s.pageCount());
    });
    QCOMPARE(bar.statusText(), QStringLiteral("3/2"));
    // Passing nullptr restores the default rich format.
    bar.setStatusFormat(nullptr);
    QVERIFY(bar.statusText().startsWith(QStringLiteral("共<b>100</b>条")));
}

void TstPagerBar::moves_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("button");
    // The page number pageRequested should carry.
    QTest::addColumn<int>("requested");  // 0: nothing loaded
    QTest::addColumn<QString>("message");

    const QString prior = QStringLiteral("btnPriorPage");
    const QString next = QStringLiteral("btnNextPage");
    const QString first = QStringLiteral("btnFirstPage");
    const QString last = QStringLiteral("btnLastPage");
    const QString go = QStringLiteral("btnGoToPage");

    QTest::newRow("prior on page 1") << 1 << 101 << prior << 0 << kFirstAlready;
    QTest::newRow("prior on page 2") << 2 << 101 << prior << 1 << QString();
    // Ten records at 50 per page make one page, so "prior" from page 3 asks page 1, the last
    // existing one, and not page 2.
    QTest::newRow("prior beyond the end") << 3 << 10 << prior << 1 << QString();
    QTest::newRow("next on the last page") << 3 << 101 << next << 0 << kLastAlready;
    QTest::newRow("next on page 1") << 1 << 101 << next << 2 << QString();
    // From beyond the end there is no later page, so "next" shows the last-page message.
    QTest::newRow("next beyond the end") << 3 << 10 << next << 0 << kLastAlready;
    QTest::newRow("next with no rows") << 1 << 0 << next << 0 << kLastAlready;
    QTest::newRow("first on page 1") << 1 << 101 << first << 0 << kFirstAlready;
    QTest::newRow("first on page 3") << 3 << 101 << first << 1 << QString();
    QTest::newRow("last on the last page") << 3 << 101 << last << 0 << kLastAlready;
    QTest::newRow("last on page 1") << 1 << 101 << last << 3 << QString();
    QTest::newRow("last with no rows") << 1 << 0 << last << 0 << kLastAlready;
    QTest::newRow("last beyond the end") << 3 << 10 << last << 1 << QString();
    // With one page, go-to shows this message and no input box opens.
    QTest::newRow("go to with one page") << 1 << 10 << go << 0 << QStringLiteral("共计仅有一页!");
}

void TstPagerBar::moves()
{
    QFETCH(int, page);
    QFETCH(int, records);
    QFETCH(QString, button);
    QFETCH(int, requested);
    QFETCH(QString, message);

    Boxes boxes;
    PagerBar bar;
    loaded(bar, page, records);
    QSignalSpy spy(&bar, &PagerBar::pageRequested);

    click(bar, button);

    // The bar shows at most the one expected message box per click.
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(spy.size(), requested == 0 ? 0 : 1);
    if (requested != 0)
        QCOMPARE(spy.at(0).at(0).toInt(), requested);
    // Asking is not loading: the page changes only when the owner reports its load.
    QCOMPARE(bar.currentPage(), page);
}

void TstPagerBar::goToPage_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("answer");  // null: cancel
    QTest::addColumn<int>("requested");
    QTest::addColumn<QString>("message");

    // 101 records at 50 per page make 3 pages, so valid answers are 1 to 3.
    QTest::newRow("a page") << 101 << QStringLiteral("2") << 2 << QString();
    // Blanks around the number are ignored.
    QTest::newRow("the last page, blanks around") << 101 << QStringLiteral(" 3 ") << 3 << QString();
    QTest::newRow("page 0") << 101 << QStringLiteral("0") << 0 << kOutOfRange;
    QTest::newRow("past the end") << 101 << QStringLiteral("4") << 0 << kOutOfRange;
    QTest::newRow("not a number") << 101 << QStringLiteral("二") << 0 << kOutOfRange;
    QTest::newRow("empty") << 101 << QStringLiteral("") << 0 << kOutOfRange;
    QTest::newRow("cancelled") << 101 << QString() << 0 << QString();
    // No rows: there is no page to go to, but the box is asked all the same.
    QTest::newRow("no rows, page 1") << 0 << QStringLiteral("1") << 0 << kOutOfRange;
}

void TstPagerBar::goToPage()
{
    QFETCH(int, records);
    QFETCH(QString, answer);
    QFETCH(int, requested);
    QFETCH(QString, message);

    Boxes boxes;
    PagerBar bar;
    loaded(bar, 1, records);
    QSignalSpy spy(&bar, &PagerBar::pageRequested);
    Prompted seen;
    // The answer is armed before the click, because the click blocks inside the box's modal loop.
    answerNextInput(answer, &seen);

    click(bar, QStringLiteral("btnGoToPage"));
    // Runs the answer timer if the click opened no box.
    flushEvents();

    QVERIFY(seen.shown);
    QCOMPARE(seen.prompt, QStringLiteral("请输入欲跳转的页"));
    // The go-to box starts empty rather than holding the current page.
    QCOMPARE(seen.preset, QString());
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(spy.size(), requested == 0 ? 0 : 1);
    if (requested != 0)
        QCOMPARE(spy.at(0).at(0).toInt(), requested);
}

void TstPagerBar::pageSize_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("answer");  // null: cancel
    QTest::addColumn<int>("size");        // the size afterwards
    QTest::addColumn<QString>("message");

    QTest::newRow("network, 100") << true << QStringLiteral("100") << 100 << QString();
    QTest::newRow("local, 1000") << false << QStringLiteral("1000") << 1000 << QString();
    // Rejected sizes keep the previous size of 30 and show kNotPositive.
    QTest::newRow("zero") << true << QStringLiteral("0") << 30 << kNotPositive;
    QTest::newRow("negative") << true << QStringLiteral("-5") << 30 << kNotPositive;
    QTest::newRow("fraction") << false << QStringLiteral("2.5") << 30 << kNotPositive;
    // A value outside the int range is rejected like a non-number.
    QTest::newRow("too large for a number")
        << false << QStringLiteral("99999999999") << 30 << kNotPositive;
    QTest::newRow("cancelled") << true << QString() << 30 << QString();
}

void TstPagerBar::pageSize()
{
    QFETCH(bool, network);
    QFETCH(QString, answer);
    QFETCH(int, size);
    QFETCH(QString, message);

    Boxes boxes;
    PagerBar bar;
    bar.setNetworkMode(network);
    // The bar starts on page 2 of 101 with 30 per page, so a changed size can be seen to reset the
    // page.
    loaded(bar, 2, 101, 30);
    QSignalSpy spy(&bar, &PagerBar::pageRequested);
    Prompted seen;
    answerNextInput(answer, &seen);

    click(bar, QStringLiteral("btnPageSize"));
    flushEvents();

    QVERIFY(seen.shown);
    QCOMPARE(seen.prompt, network ? kNetworkAdvice : kLocalAdvice);
    QCOMPARE(seen.preset, QStringLiteral("30"));
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(bar.pageSize(), size);
    const bool changed = size != 30;
    // A new size makes the bar request page 1 once; a rejected size or a cancel requests nothing.
    QCOMPARE(spy.size(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
}

void TstPagerBar::sortButton()
{
    PagerBar bar;
    QSignalSpy spy(&bar, &PagerBar::sortSettingsRequested);
    auto* button = bar.findChild<QPushButton*>(QStringLiteral("btnSortType"));
    QVERIFY(button != nullptr);
    QCOMPARE(button->toolTip(), QStringLiteral("排序方式设置"));
    // setSortType changes only the caption; only the click emits sortSettingsRequested.
    bar.setSortType(MuiltFieldSort);
    QCOMPARE(button->text(), QStringLiteral("多列排序"));
    bar.setSortType(SingleFieldSort);
    QCOMPARE(button->text(), QStringLiteral("单列排序"));
    button->click();
    QCOMPARE(spy.size(), 1);
}

// The list windows write the arrows into their grid after every load and title click.
void TstPagerBar::gridArrows()
{
    zn::grid::DataGrid grid;
    grid.addColumn({QStringLiteral("LSH"), QStringLiteral("流水号")});
    grid.addColumn({QStringLiteral("DJBH"), QStringLiteral("单据编号")});
    // The third column has no caption.
    grid.addColumn({QStringLiteral("YWRQ"), QString()});

    TCols_vk cols;
    cols.SortType = SingleFieldSort;
    // The sort field is lowercase while the column key is uppercase; the arrow still lands on
    // DJBH.
    cols.SortField = QStringLiteral("djbh");
    cols.SortValue = QStringLiteral("asc");

    const auto captions = [&grid] {
        return QStringList{grid.columnTitle(QStringLiteral("LSH")),
                           grid.columnTitle(QStringLiteral("DJBH")),
                           grid.columnTitle(QStringLiteral("YWRQ"))};
    };

    zn::client::SetSortArrows(grid, cols);
    QCOMPARE(captions(), QStringList({QStringLiteral("流水号"), QStringLiteral("单据编号↑"),
                                      QStringLiteral("YWRQ")}));

    // A click flips the direction; the old arrow goes, it does not pile up.
    zn::client::ApplyTitleClick(cols, QStringLiteral("DJBH"));
    zn::client::SetSortArrows(grid, cols);
    QCOMPARE(captions(), QStringList({QStringLiteral("流水号"), QStringLiteral("单据编号↓"),
                                      QStringLiteral("YWRQ")}));

    // A column without a caption shows its field name, and the arrow goes after it.
    zn::client::ApplyTitleClick(cols, QStringLiteral("ywrq"));
    zn::client::SetSortArrows(grid, cols);
    QCOMPARE(captions(), QStringList({QStringLiteral("流水号"), QStringLiteral("单据编号"),
                                      QStringLiteral("YWRQ↑")}));
    // The arrow is in the title only: the captions stay as they were set.
    QCOMPARE(grid.columnCaption(QStringLiteral("DJBH")), QStringLiteral("单据编号"));
    QCOMPARE(grid.columnCaption(QStringLiteral("YWRQ")), QString());
}

QTEST_MAIN(TstPagerBar)
#include "tst_pagerbar.moc"
