/*
 * Tests the basic-data management list, mostly through TFrmSangPinZiLiaoGuanLi, against a fake
 * session. init registers answers for the tree query, for any count and for any page. open() calls
 * ChuShiZhi and show, then waits for the tree call and the first-page call. The tests drive the
 * tree, ChkZiFenLei, the pager and the category and record actions, and compare the recorded
 * statements with countSql and pageSql. Commands from other windows go in through ExecuteCmd, and
 * the list's own come back through dispatchCommands. The static XinXi opener records editor
 * hand-offs, and answerInputBox fills the name prompts.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "boxrecorder.h"
#include "client/basicdata/frmjibenziliaoguanliqitasezhi.h"
#include "client/basicdata/frmsangpinziliaoguanli.h"
#include "client/basicdata/frmyuangonziliaoguanli.h"
#include "client/basicdata/ttreeviewzenqiang.h"
#include "client/core/pagedlist.h"
#include "client/core/pagerbar.h"
#include "client/core/searchbar.h"
#include "client/core/tfrmcolinfoset.h"
#include "fakesession.h"
#include "platform/grid/datagrid.h"
#include "whenmodal.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;
namespace tvz = zn::client::TTreeViewZenQiang;

namespace {

// The tree is read with this exact statement, three columns in cc order; categories() supplies
// those same columns.
const QString kTreeSql = QStringLiteral("select lbbh, lbmc, flbh from spfl order by cc asc");
// Every page statement starts with this column list, and its trailing blank is where a condition
// is appended.
const QString kColumns = QStringLiteral("select SPMC,XHGG,DW,DJ,BZ,LBBH,JM,ID from spzl ");

// The list's statements as the fake records them.
QString countSql(const QString& condition = {})
{
    // An empty condition leaves the bare count. countSql("where lbbh = 'D'") gives the count over
    // category D, passed through normalSql like every recorded call.
    return FakeRemote::normalSql(QStringLiteral("select count(*) as jls from spzl ") + condition);
}

QString pageSql(int first, int last, const QString& condition = {})
{
    // Rows count from 1 and both ends are included, so page n of 50 asks for 50(n-1)+1 to 50n:
    // page 2 is 51 to 100 and page 3 is 101 to 150. Every page statement carries the order by SPMC
    // DESC.
    return FakeRemote::normalSql(
        kColumns + condition +
        QStringLiteral(" order by SPMC DESC rows %1 to %2").arg(first).arg(last));
}

MemDataSet table(std::initializer_list<const char*> fields)
{
    MemDataSet ds;
    for (const char* name : fields) {
        FieldDef f;
        f.name = QString::fromUtf8(name);
        // Fields named cc or jls become Int64, and all others String.
        f.type = QByteArray(name) == "cc" || QByteArray(name) == "jls" ? FieldType::Int64
                                                                       : FieldType::String;
        ds.addField(f);
    }
    return ds;
}

MemDataSet count(int n)
{
    MemDataSet ds = table({"jls"});
    ds.appendRow({qlonglong(n)});
    return ds;
}

// A with children B (whose child is B1) and C; D on its own.
MemDataSet categories()
{
    // Only the three columns kTreeSql selects, so there is no cc here.
    MemDataSet ds = table({"lbbh", "lbmc", "flbh"});
    ds.appendRow({"A", "食品", QVariant()});
    ds.appendRow({"D", "文具", QVariant()});
    ds.appendRow({"B", "饮料", "A"});
    ds.appendRow({"C", "糖果", "A"});
    ds.appendRow({"B1", "果汁", "B"});
    return ds;
}

MemDataSet products(std::initializer_list<std::pair<const char*, const char*>> idAndCategory)
{
    MemDataSet ds = table({"id", "spmc", "lbbh"});
    // Each pair gives an id, a name formed as 商品 plus the id, and a category code, or null for
    // nullptr. For example, {"2", "A"} yields the row "2", "商品2", "A".
    for (const auto& [id, lbbh] : idAndCategory)
        ds.appendRow(QVariantList{QString::fromUtf8(id),
                                  QString(QStringLiteral("商品") + QString::fromUtf8(id)),
                                  lbbh ? QVariant(QString::fromUtf8(lbbh)) : QVariant()});
    return ds;
}

bool startsWith(const QString& s, const QString& head)
{
    // Used by the answer predicates below to match a statement by its head.
    return s.startsWith(head);
}

// Types text into the next input box and confirms it.
void answerInputBox(const QString& text)
{
    // The input box opens modally inside the call that needs it, so its answer must be set up
    // beforehand. That answer is a timer owned by qApp that checks every 10 ms, and callers start
    // it before the action.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks before a visible modal widget appears do nothing.
        if (modal == nullptr || !modal->isVisible())
            return;
        // Stopping first keeps this timer from answering a second box, and deleteLater frees it
        // once the slot is done.
        timer->stop();
        timer->deleteLater();
        // The first QLineEdit gets the text and btnOk confirms it, so the box must have both.
        modal->findChild<QLineEdit*>()->setText(text);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    timer->start(10);
}

}  // namespace

class TstJiBenZiLiaoGuanLi : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingReadsTheTreeAndTheFirstPage();
    void lastPageAsksForItsRowRange();
    void categoryFilter_data();
    void categoryFilter();
    void searchQuotesTheValueAndShowsTheSearchNode();
    void selectionModeHandsBackTheRow();
    void newChildCategoryIsSentAndComesBackIntoTheTree();
    void categoryRefusals_data();
    void categoryRefusals();
    void duplicateCategoryName();
    void deletingAnOperatorIsRefusedWithItsOwnText();
    void addedRecordsAreMergedOnlyIntoTheCategoryShown();
    void editorHandOff();
    void treeSwitchedOffFromTheNextOpening();
    void columnSettingsKeepTheSortArrow();
    void newFilterOrSearchStartsAtPageOne_data();
    void newFilterOrSearchStartsAtPageOne();
    void deletedCategoryLeavesTheGridAsItWas_data();
    void deletedCategoryLeavesTheGridAsItWas();
    void catchUpReloadsThePageAndKeepsTheRow_data();
    void catchUpReloadsThePageAndKeepsTheRow();

private:
    // Shows a product list in management mode and waits for its first page.
    void open(int records = 2);
    // Returns null when no node has that code, which is how deleted categories are checked.
    QTreeWidgetItem* node(const QString& code) const
    {
        return tvz::FindNodeByCode(*list->tv1, code);
    }

    // Held as the base class so deletingAnOperatorIsRefusedWithItsOwnText can put the staff list
    // in its place.
    std::unique_ptr<TFrmJiBenZiLiaoGuanLiBase> list;
};

void TstJiBenZiLiaoGuanLi::init()
{
    // boxAnswer kIdYes answers question boxes with yes, so the delete confirmation in
    // deletingAnOperatorIsRefusedWithItsOwnText lets the deletion proceed.
    QVERIFY(startSession({.boxAnswer = kIdYes}));
    remote->answer(kTreeSql, categories());
    // Any page of any filter: two products without category unless a test answers otherwise.
    remote->answer([](const QString& s) { return startsWith(s, QStringLiteral("select count")); },
                   count(2));
    // Page statements of any filter or range get the same two rows: id 1 with no category and id 2
    // under A.
    remote->answer([](const QString& s) { return startsWith(s, kColumns); },
                   products({{"1", nullptr}, {"2", "A"}}));
    list = std::make_unique<TFrmSangPinZiLiaoGuanLi>(*dm);
}

void TstJiBenZiLiaoGuanLi::cleanup()
{
    // The opener is set on the class rather than on a window, so it is cleared before the next
    // test.
    TFrmJiBenZiLiaoGuanLiBase::SetXinXiOpener({});
    list.reset();
    endSession();
}

void TstJiBenZiLiaoGuanLi::open(int records)
{
    // Only the unfiltered count gets records; filtered counts keep the init answer of 2. That is
    // why tests that page through a category register count(101) again.
    remote->answer(countSql(), count(records));
    list->ChuShiZhi();
    list->show();
    // Opening makes two calls, the tree and the first page. Waiting for both keeps later
    // clearCalls and lastCall checks from catching one of them.
    QTRY_COMPARE(remote->calls().size(), 2);
    QTRY_VERIFY(list->isVisible());
}

void TstJiBenZiLiaoGuanLi::openingReadsTheTreeAndTheFirstPage()
{
    open();
    QCOMPARE(list->windowTitle(), QStringLiteral("商品资料管理"));
    QCOMPARE(list->sName, QStringLiteral("SpzlGlSname"));
    // Management mode hides btnXuanZe and uses its own sName.
    QVERIFY(!list->btnXuanZe->isVisible());

    const QList<FakeRemote::Call> calls = remote->calls();
    QCOMPARE(calls[0].statements, QStringList{kTreeSql});
    // The count and the first page, rows 1 to 50, travel together in one call.
    QCOMPARE(calls[1].statements, (QStringList{countSql(), pageSql(1, 50)}));
    QCOMPARE(calls[1].needQx, std::uint8_t(QxNone));
    // The root is current after opening, and B1's path is built from the root down.
    QCOMPARE(list->tv1->currentItem(), list->RootNode());
    QCOMPARE(tvz::GetNodePath(node("B1")), QStringLiteral("(所有)\\食品\\饮料\\果汁"));
    QCOMPARE(list->DbGrd1->rowCount(), 2);
    QVERIFY(boxes->shown.isEmpty());
}

void TstJiBenZiLiaoGuanLi::lastPageAsksForItsRowRange()
{
    open(101);
    // 101 records at 50 per page make 3 pages. The last page asks for rows 101 to 150, even though
    // only one row is left.
    QCOMPARE(list->pager->pageCount(), 3);
    list->pager->lastPage();
    QCOMPARE(remote->lastCall().statements, (QStringList{countSql(), pageSql(101, 150)}));
    QCOMPARE(list->pager->currentPage(), 3);
}

void TstJiBenZiLiaoGuanLi::categoryFilter_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("withChildren");
    QTest::addColumn<QString>("condition");

    // With the box ticked, A lists itself and its subtree in tree order; unticked, it compares A
    // alone. A ticked leaf still uses an in-list holding only itself. The root sends no condition.
    QTest::newRow("subtree in tree order") << "A" << true << "where lbbh in ('A','B','B1','C')";
    QTest::newRow("the category alone") << "A" << false << "where lbbh = 'A'";
    QTest::newRow("leaf with children ticked") << "C" << true << "where lbbh in ('C')";
    QTest::newRow("root: no filter") << "" << true << "";
}

void TstJiBenZiLiaoGuanLi::categoryFilter()
{
    QFETCH(QString, code);
    QFETCH(bool, withChildren);
    QFETCH(QString, condition);
    open();
    // Starting from D with the box already set makes the choice below a change, so its reload is
    // the last call.
    list->tv1->setCurrentItem(node("D"));
    list->ChkZiFenLei->setChecked(withChildren);
    remote->clearCalls();

    list->tv1->setCurrentItem(code.isEmpty() ? list->RootNode() : node(code));
    QCOMPARE(remote->lastCall().statements,
             (QStringList{countSql(condition), pageSql(1, 50, condition)}));
}

void TstJiBenZiLiaoGuanLi::searchQuotesTheValueAndShowsTheSearchNode()
{
    open();
    list->tv1->setCurrentItem(node("A"));
    remote->clearCalls();
    list->sb1->setFieldText(QStringLiteral("商品名称"));
    list->sb1->findChild<QComboBox*>(QStringLiteral("cbb2"))
        ->setCurrentText(QStringLiteral("包含"));
    list->sb1->findChild<QLineEdit*>(QStringLiteral("Edt1"))->setText(QStringLiteral("it's"));

    QVERIFY(list->sb1->search());
    // The search clause starts with a blank of its own.
    const QString where = QStringLiteral("where  upper(SPMC) like upper('%it''s%')");
    // The value's quote is doubled, both sides go through upper, and the chosen comparison wraps
    // the value in % signs. The search makes one call, and a search node becomes current.
    QCOMPARE(remote->calls().size(), 1);
    QCOMPARE(remote->lastCall().statements, (QStringList{countSql(where), pageSql(1, 50, where)}));
    QTreeWidgetItem* search = list->SearchNode();
    QVERIFY(search != nullptr);
    QCOMPARE(list->tv1->currentItem(), search);

    // While the search shows, the check box does not reload; the next tree choice drops it.
    list->ChkZiFenLei->click();
    // No call is made while the search shows.
    QCOMPARE(remote->calls().size(), 1);
    list->tv1->setCurrentItem(node("D"));
    QVERIFY(list->SearchNode() == nullptr);
    // Choosing D drops the search node and filters by D alone. The = form shows that the click
    // above left the box unticked, since a ticked leaf gives an in-list.
    QCOMPARE(remote->lastCall().statements.value(0), countSql(QStringLiteral("where lbbh = 'D'")));
}

void TstJiBenZiLiaoGuanLi::selectionModeHandsBackTheRow()
{
    // Set before open; it switches to selection mode, with its own sName and a visible btnXuanZe.
    list->fIsShowModal = true;
    open();
    QCOMPARE(list->sName, QStringLiteral("SpZlXzSname"));
    QVERIFY(list->btnXuanZe->isVisible());
    // Row 1 is product 2.
    list->DbGrd1->setCurrentRow(1);

    list->btnXuanZe->click();
    QVERIFY(list->HadSelect());
    // The list is reached as a TPicker through QDialog, and Selected then holds just the current
    // row.
    TPicker* picker = dynamic_cast<TPicker*>(static_cast<QDialog*>(list.get()));
    QVERIFY(picker != nullptr);
    QCOMPARE(picker->Selected().rowCount(), 1);
    QCOMPARE(picker->Selected().fieldValue(QStringLiteral("id")).toString(), QStringLiteral("2"));
    QCOMPARE(picker->Selected().fieldValue(QStringLiteral("spmc")).toString(),
             QStringLiteral("商品2"));
}

void TstJiBenZiLiaoGuanLi::newChildCategoryIsSentAndComesBackIntoTheTree()
{
    open();
    list->tv1->setCurrentItem(node("A"));
    // After the insert, the new row is read back by its code under this prefix; the answer gives
    // N1 under A with cc 2.
    const QString reread = QStringLiteral("select lbbh, lbmc, flbh, cc from spfl where lbbh = ");
    MemDataSet row = table({"lbbh", "lbmc", "flbh", "cc"});
    row.appendRow({"N1", "饼干", "A", qlonglong(2)});
    remote->answer([reread](const QString& s) { return s.startsWith(reread); }, row);
    remote->clearCalls();

    // The surrounding blanks are not sent: the insert carries 饼干 alone.
    answerInputBox(QStringLiteral("  饼干 "));
    list->XinJianXiaJiFenLei();

    const FakeRemote::Call call = remote->lastCall();
    QCOMPARE(call.method, QStringLiteral("smExCmd"));
    QCOMPARE(call.statements.size(), 1);
    // The new code is 17 digits. It is captured to check that the read-back asks for that same
    // code.
    const QRegularExpression insert(QStringLiteral(
        R"(^insert into spfl \(lbbh, lbmc, flbh, cc\) values \('(\d{17})','饼干','A',2\)$)"));
    const QRegularExpressionMatch m = insert.match(call.statements.value(0));
    QVERIFY2(m.hasMatch(), qPrintable(call.statements.value(0)));
    // The read-back runs in the same call as the insert, as openStatements.
    QCOMPARE(call.openStatements, QStringList{reread + QLatin1Char('\'') + m.captured(1) + '\''});
    QCOMPARE(call.needQx, std::uint8_t(QxSangPin));
    // The command sent with it names the parent A and the table, and carries this window's Handle
    // as its sender.
    QCOMPARE(call.cmd.MessageID, std::int32_t(CmdCategoryAdded));
    QCOMPARE(call.cmd.Par1.toString(), QStringLiteral("A"));
    QCOMPARE(call.cmd.Par2.toString(), QStringLiteral("spfl"));
    QCOMPARE(call.cmd.CtrlFormHandle, list->Handle());
    // Success is reported in one box before the tree changes at all.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("分类添加成功！")});

    // The tree changes when the command comes back; this window's own addition expands it.
    node("A")->setExpanded(false);
    QCOMPARE(node("N1"), nullptr);
    // N1 appears only when dispatchCommands delivers the command back. A, collapsed just before,
    // is expanded again because the sender is this window.
    dispatchCommands();
    QTreeWidgetItem* added = node("N1");
    QVERIFY(added != nullptr);
    QCOMPARE(added->parent(), node("A"));
    QCOMPARE(added->text(0), QStringLiteral("饼干"));
    QVERIFY(node("A")->isExpanded());

    // Another window's rename and delete.
    TCommandInfo rename;
    rename.MessageID = CmdCategoryRenamed;
    rename.Par1 = WireValue(QStringLiteral("N1"));
    // The table name arrives in upper case here and is still applied.
    rename.Par2 = WireValue(QStringLiteral("SPFL"));
    // Column 1 of the row, lbmc, takes the new name, and NeiRon carries the row as an XML packet.
    row.setValue(0, 1, QStringLiteral("曲奇"));
    rename.NeiRon = WireValue::array(0, {WireValue(zn::data::toXmlPacket(row))});
    list->ExecuteCmd(rename);
    QCOMPARE(node("N1")->text(0), QStringLiteral("曲奇"));
    TCommandInfo remove;
    remove.MessageID = CmdCategoryDeleted;
    remove.Par1 = WireValue(QStringLiteral("A"));
    remove.Par2 = WireValue(QStringLiteral("spfl"));
    list->ExecuteCmd(remove);
    // Deleting A removes its whole subtree, B1 included, and leaves the grid's rows alone.
    QCOMPARE(node("A"), nullptr);
    QCOMPARE(node("B1"), nullptr);
    QCOMPARE(list->DbGrd1->rowCount(), 2);
}

void TstJiBenZiLiaoGuanLi::categoryRefusals_data()
{
    QTest::addColumn<QString>("code");  // "" the root, "?" the search node
    QTest::addColumn<int>("action");    // 0 sibling, 1 child, 2 rename, 3 delete
    QTest::addColumn<QString>("text");

    // The root refuses each of these actions, and the search node refuses new siblings and
    // children, each with a fixed text.
    QTest::newRow("sibling of the root") << "" << 0 << "此为系统分类，不可添加同级分类！";
    QTest::newRow("sibling of the search") << "?" << 0 << "此为系统分类，不可添加同级分类！";
    QTest::newRow("child of the search") << "?" << 1 << "此为查找结果，不可添加下级分类！";
    QTest::newRow("rename the root") << "" << 2 << "此为系统分类，不可修改！";
    QTest::newRow("delete the root") << "" << 3 << "此为系统分类，不可删除！";
}

void TstJiBenZiLiaoGuanLi::categoryRefusals()
{
    QFETCH(QString, code);
    QFETCH(int, action);
    QFETCH(QString, text);
    open();
    // "?" runs a search so that its node is current; otherwise the root is chosen.
    if (code == u"?")
        list->Search(QStringLiteral("SPMC like '%x%'"));
    else
        list->tv1->setCurrentItem(list->RootNode());
    remote->clearCalls();
    boxes->shown.clear();

    switch (action) {
        case 0:
            list->XinJianTonJiFenLei();
            break;
        case 1:
            list->XinJianXiaJiFenLei();
            break;
        case 2:
            list->XiuGaiFenLei();
            break;
        default:
            list->ShanChuFenLei();
            break;
    }
    // Each refusal is exactly one box and sends nothing.
    QCOMPARE(boxes->texts(), QStringList{text});
    QVERIFY(remote->calls().isEmpty());
}

void TstJiBenZiLiaoGuanLi::duplicateCategoryName()
{
    open();
    list->tv1->setCurrentItem(node("B"));
    remote->clearCalls();
    // The next smExCmd call fails with a unique-key error. The rename is still sent once, and the
    // failure is reported as a duplicate name among siblings.
    remote->failNext(QStringLiteral("violation of PRIMARY or unique key constraint"), "smExCmd");

    answerInputBox(QStringLiteral("糖果"));
    list->XiuGaiFenLei();
    const FakeRemote::Call call = remote->lastCall();
    // The new name is quoted into an update of B's lbmc, and the rename command goes with it.
    QCOMPARE(call.statements, QStringList{"update spfl set lbmc = '糖果' where lbbh = 'B'"});
    QCOMPARE(call.cmd.MessageID, std::int32_t(CmdCategoryRenamed));
    QCOMPARE(call.needQx, std::uint8_t(QxSangPin));
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("同级分类下已存在相同的类别名称！")});

    // The same name again sends nothing.
    remote->clearCalls();
    // 饮料 is B's current name, so renaming to it makes no call.
    answerInputBox(QStringLiteral("饮料"));
    list->XiuGaiFenLei();
    QVERIFY(remote->calls().isEmpty());
}

void TstJiBenZiLiaoGuanLi::deletingAnOperatorIsRefusedWithItsOwnText()
{
    // The staff list replaces the product list and reads its own tree from ygfl. Its rows are
    // answered by matching the head of its page statement.
    list = std::make_unique<TFrmYuanGonZiLiaoGuanLi>(*dm);
    remote->answer(QStringLiteral("select lbbh, lbmc, flbh from ygfl order by cc asc"),
                   categories());
    MemDataSet staff = table({"id", "ygxm", "lbbh"});
    staff.appendRow({"001", "默认员工", QVariant()});
    remote->answer([](const QString& s) { return s.startsWith(QStringLiteral("select YGXM")); },
                   staff);
    list->ChuShiZhi();
    list->show();
    // Waits for the single staff row before deleting it.
    QTRY_COMPARE(list->DbGrd1->rowCount(), 1);
    remote->clearCalls();
    // The next smExCmd fails with this exception text, which the list turns into its own operator
    // refusal.
    remote->failNext(QStringLiteral("exception CTRLMEMBERCANNOTDELETE CtrlMemberCanNotDelete"),
                     "smExCmd");

    // ShanChu first asks with a box, which the session answers yes, then sends the delete with no
    // read-back. Both texts appear, in that order.
    list->ShanChu();
    const FakeRemote::Call call = remote->lastCall();
    QCOMPARE(call.statements, QStringList{"delete from ygzl where id = '001'"});
    QVERIFY(call.openStatements.isEmpty());
    QCOMPARE(call.needQx, std::uint8_t(35));
    QCOMPARE(call.cmd.MessageID, std::int32_t(CmdRecordDeleted));
    QCOMPARE(call.cmd.Par1.toString(), QStringLiteral("ygzl"));
    QCOMPARE(call.cmd.Par2.toString(), QStringLiteral("001"));
    QCOMPARE(boxes->texts(),
             (QStringList{QStringLiteral("此操作将彻底删除本记录！"),
                          QStringLiteral("此员工为操作员类型，不能被删除，如果需要删除，"
                                         "请先从操作员管理中删除该员工！")}));
}

void TstJiBenZiLiaoGuanLi::addedRecordsAreMergedOnlyIntoTheCategoryShown()
{
    open();
    list->ChkZiFenLei->setChecked(true);
    list->tv1->setCurrentItem(node("A"));
    list->DbGrd1->setCurrentRow(0);
    // Delivers rows as a record-added command from the window whose handle is from; 0 is not this
    // window's handle.
    const auto added = [this](const MemDataSet& rows, std::uint32_t from) {
        TCommandInfo cmd;
        cmd.MessageID = CmdRecordAdded;
        cmd.Par1 = WireValue(QStringLiteral("SPZL"));
        cmd.CtrlFormHandle = from;
        cmd.NeiRon = WireValue::array(0, {WireValue(zn::data::toXmlPacket(rows))});
        list->ExecuteCmd(cmd);
    };

    // The box is ticked and A is chosen, so only A's subtree counts: 9 under D is left out, while
    // 10 under B1 is merged.
    added(products({{"9", "D"}}), 0);
    QCOMPARE(list->DbGrd1->rowCount(), 2);
    added(products({{"10", "B1"}}), 0);
    QCOMPARE(list->DbGrd1->rowCount(), 3);
    // An addition from another window leaves the current row on product 1.
    QCOMPARE(list->List().CurrentKey(), QStringLiteral("1"));
    added(products({{"11", "A"}}), list->Handle());
    // This window's own addition becomes the current row.
    QCOMPARE(list->List().CurrentKey(), QStringLiteral("11"));

    // Unreadable content is ignored.
    TCommandInfo broken;
    broken.MessageID = CmdRecordAdded;
    broken.Par1 = WireValue(QStringLiteral("spzl"));
    broken.NeiRon = WireValue::array(0, {WireValue(QStringLiteral("<not a packet"))});
    list->ExecuteCmd(broken);
    // The broken packet adds nothing; 4 is the two loaded rows plus 10 and 11.
    QCOMPARE(list->DbGrd1->rowCount(), 4);

    // While a search shows, nothing is merged.
    list->Search(QStringLiteral("SPMC like '%x%'"));
    added(products({{"12", nullptr}}), 0);
    // The search reloads the two default rows, and an addition while it shows is not merged.
    QCOMPARE(list->DbGrd1->rowCount(), 2);
}

void TstJiBenZiLiaoGuanLi::editorHandOff()
{
    QList<XinXiHandOff> opened;
    // The opener records each hand-off instead of opening an editor.
    TFrmJiBenZiLiaoGuanLiBase::SetXinXiOpener(
        [&opened](TFrmJiBenZiLiaoGuanLiBase&, const XinXiHandOff& h) { opened.append(h); });
    open();
    list->tv1->setCurrentItem(node("B"));
    list->DbGrd1->setCurrentRow(1);

    list->TianJia();
    list->FuZhiTianJia();
    list->XiuGai();
    // TianJia, FuZhiTianJia and XiuGai give modes 2, 3 and 4. TianJia carries no id, but it does
    // carry the chosen category B and its path. FuZhiTianJia takes the current row's id 2 and
    // keeps B. XiuGai takes id 2 with no category.
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0].className, QStringLiteral("TFrmSangPinZiLiaoXinXi"));
    QCOMPARE(opened[0].mode, 2);
    QCOMPARE(opened[0].id, QString());
    QCOMPARE(opened[0].lbbh, QStringLiteral("B"));
    QCOMPARE(opened[0].lbPath, QStringLiteral("(所有)\\食品\\饮料"));
    QCOMPARE(opened[0].cmdFormHandle, list->Handle());
    QCOMPARE(opened[1].mode, 3);
    QCOMPARE(opened[1].id, QStringLiteral("2"));
    QCOMPARE(opened[1].lbbh, QStringLiteral("B"));
    QCOMPARE(opened[2].mode, 4);
    QCOMPARE(opened[2].id, QStringLiteral("2"));
    QCOMPARE(opened[2].lbbh, QString());

    // Without the permission: the kind's word in the refusal, no editor.
    CurrentUser().QuanXian[QxBasicDataFrom(QxSangPin).ZlXgQx - 1] = QLatin1Char('0');
    boxes->shown.clear();
    list->XiuGai();
    // The refusal names the kind, and no fourth hand-off is made.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("当前用户没有“商品资料修改”权限！")});
    QCOMPARE(opened.size(), 3);
}

QTEST_MAIN(TstJiBenZiLiaoGuanLi)
#include "tst_jibenziliaoguanli.moc"

void TstJiBenZiLiaoGuanLi::treeSwitchedOffFromTheNextOpening()
{
    open();
    // The settings dialog starts with the tree on; the test switches it off and saves.
    whenModal<TFrmJiBenZiLiaoGuanLiQiTaSeZhi>([](TFrmJiBenZiLiaoGuanLiQiTaSeZhi* d) {
        QVERIFY(d->ChkIsLoadFenLeiSu->isChecked());
        d->ChkIsLoadFenLeiSu->setChecked(false);
        d->btnBaoCun->click();
    });
    list->actQiTaSheZhi->trigger();
    // Not before the list opens again.
    QVERIFY(list->pnlLeft->isVisible());
    list->close();
    list = std::make_unique<TFrmSangPinZiLiaoGuanLi>(*dm);
    remote->clearCalls();

    list->ChuShiZhi();
    list->show();
    // Without the tree, the reopened list makes a single call, for the first page only.
    QTRY_COMPARE(remote->calls().size(), 1);
    QCOMPARE(remote->calls()[0].statements, (QStringList{countSql(), pageSql(1, 50)}));
    // pnlLeft and btnFenLei are hidden, while the rows still load.
    QVERIFY(!list->pnlLeft->isVisible());
    QVERIFY(!list->btnFenLei->isVisible());
    QCOMPARE(list->DbGrd1->rowCount(), 2);

    // Cancelling the dialog keeps what was saved.
    whenModal<TFrmJiBenZiLiaoGuanLiQiTaSeZhi>([](TFrmJiBenZiLiaoGuanLiQiTaSeZhi* d) {
        QVERIFY(!d->ChkIsLoadFenLeiSu->isChecked());
        d->ChkIsLoadFenLeiSu->setChecked(true);
        d->btnQuXiao->click();
    });
    list->actQiTaSheZhi->trigger();
    list->close();
    list = std::make_unique<TFrmSangPinZiLiaoGuanLi>(*dm);
    list->ChuShiZhi();
    list->show();
    QTRY_VERIFY(list->DbGrd1->rowCount() == 2);
    QVERIFY(!list->pnlLeft->isVisible());
}

void TstJiBenZiLiaoGuanLi::columnSettingsKeepTheSortArrow()
{
    open();
    // SPMC is the descending sort column, and its title carries the ↓ arrow.
    const QString caption = list->DbGrd1->columnTitle(QStringLiteral("SPMC"));
    QVERIFY(caption.endsWith(QStringLiteral("↓")));
    whenModal<TFrmColInfoSet>(
        [](TFrmColInfoSet* d) { d->findChild<QPushButton*>(QStringLiteral("btnSave"))->click(); });
    list->actLieSheZhi->trigger();
    // Saving the column settings keeps the arrow in the title.
    QCOMPARE(list->DbGrd1->columnTitle(QStringLiteral("SPMC")), caption);
}

void TstJiBenZiLiaoGuanLi::newFilterOrSearchStartsAtPageOne_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("another category") << "tree";
    QTest::newRow("the sub-category box") << "box";
    QTest::newRow("a search") << "search";
}

void TstJiBenZiLiaoGuanLi::newFilterOrSearchStartsAtPageOne()
{
    QFETCH(QString, action);
    open(101);
    // Filtered counts also answer 101, so A's list has 3 pages to move through.
    remote->answer([](const QString& s) { return startsWith(s, QStringLiteral("select count")); },
                   count(101));
    list->tv1->setCurrentItem(node("A"));
    list->pager->lastPage();
    QCOMPARE(list->pager->currentPage(), 3);
    remote->clearCalls();

    if (action == u"tree") {
        list->tv1->setCurrentItem(node("D"));
    } else if (action == u"box") {
        list->ChkZiFenLei->click();
    } else {
        list->sb1->setFieldText(QStringLiteral("商品名称"));
        list->sb1->findChild<QLineEdit*>(QStringLiteral("Edt1"))->setText(QStringLiteral("x"));
        QVERIFY(list->sb1->search());
    }
    // Each action makes one call whose page statement, at index 1, asks for rows 1 to 50, and the
    // pager is back on page 1.
    QCOMPARE(remote->calls().size(), 1);
    QVERIFY2(remote->lastCall().statements.value(1).endsWith(QStringLiteral(" rows 1 to 50")),
             qPrintable(remote->lastCall().statements.value(1)));
    QCOMPARE(list->pager->currentPage(), 1);
}

void TstJiBenZiLiaoGuanLi::deletedCategoryLeavesTheGridAsItWas_data()
{
    QTest::addColumn<QString>("shown");     // the category selected
    QTest::addColumn<QString>("deleted");   // the category the command deletes
    QTest::addColumn<bool>("own");          // this window sent the deletion
    QTest::addColumn<bool>("stillChosen");  // the shown category keeps its node

    QTest::newRow("the shown category, deleted here") << "B"
                                                      << "B" << true << false;
    QTest::newRow("the shown category, deleted elsewhere") << "B"
                                                           << "B" << false << false;
    QTest::newRow("a parent of the shown category") << "B1"
                                                    << "B" << false << false;
    QTest::newRow("another category") << "B"
                                      << "D" << false << true;
}

void TstJiBenZiLiaoGuanLi::deletedCategoryLeavesTheGridAsItWas()
{
    QFETCH(QString, shown);
    QFETCH(QString, deleted);
    QFETCH(bool, own);
    QFETCH(bool, stillChosen);
    open();
    list->tv1->setCurrentItem(node(shown));
    QTreeWidgetItem* shownNode = node(shown);
    remote->clearCalls();

    TCommandInfo remove;
    remove.MessageID = CmdCategoryDeleted;
    remove.Par1 = WireValue(deleted);
    remove.Par2 = WireValue(QStringLiteral("spfl"));
    // own decides whether the deletion comes back to the window that sent it.
    remove.CtrlFormHandle = own ? list->Handle() : 0;
    list->ExecuteCmd(remove);

    // Nothing is loaded: the rows stay until the user chooses a category.
    QCOMPARE(node(deleted), nullptr);
    QVERIFY(remote->calls().isEmpty());
    QCOMPARE(list->DbGrd1->rowCount(), 2);
    // Deleting the shown node or one of its parents leaves no node current; deleting another
    // category keeps the shown one.
    QCOMPARE(list->tv1->currentItem(), stillChosen ? shownNode : nullptr);
    // Nor does the sub-category box while no category is chosen.
    list->ChkZiFenLei->click();
    // The box reloads only while a category is still chosen.
    QCOMPARE(remote->calls().isEmpty(), !stillChosen);
    remote->clearCalls();

    // The user's next choice loads, even of the node next to the deleted one.
    list->tv1->setCurrentItem(node("C"));
    // One call, filtered by C alone, made after the clearCalls above.
    QCOMPARE(remote->calls().size(), 1);
    QCOMPARE(remote->lastCall().statements.value(0), countSql(QStringLiteral("where lbbh = 'C'")));
}

void TstJiBenZiLiaoGuanLi::catchUpReloadsThePageAndKeepsTheRow_data()
{
    QTest::addColumn<bool>("stillThere");
    QTest::newRow("the row is still on the page") << true;
    QTest::newRow("the row went meanwhile") << false;
}

void TstJiBenZiLiaoGuanLi::catchUpReloadsThePageAndKeepsTheRow()
{
    QFETCH(bool, stillThere);
    open(101);
    // Filtered counts answer 101, so A's list has a second page.
    remote->answer([](const QString& s) { return startsWith(s, QStringLiteral("select count")); },
                   count(101));
    list->tv1->setCurrentItem(node("A"));
    list->pager->nextPage();
    list->DbGrd1->setCurrentRow(1);
    // Page 2 gets the default rows, so row 1 holds product 2.
    QCOMPARE(list->List().CurrentKey(), QStringLiteral("2"));
    // Later reads of the page return three rows, or two when product 2 is gone.
    remote->answer([](const QString& s) { return startsWith(s, kColumns); },
                   stillThere ? products({{"3", "B"}, {"1", nullptr}, {"2", "A"}})
                              : products({{"3", "B"}, {"1", nullptr}}));
    remote->clearCalls();

    // What the server sends when commands were lost: read again what is shown.
    TCommandInfo catchUp;
    catchUp.MessageID = CmdCatchUp;
    list->ExecuteCmd(catchUp);
    // The in-list over A's subtree shows that the box starts ticked.
    const QString where = QStringLiteral("where lbbh in ('A','B','B1','C')");
    QCOMPARE(remote->calls().size(), 1);
    QCOMPARE(remote->lastCall().statements,
             (QStringList{countSql(where), pageSql(51, 100, where)}));
    // The catch-up keeps the filter and page 2, which is rows 51 to 100.
    QCOMPARE(list->pager->currentPage(), 2);
    QCOMPARE(list->DbGrd1->rowCount(), stillThere ? 3 : 2);
    // Product 2 stays current while it is still on the page; otherwise the first row, product 3,
    // becomes current.
    QCOMPARE(list->List().CurrentKey(), stillThere ? QStringLiteral("2") : QStringLiteral("3"));
}
