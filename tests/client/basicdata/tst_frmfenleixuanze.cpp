/*
 * Tests TfrmFenLeiXuanZe, the category choice, against a fake session whose remote answers only
 * the ordered category query. init builds a fresh dialog with FlTb set. A test then either shows
 * the dialog and waits with QTRY for the tree to be read, or calls FillTree, which has read the
 * tree by the time it returns. SelectedFenLei picks the node made current after reading.
 * btnQueDing and btnQuXiao then set HadSelected, the dialog result and ChildFenLeiJi, and a failed
 * read and a vanished code are covered too.
 */
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "boxrecorder.h"
#include "client/basicdata/frmfenleixuanze.h"
#include "client/basicdata/ttreeviewzenqiang.h"
#include "fakesession.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::MemDataSet;
namespace tvz = zn::client::TTreeViewZenQiang;

namespace {

// The single recorded statement is compared with this exact text for FlTb "wldwfl".
const QString kQuery = QStringLiteral("select * from wldwfl order by cc asc");

// A with children B (whose child is B1) and C; D on its own.
MemDataSet Categories()
{
    MemDataSet ds;
    for (const char* name : {"lbbh", "lbmc", "flbh", "cc"}) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        // Among these names only cc starts with 'c', so cc alone is Int32. D is listed before B,
        // yet the root's subtree below puts D last: codes follow tree order, not row order.
        f.type = name[0] == 'c' ? zn::data::FieldType::Int32 : zn::data::FieldType::String;
        ds.addField(f);
    }
    ds.appendRow({"A", "客户", QVariant(), 1});
    ds.appendRow({"D", "承运", QVariant(), 1});
    ds.appendRow({"B", "本地", "A", 2});
    ds.appendRow({"C", "外地", "A", 2});
    ds.appendRow({"B1", "城区", "B", 3});
    return ds;
}

}  // namespace

class TstFrmFenLeiXuanZe : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showingReadsTheTreeAndPreselects();
    void codeThatIsGonePreselectsTheRoot();
    void confirmHandsBackTheSubtree_data();
    void confirmHandsBackTheSubtree();
    void cancelHandsBackNothing();
    void failedReadLeavesAnEmptyTreeThatCannotBeConfirmed();

private:
    std::unique_ptr<TfrmFenLeiXuanZe> dialog;
};

void TstFrmFenLeiXuanZe::init()
{
    QVERIFY(startSession());
    remote->answer(kQuery, Categories());
    dialog = std::make_unique<TfrmFenLeiXuanZe>(*dm);
    dialog->FlTb = QStringLiteral("wldwfl");
}

void TstFrmFenLeiXuanZe::cleanup()
{
    dialog.reset();
    endSession();
}

void TstFrmFenLeiXuanZe::showingReadsTheTreeAndPreselects()
{
    // Set before show, so the node made current after reading is B1.
    dialog->SelectedFenLei = QStringLiteral("B1");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("分类选择"));

    dialog->show();
    // There is one top-level node, the root "(所有)", with A and D beneath it.
    QTRY_COMPARE(dialog->tv1->topLevelItemCount(), 1);

    const QList<FakeRemote::Call> calls = remote->calls();
    // Reading takes one call carrying the one statement, with needQx QxNone.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].statements, QStringList{kQuery});
    QCOMPARE(calls[0].needQx, std::uint8_t(QxNone));
    QTreeWidgetItem* current = dialog->tv1->currentItem();
    QCOMPARE(tvz::NodeCode(current), QStringLiteral("B1"));
    QCOMPARE(tvz::GetNodePath(current), QStringLiteral("(所有)\\客户\\本地\\城区"));
    // Every ancestor of the preselected node is expanded: B1's parent and the root.
    QVERIFY(current->parent()->isExpanded());
    QVERIFY(dialog->tv1->topLevelItem(0)->isExpanded());
    QCOMPARE(dialog->lblTitle->text(), QStringLiteral("分类选择"));
    // The prompt counts one category per row, 5 here, and is hidden again once reading ends.
    QCOMPARE(dialog->TiShiPanel()->text(), QStringLiteral("正在取得分类树，已到到（5）个分类。"));
    QVERIFY(!dialog->TiShiPanel()->isVisible());
    QVERIFY(boxes->shown.isEmpty());
}

void TstFrmFenLeiXuanZe::codeThatIsGonePreselectsTheRoot()
{
    dialog->SelectedFenLei = QStringLiteral("deleted meanwhile");
    QVERIFY(dialog->FillTree());
    // A code absent from the data falls back to the root.
    QCOMPARE(dialog->tv1->currentItem(), dialog->tv1->topLevelItem(0));
}

void TstFrmFenLeiXuanZe::confirmHandsBackTheSubtree_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("childFenLeiJi");

    // ChildFenLeiJi lists the quoted codes of the chosen node and its subtree in tree order, then
    // the chosen code once more. A gives 'A','B','B1','C' and a closing 'A'. The leaf D gives
    // 'D','D'. The root's empty code wraps every category between two ''.
    QTest::newRow("category with a nested subtree")
        << QStringLiteral("A") << QStringLiteral("'A','B','B1','C','A'");
    QTest::newRow("leaf") << QStringLiteral("D") << QStringLiteral("'D','D'");
    QTest::newRow("root, whose code is empty")
        << QString() << QStringLiteral("'','A','B','B1','C','D',''");
}

void TstFrmFenLeiXuanZe::confirmHandsBackTheSubtree()
{
    QFETCH(QString, chosen);
    QFETCH(QString, childFenLeiJi);
    QVERIFY(dialog->FillTree());
    // An empty code finds the root.
    dialog->tv1->setCurrentItem(tvz::FindNodeByCode(*dialog->tv1, chosen));

    dialog->btnQueDing->click();

    QVERIFY(dialog->HadSelected);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->ChildFenLeiJi, childFenLeiJi);
    QCOMPARE(tvz::NodeCode(dialog->tv1->currentItem()), chosen);
}

void TstFrmFenLeiXuanZe::cancelHandsBackNothing()
{
    QVERIFY(dialog->FillTree());
    dialog->tv1->setCurrentItem(tvz::FindNodeByCode(*dialog->tv1, QStringLiteral("A")));
    // Cancel hands back nothing, even with A current.
    dialog->btnQuXiao->click();
    QVERIFY(!dialog->HadSelected);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(dialog->ChildFenLeiJi.isEmpty());
}

void TstFrmFenLeiXuanZe::failedReadLeavesAnEmptyTreeThatCannotBeConfirmed()
{
    // The next call fails with this text. The box shows the query-failure prefix, the tree stays
    // empty and the dialog stays open.
    remote->failNext(QStringLiteral("table unknown"));
    dialog->show();
    QTRY_COMPARE(remote->calls().size(), 1);
    QTRY_COMPARE(boxes->shown.size(), 1);
    QVERIFY(boxes->texts().first().startsWith(QStringLiteral("数据库查询失败！")));
    QCOMPARE(dialog->tv1->topLevelItemCount(), 0);
    QVERIFY(dialog->isVisible());

    // With no node current, confirming is refused with its own box, and the dialog stays open and
    // unchanged.
    dialog->btnQueDing->click();

    QCOMPARE(boxes->texts().last(), QStringLiteral("请选择一个类别"));
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->HadSelected);
    QVERIFY(dialog->ChildFenLeiJi.isEmpty());
}

QTEST_MAIN(TstFrmFenLeiXuanZe)
#include "tst_frmfenleixuanze.moc"
