// The delivery-note list against the recording fake server: the date tree, the conditions of
// the left panel, search, the lines of the current note, and the data-sync commands applied to
// the page on screen.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "boxrecorder.h"
#include "client/basicdata/basicdatawindows.h"
#include "client/basicdata/frmcakanxuanzebase.h"
#include "client/core/pagedlist.h"
#include "client/core/pagerbar.h"
#include "client/core/searchbar.h"
#include "client/documents/frmsonhuodanguanli.h"
#include "fakesession.h"
#include "platform/dataset/datapacket.h"
#include "platform/grid/datagrid.h"
#include "shared/contract.h"
#include "whenmodal.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Tests the delivery-note list against FakeRemote. init queues answers, matched by exact text or
// by predicate, for the date-range query, the record count, a page of notes and the lines of one
// note, and then builds the list. open() runs ChuShiZhi, shows the list and waits until
// IsSouCixianShi clears. Tests then check the SQL the fake recorded, the date tree and the two
// grids. They also call ExecuteCmd with TCommandInfo messages built by command(), passing either
// the list's own handle or another value, to change the page on screen. The small builders return
// MemDataSet tables in the shapes the list reads.
const QString kRange =
    QStringLiteral("select max(ywrq) as maxVar, min(ywrq) as MinVar from shdzbst");
// Prefix of every page query; the answers match it with startsWith, because a condition and a rows
// clause follow it.
const QString kColumns = QStringLiteral(
    "select LSH,DJBH,DDH,KHMC,SHR,SHDH,SHDZ,JSR,CYDW,CYR,CYDH,YDHM,YSFY,DJJE,YISJE,YHJE,FPHM,YWRQ,"
    "LRSJ,CZY,BZ,YX,SH,WLDWLBBH,SHSJ,YGLBBH,YJQ,YINSJE,ysye,YSH from shdzbst");
// Condition with only the valid-note filter, used when nothing else is chosen; the double spaces
// are part of what is compared exactly.
const QString kDefault = QStringLiteral(" where  (yx  = 1)");

// Builds an empty table from name and type pairs; every other FieldDef member keeps its default.
MemDataSet table(std::initializer_list<std::pair<const char*, FieldType>> fields)
{
    MemDataSet ds;
    for (const auto& [name, type] : fields) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        ds.addField(f);
    }
    return ds;
}

// One row with max first; passing QVariant() twice gives the null aggregates of an empty table.
MemDataSet range(const QVariant& max, const QVariant& min)
{
    MemDataSet ds = table({{"maxvar", FieldType::Date}, {"minvar", FieldType::Date}});
    ds.appendRow({max, min});
    return ds;
}

// Answer to the select count(*) as jls query.
MemDataSet count(int n)
{
    MemDataSet ds = table({{"jls", FieldType::Int64}});
    ds.appendRow({qlonglong(n)});
    return ds;
}

// Each note gets djbh "D" plus its lsh and the same customer, so L1 becomes DL1.
MemDataSet notes(std::initializer_list<std::pair<const char*, QDate>> lshAndDate)
{
    MemDataSet ds = table({{"lsh", FieldType::String},
                           {"djbh", FieldType::String},
                           {"khmc", FieldType::String},
                           {"ywrq", FieldType::Date}});
    for (const auto& [lsh, date] : lshAndDate)
        ds.appendRow(QVariantList{QString::fromLatin1(lsh),
                                  QString(QStringLiteral("D") + QString::fromLatin1(lsh)),
                                  QStringLiteral("东方贸易"), date});
    return ds;
}

// Two lines whose SL values sum to 6 and JE values to 8, given as strings in Decimal fields.
MemDataSet lines()
{
    MemDataSet ds = table(
        {{"SPMC", FieldType::String}, {"SL", FieldType::Decimal}, {"JE", FieldType::Decimal}});
    ds.appendRow({QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3")});
    ds.appendRow({QStringLiteral("螺母"), QStringLiteral("4"), QStringLiteral("5")});
    return ds;
}

// Packs the rows as an XML packet, the only element of the NeiRon array. Par1 names shdzbst, and
// Par2 carries the key for deletions. from goes into CtrlFormHandle, so a test can send a command
// as if from this list or from elsewhere.
TCommandInfo command(std::int32_t id, const MemDataSet& rows, std::uint32_t from,
                     const QString& par2 = {})
{
    TCommandInfo cmd;
    cmd.MessageID = id;
    cmd.Par1 = zn::rpc::WireValue(QStringLiteral("shdzbst"));
    cmd.Par2 = zn::rpc::WireValue(par2);
    cmd.CtrlFormHandle = from;
    cmd.NeiRon = zn::rpc::WireValue::array(0, {zn::rpc::WireValue(zn::data::toXmlPacket(rows))});
    return cmd;
}

}  // namespace

class TstFrmSonHuoDanGuanLi : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyAccountSet();
    void treeSpansTheYearsOfTheNotes();
    void conditions_data();
    void conditions();
    void cancellingTheCustomerChooserLeavesTheBoxClear();
    void searchStartsOnPageOneUnderItsNode();
    void linesOfTheCurrentNote();
    void commandsChangeThePage();
    void newerYearAddsItsNodes();
    void catchUpKeepsTheCurrentNote();

private:
    void open();

    std::unique_ptr<TFrmSonHuoDanGuanLi> list;
};

void TstFrmSonHuoDanGuanLi::initTestCase()
{
    // Registered once for all tests, before any list asks for one of these windows.
    RegisterBasicDataWindows();
}

void TstFrmSonHuoDanGuanLi::init()
{
    // Every box is answered Yes for the whole session.
    QVERIFY(startSession({.boxAnswer = kIdYes}));
    // Max 1 May 2010 and min 1 February 2009, so the year nodes run from this year down to 2009.
    remote->answer(kRange, range(QDate(2010, 5, 1), QDate(2009, 2, 1)));
    // A later answer for the same query takes over, as emptyAccountSet and
    // catchUpKeepsTheCurrentNote rely on.
    remote->answer([](const QString& s) { return s.startsWith(QStringLiteral("select count")); },
                   count(2));
    // Two notes: L1, the newer one, is first and becomes current after loading.
    remote->answer([](const QString& s) { return s.startsWith(kColumns); },
                   notes({{"L1", QDate(2010, 5, 1)}, {"L2", QDate(2009, 2, 1)}}));
    // Any query on shdcb gets the same two lines, whatever lsh it asks for.
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from shdcb ")); },
                   lines());
    list = std::make_unique<TFrmSonHuoDanGuanLi>(*dm);
}

void TstFrmSonHuoDanGuanLi::cleanup()
{
    list.reset();
    endSession();
}

void TstFrmSonHuoDanGuanLi::open()
{
    list->ChuShiZhi();
    list->resize(1200, 700);
    list->show();
    // IsSouCixianShi clears once the first load has finished; the tree and the recorded SQL are
    // read only after that.
    QTRY_VERIFY(!list->IsSouCixianShi);
}

void TstFrmSonHuoDanGuanLi::emptyAccountSet()
{
    remote->answer(kRange, range(QVariant(), QVariant()));
    remote->answer([](const QString& s) { return s.startsWith(QStringLiteral("select count")); },
                   count(0));
    MemDataSet none = notes({});
    remote->answer([](const QString& s) { return s.startsWith(kColumns); }, none);
    open();
    QCOMPARE(list->windowTitle(), QStringLiteral("送货单管理"));
    QTreeWidgetItem* root = list->tvRiQi->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("(所有日期)"));
    // With no notes, the tree still holds the current year and its 12 months.
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->text(0), QString::number(QDate::currentDate().year()) + "年");
    QCOMPARE(root->child(0)->childCount(), 12);
    QCOMPARE(root->child(0)->child(11)->text(0), QStringLiteral("12月"));
    const QList<FakeRemote::Call> calls = remote->calls();
    // The first call is the range query alone; the second carries the count and the first page of
    // 50 together.
    QCOMPARE(calls.value(0).statements, QStringList{kRange});
    QCOMPARE(calls.value(1).statements,
             FakeRemote::normalSql(
                 QStringList{QStringLiteral("select count(*) as jls from shdzbst ") + kDefault,
                             kColumns + QStringLiteral(" ") + kDefault +
                                 QStringLiteral(" order by LSH DESC rows 1 to 50")}));
    QCOMPARE(list->pager->recordCount(), 0);
    QCOMPARE(list->pager->pageCount(), 0);
}

void TstFrmSonHuoDanGuanLi::treeSpansTheYearsOfTheNotes()
{
    open();
    QTreeWidgetItem* root = list->tvRiQi->topLevelItem(0);
    const int thisYear = QDate::currentDate().year();
    // From this year (newer than the newest note) down to the oldest note's.
    QCOMPARE(root->childCount(), thisYear - 2009 + 1);
    // Years run newest first and oldest last, and the root stays current after loading.
    QCOMPARE(root->child(0)->text(0), QString::number(thisYear) + "年");
    QCOMPARE(root->child(root->childCount() - 1)->text(0), QStringLiteral("2009年"));
    QCOMPARE(list->tvRiQi->currentItem(), root);
}

void TstFrmSonHuoDanGuanLi::conditions_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("condition");
    QTest::newRow("defaults") << "" << kDefault;
    QTest::newRow("voided") << "voided" << QStringLiteral(" where  (yx  = 0)");
    QTest::newRow("audited") << "audited"
                             << QStringLiteral(" where  (coalesce(sh, '')  <> '') and  (yx  = 1)");
    QTest::newRow("not audited") << "unaudited"
                                 << QStringLiteral(
                                        " where  (coalesce(sh, '')  = '') and  (yx  = 1)");
    QTest::newRow("settled") << "settled" << QStringLiteral(" where  (yjq  = 1) and  (yx  = 1)");
    QTest::newRow("open") << "unsettled" << QStringLiteral(" where  (yjq  = 0) and  (yx  = 1)");
    // With ChkZuoFei unticked and nothing else chosen, the condition is an empty string, not a
    // bare where.
    QTest::newRow("no state") << "none" << QString();
    QTest::newRow("customer by name")
        << "customer" << QStringLiteral(" where  (yx  = 1) and (khmc = 'it''s 商行')");
    QTest::newRow("customer category with sub")
        << "customerTree" << QStringLiteral(" where  (yx  = 1) and (wldwlbbh in('A','B'))");
    QTest::newRow("customer category alone")
        << "customerCategory" << QStringLiteral(" where  (yx  = 1) and (wldwlbbh = 'A')");
    QTest::newRow("handler by name")
        << "handler" << QStringLiteral(" where  (yx  = 1) and (jsr = '张三')");
    QTest::newRow("handler category")
        << "handlerTree" << QStringLiteral(" where  (yx  = 1) and (yglbbh in('E'))");
    // Tree nodes add extract conditions; child index 2 under 2009 is March, as the month row
    // shows.
    QTest::newRow("year") << "year"
                          << QStringLiteral(
                                 " where  (yx  = 1) and (extract (year from ywrq) = 2009)");
    QTest::newRow("month") << "month"
                           << QStringLiteral(
                                  " where  (yx  = 1) and (extract(year from ywrq) = 2009 "
                                  "and extract(month from ywrq) = 3)");
}

void TstFrmSonHuoDanGuanLi::conditions()
{
    QFETCH(QString, setting);
    QFETCH(QString, condition);
    open();
    // Tree signals are blocked, so selecting a node below only moves the selection; the condition
    // comes from the explicit call at the end.
    const QSignalBlocker blockTree(list->tvRiQi);
    auto& kehu = list->KeHu;
    auto& jsr = list->JinSouRen;
    const auto view = [](TFrmDanJuGuanLiBase::ViewFilter& f, bool byName, const QString& name,
                         const QString& code, const QString& set, bool sub) {
        // Blocked because clicking Chk opens the chooser dialog modally, as
        // cancellingTheCustomerChooserLeavesTheBoxClear shows.
        const QSignalBlocker block(f.Chk);
        f.Chk->setChecked(true);
        (byName ? f.RBtnMinCen : f.RBtnFenLei)->setChecked(true);
        f.EdtMinCen->setText(name);
        f.Lbbh = code;
        f.FlQuan = set;
        f.ChkHzfl->setChecked(sub);
    };
    {
        // Signals are blocked on every state control, so setting them triggers nothing before
        // SetSqlTiaoJian runs.
        const QSignalBlocker a(list->ChkSenHe), b(list->ChkJieQing), c(list->ChkZuoFei),
            d(list->RBtnYiZuoFei), e(list->RBtnWeiSenHe), f(list->RBtnWeiJieQing);
        if (setting == "voided")
            list->RBtnYiZuoFei->setChecked(true);
        if (setting == "audited" || setting == "unaudited") {
            list->ChkSenHe->setChecked(true);
            list->RBtnWeiSenHe->setChecked(setting == "unaudited");
        }
        if (setting == "settled" || setting == "unsettled") {
            list->ChkJieQing->setChecked(true);
            list->RBtnWeiJieQing->setChecked(setting == "unsettled");
        }
        if (setting == "none")
            list->ChkZuoFei->setChecked(false);
    }
    if (setting == "customer")
        view(kehu, true, QStringLiteral("it's 商行"), {}, {}, false);
    if (setting == "customerTree")
        view(kehu, false, {}, QStringLiteral("A"), QStringLiteral("'A','B'"), true);
    if (setting == "customerCategory")
        view(kehu, false, {}, QStringLiteral("A"), QStringLiteral("'A','B'"), false);
    if (setting == "handler")
        view(jsr, true, QStringLiteral("张三"), {}, {}, false);
    if (setting == "handlerTree")
        view(jsr, false, {}, QStringLiteral("E"), QStringLiteral("'E'"), true);
    QTreeWidgetItem* root = list->tvRiQi->topLevelItem(0);
    // The last child is the oldest year, which is 2009 with the default answers.
    QTreeWidgetItem* y2009 = root->child(root->childCount() - 1);
    if (setting == "year")
        list->tvRiQi->setCurrentItem(y2009);
    if (setting == "month")
        list->tvRiQi->setCurrentItem(y2009->child(2));

    // The call must succeed for every row, and fSqlTiaoJian then holds the condition it built.
    QVERIFY(list->SetSqlTiaoJian());
    QCOMPARE(list->fSqlTiaoJian, condition);
}

void TstFrmSonHuoDanGuanLi::cancellingTheCustomerChooserLeavesTheBoxClear()
{
    open();
    // Drops the loading calls, so the check below sees only what the chooser triggers.
    remote->clearCalls();
    whenModal<TFrmCaKanXuanZeBase>([](TFrmCaKanXuanZeBase* d) {
        QCOMPARE(d->GuaLiClass, QStringLiteral("TFrmWangLaiDanWeiGuanLi"));
        QCOMPARE(d->FlTb, QStringLiteral("wldwfl"));
        d->btnQuXiao->click();
    });
    // A click, not setChecked, so the panel's handler runs and opens the chooser modally;
    // cancelling leaves the panel unticked and sends no query.
    list->KeHu.Chk->click();
    QVERIFY(!list->KeHu.Chk->isChecked());
    QVERIFY(!list->KeHu.btnGenGai->isEnabled());
    QVERIFY(remote->calls().isEmpty());

    // Confirmed: the panel takes the dialog's values and the list reloads with them.
    remote->clearCalls();
    whenModal<TFrmCaKanXuanZeBase>([](TFrmCaKanXuanZeBase* d) {
        d->EdtMinCen->setText(QStringLiteral("东方贸易"));
        d->btnQueDing->click();
    });
    list->KeHu.Chk->click();
    QVERIFY(list->KeHu.Chk->isChecked());
    QVERIFY(list->KeHu.btnGenGai->isEnabled());
    QCOMPARE(list->KeHu.EdtMinCen->text(), QStringLiteral("东方贸易"));
    // The reload's count query adds the chosen customer after the default condition.
    QCOMPARE(remote->calls().value(0).statements.value(0),
             FakeRemote::normalSql(QStringLiteral("select count(*) as jls from shdzbst ") +
                                   kDefault + QStringLiteral(" and (khmc = '东方贸易')")));
}

void TstFrmSonHuoDanGuanLi::searchStartsOnPageOneUnderItsNode()
{
    open();
    // Moved off page one, so the search is seen to restart at rows 1 to 50.
    list->pager->setCurrentPage(4);
    remote->clearCalls();
    // The search text follows where directly and replaces the default condition; the doubled quote
    // passes through unchanged.
    emit list->sb1->searchRequested(QStringLiteral(" khmc like '%a''b%'"));
    QCOMPARE(remote->calls().value(0).statements.value(1),
             kColumns + QStringLiteral(" where khmc like '%a''b%' order by LSH DESC rows 1 to 50"));
    // The search gets its own tree node, which becomes current.
    QVERIFY(list->SearchNode() != nullptr);
    QCOMPARE(list->tvRiQi->currentItem(), list->SearchNode());

    // While the results show, notes saved elsewhere stay out.
    const int rows = list->DbGrdEhZb->rowCount();
    // A note added from elsewhere is not inserted while the search node is current.
    list->ExecuteCmd(command(CmdRecordAdded, notes({{"L9", QDate(2010, 1, 1)}}), 0));
    QCOMPARE(list->DbGrdEhZb->rowCount(), rows);

    // Back to the tree: the search node goes.
    list->tvRiQi->setCurrentItem(list->tvRiQi->topLevelItem(0));
    QCOMPARE(list->SearchNode(), nullptr);
    // Leaving the search restores the default condition.
    QCOMPARE(list->fSqlTiaoJian, kDefault);
}

void TstFrmSonHuoDanGuanLi::linesOfTheCurrentNote()
{
    open();
    // The lines load after the current note is set, so QTRY waits for both rows.
    QTRY_COMPARE(list->DbGrdEhCb->rowCount(), 2);
    const QList<FakeRemote::Call> calls = remote->calls();
    // The lines query asks for the current note, L1, the first row.
    QCOMPARE(calls.last().statements,
             QStringList{QStringLiteral("select lsh,XH,SPMC,XHGG,DW,DJ,SL,JE,BZ from shdcb where "
                                        "lsh = 'L1'")});
    // The first visible column that is not summed: the line number.
    QCOMPARE(list->DbGrdEhCb->footerText(QStringLiteral("XH")), QStringLiteral("合计"));
    // SPMC is visible but neither summed nor the first unsummed column, so its footer stays empty.
    QCOMPARE(list->DbGrdEhCb->footerText(QStringLiteral("SPMC")), QString());
    // The SL footer is the sum 2 + 4.
    QCOMPARE(list->DbGrdEhCb->footerText(QStringLiteral("SL")).toDouble(), 6.0);

    remote->clearCalls();
    list->DbGrdEhZb->setCurrentRow(1);
    // right(10) takes the key clause off the end of the query, showing that moving to row 1 read
    // L2's lines.
    QCOMPARE(remote->lastCall().statements.value(0).right(10), QStringLiteral("lsh = 'L2'"));
}

void TstFrmSonHuoDanGuanLi::commandsChangeThePage()
{
    open();
    // Any value other than the list's own handle, as if another window had sent the command.
    const std::uint32_t elsewhere = 424242;
    list->DbGrdEhZb->setCurrentRow(1);
    remote->clearCalls();

    list->ExecuteCmd(command(CmdRecordAdded, notes({{"L3", QDate(2010, 6, 1)}}), elsewhere));
    // The added note is inserted without moving the current row off L2.
    QCOMPARE(list->DbGrdEhZb->rowCount(), 3);
    QCOMPARE(list->List().CurrentKey(), QStringLiteral("L2"));

    MemDataSet changed = notes({{"L1", QDate(2010, 5, 1)}});
    changed.setValue(0, changed.fieldIndex(QStringLiteral("khmc")), QStringLiteral("新客户"));
    // Sent from the list's own handle, so the changed note becomes current; its khmc, column 2 of
    // the master dataset, is updated in place.
    list->ExecuteCmd(command(CmdRecordChanged, changed, list->Handle()));
    QCOMPARE(list->List().CurrentKey(), QStringLiteral("L1"));
    QCOMPARE(list->ClientDataSetZb().value(0, 2).toString(), QStringLiteral("新客户"));

    // Deletion uses the key in Par2; the rows in NeiRon are empty.
    list->ExecuteCmd(command(CmdRecordDeleted, notes({}), elsewhere, QStringLiteral("L3")));
    QCOMPARE(list->DbGrdEhZb->rowCount(), 2);
    // Another list's table is not ours.
    TCommandInfo other = command(CmdRecordDeleted, notes({}), elsewhere, QStringLiteral("L1"));
    // Par1 names another table, so the list ignores the command even though L1 is on the page.
    other.Par1 = zn::rpc::WireValue(QStringLiteral("spzl"));
    list->ExecuteCmd(other);
    QCOMPARE(list->DbGrdEhZb->rowCount(), 2);

    remote->clearCalls();
    // Batch settlement reloads the page from the server, starting with the count query, and keeps
    // L1 current.
    list->ExecuteCmd(command(CmdBatchSettled, notes({}), 0));
    QVERIFY(
        remote->calls().value(0).statements.value(0).startsWith(QStringLiteral("select count")));
    QCOMPARE(list->List().CurrentKey(), QStringLiteral("L1"));
}

void TstFrmSonHuoDanGuanLi::newerYearAddsItsNodes()
{
    open();
    QTreeWidgetItem* root = list->tvRiQi->topLevelItem(0);
    const int thisYear = QDate::currentDate().year();
    const int before = root->childCount();
    // A note two years ahead adds two nodes at the top, including the skipped year between, so the
    // years stay contiguous.
    list->ExecuteCmd(command(CmdRecordAdded, notes({{"N1", QDate(thisYear + 2, 1, 5)}}), 0));
    QCOMPARE(root->childCount(), before + 2);
    QCOMPARE(root->child(0)->text(0), QString::number(thisYear + 2) + "年");
    QCOMPARE(root->child(1)->text(0), QString::number(thisYear + 1) + "年");
    // A change to 2007 extends the bottom down to 2007 and again fills in 2008.
    list->ExecuteCmd(command(CmdRecordChanged, notes({{"L1", QDate(2007, 1, 5)}}), 0));
    QCOMPARE(root->child(root->childCount() - 1)->text(0), QStringLiteral("2007年"));
    QCOMPARE(root->child(root->childCount() - 2)->text(0), QStringLiteral("2008年"));
}

void TstFrmSonHuoDanGuanLi::catchUpKeepsTheCurrentNote()
{
    open();
    remote->answer([](const QString& s) { return s.startsWith(QStringLiteral("select count")); },
                   count(120));
    list->pager->setCurrentPage(2);
    list->DbGrdEhZb->setCurrentRow(1);
    remote->clearCalls();
    TCommandInfo catchUp;
    catchUp.MessageID = CmdCatchUp;
    // A catch-up command carries no rows; the list reloads the page it shows and restores the
    // current note and its lines.
    list->ExecuteCmd(catchUp);
    // The page shown is read again, not the first.
    QVERIFY(
        remote->calls().value(0).statements.value(1).endsWith(QStringLiteral(" rows 51 to 100")));
    QCOMPARE(list->List().CurrentKey(), QStringLiteral("L2"));
    QCOMPARE(remote->lastCall().statements.value(0).right(10), QStringLiteral("lsh = 'L2'"));
}

QTEST_MAIN(TstFrmSonHuoDanGuanLi)
#include "tst_frmsonhuodanguanli.moc"
