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
#include "client/core/pagedlist.h"
#include "client/core/pagerbar.h"
#include "client/core/tfrmpaixusezhi.h"
#include "fakeremote.h"
#include "platform/grid/datagrid.h"
#include "whenmodal.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

FieldDef field(const char* name, FieldType type)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    return f;
}

void columns(TCols_vk& cols)
{
    cols.ColInfos.clear();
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

MemDataSet count(int n)
{
    MemDataSet ds;
    ds.addField(field("jls", FieldType::Int64));
    ds.appendRow({qlonglong(n)});
    return ds;
}

MemDataSet rows(std::initializer_list<std::pair<const char*, const char*>> values)
{
    MemDataSet ds;
    ds.addField(field("lsh", FieldType::String));
    ds.addField(field("djbh", FieldType::String));
    for (const auto& [lsh, djbh] : values)
        ds.appendRow({QString::fromUtf8(lsh), QString::fromUtf8(djbh)});
    return ds;
}

QString countSql(const QString& condition = {})
{
    return QStringLiteral("select count(*) as jls from shdzbst ") + condition;
}

QString pageSql(const QString& order, int first, int last, const QString& condition = {})
{
    return QStringLiteral("select lsh,djbh from shdzbst ") + condition +
           QStringLiteral(" order by ") + order +
           QStringLiteral(" rows %1 to %2").arg(first).arg(last);
}

// The smallest list window: a grid, a paging bar and the list behind them.
class ListWindow : public TFrmBase {
public:
    explicit ListWindow(TDm1& dm) : TFrmBase(dm)
    {
        auto* layout = new QVBoxLayout(this);
        pager = new PagerBar;
        grid = new zn::grid::DataGrid;
        layout->addWidget(pager);
        layout->addWidget(grid);
        columns(cols);
        for (const TColInfo_vk& c : cols.ColInfos)
            grid->addColumn({c.DbZdm, c.CxXsm});
        pager->setPageSize(2);
        list = new PagedList(*this, *grid, *pager, cols);
        list->Table = QStringLiteral("shdzbst");
    }
    TCols_vk cols;
    PagerBar* pager = nullptr;
    zn::grid::DataGrid* grid = nullptr;
    PagedList* list = nullptr;
};

}  // namespace

class TstPagedList : public QObject {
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

private:
    std::unique_ptr<FakeRemote> remote;
    std::unique_ptr<FakeClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
    std::unique_ptr<ListWindow> window;
};

void TstPagedList::init()
{
    remote = std::make_unique<FakeRemote>();
    QVERIFY(remote->ok());
    home = std::make_unique<FakeClientHome>(*remote);
    boxes = std::make_unique<BoxRecorder>();
    dm = std::make_unique<TDm1>();
    dm->SetDispatchEnabled(false);
    QVERIFY(FakeClientHome::logIn(*dm));
    remote->clearCalls();
    window = std::make_unique<ListWindow>(*dm);
}

void TstPagedList::cleanup()
{
    window.reset();
    dm.reset();
    boxes.reset();
    home.reset();
    remote.reset();
}

void TstPagedList::pageLoadSendsCountAndPageInOneCall()
{
    const QString where = QStringLiteral(" where (yx = 1)");
    remote->answer(countSql(where), count(3));
    remote->answer(pageSql(QStringLiteral("lsh desc"), 1, 2, where),
                   rows({{"3", "C"}, {"2", "B"}}));
    window->list->Condition = where;
    QSignalSpy loaded(window->list, &PagedList::PageLoaded);

    QVERIFY(window->list->Load());
    QCOMPARE(remote->calls().size(), 1);
    const FakeRemote::Call call = remote->lastCall();
    QCOMPARE(call.statements, (QStringList{countSql(where), pageSql("lsh desc", 1, 2, where)}));
    QCOMPARE(call.needQx, std::uint8_t(QxNone));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(window->grid->rowCount(), 2);
    QCOMPARE(window->pager->recordCount(), 3);
    QCOMPARE(window->pager->pageCount(), 2);
    QCOMPARE(window->list->CurrentKey(), QStringLiteral("3"));
}

void TstPagedList::pageBeyondTheCountFallsBackToTheLastPage()
{
    // Page 3 was asked for, but meanwhile only three records are left: page 2 is the last.
    remote->answer(countSql(), count(3));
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

    remote->failNext(QStringLiteral("查询超时"));
    QVERIFY(!window->list->LoadPage(2));
    QCOMPARE(window->grid->rowCount(), 2);
    QCOMPARE(window->pager->currentPage(), 1);
    QVERIFY(!boxes->shown.isEmpty());
}

void TstPagedList::titleClickSortsAndShowsTheArrow()
{
    remote->answer(
        [](const QString& sql) { return sql.startsWith(QStringLiteral("select count")); },
        count(1));
    remote->answer([](const QString& sql) { return sql.startsWith(QStringLiteral("select lsh")); },
                   rows({{"1", "A"}}));

    emit window->grid->titleClicked(QStringLiteral("djbh"));
    QCOMPARE(remote->lastCall().statements.value(1), pageSql("djbh asc", 1, 2));
    QCOMPARE(window->grid->columnCaption(QStringLiteral("djbh")), QStringLiteral("单据编号↑"));
    QCOMPARE(window->grid->columnCaption(QStringLiteral("lsh")), QStringLiteral("流水号"));

    emit window->grid->titleClicked(QStringLiteral("DJBH"));
    QCOMPARE(remote->lastCall().statements.value(1), pageSql("djbh desc", 1, 2));
    QCOMPARE(window->grid->columnCaption(QStringLiteral("djbh")), QStringLiteral("单据编号↓"));
}

void TstPagedList::syncRowsChangeThePageWithoutReloading()
{
    remote->answer(countSql(), count(5));
    remote->answer(pageSql("lsh desc", 1, 2), rows({{"5", "E"}, {"4", "D"}}));
    QVERIFY(window->list->Load());
    window->grid->setCurrentRow(1);
    remote->clearCalls();
    QSignalSpy moved(window->grid, &zn::grid::DataGrid::currentRowChanged);

    // Another client's note: appended, the current row stays, the total stays.
    window->list->AppendRows(rows({{"6", "F"}}), false);
    QCOMPARE(window->grid->rowCount(), 3);
    QCOMPARE(window->list->CurrentKey(), QStringLiteral("4"));
    QCOMPARE(window->pager->rowsOnPage(), 3);
    QCOMPARE(window->pager->recordCount(), 5);
    QCOMPARE(moved.size(), 0);

    // A change of a row on the page overwrites it; one not on the page is ignored.
    QVERIFY(window->list->UpdateRows(rows({{"5", "E2"}}), false));
    QCOMPARE(window->list->Data.value(window->list->RowOfKey(QStringLiteral("5")), 1),
             QVariant(QStringLiteral("E2")));
    QVERIFY(!window->list->UpdateRows(rows({{"99", "X"}}), false));
    QCOMPARE(moved.size(), 0);

    // A deletion above the current row: the same record stays current, one record less.
    QVERIFY(window->list->RemoveKey(QStringLiteral("5")));
    QCOMPARE(window->list->CurrentKey(), QStringLiteral("4"));
    QCOMPARE(window->pager->recordCount(), 4);
    QCOMPARE(window->pager->rowsOnPage(), 2);
    QVERIFY(!window->list->RemoveKey(QStringLiteral("5")));

    // This window's own new note becomes current and is announced, so its lines load.
    window->list->AppendRows(rows({{"7", "G"}}), true);
    QCOMPARE(window->list->CurrentKey(), QStringLiteral("7"));
    QCOMPARE(moved.size(), 1);
    QVERIFY(remote->calls().isEmpty());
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
    QCOMPARE(remote->calls().size(), 1);
    // The dialog adds a column descending.
    QCOMPARE(remote->lastCall().statements.value(1), pageSql("djbh desc", 1, 2));
    QCOMPARE(sortButton->text(), QStringLiteral("多列排序"));
    QCOMPARE(window->grid->columnCaption(QStringLiteral("djbh")), QStringLiteral("单据编号↓"));
}

void TstPagedList::excelExport_data()
{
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
    QTest::newRow("extension replaced") << 2 << "单据.xls" << false << 0 << "单据.xlsx"
                                        << "";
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

    remote->answer(countSql(), count(rowsOnPage));
    remote->answer(pageSql("lsh desc", 1, 2),
                   rowsOnPage == 0 ? rows({}) : rows({{"2", "B"}, {"1", "A"}}));
    QVERIFY(window->list->Load());

    QTemporaryDir dir;
    const QString target = dir.filePath(typed);
    if (existing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    BoxRecorder answers(answer);
    if (rowsOnPage > 0) {
        whenFileDialog(target);
    }
    const bool saved = window->list->SaveExcel();
    QCOMPARE(saved, !written.isEmpty());
    QCOMPARE(answers.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!written.isEmpty()) {
        QFile file(dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(2) == "PK");
    }
    if (existing && written.isEmpty()) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
}
