/*
 * Tests PagedList, which joins a DataGrid and a PagerBar to one server table, against the fake
 * remote that FakeSession provides. Each test first registers canned answers keyed by the exact
 * normalised SQL that countSql and pageSql build. It then drives the list through Load, LoadPage,
 * title clicks, live sync calls, the sort dialog or Excel export. Finally it checks the recorded
 * calls, the grid rows and the pager state. init builds a fresh ListWindow on a new session for
 * every test function, and cleanup destroys it before the session ends; the last test checks
 * default column widths from the column-setup procedures without a list.
 */
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "boxrecorder.h"
#include "client/core/basefrm.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/listquery.h"
#include "client/core/pagedlist.h"
#include "client/core/pagerbar.h"
#include "client/core/tfrmpaixusezhi.h"
#include "fakesession.h"
#include "platform/grid/datagrid.h"
#include "shared/widgets/colsgrid.h"
#include "whenmodal.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Only name and type are set; every other FieldDef member keeps its default.
FieldDef field(const char* name, FieldType type)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    return f;
}

// Two columns sorted by lsh descending, so every default page query orders by "lsh desc", which is
// why the tests pass that order to pageSql literally.
void columns(TCols_vk& cols)
{
    cols.ColInfos.clear();
    // The order here fixes both the grid's column order and the "lsh,djbh" select list that
    // pageSql expects.
    for (const auto& [f, c] : {std::pair{"lsh", "流水号"}, std::pair{"djbh", "单据编号"}}) {
        TColInfo_vk col;
        col.DbZdm = QString::fromUtf8(f);
        col.CxXsm = QString::fromUtf8(c);
        cols.ColInfos.append(col);
    }
    cols.SortType = SingleFieldSort;
    cols.SortField = QStringLiteral("lsh");
    cols.SortValue = QStringLiteral("desc");
}

// One row, one Int64 column named jls, matching the "count(*) as jls" alias the list's count query
// uses.
MemDataSet count(int n)
{
    MemDataSet ds;
    ds.addField(field("jls", FieldType::Int64));
    ds.appendRow({qlonglong(n)});
    return ds;
}

// An empty initializer list still yields both fields with no rows, which the tests use as the
// answer for an empty page.
MemDataSet rows(std::initializer_list<std::pair<const char*, const char*>> values)
{
    MemDataSet ds;
    ds.addField(field("lsh", FieldType::String));
    ds.addField(field("djbh", FieldType::String));
    for (const auto& [lsh, djbh] : values)
        ds.appendRow({QString::fromUtf8(lsh), QString::fromUtf8(djbh)});
    return ds;
}

// The list's statements as the fake records them.
QString countSql(const QString& condition = {})
{
    // Both sides go through normalSql so the expected text compares equal to what the fake
    // records; a condition must bring its own leading space.
    return FakeRemote::normalSql(QStringLiteral("select count(*) as jls from shdzbst ") +
                                 condition);
}

// The row range is 1-based and inclusive: with the window's page size of 2, page p covers rows
// 2p-1 to 2p, so page 3 is "rows 5 to 6".
QString pageSql(const QString& order, int first, int last, const QString& condition = {})
{
    return FakeRemote::normalSql(QStringLiteral("select lsh,djbh from shdzbst ") + condition +
                                 QStringLiteral(" order by ") + order +
                                 QStringLiteral(" rows %1 to %2").arg(first).arg(last));
}

// The smallest list window: a grid, a paging bar and the list behind them.
class ListWindow : public TFrmBase {
public:
    // The page size is set to 2 before the PagedList is built, and Table is set before any load,
    // so every query in these tests uses shdzbst and pairs of rows.
    explicit ListWindow(TDm1& dm) : TFrmBase(dm)
    {
        auto* layout = new QVBoxLayout(this);
        pager = new PagerBar;
        grid = new zn::grid::DataGrid;
        layout->addWidget(pager);
        layout->addWidget(grid);
        columns(cols);
        // Grid columns take their keys from DbZdm, so titleClicked and columnTitle address them by
        // the same field names the sort uses.
        for (const TColInfo_vk& c : cols.ColInfos)
            grid->addColumn({c.DbZdm, c.CxXsm});
        pager->setPageSize(2);
        // The sort-dialog test reads window->cols after the dialog, so the list's sort changes
        // land in this member.
        list = new PagedList(*this, *grid, *pager, cols);
        list->Table = QStringLiteral("shdzbst");
    }
    TCols_vk cols;
    PagerBar* pager = nullptr;
    zn::grid::DataGrid* grid = nullptr;
    PagedList* list = nullptr;
};

}  // namespace

// FakeSession supplies remote, dm and boxes plus startSession and endSession.
class TstPagedList : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pageLoadSendsCountAndPageInOneCall();
    void pageBeyondTheCountFallsBackToTheLastPage();
    void failedLoadKeepsThePreviousRows();
    void titleClickSortsAndShowsTheArrow();
    void syncRowsChangeThePageWithoutReloading();
    void sortDialogSwitchesToSeveralColumns();
    void excelExport_data();
    void excelExport();
    void emptyResultShowsPageOne();
    void countsFollowLiveChanges_data();
    void countsFollowLiveChanges();
    void defaultWidthsFitTheirUsualContent_data();
    void defaultWidthsFitTheirUsualContent();

private:
    // Held by pointer so cleanup can destroy the window before the session it was built on ends.
    std::unique_ptr<ListWindow> window;
};

void TstPagedList::init()
{
    QVERIFY(startSession());
    window = std::make_unique<ListWindow>(*dm);
}

void TstPagedList::cleanup()
{
    // The window goes first because it was built on the session's dm.
    window.reset();
    endSession();
}

void TstPagedList::pageLoadSendsCountAndPageInOneCall()
{
    const QString where = QStringLiteral(" where (yx = 1)");
    // Answers are matched by exact statement, so the condition must appear in both the count and
    // the page query.
    remote->answer(countSql(where), count(3));
    remote->answer(pageSql(QStringLiteral("lsh desc"), 1, 2, where),
                   rows({{"3", "C"}, {"2", "B"}}));
    window->list->Condition = where;
    QSignalSpy loaded(window->list, &PagedList::PageLoaded);

    QVERIFY(window->list->Load());
    // A single round trip carries both statements, in the order count first, then page.
    QCOMPARE(remote->calls().size(), 1);
    const FakeRemote::Call call = remote->lastCall();
    QCOMPARE(call.statements, (QStringList{countSql(where), pageSql("lsh desc", 1, 2, where)}));
    QCOMPARE(call.needQx, std::uint8_t(QxNone));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(window->grid->rowCount(), 2);
    QCOMPARE(window->pager->recordCount(), 3);
    // Three records at two per page round up to two pages.
    QCOMPARE(window->pager->pageCount(), 2);
    // The current key is the lsh of the first row shown, here "3" because of the descending order.
    QCOMPARE(window->list->CurrentKey(), QStringLiteral("3"));
}

void TstPagedList::pageBeyondTheCountFallsBackToTheLastPage()
{
    // Page 3 was asked for, but meanwhile only three records are left: page 2 is the last.
    remote->answer(countSql(), count(3));
    // The first call asks rows 5 to 6 and gets nothing, while its count of 3 means only two pages;
    // the list then makes a second call for rows 3 to 4.
    remote->answer(pageSql("lsh desc", 5, 6), rows({}));
    remote->answer(pageSql("lsh desc", 3, 4), rows({{"1", "A"}}));

    QVERIFY(window->list->LoadPage(3));
    QCOMPARE(remote->calls().size(), 2);
    QCOMPARE(remote->lastCall().statements.value(1), pageSql("lsh desc", 3, 4));
    QCOMPARE(window->pager->currentPage(), 2);
    QCOMPARE(window->grid->rowCount(), 1);
}

void TstPagedList::failedLoadKeepsThePreviousRows()
{
    remote->answer(countSql(), count(2));
    remote->answer(pageSql("lsh desc", 1, 2), rows({{"2", "B"}, {"1", "A"}}));
    QVERIFY(window->list->Load());

    // failNext makes the next call fail; the list must keep its two rows and page 1, and report
    // the failure in a message box.
    remote->failNext(QStringLiteral("查询超时"));
    QVERIFY(!window->list->LoadPage(2));
    QCOMPARE(window->grid->rowCount(), 2);
    QCOMPARE(window->pager->currentPage(), 1);
    QVERIFY(!boxes->shown.isEmpty());
}

void TstPagedList::titleClickSortsAndShowsTheArrow()
{
    // Answers here match by prefix, so they fit whatever order and row range each click produces.
    remote->answer(
        [](const QString& sql) { return sql.startsWith(QStringLiteral("select count")); },
        count(1));
    remote->answer([](const QString& sql) { return sql.startsWith(QStringLiteral("select lsh")); },
                   rows({{"1", "A"}}));

    // A title that is not the sort column sorts it ascending and appends ↑ to its title, and the
    // old sort column loses its arrow.
    emit window->grid->titleClicked(QStringLiteral("djbh"));
    QCOMPARE(remote->lastCall().statements.value(1), pageSql("djbh asc", 1, 2));
    QCOMPARE(window->grid->columnTitle(QStringLiteral("djbh")), QStringLiteral("单据编号↑"));
    QCOMPARE(window->grid->columnTitle(QStringLiteral("lsh")), QStringLiteral("流水号"));

    // The field name matches regardless of case; a second click on the sort column flips it to
    // descending.
    emit window->grid->titleClicked(QStringLiteral("DJBH"));
    QCOMPARE(remote->lastCall().statements.value(1), pageSql("djbh desc", 1, 2));
    QCOMPARE(window->grid->columnTitle(QStringLiteral("djbh")), QStringLiteral("单据编号↓"));
}

void TstPagedList::syncRowsChangeThePageWithoutReloading()
{
    remote->answer(countSql(), count(5));
    remote->answer(pageSql("lsh desc", 1, 2), rows({{"5", "E"}, {"4", "D"}}));
    QVERIFY(window->list->Load());
    // Row 1 of the descending page is key "4".
    window->grid->setCurrentRow(1);
    // Calls are cleared so the final check proves that none of the sync steps below reaches the
    // server.
    remote->clearCalls();
    QSignalSpy moved(window->grid, &zn::grid::DataGrid::currentRowChanged);

    // Another client's note: appended and counted, the current row stays.
    window->list->AppendRows(rows({{"6", "F"}}), false);
    QCOMPARE(window->grid->rowCount(), 3);
    QCOMPARE(window->list->CurrentKey(), QStringLiteral("4"));
    // Appended rows are not trimmed to the page size, so this page now holds 3 rows with a page
    // size of 2.
    QCOMPARE(window->pager->rowsOnPage(), 3);
    QCOMPARE(window->pager->recordCount(), 6);
    QCOMPARE(moved.size(), 0);

    // A change of a row on the page overwrites it; one not on the page is ignored.
    QVERIFY(window->list->UpdateRows(rows({{"5", "E2"}}), false));
    // Column 1 of Data is djbh; RowOfKey finds the row whose lsh matches.
    QCOMPARE(window->list->Data.value(window->list->RowOfKey(QStringLiteral("5")), 1),
             QVariant(QStringLiteral("E2")));
    // UpdateRows returns false when no row with that key is on the page.
    QVERIFY(!window->list->UpdateRows(rows({{"99", "X"}}), false));
    QCOMPARE(moved.size(), 0);

    // A deletion above the current row: the same record stays current, one record less.
    QVERIFY(window->list->RemoveKey(QStringLiteral("5")));
    QCOMPARE(window->list->CurrentKey(), QStringLiteral("4"));
    QCOMPARE(window->pager->recordCount(), 5);
    QCOMPARE(window->pager->rowsOnPage(), 2);
    // A key already removed is no longer on the page, so the second removal returns false.
    QVERIFY(!window->list->RemoveKey(QStringLiteral("5")));

    // This window's own new note becomes current and is announced, so its lines load.
    window->list->AppendRows(rows({{"7", "G"}}), true);
    QCOMPARE(window->list->CurrentKey(), QStringLiteral("7"));
    QCOMPARE(moved.size(), 1);
    QVERIFY(remote->calls().isEmpty());
}

void TstPagedList::emptyResultShowsPageOne()
{
    remote->answer(countSql(), count(5));
    // Count 5 gives three pages, so page 3 is rows 5 to 6.
    remote->answer(pageSql("lsh desc", 5, 6), rows({{"1", "A"}}));
    QVERIFY(window->list->LoadPage(3));
    QCOMPARE(window->pager->currentPage(), 3);

    // A new filter while on page 3 finds nothing: page 1 of nothing, asked once.
    const QString where = QStringLiteral(" where khmc = 'x'");
    remote->answer(countSql(where), count(0));
    // The reload after the new filter still asks rows 5 to 6; the count of 0 then puts the pager
    // on page 1 without a second call.
    remote->answer(pageSql("lsh desc", 5, 6, where), rows({}));
    window->list->Condition = where;
    remote->clearCalls();
    QVERIFY(window->list->Load());
    QCOMPARE(remote->calls().size(), 1);
    QCOMPARE(window->grid->rowCount(), 0);
    QCOMPARE(window->pager->currentPage(), 1);
    QCOMPARE(window->pager->statusText(),
             PageInfoRichText({0, 2, 1, 0}));  // 共0条. 2条/页.共0页第1页.当前页：0条
}

// Each row loads a page, makes one live change and compares the plain status text afterwards.
void TstPagedList::countsFollowLiveChanges_data()
{
    QTest::addColumn<int>("records");       // before the change
    QTest::addColumn<int>("page");          // loaded
    QTest::addColumn<QString>("change");    // "append 9", "append 2" (already shown), "remove 1"
    QTest::addColumn<QString>("expected");  // 共N条. M条/页.共P页第C页.当前页：R条

    QTest::newRow("a first record into an empty list") << 0 << 1 << "append 9"
                                                       << "共1条. 2条/页.共1页第1页.当前页：1条";
    QTest::newRow("a new record onto a full page") << 5 << 1 << "append 9"
                                                   << "共6条. 2条/页.共3页第1页.当前页：3条";
    QTest::newRow("a record the page already shows") << 5 << 1 << "append 2"
                                                     << "共5条. 2条/页.共3页第1页.当前页：2条";
    QTest::newRow("a record gone from the page") << 5 << 1 << "remove 2"
                                                 << "共4条. 2条/页.共2页第1页.当前页：1条";
    // Page 3 of five holds only record "1"; removing it empties the last page, so the list falls
    // back to page 2 of four records and reloads rows 3 to 4.
    QTest::newRow("the last record of the last page") << 5 << 3 << "remove 1"
                                                      << "共4条. 2条/页.共2页第2页.当前页：2条";
    // Removing the only record leaves zero pages, yet the pager still reports page 1.
    QTest::newRow("the last record of all") << 1 << 1 << "remove 1"
                                            << "共0条. 2条/页.共0页第1页.当前页：0条";
}

void TstPagedList::countsFollowLiveChanges()
{
    QFETCH(int, records);
    QFETCH(int, page);
    QFETCH(QString, change);
    QFETCH(QString, expected);

    remote->answer(countSql(), count(records));
    // Page 1 holds as many of "3" and "2" as there are records (none, one or two), and page 3
    // holds only "1".
    remote->answer(pageSql("lsh desc", 1, 2), records == 0   ? rows({})
                                              : records == 1 ? rows({{"1", "A"}})
                                                             : rows({{"3", "C"}, {"2", "B"}}));
    remote->answer(pageSql("lsh desc", 5, 6), rows({{"1", "A"}}));
    QVERIFY(window->list->LoadPage(page));
    // What the server holds after the change, for a reload it causes.
    remote->answer(countSql(), count(records - 1));
    remote->answer(pageSql("lsh desc", 3, 4), rows({{"5", "E"}, {"4", "D"}}));

    const QStringList words = change.split(u' ');
    if (words[0] == u"append")
        window->list->AppendRows(rows({{words[1].toUtf8().constData(), "N"}}), false);
    else
        QVERIFY(window->list->RemoveKey(words[1]));
    // After any change the pager's rows-on-page must equal the grid's row count.
    QCOMPARE(window->pager->rowsOnPage(), window->grid->rowCount());
    QCOMPARE(
        window->pager->statusText().remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")),
        expected);
}

void TstPagedList::defaultWidthsFitTheirUsualContent_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sample");
    const QString number = QStringLiteral("No.20261214001");
    const QString serial = QStringLiteral("20261214104512345");
    const QString mobile = QStringLiteral("13812345678");
    const QString fixedLine = QStringLiteral("0755-12345678");
    const QString time = QStringLiteral("2026-12-14 04:40:53");
    // Notes and lines share these four fields, so their rows are generated in a loop with the
    // table name in the row label.
    for (const char* table : {"notes", "lines"}) {
        const QString t = QString::fromLatin1(table);
        QTest::addRow("%s: 单据编号", table) << t << "DJBH" << number;
        QTest::addRow("%s: 流水号", table) << t << "LSH" << serial;
        QTest::addRow("%s: 录入时间", table) << t << "LRSJ" << time;
        QTest::addRow("%s: 审核时间", table) << t << "SHSJ" << time;
    }
    QTest::newRow("notes: 收货电话") << "notes"
                                     << "SHDH" << mobile;
    QTest::newRow("notes: 承运电话") << "notes"
                                     << "CYDH" << fixedLine;
    QTest::newRow("partners: 联系电话") << "partners"
                                        << "LXDH" << fixedLine;
    QTest::newRow("partners: 税号") << "partners"
                                    << "SH" << QStringLiteral("91440300MA5F1234X1");
    QTest::newRow("employees: 手机号码") << "employees"
                                         << "SJHM" << mobile;
    QTest::newRow("employees: 身份证号") << "employees"
                                         << "SFZH" << QStringLiteral("44030019900101123X");
}

// Checks that each configured default width Lk is already as wide as the column's content needs:
// the sample value and the title with its sort arrow.
void TstPagedList::defaultWidthsFitTheirUsualContent()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, sample);
    const QHash<QString, TLbzdSetProcedure> tables{
        {QStringLiteral("notes"), DanJuZbzdSetPro},
        {QStringLiteral("lines"), DanJuMinXiZbzdSetPro},
        {QStringLiteral("partners"), WangLaiDanWeiLbzdSetPro},
        {QStringLiteral("employees"), YuanGonLbzdSetPro}};
    TCols_vk cols;
    tables.value(table)(cols);
    const int col = cols.IndexOfDbZdm(field);
    QVERIFY(col >= 0);
    // The column sorted descending, as a list shows it, with one row of the sample.
    cols.SortType = SingleFieldSort;
    cols.SortField = field;
    cols.SortValue = QStringLiteral("desc");
    zn::grid::DataGrid grid;
    FillDbgrdCol(cols, grid);
    SetSortArrows(grid, cols);
    MemDataSet ds;
    ds.addField(zn::data::FieldDef{field, FieldType::String, 40, 0, {}});
    ds.appendRow({sample});
    grid.setDataSet(&ds);
    grid.resize(1600, 300);
    grid.show();
    // The grid is shown and exposed before any width is read.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const int width = grid.columnWidth(field);
    // Before fitting, the column width must be exactly the configured Lk.
    QCOMPARE(width, cols.ColInfos[col].Lk);
    grid.fitColumnsToContents();
    // Fitting to contents must leave the width unchanged; the message reports the width fitted and
    // the width configured.
    QVERIFY2(grid.columnWidth(field) == width, qPrintable(QStringLiteral("%1 needs %2, has %3")
                                                              .arg(field)
                                                              .arg(grid.columnWidth(field))
                                                              .arg(width)));
}

QTEST_MAIN(TstPagedList)
#include "tst_pagedlist.moc"

void TstPagedList::sortDialogSwitchesToSeveralColumns()
{
    remote->answer(
        [](const QString& sql) { return sql.startsWith(QStringLiteral("select count")); },
        count(1));
    remote->answer([](const QString& sql) { return sql.startsWith(QStringLiteral("select lsh")); },
                   rows({{"1", "A"}}));
    auto* sortButton = window->pager->findChild<QPushButton*>(QStringLiteral("btnSortType"));
    QVERIFY(sortButton != nullptr);
    QCOMPARE(sortButton->text(), QStringLiteral("单列排序"));

    // Cancelled: nothing is asked of the server.
    whenModal<TFrmPaiXuSeZhi>([](TFrmPaiXuSeZhi* d) { d->close(); });
    emit window->pager->sortSettingsRequested();
    QVERIFY(remote->calls().isEmpty());

    // Switches to multi-column sort, adds 单据编号 from the available list and saves.
    whenModal<TFrmPaiXuSeZhi>([](TFrmPaiXuSeZhi* d) {
        d->findChild<QRadioButton*>(QStringLiteral("rbMulti"))->click();
        auto* available = d->findChild<QListWidget*>(QStringLiteral("lstAvailable"));
        available->setCurrentItem(
            available->findItems(QStringLiteral("单据编号"), Qt::MatchExactly).value(0));
        d->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        d->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    });
    emit window->pager->sortSettingsRequested();
    QCOMPARE(window->cols.SortType, MuiltFieldSort);
    // Saving the dialog triggers exactly one reload.
    QCOMPARE(remote->calls().size(), 1);
    // The dialog adds a column descending.
    QCOMPARE(remote->lastCall().statements.value(1), pageSql("djbh desc", 1, 2));
    QCOMPARE(sortButton->text(), QStringLiteral("多列排序"));
    QCOMPARE(window->grid->columnTitle(QStringLiteral("djbh")), QStringLiteral("单据编号↓"));
}

void TstPagedList::excelExport_data()
{
    // rowsOnPage is both the count and the row total; typed is the name entered in the file
    // dialog; existing creates that file first; answer is given to every message box; written is
    // the file expected afterwards; message is the box text expected.
    QTest::addColumn<int>("rowsOnPage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing on the page") << 0 << "" << false << 0 << ""
                                         << "当前没有可供操作的记录！";
    QTest::newRow("name without extension") << 2 << "单据" << false << 0 << "单据.xlsx"
                                            << "";
    // A typed .xls extension is replaced by .xlsx.
    QTest::newRow("extension replaced") << 2 << "单据.xls" << false << 0 << "单据.xlsx"
                                        << "";
    // Refusing to overwrite writes nothing, so SaveExcel reports failure.
    QTest::newRow("overwrite refused") << 2 << "旧.xlsx" << true << int(kIdNo) << ""
                                       << "目标文件已存在，确认覆盖目标文件吗？";
    QTest::newRow("overwrite accepted") << 2 << "旧.xlsx" << true << int(kIdYes) << "旧.xlsx"
                                        << "目标文件已存在，确认覆盖目标文件吗？";
}

void TstPagedList::excelExport()
{
    QFETCH(int, rowsOnPage);
    QFETCH(QString, typed);
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(QString, written);
    QFETCH(QString, message);

    // Counts of 0 or 2 keep everything on a single page.
    remote->answer(countSql(), count(rowsOnPage));
    remote->answer(pageSql("lsh desc", 1, 2),
                   rowsOnPage == 0 ? rows({}) : rows({{"2", "B"}, {"1", "A"}}));
    QVERIFY(window->list->Load());

    QTemporaryDir dir;
    // With an empty typed name this is only the directory path; it is used only in the row that
    // has no rows, where no file dialog opens.
    const QString target = dir.filePath(typed);
    if (existing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Every message box is answered with answer and its text is recorded.
    BoxRecorder answers(answer);
    if (rowsOnPage > 0) {
        // The file dialog is scripted only when rows exist, because an empty page stops at a
        // message before any dialog.
        whenFileDialog(target);
    }
    const bool saved = window->list->SaveExcel();
    QCOMPARE(saved, !written.isEmpty());
    QCOMPARE(answers.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!written.isEmpty()) {
        QFile file(dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An .xlsx file is a ZIP archive, so a written file starts with the bytes "PK".
        QVERIFY(file.read(2) == "PK");
    }
    // A refused overwrite must leave the old file's content as it was.
    if (existing && written.isEmpty()) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
}
