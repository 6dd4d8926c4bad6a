// The delivery-note editor against the recording fake server: the statements it sends in each
// mode, its checks, the save-error texts and the modes' controls.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "boxrecorder.h"
#include "client/basicdata/basicdatawindows.h"
#include "client/core/clientcontext.h"
#include "client/documents/frmsonhuodanxinxi.h"
#include "client/documents/linegrid.h"
#include "client/documents/notesql.h"
#include "client/documents/tmystringgrid.h"
#include "fakesession.h"
#include "shared/contract.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Drives the delivery-note editor TFrmSonHuoDanXinXi against the recording fake remote and the
// message-box recorder. init() starts a session whose boxes answer Yes and primes the number that
// add mode fetches. open() builds the form in a given mode, runs ChuShiZhi, shows it and waits for
// its first remote call. Each test then types into edits and grid rows and clicks buttons. It
// checks the recorded calls (method, statements, openStatements, needQx, cmd) and the box texts.
// header() and lines() build the one-row datasets answered for the editor's load selects, and
// cleanup() destroys the form before the session ends.
const QString kHeaderColumns = QStringLiteral(
    "select LSH,DJBH,DDH,KHMC,SHR,SHDH,SHDZ,JSR,CYDW,CYR,CYDH,YDHM,YSFY,DJJE,YISJE,YHJE,FPHM,YWRQ,"
    "LRSJ,CZY,BZ,YX,SH,WLDWLBBH,SHSJ,YGLBBH,YJQ,YINSJE,ysye,YSH from shdzbst");
// The editor loads the row version with the header.
const QString kLoadColumns =
    QString(kHeaderColumns).replace(QStringLiteral(" from "), QStringLiteral(",bbh from "));

// Builds a one-row header for note lsh with bbh = 4, which the edit test expects back as "and bbh
// = 4" in the update. The remark "it's" carries a quote, so saved statements show it doubled as
// 'it''s'.
MemDataSet header(const QString& lsh)
{
    MemDataSet ds;
    // Appends one field per call, so the order of the add calls below fixes the order that
    // appendRow's values must follow.
    const auto add = [&ds](const char* name, FieldType type) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        ds.addField(f);
    };
    for (const char* name : {"lsh", "djbh", "khmc", "jsr", "bz"})
        add(name, FieldType::String);
    // Amounts are declared as strings; the editor shows them with two decimals, so djje "25"
    // appears as 25.00.
    for (const char* name : {"djje", "yhje", "yinsje", "yisje", "ysfy"})
        add(name, FieldType::String);
    add("ywrq", FieldType::Date);
    add("lrsj", FieldType::DateTime);
    add("bbh", FieldType::Int32);
    // Values follow the field order: djje 25, yhje 0, yinsje 25, yisje 0, ysfy 0. lrsj carries
    // milliseconds that the save never echoes, because it writes current_timestamp instead.
    ds.appendRow({lsh, "SHD-0007", "东方贸易", "默认员工", "it's", "25", "0", "25", "0", "0",
                  QDate(2011, 2, 27), QDateTime(QDate(2011, 2, 27), QTime(9, 30, 15, 123)), 4});
    return ds;
}

// One detail row answered for the shdcb select: 2 × 12.5 = 25, matching the header's djje of 25.
MemDataSet lines()
{
    MemDataSet ds;
    for (const char* name : {"SPMC", "XHGG", "DW", "DJ", "SL", "JE", "BZ"}) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = FieldType::String;
        ds.addField(f);
    }
    ds.appendRow({"螺丝", "M6", "个", "12.5", "2", "25", ""});
    return ds;
}

}  // namespace

// Gets startSession, endSession, remote and boxes from FakeSession. init() and cleanup() give each
// test slot, and each data row, a fresh session and a fresh editor.
class TstFrmSonHuoDanXinXi : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addingSendsThePlaceholders();
    void savedNumberLosesItsSpaces();
    void checks_data();
    void checks();
    void editingSendsUpdateDeleteAndLines();
    void auditAfterSavingAndGoingOn();
    void discountGivesTheReceivable();
    void amountEditsKeepWhatCannotBeKept_data();
    void amountEditsKeepWhatCannotBeKept();
    void discountBeyondTheAmountIsRefused();
    void hugeQuantityShowsNoWrappedTotal();
    void cancelAsksOnlyAfterChanges_data();
    void cancelAsksOnlyAfterChanges();
    void auditFailureAfterTheSave_data();
    void auditFailureAfterTheSave();
    void saveErrors_data();
    void saveErrors();
    void viewModeOnlyPrints();
    void wrongModeAndMissingNote();
    void enterOnAnEmptyCustomerOpensThePicker();
    void everyHeaderFieldIsLoadedAndSavedByItsColumn();
    void optionsAreKeptForTheNextEditor();

private:
    // Opens the editor and waits until it has drawn its number or loaded its note.
    void open(std::uint8_t mode, const QString& lsh = {});
    // Fills name, price and quantity in one grid row, then commits them so the note's totals are
    // recomputed.
    void typeLine(int row, const QString& name, const QString& price, const QString& quantity);
    void fillCustomer();

    // Held by unique_ptr with delete-on-close switched off, so a closed editor is only hidden and
    // the tests can still ask isVisible().
    std::unique_ptr<TFrmSonHuoDanXinXi> form;
};

void TstFrmSonHuoDanXinXi::initTestCase()
{
    // Registered once for the whole run; the picker test needs the partner window to be openable
    // from the customer edit.
    RegisterBasicDataWindows();
}

void TstFrmSonHuoDanXinXi::init()
{
    // Unless a test installs its own BoxRecorder, every question is answered Yes. SHD-0001 is the
    // number that add mode shows first.
    QVERIFY(startSession({.boxAnswer = kIdYes}));
    remote->setNewNumber(QStringLiteral("SHD-0001"));
}

void TstFrmSonHuoDanXinXi::cleanup()
{
    // The form is reset before endSession because it was built on the session's *dm and must not
    // outlive it.
    form.reset();
    endSession();
}

void TstFrmSonHuoDanXinXi::open(std::uint8_t mode, const QString& lsh)
{
    form = std::make_unique<TFrmSonHuoDanXinXi>(*dm);
    // With delete-on-close off, close() only hides the widget, so later checks read a live object.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->DanJuXianShiFangShi = mode;
    form->fLSH = lsh;
    // The add test expects 77 back as the save command's CtrlFormHandle.
    form->CmdFormHwnd = 77;
    form->ChuShiZhi();
    form->show();
    // Waits until the editor has sent something (number request or load) or has closed itself, as
    // it does for a bad mode or a missing note. The short wait then lets queued events settle.
    QTRY_VERIFY(!remote->calls().isEmpty() || !form->isVisible());
    QTest::qWait(20);
}

void TstFrmSonHuoDanXinXi::typeLine(int row, const QString& name, const QString& price,
                                    const QString& quantity)
{
    LineGrid& g = form->Lines();
    g.SetCell(row, QStringLiteral("商品名称"), name);
    g.SetCell(row, QStringLiteral("单价"), price);
    g.SetCell(row, QStringLiteral("数量"), quantity);
    // Focusing column 1 of the row before FinishEdit commits the typed cells. The totals follow
    // from that: in the add test, 1.5×4 + 2×3 = 12.00.
    QVERIFY(form->StrGrd1->FocusCell(1, row));
    g.FinishEdit();
}

void TstFrmSonHuoDanXinXi::fillCustomer()
{
    // Customer and business date are needed by the save checks. The date is written into
    // statements unpadded, as '2011-2-27'.
    form->EdtKeHuMin->setText(QStringLiteral("东方贸易"));
    form->dtpYeWuRiQi->setDate(QDate(2011, 2, 27));
}

// Add mode fetches the number for shdzbst through smGetNewBianHao. It saves through smDjbcA with
// '||L|S|H||' standing where the lsh goes. The expected statements are one header insert plus one
// insert per typed line. The lines are numbered 1 and 2 although they were typed into rows 2 and
// 5.
void TstFrmSonHuoDanXinXi::addingSendsThePlaceholders()
{
    open(TFrmDanJuXinXiBase::ModeAdd);
    QCOMPARE(form->windowTitle(), QStringLiteral("送货单信息 @ 添加"));
    QCOMPARE(form->lblTitle->text(), form->windowTitle());
    QCOMPARE(remote->lastCall().method, QStringLiteral("smGetNewBianHao"));
    QCOMPARE(remote->lastCall().table, QStringLiteral("shdzbst"));
    QCOMPARE(form->EdtDjbh->text(), QStringLiteral("SHD-0001"));
    QCOMPARE(form->EdtJinSouRen->text(), CurrentUser().Name);
    QVERIFY(form->chkAfterSaveAdd->isVisible());
    QVERIFY(form->RBtnDuiHua->isChecked());

    fillCustomer();
    form->EdtBeiZu->setText(QStringLiteral("it's 急"));
    form->EdtYiSouJinE->setText(QStringLiteral("5"));
    typeLine(2, QStringLiteral("螺丝"), QStringLiteral("1.5"), QStringLiteral("4"));
    typeLine(5, QStringLiteral("螺母"), QStringLiteral("2"), QStringLiteral("3"));
    // 1.5×4 + 2×3 = 12.00; with no discount the receivable yinsje is also 12.00, and the received
    // 5 is saved as 5.00.
    QCOMPARE(form->EdtDanJuJinE->text(), QStringLiteral("12.00"));
    // Unchecked, so a successful save closes the editor instead of clearing it for another note.
    form->chkAfterSaveAdd->setChecked(false);
    remote->clearCalls();

    form->btnBaoCun->click();
    const QList<FakeRemote::Call> saves = remote->callsOf(QStringLiteral("smDjbcA"));
    QCOMPARE(saves.size(), 1);
    const FakeRemote::Call& save = saves.first();
    QCOMPARE(save.statements.size(), 3);
    // Every amount is written with two decimals, the remark's quote is doubled, and lrsj is
    // current_timestamp; yx is always 1 in the add insert.
    QCOMPARE(save.statements[0],
             QStringLiteral("insert into shdzb(lsh, djbh, ddh, khmc, shr, shdh, shdz, jsr, cydw, "
                            "cyr, cydh, ydhm, ysfy, djje, yisje, yhje, yinsje, fphm, ywrq, lrsj, "
                            "czy, bz, yx) values ('||L|S|H||','||D|J|B|H||','','东方贸易','','','',"
                            "'%1','','','','',0.00,12.00,5.00,0.00,12.00,'','2011-2-27',current_"
                            "timestamp,'%1','it''s 急',1)")
                 .arg(CurrentUser().Name));
    QVERIFY(save.statements[1].contains(QStringLiteral("values ('||L|S|H||',1,'螺丝'")));
    QVERIFY(save.statements[2].contains(QStringLiteral("values ('||L|S|H||',2,'螺母'")));
    // After saving, the header is reread by the select without bbh, keyed by the same placeholder.
    QCOMPARE(save.openStatements,
             QStringList{kHeaderColumns + QStringLiteral(" where lsh = '||L|S|H||'")});
    // Adding needs the add right, and the save broadcasts a record-added command for shdzbst
    // carrying the handle set in open().
    QCOMPARE(save.needQx, std::uint8_t(QxDjTianJia));
    QCOMPARE(save.cmd.MessageID, std::int32_t(CmdRecordAdded));
    QCOMPARE(save.cmd.Par1.toString(), QStringLiteral("shdzbst"));
    QCOMPARE(save.cmd.CtrlFormHandle, 77u);
    // After the save, fLSH holds the lsh the fake returns for it.
    QCOMPARE(form->fLSH, FakeRemote::defaultLsh());
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(!form->isVisible());
}

// Every space is removed from the number, not only the ends: " A 01 " becomes "A01" both in the
// update and in the edit.
void TstFrmSonHuoDanXinXi::savedNumberLosesItsSpaces()
{
    remote->answer(kLoadColumns + QStringLiteral(" where lsh = 'L1'"), header("L1"));
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from shdcb ")); },
                   lines());
    open(TFrmDanJuXinXiBase::ModeEdit, QStringLiteral("L1"));
    form->EdtDjbh->setText(QStringLiteral(" A 01 "));
    form->btnBaoCun->click();
    const QString update = remote->callsOf(QStringLiteral("smDjbcU")).value(0).statements.value(0);
    QVERIFY2(update.contains(QStringLiteral(" djbh = 'A01', ")), qPrintable(update));
    QCOMPARE(form->EdtDjbh->text(), QStringLiteral("A01"));
}

void TstFrmSonHuoDanXinXi::checks_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("quantity");  // of the one line; empty: no line at all
    QTest::addColumn<QString>("message");
    QTest::newRow("no number") << "  "
                               << "张三"
                               << "客户"
                               << "1"
                               << "单据编号不能为空！";
    QTest::newRow("no handler") << "A1"
                                << ""
                                << "客户"
                                << "1"
                                << "经手人不能为空！";
    QTest::newRow("no customer") << "A1"
                                 << "张三"
                                 << " "
                                 << "1"
                                 << "客户名称不能为空！";
    QTest::newRow("zero quantity") << "A1"
                                   << "张三"
                                   << "客户"
                                   << "0"
                                   << "商品数量不能为0!";
    QTest::newRow("no quantity") << "A1"
                                 << "张三"
                                 << "客户"
                                 << "abc"
                                 << "第3行数量：请输入正确的数字类型！";
    QTest::newRow("amount beyond the column")
        << "A1"
        << "张三"
        << "客户"
        << "99999999999999999"
        << "第3行数量：数值超出允许范围：不能大于99999999999999.9999！";
    QTest::newRow("no line") << "A1"
                             << "张三"
                             << "客户"
                             << ""
                             << "至少有一个商品条目！";
}

// BeforeSaveCheck must fail with exactly one message. Clicking save afterwards must send nothing
// and leave the editor open.
void TstFrmSonHuoDanXinXi::checks()
{
    QFETCH(QString, number);
    QFETCH(QString, handler);
    QFETCH(QString, customer);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    open(TFrmDanJuXinXiBase::ModeAdd);
    form->EdtDjbh->setText(number);
    form->EdtJinSouRen->setText(handler);
    form->EdtKeHuMin->setText(customer);
    // An empty quantity means no line is typed at all, which leads to the at-least-one-item
    // message.
    if (!quantity.isEmpty())
        typeLine(3, QStringLiteral("螺丝"), QStringLiteral("1"), quantity);
    remote->clearCalls();
    // Boxes shown while typing are dropped, so only the check's own message is compared.
    boxes->shown.clear();

    QVERIFY(!form->BeforeSaveCheck());
    QCOMPARE(boxes->texts(), QStringList{message});
    form->btnBaoCun->click();
    QVERIFY(remote->calls().isEmpty());
    QVERIFY(form->isVisible());
}

// Edit mode loads the header with bbh and the lines of L1. Saving sends one smDjbcU call with
// three statements: an update guarded by lsh and the loaded bbh, a delete of all of the note's
// lines, and a reinsert.
void TstFrmSonHuoDanXinXi::editingSendsUpdateDeleteAndLines()
{
    remote->answer(kLoadColumns + QStringLiteral(" where lsh = 'L1'"), header("L1"));
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from shdcb ")); },
                   lines());
    open(TFrmDanJuXinXiBase::ModeEdit, QStringLiteral("L1"));
    QCOMPARE(form->windowTitle(), QStringLiteral("送货单信息 @ 修改"));
    QVERIFY(!form->chkAfterSaveAdd->isVisible());
    // The first recorded call carries both load selects, the header first and the lines second.
    const FakeRemote::Call load = remote->calls().first();
    QCOMPARE(load.statements.value(0), kLoadColumns + QStringLiteral(" where lsh = 'L1'"));
    QCOMPARE(load.statements.value(1),
             QStringLiteral("select lsh,XH,SPMC,XHGG,DW,DJ,SL,JE,BZ from shdcb where lsh = 'L1'"));
    QCOMPARE(form->EdtDjbh->text(), QStringLiteral("SHD-0007"));
    QCOMPARE(form->EdtBeiZu->text(), QStringLiteral("it's"));
    QCOMPARE(form->EdtDanJuJinE->text(), QStringLiteral("25.00"));
    QCOMPARE(form->Lines().Cell(1, QStringLiteral("商品名称")), QStringLiteral("螺丝"));
    remote->clearCalls();

    form->btnBaoCun->click();
    const QList<FakeRemote::Call> saves = remote->callsOf(QStringLiteral("smDjbcU"));
    QCOMPARE(saves.size(), 1);
    const FakeRemote::Call& save = saves.first();
    QCOMPARE(save.statements.size(), 3);
    // Loaded amounts are rewritten with two decimals ("25" becomes 25.00). czy is the current user
    // rather than any loaded value, and lrsj again becomes current_timestamp.
    QCOMPARE(
        save.statements[0],
        QStringLiteral("update shdzb set djbh = 'SHD-0007', ddh = '', khmc = '东方贸易', shr = "
                       "'', shdh = '', shdz = '', jsr = '默认员工', cydw = '', cyr = '', cydh "
                       "= '', ydhm = '', ysfy = 0.00, djje = 25.00, yisje = 0.00, yhje = 0.00, "
                       "yinsje = 25.00, fphm = '', ywrq = '2011-2-27', lrsj = "
                       "current_timestamp, czy = '%1', bz = 'it''s' where lsh = 'L1' and "
                       "bbh = 4")
            .arg(CurrentUser().Name));
    QCOMPARE(save.statements[1], QStringLiteral("delete from shdcb where lsh = 'L1'"));
    QVERIFY(save.statements[2].startsWith(QStringLiteral("insert into shdcb(lsh, xh, ")));
    QVERIFY(save.statements[2].contains(QStringLiteral("values ('L1',1,'螺丝'")));
    QCOMPARE(save.lsh, QStringLiteral("L1"));
    QCOMPARE(save.needQx, std::uint8_t(QxDjXiuGai));
    QCOMPARE(save.cmd.MessageID, std::int32_t(CmdRecordChanged));
    QCOMPARE(save.openStatements,
             QStringList{kHeaderColumns + QStringLiteral(" where lsh = 'L1'")});
}

// btnBaoCunSh saves and then audits through smDjSh, using the lsh the save returned. With the
// continue box checked, the editor stays open and is reset for a new note.
void TstFrmSonHuoDanXinXi::auditAfterSavingAndGoingOn()
{
    open(TFrmDanJuXinXiBase::ModeAdd);
    form->chkAfterSaveAdd->setChecked(true);
    // Index 2 is the price-rule entry that is checked by text after the reset.
    form->CbbZiDonDanJia->setCurrentIndex(2);
    form->EdtYouHuiJinE->setText(QStringLiteral("0.5"));
    form->EdtYiSouJinE->setText(QStringLiteral("0.5"));
    fillCustomer();
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    // Both values are primed before the click: the save reports NEW1, and the reset fetches
    // SHD-0002.
    remote->setNextLsh(QStringLiteral("NEW1"));
    remote->setNewNumber(QStringLiteral("SHD-0002"));
    remote->clearCalls();

    form->btnBaoCunSh->click();
    const QList<FakeRemote::Call> audits = remote->callsOf(QStringLiteral("smDjSh"));
    QCOMPARE(audits.size(), 1);
    QCOMPARE(audits[0].lsh, QStringLiteral("NEW1"));
    QVERIFY(audits[0].flag);
    QCOMPARE(audits[0].needQx, std::uint8_t(QxDjSenHe));
    QCOMPARE(audits[0].table, QStringLiteral("shdzb"));
    QCOMPARE(audits[0].openStatements,
             QStringList{kHeaderColumns + QStringLiteral(" where lsh = 'NEW1'")});
    // Cleared for the next note, with a fresh number.
    QVERIFY(form->isVisible());
    QCOMPARE(form->EdtDjbh->text(), QStringLiteral("SHD-0002"));
    QCOMPARE(form->EdtKeHuMin->text(), QString());
    QCOMPARE(form->Lines().Cell(1, QStringLiteral("商品名称")), QString());
    QCOMPARE(form->EdtJinSouRen->text(), CurrentUser().Name);
    // The business date survives the reset, while customer, lines and amounts are cleared.
    QCOMPARE(form->dtpYeWuRiQi->date(), QDate(2011, 2, 27));
    // The price rule stays; the amounts read 0 again.
    QCOMPARE(form->CbbZiDonDanJia->currentText(), QStringLiteral("上次单价"));
    QCOMPARE(form->EdtYouHuiJinE->text(), QStringLiteral("0"));
    QCOMPARE(form->EdtYiSouJinE->text(), QStringLiteral("0"));
    QCOMPARE(form->EdtYuSuFeiYon->text(), QStringLiteral("0"));
    QCOMPARE(form->EdtDanJuJinE->text(), QStringLiteral("0.00"));
    // A fresh note: cancelling it asks nothing.
    QVERIFY(!form->IsModified());

    // A failed audit says so; the note stays saved.
    fillCustomer();
    // The same editor saves a second note. failNext makes only the next smDjSh fail, so the save
    // message is followed by the audit-failure message ending in the server's text.
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    remote->failNext(QStringLiteral("此单据已作废！"), QStringLiteral("smDjSh"));
    boxes->shown.clear();
    form->btnBaoCunSh->click();
    QCOMPARE(
        boxes->texts(),
        (QStringList{QStringLiteral("保存成功！"),
                     QStringLiteral("单据已保存成功，但审核时失败！如需审核请到单据管理窗口找到"
                                    "本单据进行审核。错误：此单据已作废！")}));
}

// 50×2 = 100.00. Finishing the discount edit reformats 10.5 as 10.50 and sets the receivable to
// 100 − 10.50 = 89.50. An emptied received amount becomes 0.00.
void TstFrmSonHuoDanXinXi::discountGivesTheReceivable()
{
    open(TFrmDanJuXinXiBase::ModeAdd);
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("50"), QStringLiteral("2"));
    QCOMPARE(form->EdtDanJuJinE->text(), QStringLiteral("100.00"));
    form->EdtYouHuiJinE->setText(QStringLiteral("10.5"));
    emit form->EdtYouHuiJinE->editingFinished();
    QCOMPARE(form->EdtYouHuiJinE->text(), QStringLiteral("10.50"));
    QCOMPARE(form->EdtYinSouJinE->text(), QStringLiteral("89.50"));
    form->EdtYiSouJinE->setText(QString());
    emit form->EdtYiSouJinE->editingFinished();
    QCOMPARE(form->EdtYiSouJinE->text(), QStringLiteral("0.00"));
}

// Each row names an amount edit by object name, a text its validator refuses when typed, and the
// message shown when that text is set directly and then finished or saved.
void TstFrmSonHuoDanXinXi::amountEditsKeepWhatCannotBeKept_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters in 已收金额") << "EdtYiSouJinE"
                                         << "abc"
                                         << "已收金额：请输入正确的数字类型！";
    QTest::newRow("negative 优惠金额") << "EdtYouHuiJinE"
                                       << "-5"
                                       << "优惠金额：数值超出允许范围：不能小于0！";
    QTest::newRow("运费 beyond the column")
        << "EdtYuSuFeiYon"
        << "100000000000000"
        << "运费：数值超出允许范围：不能大于99999999999999.9999！";
}

void TstFrmSonHuoDanXinXi::amountEditsKeepWhatCannotBeKept()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    open(TFrmDanJuXinXiBase::ModeAdd);
    // Looked up by object name, so renaming an edit breaks its row here.
    auto* e = form->findChild<QLineEdit*>(edit);
    QVERIFY(e != nullptr);
    // Typed, none of these get in.
    e->clear();
    // Typed keys pass through the edit's validator, so at least part of the text must be refused.
    QTest::keyClicks(e, text);
    QVERIFY(e->text() != text);
    // Put there otherwise, they stay as they are, with the reason.
    e->setText(text);
    // Emitted by hand because setText alone does not finish editing.
    emit e->editingFinished();
    QCOMPARE(e->text(), text);
    QCOMPARE(boxes->texts(), QStringList{message});
    fillCustomer();
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    boxes->shown.clear();
    remote->clearCalls();
    // The same message blocks the save, and no smDjbcA call is recorded.
    form->btnBaoCun->click();
    QCOMPARE(boxes->texts(), QStringList{message});
    QVERIFY(remote->callsOf(QStringLiteral("smDjbcA")).isEmpty());
}

// 50×2 = 100.00 and a discount of 100.01 exceeds it by one cent. The refusal comes at save time
// and quotes the note amount with two decimals.
void TstFrmSonHuoDanXinXi::discountBeyondTheAmountIsRefused()
{
    open(TFrmDanJuXinXiBase::ModeAdd);
    fillCustomer();
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("50"), QStringLiteral("2"));
    form->EdtYouHuiJinE->setText(QStringLiteral("100.01"));
    remote->clearCalls();
    boxes->shown.clear();
    form->btnBaoCun->click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("优惠金额不能大于单据金额100.00！")});
    QVERIFY(remote->callsOf(QStringLiteral("smDjbcA")).isEmpty());
}

void TstFrmSonHuoDanXinXi::hugeQuantityShowsNoWrappedTotal()
{
    open(TFrmDanJuXinXiBase::ModeAdd);
    fillCustomer();
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("12.50"), QStringLiteral("99999999999999"));
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral(
                                 "第1行金额（数量×单价）数值超出允许范围：不能大于99999999999999."
                                 "9999！")});
    QVERIFY(!form->EdtDanJuJinE->text().contains(QStringLiteral("922337203685477")));
    QCOMPARE(form->Lines().Cell(1, QStringLiteral("数量")), QStringLiteral("99999999999999"));
    remote->clearCalls();
    form->btnBaoCun->click();
    QVERIFY(remote->callsOf(QStringLiteral("smDjbcA")).isEmpty());
}

// mode is passed raw to open(). Rows with mode 2 open without a note number, and the others load
// L1. answer is what the discard question returns. asked says whether the question appears, and
// closed whether the editor is hidden afterwards.
void TstFrmSonHuoDanXinXi::cancelAsksOnlyAfterChanges_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("change");  // "", "customer", "line", "date"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("new note untouched") << 2 << "" << int(kIdNo) << false << true;
    QTest::newRow("customer typed, kept") << 2 << "customer" << int(kIdNo) << true << false;
    QTest::newRow("customer typed, given up") << 2 << "customer" << int(kIdYes) << true << true;
    QTest::newRow("a line typed") << 2 << "line" << int(kIdNo) << true << false;
    QTest::newRow("date changed") << 2 << "date" << int(kIdNo) << true << false;
    QTest::newRow("loaded note untouched") << 4 << "" << int(kIdNo) << false << true;
    QTest::newRow("loaded note changed") << 4 << "customer" << int(kIdNo) << true << false;
    QTest::newRow("view mode") << 1 << "" << int(kIdNo) << false << true;
}

void TstFrmSonHuoDanXinXi::cancelAsksOnlyAfterChanges()
{
    QFETCH(int, mode);
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    remote->answer(kLoadColumns + QStringLiteral(" where lsh = 'L1'"), header("L1"));
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from shdcb ")); },
                   lines());
    // Only mode 2 opens without an lsh; the other modes load the answered L1 note.
    open(std::uint8_t(mode), mode == 2 ? QString() : QStringLiteral("L1"));
    QVERIFY(form->isVisible());
    if (change == u"customer")
        form->EdtKeHuMin->setText(QStringLiteral("西方贸易"));
    else if (change == u"line")
        typeLine(2, QStringLiteral("螺母"), QStringLiteral("1"), QStringLiteral("1"));
    else if (change == u"date")
        form->dtpYeWuRiQi->setDate(form->dtpYeWuRiQi->date().addDays(-1));
    // Captures the boxes shown during the cancel and answers them with this row's answer instead
    // of the session's Yes.
    const BoxRecorder question(answer);
    form->btnQuXiao->click();
    QCOMPARE(question.texts(),
             asked ? QStringList{QStringLiteral("数据已修改，是否放弃修改？")} : QStringList());
    QCOMPARE(!form->isVisible(), closed);
}

// Without the audit right, no smDjSh is sent and the failure names the missing right. An empty
// server reply gives a generic reason. print picks the save-audit-print button, which must print
// nothing after a failed audit.
void TstFrmSonHuoDanXinXi::auditFailureAfterTheSave_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("no audit right") << false << false << ""
                                    << "当前用户没有“送货单审核”权限！";
    QTest::newRow("no audit right, printing") << false << true << ""
                                              << "当前用户没有“送货单审核”权限！";
    QTest::newRow("empty reply") << true << false << ""
                                 << "服务器未说明原因。";
    QTest::newRow("empty reply, printing") << true << true << ""
                                           << "服务器未说明原因。";
    QTest::newRow("server's text") << true << true << "此单据已作废！"
                                   << "此单据已作废！";
}

void TstFrmSonHuoDanXinXi::auditFailureAfterTheSave()
{
    QFETCH(bool, right);
    QFETCH(bool, print);
    QFETCH(QString, reply);
    QFETCH(QString, error);
    open(TFrmDanJuXinXiBase::ModeAdd);
    form->chkAfterSaveAdd->setChecked(false);
    fillCustomer();
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    if (!right) {
        // QuanXian holds one character per right; every position is '1' except the audit right,
        // whose 1-based index is set to '0'.
        QString qx(QxCount, QLatin1Char('1'));
        qx[QxDjSenHe - 1] = QLatin1Char('0');
        CurrentUser().QuanXian = qx;
    } else {
        remote->failNext(reply, QStringLiteral("smDjSh"));
    }
    boxes->shown.clear();
    remote->clearCalls();
    (print ? form->btnBaoCunShDy : form->btnBaoCunSh)->click();
    // The save is sent in every row; the audit call is only sent when the user has the right.
    QCOMPARE(remote->callsOf(QStringLiteral("smDjbcA")).size(), 1);
    QCOMPARE(remote->callsOf(QStringLiteral("smDjSh")).size(), right ? 1 : 0);
    QCOMPARE(boxes->texts(),
             (QStringList{QStringLiteral("保存成功！"),
                          QStringLiteral("单据已保存成功，但审核时失败！如需审核请到单据管理窗口找"
                                         "到本单据进行审核。错误：") +
                              error}));
    // Nothing is printed for a note that is not audited.
    QVERIFY(remote->callsOf(QStringLiteral("smGetSj2")).isEmpty());
    // With the continue box unchecked, the editor closes even though the audit failed.
    QVERIFY(!form->isVisible());
}

// SaveErrorText maps server replies. The two known foreign keys get their own messages, and an
// unknown one is lower-cased behind the save-failed prefix. The unique key on the number reports a
// duplicate, the changed-meanwhile text passes through unchanged, and any other text gets the
// prefix.
void TstFrmSonHuoDanXinXi::saveErrors_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unknown handler")
        << "violation of FOREIGN KEY constraint FK_SHDZB_JSR_YGZL on table ygzl"
        << "经手人不存在！";
    QTest::newRow("unknown partner")
        << "violation of FOREIGN KEY constraint FK_SHDZB_KHMC_WLDWZL on table wldwzl"
        << "往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！";
    QTest::newRow("other foreign key") << "violation of FOREIGN KEY constraint FK_X on table X"
                                       << "保存到数据库失败！violation of foreign key constraint "
                                          "fk_x on table x";
    QTest::newRow("number taken")
        << "violation of PRIMARY or UNIQUE KEY constraint \"UQ_SHDZB_DJBH\""
        << "单据编号重复！";
    QTest::newRow("changed meanwhile")
        << QString::fromUtf8(kNoteChangedByOther) << QString::fromUtf8(kNoteChangedByOther);
    QTest::newRow("audited") << "此单据已审核，如需修改请先反审本单！"
                             << "保存到数据库失败！此单据已审核，如需修改请先反审本单！";
}

void TstFrmSonHuoDanXinXi::saveErrors()
{
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    // Static, so no editor is needed.
    QCOMPARE(TFrmDanJuXinXiBase::SaveErrorText(reply), shown);
}

// View mode hides both save buttons and the continue box, turns the third button into a print
// button, and makes every line edit and the grid read-only. The picker buttons then send nothing
// and leave no modal dialog open.
void TstFrmSonHuoDanXinXi::viewModeOnlyPrints()
{
    remote->answer(kLoadColumns + QStringLiteral(" where lsh = 'L1'"), header("L1"));
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from shdcb ")); },
                   lines());
    open(TFrmDanJuXinXiBase::ModeView, QStringLiteral("L1"));
    QCOMPARE(form->windowTitle(), QStringLiteral("送货单信息 @ 查看"));
    QVERIFY(!form->btnBaoCun->isVisible());
    QVERIFY(!form->btnBaoCunSh->isVisible());
    QVERIFY(!form->chkAfterSaveAdd->isVisible());
    QCOMPARE(form->btnBaoCunShDy->text(), QStringLiteral("打印"));
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
    QVERIFY(form->Lines().IsReadOnly());
    remote->clearCalls();
    form->btnKeHu->click();
    form->btnJinSouRen->click();
    form->btnCenYun->click();
    QVERIFY(remote->calls().isEmpty());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TstFrmSonHuoDanXinXi::wrongModeAndMissingNote()
{
    // Mode 3 matches no mode the editor accepts: it reports the error and closes itself.
    open(3);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("载入参数选项错误！")});
    QTRY_VERIFY(!form->isVisible());

    boxes->shown.clear();
    MemDataSet none = header(QStringLiteral("X"));
    // clearRows keeps the columns but leaves no row, so loading GONE finds nothing and the editor
    // closes with the not-found message.
    none.clearRows();
    remote->answer(kLoadColumns + QStringLiteral(" where lsh = 'GONE'"), none);
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from shdcb ")); },
                   lines());
    open(TFrmDanJuXinXiBase::ModeEdit, QStringLiteral("GONE"));
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("此记录在数据库中不存在！")});
}

// Enter on an empty customer opens the partner picker, whose first select reads the partner
// categories. With a name present, Enter moves focus on instead.
void TstFrmSonHuoDanXinXi::enterOnAnEmptyCustomerOpensThePicker()
{
    open(TFrmDanJuXinXiBase::ModeAdd);
    form->activateWindow();
    form->EdtKeHuMin->setFocus();
    remote->clearCalls();
    // The partner list opens (and, with nothing to show here, closes again).
    QTest::keyClick(form->EdtKeHuMin, Qt::Key_Return);
    QVERIFY(!remote->calls().isEmpty());
    QCOMPARE(remote->calls().first().statements.value(0),
             QStringLiteral("select lbbh, lbmc, flbh from wldwfl order by cc asc"));

    form->EdtKeHuMin->setText(QStringLiteral("东方贸易"));
    form->EdtKeHuMin->setFocus();
    QTest::keyClick(form->EdtKeHuMin, Qt::Key_Return);
    QVERIFY(!form->EdtKeHuMin->hasFocus());
}

void TstFrmSonHuoDanXinXi::everyHeaderFieldIsLoadedAndSavedByItsColumn()
{
    // Every field with a value of its own, so that a field shown in another field's edit, or
    // saved under another column, cannot go unnoticed.
    // The amounts as the lines (25) and the discount make them.
    QHash<QString, QString> stored{{QStringLiteral("ysfy"), QStringLiteral("7")},
                                   {QStringLiteral("djje"), QStringLiteral("25")},
                                   {QStringLiteral("yisje"), QStringLiteral("4")},
                                   {QStringLiteral("yhje"), QStringLiteral("3")},
                                   {QStringLiteral("yinsje"), QStringLiteral("22")}};
    // Each text field gets a distinct "v-column" value. Each amount field must already be one of
    // the five preset ones, so an amount field added to NoteHeaderFields fails here until it is
    // given a value.
    for (const NoteHeaderField& f : NoteHeaderFields()) {
        if (f.kind == NoteFieldKind::Text)
            stored.insert(QLatin1String(f.column), QStringLiteral("v-") + QLatin1String(f.column));
        else if (f.kind == NoteFieldKind::Amount)
            QVERIFY(stored.contains(QLatin1String(f.column)));
    }
    MemDataSet ds;
    QVariantList row;
    // QHash order is arbitrary, but each field and its value are appended in the same step, so the
    // row stays aligned with its columns.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        FieldDef f;
        f.name = it.key();
        f.type = FieldType::String;
        ds.addField(f);
        row << it.value();
    }
    // ywrq and bbh need real types: a date for the unpadded date literal, and bbh = 4 for the
    // update's guard.
    for (const auto& [name, type, value] :
         {std::tuple{"ywrq", FieldType::Date, QVariant(QDate(2011, 2, 27))},
          std::tuple{"bbh", FieldType::Int32, QVariant(4)}}) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        ds.addField(f);
        row << value;
    }
    ds.appendRow(row);
    remote->answer(kLoadColumns + QStringLiteral(" where lsh = 'L1'"), ds);
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from shdcb ")); },
                   lines());
    open(TFrmDanJuXinXiBase::ModeEdit, QStringLiteral("L1"));
    remote->clearCalls();
    form->btnBaoCun->click();
    const QList<FakeRemote::Call> saves = remote->callsOf(QStringLiteral("smDjbcU"));
    QCOMPARE(saves.size(), 1);
    const QString update = saves.first().statements.value(0);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const NoteHeaderField* f = FindNoteHeaderField(it.key());
        QVERIFY(f != nullptr);
        if (qstrcmp(f->column, "czy") == 0)
            continue;  // who saves, not what was read
        // Amounts are expected with two decimals ("7" becomes 7.00), and text values are quoted.
        const QString literal = f->kind == NoteFieldKind::Amount
                                    ? it.value() + QStringLiteral(".00")
                                    : QStringLiteral("'%1'").arg(it.value());
        const QString assignment = it.key() + QStringLiteral(" = ") + literal;
        QVERIFY2(update.contains(assignment),
                 qPrintable(assignment + QStringLiteral(" in ") + update));
    }
    QVERIFY2(update.contains(QStringLiteral("czy = '%1'").arg(CurrentUser().Name)),
             qPrintable(update));
    QVERIFY2(update.contains(QStringLiteral("ywrq = '2011-2-27'")), qPrintable(update));
}

void TstFrmSonHuoDanXinXi::optionsAreKeptForTheNextEditor()
{
    // The base's option, the family's and the kind's, each written on closing and read by the
    // next editor.
    open(TFrmDanJuXinXiBase::ModeAdd);
    // The defaults this test expects on the first open: continue after save checked, ChkWldw
    // unchecked.
    QVERIFY(form->chkAfterSaveAdd->isChecked());
    QVERIFY(!form->ChkWldw->isChecked());
    form->chkAfterSaveAdd->setChecked(false);
    form->ChkWldw->setChecked(true);
    form->CbbZiDonDanJia->setCurrentIndex(3);
    // Should cancelling ask about the changed options, the session's default Yes lets the editor
    // close, which writes the options.
    form->btnQuXiao->click();
    QTRY_VERIFY(!form->isVisible());

    open(TFrmDanJuXinXiBase::ModeAdd);
    QVERIFY(!form->chkAfterSaveAdd->isChecked());
    QVERIFY(form->ChkWldw->isChecked());
    QCOMPARE(form->CbbZiDonDanJia->currentIndex(), 3);
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstFrmSonHuoDanXinXi)
#include "tst_frmsonhuodanxinxi.moc"
