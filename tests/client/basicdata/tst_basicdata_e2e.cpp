// The basic-data lists and editors against a real server in this process, on an account set
// of its own: what the windows send must pass the server's rules and the database's
// constraints, and what one client changes must reach another client's open list. With
// ZELMOR_SCREENSHOTS=DIR set (run it under xvfb-run with QT_QPA_PLATFORM=xcb) it also saves
// the product list and the partner editor as the user guide's pictures.

#include <functional>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "client/basicdata/basicdatawindows.h"
#include "client/basicdata/frmjibenziliaoxinxibase.h"
#include "client/basicdata/frmsangpinxinxi.h"
#include "client/basicdata/frmsangpinziliaoguanli.h"
#include "client/basicdata/frmwanglaidanweiguanli.h"
#include "client/basicdata/frmwanglaidanweixinxi.h"
#include "client/basicdata/frmyuangonxinxi.h"
#include "client/basicdata/frmyuangonziliaoguanli.h"
#include "client/basicdata/ttreeviewzenqiang.h"
#include "client/core/clientcontext.h"
#include "client/core/pagedlist.h"
#include "client/core/pagerbar.h"
#include "client/core/searchbar.h"
#include "client/core/sujumukuai.h"
#include "clientfixture.h"
#include "platform/grid/datagrid.h"
#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::MemDataSet;
namespace tvz = zn::client::TTreeViewZenQiang;

using ListMaker = std::function<std::unique_ptr<TFrmJiBenZiLiaoGuanLiBase>(TDm1&)>;

namespace {

// Milliseconds every wait in the file allows, 20 seconds, for a window to load or a server change
// to reach a list before the check fails.
constexpr int kPatience = 20000;
// The account set's database under the fixture's shop folder. seed, dbValue and the direct queries
// all read and write this one file through the server's data access.
const QString kData = kShopFolder + QStringLiteral("/data.mdb");
// Every new account set has one top-level category per tree, at depth 0.
const QString kSystem = QStringLiteral("00000000000000000");

// Turns a list window type into a ListMaker so that data rows can carry which window to build.
// Each call builds a fresh window on the given TDm1, and the caller owns it.
template <class T>
ListMaker listOf()
{
    return [](TDm1& dm) { return std::make_unique<T>(dm); };
}

// Beside the account set's system category: 食品 with 饮料 (whose child is 果汁) and 糖果;
// 文具 on its own. One product in each, two in 饮料, one without a category.
const QStringList kTree{
    QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('A', '食品', null, 1)"),
    QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('D', '文具', null, 1)"),
    QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('B', '饮料', 'A', 2)"),
    QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('C', '糖果', 'A', 2)"),
    QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('B1', '果汁', 'B', 3)"),
    QStringLiteral("insert into spzl (id, spmc, lbbh) values ('1', '饼干', 'A')"),
    QStringLiteral("insert into spzl (id, spmc, lbbh) values ('2', '可乐', 'B')"),
    QStringLiteral("insert into spzl (id, spmc, lbbh) values ('3', '雪碧', 'B')"),
    QStringLiteral("insert into spzl (id, spmc, lbbh) values ('4', '橙汁', 'B1')"),
    QStringLiteral("insert into spzl (id, spmc, lbbh) values ('5', '奶糖', 'C')"),
    QStringLiteral("insert into spzl (id, spmc, lbbh) values ('6', '铅笔', 'D')"),
    QStringLiteral("insert into spzl (id, spmc, lbbh) values ('7', '赠品', null)"),
};

// Saves the widget's rendering in the folder named by the environment variable, creating the
// folder first. processEvents lets pending layout and painting finish so the picture shows the
// final state. A failed save fails the test, but QVERIFY only returns from this helper, so the
// caller goes on.
void Screenshot(QWidget* w, const char* file)
{
    const QString dir = qEnvironmentVariable("ZELMOR_SCREENSHOTS");
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(QDir(dir).filePath(QLatin1String(file))));
}

// Finds the key's row on the list's current page with RowOfKey and reads the named field at that
// row of ClientDataSetZb. It gives an empty string when the key is not on the page, so the QTRY
// comparisons keep polling until the record arrives.
QString fieldOf(const TFrmJiBenZiLiaoGuanLiBase& list, const QString& id, const char* field)
{
    const int row = list.List().RowOfKey(id);
    const MemDataSet& ds = list.ClientDataSetZb();
    return row < 0 ? QString() : ds.value(row, ds.fieldIndex(QLatin1String(field))).toString();
}

}  // namespace

// Lets QTest::addColumn<ListMaker> and QFETCH carry the window factory in data rows.
Q_DECLARE_METATYPE(ListMaker)

class TstBasicDataE2e : public QObject {
    Q_OBJECT
private slots:
    // Registers the basic-data windows once for the whole run, before any test function builds
    // one.
    void initTestCase();
    // Runs before each test function and builds a fresh server with its own database, so seeds
    // never leak from one test into the next.
    void init();
    // Runs after each test function and tears down in the reverse order of init.
    void cleanup();

    void treeFilter_data();
    void treeFilter();
    void pagingAndSearchOnRealRecords();
    void categoryMenu_data();
    void categoryMenu();
    void deletingACategoryTakesItsSubtreeAndRecords();
    void recordsThroughTheEditors_data();
    void recordsThroughTheEditors();
    void deletingAnOperatorIsRefused();
    void secondClientsChangesReachTheOpenList();
    void screenshotsForTheGuide();

private:
    // Runs statements in one go on the account set.
    void seed(const QStringList& statements);
    // Returns the first column of the first row, or an invalid QVariant when the query returns no
    // rows. toString turns that into an empty string, which the tests treat as not found.
    QVariant dbValue(const QString& sql);
    // Shows a list in management mode and waits for its tree and first page; nullptr when
    // they do not come.
    std::unique_ptr<TFrmJiBenZiLiaoGuanLiBase> open(const ListMaker& make, TDm1& dm);
    // Searches tv1 for the item carrying the category code. It returns nullptr when there is none,
    // which the QTRY waits use to see a category arrive or go.
    QTreeWidgetItem* node(const TFrmJiBenZiLiaoGuanLiBase& list, const QString& code) const
    {
        return tvz::FindNodeByCode(*list.tv1, code);
    }
    // Selects the node so that the list reloads even when it was selected already.
    void select(TFrmJiBenZiLiaoGuanLiBase& list, QTreeWidgetItem* target);
    // Types text into the next input box and confirms it.
    void answerInputBox(const QString& text);
    // Runs action on the next modal record editor once its record is on the screen, then
    // makes sure it closes so that the opener's exec() returns.
    void whenEditorReady(std::function<void(TFrmJiBenZiLiaoXinXiBase*)> action);
    // What the second client's editor saves: add (empty id) or modify; the record's id.
    QString saveOnOtherClient(TDm1& other, const QString& id, const QString& lbbh,
                              const QString& name);

    // Each of these is rebuilt by init and released by cleanup. dm is the client under test,
    // logged in as the default employee.
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
    std::unique_ptr<QObject> pending;  // timers waiting for a modal window
};

void TstBasicDataE2e::initTestCase()
{
    RegisterBasicDataWindows();
}

void TstBasicDataE2e::init()
{
    // The server comes first because the client home needs its port.
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    home = std::make_unique<ClientHome>(server->port());
    // Records the text of every message box and answers with kIdYes. That gets the delete tests
    // past their confirmation. Tests compare the recorded texts as exact lists, so any unexpected
    // box fails them.
    boxes = std::make_unique<BoxRecorder>(kIdYes);
    // Parent of the helper timers, so resetting it deletes any timer still waiting for a dialog
    // that never came.
    pending = std::make_unique<QObject>();
    dm = std::make_unique<TDm1>();
    // Polling every 50 ms lets changes the server pushes reach this client's open lists quickly.
    // The QTRY waits and the two-client test depend on it.
    dm->Bus().SetPollIntervalMs(50);
    QString reStr;
    // Logs in with the MD5 of an empty password. On failure reStr holds the reason, and the check
    // prints it.
    QVERIFY2(dm->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr),
             qPrintable(reStr));
}

void TstBasicDataE2e::cleanup()
{
    // Timers go first so none fires on a window or client that is gone. The server goes last
    // because the client and home were built on it.
    pending.reset();
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

void TstBasicDataE2e::seed(const QStringList& statements)
{
    // All statements run as one server call inside a single block. For example, kTree's twelve
    // inserts become "execute block as begin insert …; insert …; end". Parents must be listed
    // before children, as kTree lists A and D before B and C, B before B1, and the categories
    // before the products.
    server->data.exec(kData, QStringLiteral("execute block as begin ") +
                                 statements.join(QStringLiteral("; ")) + QStringLiteral("; end"));
}

QVariant TstBasicDataE2e::dbValue(const QString& sql)
{
    // The query result comes back as a MemDataSet held locally. Only cell (0, 0) is used.
    const MemDataSet ds = server->data.query(kData, sql);
    return ds.rowCount() > 0 ? ds.value(0, 0) : QVariant();
}

std::unique_ptr<TFrmJiBenZiLiaoGuanLiBase> TstBasicDataE2e::open(const ListMaker& make, TDm1& on)
{
    // ChuShiZhi prepares the window before it is shown. The fixed size keeps the grid layout and
    // the pictures the same from run to run.
    auto list = make(on);
    list->ChuShiZhi();
    list->resize(1100, 650);
    list->show();
    // The tree and the first page come in one step.
    if (!QTest::qWaitFor([&list] { return list->RootNode() != nullptr; }, kPatience))
        return nullptr;
    // The window is returned only once RootNode exists. Callers check it with QVERIFY(list), which
    // fails on the nullptr from the timeout.
    return list;
}

// setCurrentItem on the item that is already current emits no change, so the list would not
// reload. The blocker first moves the current item elsewhere without signals: to the root's first
// child when the target is the root, otherwise to the root. This relies on the root having a
// child, which the system category provides. The blocker ends with the if block, so the last call
// fires one real change.
void TstBasicDataE2e::select(TFrmJiBenZiLiaoGuanLiBase& list, QTreeWidgetItem* target)
{
    QVERIFY(target != nullptr);
    if (list.tv1->currentItem() == target) {
        const QSignalBlocker blocker(list.tv1);
        list.tv1->setCurrentItem(target == list.RootNode() ? list.RootNode()->child(0)
                                                           : list.RootNode());
    }
    list.tv1->setCurrentItem(target);
}

void TstBasicDataE2e::answerInputBox(const QString& text)
{
    // A modal input box runs its own event loop, so the answer must be queued before the action
    // that opens the box. A 10 ms timer polls for the active modal InputBox. Once one is visible,
    // the timer stops itself, types the text and clicks btnOk. If no box ever appears, the timer
    // keeps running until cleanup deletes it with pending.
    auto* timer = new QTimer(pending.get());
    connect(timer, &QTimer::timeout, timer, [timer, text] {
        // Anything other than a visible InputBox is skipped, and the timer tries again on the next
        // tick.
        auto* box = qobject_cast<InputBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        timer->stop();
        box->findChild<QLineEdit*>()->setText(text);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    timer->start(10);
}

void TstBasicDataE2e::whenEditorReady(std::function<void(TFrmJiBenZiLiaoXinXiBase*)> action)
{
    // Same polling pattern as answerInputBox, but the trigger is the record editor. Because the
    // opener calls exec(), the action has to be queued before the button is clicked.
    auto* timer = new QTimer(pending.get());
    connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* editor = qobject_cast<TFrmJiBenZiLiaoXinXiBase*>(QApplication::activeModalWidget());
        // The record is read once the editor is up; the title comes last.
        if (editor == nullptr || !editor->isVisible() || editor->lblTitle->text().isEmpty())
            return;
        // Stopping before action runs keeps the action from running twice, because action may spin
        // the event loop itself, for example through a message box.
        timer->stop();
        action(editor);
        // If the action leaves the editor open, for instance after a save that failed, reject ends
        // exec() so the test goes on instead of hanging.
        if (editor->isVisible())
            editor->reject();
    });
    timer->start(10);
}

QString TstBasicDataE2e::saveOnOtherClient(TDm1& other, const QString& id, const QString& lbbh,
                                           const QString& name)
{
    // Drives a product editor on the second client directly, without showing it modally. An empty
    // id selects ModeAdd, with lbbh as the starting category. Any other id selects ModeModify on
    // that record. The result is an empty string when loading or saving fails.
    TFrmSangPinZiLiaoXinXi editor(other);
    editor.DanJuXianShiFangShi =
        id.isEmpty() ? TFrmJiBenZiLiaoXinXiBase::ModeAdd : TFrmJiBenZiLiaoXinXiBase::ModeModify;
    editor.IDValue = id;
    editor.CurentLbbh = lbbh;
    editor.fIsShowModal = true;
    editor.ChuShiZhi();
    if (!editor.LoadOnShow())
        return {};
    editor.edtSpmc->setText(name);
    // Unchecked, as in fill below, before saving.
    editor.chkAfterSaveAdd->setChecked(false);
    // For an add, the id read back after Save is the new record's id. The callers check that it is
    // not empty.
    return editor.Save() ? editor.IDValue : QString();
}

// ---------------------------------------------------------------- the tree and the page

void TstBasicDataE2e::treeFilter_data()
{
    QTest::addColumn<QString>("code");  // "" the root
    QTest::addColumn<bool>("withChildren");
    QTest::addColumn<QStringList>("ids");

    // All seven products, including 7, which has no category. With the root selected, the checkbox
    // makes no difference.
    const QStringList all{"1", "2", "3", "4", "5", "6", "7"};
    QTest::newRow("root") << "" << true << all;
    QTest::newRow("root without children: still all") << "" << false << all;
    // From kTree: the subtree of A holds product 1 in A, products 2 and 3 in B, 4 in B1 and 5 in
    // C, giving 1 to 5. A alone holds only 1.
    QTest::newRow("subtree") << "A" << true << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("category alone") << "A" << false << QStringList{"1"};
    QTest::newRow("middle of the tree") << "B" << true << QStringList{"2", "3", "4"};
    QTest::newRow("middle alone") << "B" << false << QStringList{"2", "3"};
    QTest::newRow("leaf") << "B1" << true << QStringList{"4"};
    QTest::newRow("top level without children") << "D" << true << QStringList{"6"};
}

void TstBasicDataE2e::treeFilter()
{
    QFETCH(QString, code);
    QFETCH(bool, withChildren);
    QFETCH(QStringList, ids);
    // Seeded before open, since the tree and first page are read when the window opens.
    seed(kTree);
    auto list = open(listOf<TFrmSangPinZiLiaoGuanLi>(), *dm);
    QVERIFY(list);

    // The tree from the database, each category under its parent.
    QCOMPARE(list->tv1->topLevelItemCount(), 1);
    // One top-level item, the root "(所有)". Its three children are the system category, A and D.
    QCOMPARE(list->RootNode()->childCount(), 3);
    QCOMPARE(tvz::GetNodePath(node(*list, kSystem)), QStringLiteral("(所有)\\商品"));
    QCOMPARE(tvz::GetNodePath(node(*list, "B1")), QStringLiteral("(所有)\\食品\\饮料\\果汁"));
    QCOMPARE(tvz::GetNodePath(node(*list, "C")), QStringLiteral("(所有)\\食品\\糖果"));
    QCOMPARE(tvz::GetNodePath(node(*list, "D")), QStringLiteral("(所有)\\文具"));

    // Set before select so the reload that select triggers already uses it.
    list->ChkZiFenLei->setChecked(withChildren);
    select(*list, code.isEmpty() ? list->RootNode() : node(*list, code));
    QStringList shown;
    // The ids come from the dataset behind the grid and are sorted before the compare, because the
    // list shows records by name rather than by id.
    for (int r = 0; r < list->ClientDataSetZb().rowCount(); ++r)
        shown << list->ClientDataSetZb()
                     .value(r, list->ClientDataSetZb().fieldIndex("id"))
                     .toString();
    shown.sort();
    QCOMPARE(shown, ids);
    // All expected ids fit on one 50-row page, so the record count, the grid rows and the id count
    // all agree.
    QCOMPARE(list->pager->recordCount(), ids.size());
    QCOMPARE(list->DbGrd1->rowCount(), ids.size());
    // Loading must show no message box. On failure the recorded texts are printed, joined by '|'.
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
}

void TstBasicDataE2e::pagingAndSearchOnRealRecords()
{
    // S and T differ only by the apostrophe, which appears doubled inside the SQL literal. L
    // carries the short code PZ for the case-insensitive code search.
    seed({QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('P', '五金', null, 1)"),
          QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('Q', '杂货', null, 1)"),
          QStringLiteral("insert into spzl (id, spmc, lbbh) values ('S', 'it''s 礼盒', 'Q')"),
          QStringLiteral("insert into spzl (id, spmc, lbbh) values ('T', 'its 礼盒', 'Q')"),
          QStringLiteral("insert into spzl (id, spmc, lbbh, jm) values ('L', 'LED灯泡 9W', 'Q', "
                         "'PZ')")});
    // A separate call because the loop needs a declare section, which seed's block has none of.
    // lpad to three digits keeps string order equal to numeric order: P001 up to P101, named "六角螺栓
    // M001" up to "M101".
    server->data.exec(
        kData, QStringLiteral("execute block as declare i integer = 1; begin "
                              "while (i <= 101) do begin "
                              "insert into spzl (id, spmc, lbbh) values ('P' || lpad(:i, 3, '0'), "
                              "'六角螺栓 M' || lpad(:i, 3, '0'), 'P'); i = i + 1; end end"));
    auto list = open(listOf<TFrmSangPinZiLiaoGuanLi>(), *dm);
    QVERIFY(list);
    // With 50 rows a page, 101 records make pages of 50, 50 and 1, so pageCount is 3.
    QCOMPARE(list->pager->pageSize(), 50);

    select(*list, node(*list, "P"));
    QCOMPARE(list->pager->recordCount(), 101);
    QCOMPARE(list->pager->pageCount(), 3);
    QCOMPARE(list->DbGrd1->rowCount(), 50);
    // Names descending: the first page starts with the last name, the third holds the first.
    QCOMPARE(fieldOf(*list, "P101", "spmc"), QStringLiteral("六角螺栓 M101"));
    list->pager->nextPage();
    QCOMPARE(list->pager->currentPage(), 2);
    QCOMPARE(list->DbGrd1->rowCount(), 50);
    QCOMPARE(list->List().RowOfKey("P051"), 0);
    list->pager->lastPage();
    QCOMPARE(list->pager->currentPage(), 3);
    QCOMPARE(list->DbGrd1->rowCount(), 1);
    QCOMPARE(list->List().RowOfKey("P001"), 0);

    // A value with an apostrophe finds its record among all categories.
    list->sb1->setFieldText(QStringLiteral("商品名称"));
    list->sb1->findChild<QComboBox*>(QStringLiteral("cbb2"))
        ->setCurrentText(QStringLiteral("包含"));
    list->sb1->findChild<QLineEdit*>(QStringLiteral("Edt1"))->setText(QStringLiteral("it's"));
    // A successful search adds the "(查找结果)" node to the tree and makes it current.
    QVERIFY(list->sb1->search());
    QCOMPARE(list->DbGrd1->rowCount(), 1);
    QCOMPARE(fieldOf(*list, "S", "spmc"), QStringLiteral("it's 礼盒"));
    QVERIFY(list->SearchNode() != nullptr);
    QCOMPARE(list->SearchNode()->text(0), QStringLiteral("(查找结果)"));
    QCOMPARE(list->tv1->currentItem(), list->SearchNode());

    // Latin letters match in either case, in names and in short codes.
    const auto search = [&list](const QString& caption, const QString& op, const QString& text) {
        list->sb1->setFieldText(caption);
        list->sb1->findChild<QComboBox*>(QStringLiteral("cbb2"))->setCurrentText(op);
        list->sb1->findChild<QLineEdit*>(QStringLiteral("Edt1"))->setText(text);
        return list->sb1->search();
    };
    // Lower-case "led" must match the stored "LED灯泡 9W".
    QVERIFY(search(QStringLiteral("商品名称"), QStringLiteral("包含"), QStringLiteral("led")));
    QCOMPARE(list->DbGrd1->rowCount(), 1);
    QCOMPARE(list->List().RowOfKey("L"), 0);
    // Here the operator is "equals", applied to the short code: "pz" must match the stored "PZ".
    QVERIFY(search(QStringLiteral("简码"), QStringLiteral("等于"), QStringLiteral("pz")));
    QCOMPARE(list->DbGrd1->rowCount(), 1);
    QCOMPARE(list->List().RowOfKey("L"), 0);
    // Only M100 and M101 contain "M10". M010 reads M-0-1-0, so it does not.
    QVERIFY(search(QStringLiteral("商品名称"), QStringLiteral("包含"), QStringLiteral("螺栓 m10")));
    QCOMPARE(list->pager->recordCount(), 2);  // M100 and M101

    // A search that finds nothing while on a later page shows page 1 of nothing.
    select(*list, node(*list, "P"));
    list->pager->lastPage();
    QCOMPARE(list->pager->currentPage(), 3);
    QVERIFY(search(QStringLiteral("商品名称"), QStringLiteral("包含"), QStringLiteral("没有这个")));
    QCOMPARE(list->DbGrd1->rowCount(), 0);
    QCOMPARE(list->pager->currentPage(), 1);
    // The pager must report zero pages while standing on page 1.
    QVERIFY2(list->pager->statusText().contains(QStringLiteral("<b>0</b>页第<b>1</b>页")),
             qPrintable(list->pager->statusText()));
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
}

// ---------------------------------------------------------------- categories

void TstBasicDataE2e::categoryMenu_data()
{
    QTest::addColumn<QString>("on");      // the selected node's code, "" the root
    QTest::addColumn<int>("action");      // 0 sibling, 1 child, 2 rename
    QTest::addColumn<QString>("name");    // as typed into the input box
    QTest::addColumn<QString>("box");     // what the user is told
    QTest::addColumn<QString>("parent");  // where the category is afterwards; "-" unchanged
    QTest::addColumn<int>("depth");

    // The expected message texts: category added, category changed, and the same name already
    // exists among siblings.
    const QString added = QStringLiteral("分类添加成功！");
    const QString renamed = QStringLiteral("分类修改成功！");
    const QString duplicate = QStringLiteral("同级分类下已存在相同的类别名称！");
    // The surrounding spaces must be trimmed before saving. The name matches a product but no
    // category, so it is accepted. A sits at depth 1, so its child gets depth 2.
    QTest::newRow("child") << "A" << 1 << " 饼干 " << added << "A" << 2;
    // A child of the root is stored with a null flbh, which the query's coalesce turns into "",
    // and depth 1.
    QTest::newRow("child of the root") << "" << 1 << "办公" << added << "" << 1;
    // A sibling takes the selected node's parent and depth: under A at 2 for B, at the top at 1
    // for D.
    QTest::newRow("sibling below the top") << "B" << 0 << "茶叶" << added << "A" << 2;
    QTest::newRow("sibling at the top") << "D" << 0 << "日用" << added << "" << 1;
    // Refused rows use "-" as the parent, meaning the table must stay unchanged. Their depth is
    // not read.
    QTest::newRow("a sibling's name") << "B" << 0 << "糖果" << duplicate << "-" << 0;
    QTest::newRow("a sibling's name at the top") << "D" << 0 << "食品" << duplicate << "-" << 0;
    // A name used by a category under another parent is allowed. The child of B, at depth 2, gets
    // depth 3.
    QTest::newRow("a name used elsewhere") << "B" << 1 << "糖果" << added << "B" << 3;
    // A rename keeps code B, its parent A and its depth.
    QTest::newRow("rename") << "B" << 2 << "茶饮" << renamed << "A" << 2;
    QTest::newRow("rename to a sibling's name") << "B" << 2 << "糖果" << duplicate << "-" << 0;
}

void TstBasicDataE2e::categoryMenu()
{
    QFETCH(QString, on);
    QFETCH(int, action);
    QFETCH(QString, name);
    QFETCH(QString, box);
    QFETCH(QString, parent);
    QFETCH(int, depth);
    seed(kTree);
    auto list = open(listOf<TFrmSangPinZiLiaoGuanLi>(), *dm);
    QVERIFY(list);
    select(*list, on.isEmpty() ? list->RootNode() : node(*list, on));
    // A snapshot of the whole category table as one string ordered by code. Refused cases must
    // leave it identical.
    const QString before =
        dbValue(QStringLiteral("select list(lbbh || ':' || lbmc || ':' || coalesce(flbh, '') || "
                               "':' || cc) from (select * from spfl order by lbbh)"))
            .toString();

    // Queued before the trigger because each of these actions opens a modal input box.
    answerInputBox(name);
    QAction* act = action == 0   ? list->actXinJianTonJi
                   : action == 1 ? list->actXinJianXiaJi
                                 : list->actXiuGaiFenLei;
    // Emitting aboutToShow lets the menu enable its actions for the selected node, as if the user
    // had opened it.
    emit list->pmFenLei->aboutToShow();
    QVERIFY(act->isEnabled());
    act->trigger();
    QCOMPARE(boxes->texts(), QStringList{box});

    const QString typed = name.trimmed();
    if (parent == u"-") {
        QCOMPARE(dbValue(QStringLiteral("select list(lbbh || ':' || lbmc || ':' || "
                                        "coalesce(flbh, '') || ':' || cc) from (select * from "
                                        "spfl order by lbbh)"))
                     .toString(),
                 before);
        return;
    }
    // A rename must change row B. An add must produce exactly one row outside the seeded codes and
    // the system category. The rowCount of 1 proves that only one row was created.
    const QString where = action == 2 ? QStringLiteral("lbbh = 'B'")
                                      : QStringLiteral("lbbh not in ('A','B','B1','C','D', ") +
                                            zn::sql::Quoted(kSystem) + QLatin1Char(')');
    const MemDataSet row = server->data.query(
        kData,
        QStringLiteral("select lbbh, lbmc, coalesce(flbh, ''), cc from spfl where ") + where);
    QCOMPARE(row.rowCount(), 1);
    const QString code = row.value(0, 0).toString();
    QCOMPARE(row.value(0, 1).toString(), typed);
    QCOMPARE(row.value(0, 2).toString(), parent);
    QCOMPARE(row.value(0, 3).toInt(), depth);
    // The tree follows when the command comes back.
    QTRY_VERIFY_WITH_TIMEOUT(node(*list, code) != nullptr && node(*list, code)->text(0) == typed,
                             kPatience);
    // An empty parent means the root node, matching the null flbh stored for top-level categories.
    QTreeWidgetItem* parentNode = parent.isEmpty() ? list->RootNode() : node(*list, parent);
    QCOMPARE(node(*list, code)->parent(), parentNode);
    // The parent is expanded so that the new or renamed category can be seen.
    QVERIFY(parentNode->isExpanded());
}

void TstBasicDataE2e::deletingACategoryTakesItsSubtreeAndRecords()
{
    seed(kTree);
    auto list = open(listOf<TFrmSangPinZiLiaoGuanLi>(), *dm);
    QVERIFY(list);
    // Deleting A must also take B, C and B1, and every product filed under them.
    select(*list, node(*list, "A"));

    list->actShanChuFenLei->trigger();
    // The first box is the confirmation, which the recorder answers with yes. The second reports
    // the result.
    QCOMPARE(boxes->texts(),
             (QStringList{QStringLiteral("执行此操作将删除所选中的分类、其子分类及对应分类下的所有"
                                         "资料，请谨慎操作！！！"),
                          QStringLiteral("分类删除成功！")}));
    // Only the system category and D remain. Products 6 (in D) and 7 (no category) survive; 1 to 5
    // are gone.
    QCOMPARE(dbValue(QStringLiteral("select list(lbbh) from (select lbbh from spfl order by 1)"))
                 .toString(),
             kSystem + QStringLiteral(",D"));
    QCOMPARE(
        dbValue(QStringLiteral("select list(id) from (select id from spzl order by 1)")).toString(),
        QStringLiteral("6,7"));
    QTRY_VERIFY_WITH_TIMEOUT(node(*list, "A") == nullptr, kPatience);
    QCOMPARE(node(*list, "B1"), nullptr);
    // The root keeps two children: the system category and D.
    QCOMPARE(list->RootNode()->childCount(), 2);

    // An employee category that holds an operator stays, and so does the operator.
    seed({QStringLiteral("insert into ygfl (lbbh, lbmc, flbh, cc) values ('G', '仓库', null, 1)"),
          QStringLiteral("insert into ygfl (lbbh, lbmc, flbh, cc) values ('G1', '夜班', 'G', 2)"),
          QStringLiteral("update ygzl set lbbh = 'G1' where ygxm = '默认员工'")});
    auto staff = open(listOf<TFrmYuanGonZiLiaoGuanLi>(), *dm);
    QVERIFY(staff);
    select(*staff, node(*staff, "G"));
    // Clears the boxes from the first part so the check below sees only the confirmation and the
    // refusal.
    boxes->shown.clear();
    staff->actShanChuFenLei->trigger();
    QCOMPARE(boxes->texts().size(), 2);
    // Only the prefix is compared. Any reason that follows it may vary.
    QVERIFY2(boxes->texts().value(1).startsWith(QStringLiteral("删除分类失败！")),
             qPrintable(boxes->texts().value(1)));
    // Three rows: the employee tree's system category, G and G1.
    QCOMPARE(dbValue(QStringLiteral("select count(*) from ygfl")).toInt(), 3);
    QCOMPARE(dbValue(QStringLiteral("select lbbh from ygzl where ygxm = '默认员工'")).toString(),
             QStringLiteral("G1"));
    QVERIFY(node(*staff, "G1") != nullptr);
}

// ---------------------------------------------------------------- records

void TstBasicDataE2e::recordsThroughTheEditors_data()
{
    // Per row: the window factory, the record table, the category table, the name column, and the
    // object name of the editor's name field. All three windows go through the same steps.
    QTest::addColumn<ListMaker>("make");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("nameEdit");

    QTest::newRow("products") << listOf<TFrmSangPinZiLiaoGuanLi>() << "spzl"
                              << "spfl"
                              << "spmc"
                              << "edtSpmc";
    QTest::newRow("partners") << listOf<TFrmWangLaiDanWeiGuanLi>() << "wldwzl"
                              << "wldwfl"
                              << "dwmc"
                              << "edtDwmc";
    QTest::newRow("employees") << listOf<TFrmYuanGonZiLiaoGuanLi>() << "ygzl"
                               << "ygfl"
                               << "ygxm"
                               << "EdtYgxm";
}

void TstBasicDataE2e::recordsThroughTheEditors()
{
    QFETCH(ListMaker, make);
    QFETCH(QString, table);
    QFETCH(QString, categories);
    QFETCH(QString, nameColumn);
    QFETCH(QString, nameEdit);
    // The two categories start empty, so K1 shows no rows until the add.
    seed({QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values ('K', '华北', null, 1)")
              .arg(categories),
          QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values ('K1', '天津', 'K', 2)")
              .arg(categories)});
    auto list = open(make, *dm);
    QVERIFY(list);
    select(*list, node(*list, "K1"));
    QCOMPARE(list->DbGrd1->rowCount(), 0);
    // Reads the name, note and category straight from the server by id, independent of what the
    // list shows.
    const auto record = [&](const QString& id) {
        return server->data.query(
            kData,
            QStringLiteral("select %1, bz, lbbh from %2 where id = ").arg(nameColumn, table) +
                zn::sql::Quoted(id));
    };
    // Builds an editor action that fills the name and note, unchecks chkAfterSaveAdd and clicks
    // save. whenEditorReady rejects the editor if it is still open afterwards.
    const auto fill = [nameEdit](const QString& name, const QString& bz) {
        return [nameEdit, name, bz](TFrmJiBenZiLiaoXinXiBase* editor) {
            editor->findChild<QLineEdit*>(nameEdit)->setText(name);
            editor->edtBz->setText(bz);
            editor->chkAfterSaveAdd->setChecked(false);
            editor->btnSave->click();
        };
    };

    // Add: the editor starts in the selected category; the new row becomes current.
    QString path;
    // The path is read before filling, to show the editor starts in the selected category. The
    // apostrophe in the name checks quoting through the editor's save.
    whenEditorReady([&path, fill](TFrmJiBenZiLiaoXinXiBase* editor) {
        path = editor->EdtLbPath->text();
        fill(QStringLiteral("王'五"), QStringLiteral("老客户"))(editor);
    });
    list->btnTianJia->click();
    // click returns only after the modal editor closes, so path and the boxes are already set at
    // this point.
    QCOMPARE(path, QStringLiteral("(所有)\\华北\\天津"));
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
    // The grid changes when the server's notice arrives, hence the timed wait.
    QTRY_COMPARE_WITH_TIMEOUT(list->DbGrd1->rowCount(), 1, kPatience);
    // The added row becomes current, so its key is the new record's id.
    const QString first = list->List().CurrentKey();
    MemDataSet saved = record(first);
    QCOMPARE(saved.rowCount(), 1);
    QCOMPARE(saved.value(0, 0).toString(), QStringLiteral("王'五"));
    QCOMPARE(saved.value(0, 1).toString(), QStringLiteral("老客户"));
    QCOMPARE(saved.value(0, 2).toString(), QStringLiteral("K1"));

    // Copy-add: the current record's values under a new id.
    QString copied;
    // Copy-add opens with the current record's category path and note. The note is kept, and only
    // the name is replaced.
    whenEditorReady([&copied, fill](TFrmJiBenZiLiaoXinXiBase* editor) {
        copied = editor->EdtLbPath->text() + QLatin1Char('|') + editor->edtBz->text();
        fill(QStringLiteral("赵六"), editor->edtBz->text())(editor);
    });
    list->FuZhiTianJia();
    QCOMPARE(copied, QStringLiteral("(所有)\\华北\\天津|老客户"));
    QTRY_COMPARE_WITH_TIMEOUT(list->DbGrd1->rowCount(), 2, kPatience);
    const QString second = list->List().CurrentKey();
    QVERIFY(second != first);
    saved = record(second);
    QCOMPARE(saved.value(0, 0).toString(), QStringLiteral("赵六"));
    QCOMPARE(saved.value(0, 1).toString(), QStringLiteral("老客户"));
    QCOMPARE(saved.value(0, 2).toString(), QStringLiteral("K1"));

    // Modify: the row on the page changes with the database.
    QVERIFY(list->List().SelectKey(first));
    whenEditorReady(fill(QStringLiteral("王五"), QStringLiteral("月结")));
    list->btnXiuGai->click();
    QCOMPARE(record(first).value(0, 0).toString(), QStringLiteral("王五"));
    QCOMPARE(record(first).value(0, 1).toString(), QStringLiteral("月结"));
    // qPrintable's temporary lives until the end of this full expression, which covers every call
    // the macro makes with it.
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*list, first, qPrintable(nameColumn)), QStringLiteral("王五"),
                              kPatience);
    QCOMPARE(list->DbGrd1->rowCount(), 2);

    // Delete.
    boxes->shown.clear();
    QVERIFY(list->List().SelectKey(second));
    list->btnShanChu->click();
    QCOMPARE(boxes->texts(), (QStringList{QStringLiteral("此操作将彻底删除本记录！"),
                                          QStringLiteral("删除成功！")}));
    // The record is gone from the database as soon as click returns. The grid follows through the
    // notice.
    QCOMPARE(record(second).rowCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(list->DbGrd1->rowCount(), 1, kPatience);
    QCOMPARE(list->List().RowOfKey(second), -1);
}

void TstBasicDataE2e::deletingAnOperatorIsRefused()
{
    // No seed: a new account set has a single employee, id "1", the default employee this client
    // logged in as.
    auto list = open(listOf<TFrmYuanGonZiLiaoGuanLi>(), *dm);
    QVERIFY(list);
    QCOMPARE(list->DbGrd1->rowCount(), 1);
    QCOMPARE(fieldOf(*list, "1", "ygxm"), kDefaultEmployee);

    // Deletes the only row, which is current. The yes to the confirmation is followed by a
    // refusal.
    list->btnShanChu->click();
    QCOMPARE(boxes->texts(),
             (QStringList{QStringLiteral("此操作将彻底删除本记录！"),
                          QStringLiteral("此员工为操作员类型，不能被删除，如果需要删除，"
                                         "请先从操作员管理中删除该员工！")}));
    QCOMPARE(dbValue(QStringLiteral("select count(*) from ygzl")).toInt(), 1);
    QCOMPARE(list->DbGrd1->rowCount(), 1);
}

// ---------------------------------------------------------------- two clients

void TstBasicDataE2e::secondClientsChangesReachTheOpenList()
{
    seed(kTree);
    auto list = open(listOf<TFrmSangPinZiLiaoGuanLi>(), *dm);
    QVERIFY(list);
    select(*list, node(*list, "B"));
    // Three rows means B's own products 2 and 3 plus 4 from B1. Subcategories are therefore
    // included without touching ChkZiFenLei.
    QCOMPARE(list->DbGrd1->rowCount(), 3);

    // The second client's own commands stay queued: only this client's polling delivers.
    TDm1 other;
    other.Bus().SetDispatchEnabled(false);
    QString reStr;
    QVERIFY2(other.dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr),
             qPrintable(reStr));
    auto otherList = open(listOf<TFrmSangPinZiLiaoGuanLi>(), other);
    QVERIFY(otherList);

    // An empty id makes saveOnOtherClient add the record under B. The open list must show it
    // without reloading.
    const QString tea = saveOnOtherClient(other, {}, QStringLiteral("B"), QStringLiteral("冰红茶"));
    QVERIFY(!tea.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*list, tea, "spmc"), QStringLiteral("冰红茶"), kPatience);
    QCOMPARE(list->DbGrd1->rowCount(), 4);

    // A record of a category outside the subtree is not shown; the next one, inside, is.
    const QString pencil =
        saveOnOtherClient(other, {}, QStringLiteral("D"), QStringLiteral("钢笔"));
    const QString juice =
        saveOnOtherClient(other, {}, QStringLiteral("B1"), QStringLiteral("苹果汁"));
    QVERIFY(!pencil.isEmpty() && !juice.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(list->List().RowOfKey(juice) >= 0, kPatience);
    QCOMPARE(list->List().RowOfKey(pencil), -1);
    QCOMPARE(list->DbGrd1->rowCount(), 5);

    // A modify call with id tea and no category must return the same id. The row count stays at
    // five.
    QCOMPARE(saveOnOtherClient(other, tea, {}, QStringLiteral("冰绿茶")), tea);
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*list, tea, "spmc"), QStringLiteral("冰绿茶"), kPatience);
    QCOMPARE(list->DbGrd1->rowCount(), 5);

    // The second client's own notices stay queued, so its page is reloaded to get tea onto it
    // before selecting and deleting.
    QVERIFY(otherList->DbGrd1Fill());
    QVERIFY(otherList->List().SelectKey(tea));
    // The shared recorder answers this window's confirmation too.
    otherList->btnShanChu->click();
    QTRY_COMPARE_WITH_TIMEOUT(list->List().RowOfKey(tea), -1, kPatience);
    QCOMPARE(list->DbGrd1->rowCount(), 4);

    // While the search results show, an added record stays out even when it would match; a
    // category added afterwards arrives under its parent.
    list->sb1->setFieldText(QStringLiteral("商品名称"));
    list->sb1->findChild<QComboBox*>(QStringLiteral("cbb2"))
        ->setCurrentText(QStringLiteral("包含"));
    list->sb1->findChild<QLineEdit*>(QStringLiteral("Edt1"))->setText(QStringLiteral("汁"));
    QVERIFY(list->sb1->search());
    QCOMPARE(list->tv1->currentItem()->text(0), QStringLiteral("(查找结果)"));
    QCOMPARE(list->DbGrd1->rowCount(), 2);
    // 葡萄汁 would match the search, but it must stay out while the results show.
    const QString more =
        saveOnOtherClient(other, {}, QStringLiteral("B"), QStringLiteral("葡萄汁"));
    QVERIFY(!more.isEmpty());
    // Adds a child category 零食 under A on the second client. Its generated code is then read from
    // the database.
    select(*otherList, node(*otherList, "A"));
    answerInputBox(QStringLiteral("零食"));
    otherList->actXinJianXiaJi->trigger();
    const QString snacks =
        dbValue(QStringLiteral("select lbbh from spfl where lbmc = '零食'")).toString();
    QVERIFY(!snacks.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(node(*list, snacks) != nullptr, kPatience);
    QCOMPARE(node(*list, snacks)->parent(), node(*list, "A"));
    QCOMPARE(node(*list, snacks)->text(0), QStringLiteral("零食"));
    QCOMPARE(list->List().RowOfKey(more), -1);
    QCOMPARE(list->DbGrd1->rowCount(), 2);

    // Its rename and its deletion there follow here.
    QVERIFY(otherList->FillLeft());
    select(*otherList, node(*otherList, snacks));
    answerInputBox(QStringLiteral("糕点"));
    otherList->actXiuGaiFenLei->trigger();
    // The rename and then the delete on the second client must both reach this tree. A, the
    // parent, stays.
    QTRY_COMPARE_WITH_TIMEOUT(node(*list, snacks)->text(0), QStringLiteral("糕点"), kPatience);
    otherList->actShanChuFenLei->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(node(*list, snacks), nullptr, kPatience);
    QVERIFY(node(*list, "A") != nullptr);
}

// ---------------------------------------------------------------- pictures

void TstBasicDataE2e::screenshotsForTheGuide()
{
    // Runs only when a picture folder is given. Otherwise the test is skipped.
    if (qEnvironmentVariableIsEmpty("ZELMOR_SCREENSHOTS"))
        QSKIP("pictures only with ZELMOR_SCREENSHOTS");
    // As a user files them: under the system category 商品.
    const char* const categories[][3] = {
        {"W", "五金工具", "00000000000000000"},
        {"E", "电工电料", "00000000000000000"},
        {"O", "办公用品", "00000000000000000"},
        {"W1", "紧固件", "W"},
        {"W2", "手动工具", "W"},
        {"E1", "电线电缆", "E"},
        {"W11", "螺丝", "W1"},
        {"W12", "螺母", "W1"},
        {"W13", "垫圈", "W1"},
    };
    QStringList inserts;
    // The depth is the code's length plus one, so W gets 2, W1 gets 3 and W11 gets 4.
    for (const auto& c : categories) {
        const QString code = QString::fromUtf8(c[0]);
        inserts << QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values (") +
                       zn::sql::QuotedList(
                           {code, QString::fromUtf8(c[1]), QString::fromUtf8(c[2])}) +
                       QStringLiteral(", %1)").arg(code.size() + 1);
    }
    // Columns: id, name, specification, unit, price, note, category, short code. The price goes in
    // unquoted as a number, and the rest through QuotedList.
    const char* const products[][8] = {
        {"1", "十字盘头螺丝", "M6×20 不锈钢304", "盒", "18.5", "100只/盒", "W11", "SZPTLS"},
        {"2", "内六角圆柱头螺丝", "M8×30 不锈钢304", "盒", "32", "50只/盒", "W11", "NLJLS"},
        {"3", "自攻螺丝", "ST4.2×25 镀锌", "盒", "12.8", "200只/盒", "W11", "ZGLS"},
        {"4", "六角螺栓", "M10×50 8.8级", "个", "0.85", "", "W11", "LJLS"},
        {"5", "六角螺母", "M6 不锈钢304", "盒", "9.6", "200只/盒", "W12", "LJLM"},
        {"6", "法兰螺母", "M8 镀锌", "盒", "15", "", "W12", "FLLM"},
        {"7", "平垫圈", "M6 不锈钢", "包", "6.5", "500只/包", "W13", "PDQ"},
        {"8", "弹簧垫圈", "M8 镀锌", "包", "7.2", "", "W13", "THDQ"},
        {"9", "活动扳手", "10寸 250毫米", "把", "36", "", "W2", "HDBS"},
        {"10", "十字螺丝刀", "PH2×150毫米", "把", "8.8", "铬钒钢", "W2", "SZLSD"},
        {"11", "尖嘴钳", "6寸", "把", "22.5", "", "W2", "JZQ"},
        {"12", "钢卷尺", "5米×19毫米", "个", "15", "", "W2", "GJC"},
        {"13", "铜芯电线", "BV2.5平方 100米", "卷", "268", "", "E1", "TXDX"},
        {"14", "订书机", "12号", "个", "18", "", "O", "DSJ"},
    };
    for (const auto& p : products)
        inserts << QStringLiteral(
                       "insert into spzl (id, spmc, xhgg, dw, dj, bz, lbbh, jm) values (") +
                       zn::sql::QuotedList({QString::fromUtf8(p[0]), QString::fromUtf8(p[1]),
                                            QString::fromUtf8(p[2]), QString::fromUtf8(p[3])}) +
                       QLatin1Char(',') + QString::fromUtf8(p[4]) + QLatin1Char(',') +
                       zn::sql::QuotedList({QString::fromUtf8(p[5]), QString::fromUtf8(p[6]),
                                            QString::fromUtf8(p[7])}) +
                       QLatin1Char(')');
    seed(inserts);
    auto list = open(listOf<TFrmSangPinZiLiaoGuanLi>(), *dm);
    QVERIFY(list);
    // W's subtree holds products 1 to 12: W11, W12, W13 and W2. 13 in E1 and 14 in O fall outside
    // it.
    select(*list, node(*list, "W"));
    list->tv1->expandAll();
    QCOMPARE(list->DbGrd1->rowCount(), 12);
    // The widths a user drags the columns to; the defaults are narrow.
    for (const auto& [field, width] :
         {std::pair{"SPMC", 170}, {"XHGG", 190}, {"DW", 60}, {"DJ", 90}, {"BZ", 150}, {"JM", 110}})
        list->DbGrd1->setColumnWidth(QLatin1String(field), width);
    Screenshot(list.get(), "basicdata-products.png");

    // One partner in a two-level category, with every field filled so the editor picture shows
    // them all.
    seed({QStringLiteral(
              "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('N', '华北客户', null, 1)"),
          QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh, cc) values ('N1', '天津', 'N', 2)"),
          QStringLiteral("insert into wldwzl (id, jm, dwmc, lbbh, lxr, lxdh, cz, lxdz, khh, dzyx, "
                         "zh, sh, bz) values ('1', 'HDWJ', '天津市宏达五金机电有限公司', 'N1', "
                         "'王建国', '022-23456789', '022-23456780', '天津市南开区鞍山西道123号', "
                         "'中国工商银行天津南开支行', 'hongda@example.cn', "
                         "'0302 0123 4567 8901 234', '91120104MA05K8XQ2N', '月结30天')")});
    // Shown without exec, in modify mode for record "1". The title appearing marks the record as
    // loaded.
    TFrmWangLaiDanWeiXinXi editor(*dm);
    editor.DanJuXianShiFangShi = TFrmJiBenZiLiaoXinXiBase::ModeModify;
    editor.IDValue = QStringLiteral("1");
    editor.ChuShiZhi();
    editor.show();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.lblTitle->text().isEmpty(), kPatience);
    QCOMPARE(editor.EdtLbPath->text(), QStringLiteral("(所有)\\华北客户\\天津"));
    Screenshot(&editor, "basicdata-partner-editor.png");

    // A new employee: no birth date until one is typed.
    TFrmYuanGonZiLiaoXinXi employee(*dm);
    employee.DanJuXianShiFangShi = TFrmJiBenZiLiaoXinXiBase::ModeAdd;
    employee.ChuShiZhi();
    employee.show();
    QTRY_VERIFY_WITH_TIMEOUT(!employee.lblTitle->text().isEmpty(), kPatience);
    employee.EdtYgxm->setText(QStringLiteral("李明"));
    Screenshot(&employee, "basicdata-employee-editor.png");
    employee.EdtYgxm->clear();
    // Neither the list nor the two editors may have raised a message box.
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
}

// QTEST_MAIN creates a QApplication when the widgets module is linked, which the windows need.
QTEST_MAIN(TstBasicDataE2e)
#include "tst_basicdata_e2e.moc"
