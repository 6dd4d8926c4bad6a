// The actions of the delivery-note list against the recording fake server: rights, questions,
// input boxes, the exact remote calls, the editor's opening and the print refusals.

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include "boxrecorder.h"
#include "client/core/clientcontext.h"
#include "client/core/pagedlist.h"
#include "client/core/pagehost.h"
#include "client/documents/documentwindows.h"
#include "client/documents/frmdayinwindows.h"
#include "client/documents/frmpiliangjiezang.h"
#include "client/documents/frmsonhuodanguanli.h"
#include "client/documents/frmsonhuodanxinxi.h"
#include "fakesession.h"
#include "printfixture.h"
#include "shared/contract.h"
#include "shared/inicaozuo.h"
#include "shared/widgets/my_dlgbox.h"
#include "whenmodal.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::Decimal;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// The keys of the two rows init loads; kOpen is the row selected before every test.
const QString kOpen = QStringLiteral("20110301000000001");     // not audited
const QString kAudited = QStringLiteral("20110302000000002");  // audited by 张三

using Action = void (TFrmDanJuGuanLiBase::*)();

struct NamedAction {
    const char* name;
    Action run;
};

// Lets the _data rows name an action as text and one test body run it; a name missing from here
// makes ActionNamed return nullptr, which the tests call through without a check.
const NamedAction kActions[] = {
    {"ChaKan", &TFrmDanJuGuanLiBase::ChaKan},
    {"TianJia", &TFrmDanJuGuanLiBase::TianJia},
    {"XiuGai", &TFrmDanJuGuanLiBase::XiuGai},
    {"ZuoFei", &TFrmDanJuGuanLiBase::ZuoFei},
    {"HuiFu", &TFrmDanJuGuanLiBase::HuiFu},
    {"SenHe", &TFrmDanJuGuanLiBase::SenHe},
    {"FanSen", &TFrmDanJuGuanLiBase::FanSen},
    {"ShanChu", &TFrmDanJuGuanLiBase::ShanChu},
    {"DaYin", &TFrmDanJuGuanLiBase::DaYin},
    {"XiuGaiYiSouJinE", &TFrmDanJuGuanLiBase::XiuGaiYiSouJinE},
    {"XiuGaiYouHuiJinE", &TFrmDanJuGuanLiBase::XiuGaiYouHuiJinE},
    {"PiLiangJieZang", &TFrmDanJuGuanLiBase::PiLiangJieZang},
};

Action ActionNamed(const QString& name)
{
    for (const NamedAction& a : kActions)
        if (name == QLatin1String(a.name))
            return a.run;
    return nullptr;
}

// Adds one column; scale only matters for the Decimal columns, which notes gives four places.
void addField(MemDataSet& ds, const char* name, FieldType type, int scale = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.scale = scale;
    ds.addField(f);
}

// Header rows as the view gives them.
MemDataSet notes(const QList<QVariantList>& rows)
{
    // The column order must match the value order in note(): four strings, the date, yx, then five
    // amounts.
    MemDataSet ds;
    for (const char* name : {"lsh", "djbh", "khmc", "sh"})
        addField(ds, name, FieldType::String);
    addField(ds, "ywrq", FieldType::Date);
    addField(ds, "yx", FieldType::Int16);
    for (const char* name : {"djje", "yhje", "yinsje", "yisje", "ysye"})
        addField(ds, name, FieldType::Decimal, 4);
    for (const QVariantList& r : rows)
        ds.appendRow(r);
    return ds;
}

QVariantList note(const QString& lsh, const char* djbh, const QVariant& sh, int yx = 1)
{
    // As the view reads NUMERIC(18,4): 90.0000.
    const auto money = [](std::int64_t cents) {
        // Takes hundredths and multiplies by 100 to reach scale 4, e.g. money(9000) gives
        // Decimal(900000, 4), 90.0000.
        return QVariant::fromValue(Decimal(cents * 100, 4));
    };
    // Values in column order: djje 100.00, yhje 10.00, yinsje 90.00, yisje 0 and ysye 90.00; the
    // 90.00, 10.00 and 100.00 in the expected prompts and messages all come from these.
    return {lsh,
            QString::fromUtf8(djbh),
            QStringLiteral("东方贸易"),
            sh,
            QDate(2011, 3, 1),
            yx,
            money(10000),
            money(1000),
            money(9000),
            money(0),
            money(9000)};
}

// A one-column, one-row data set, used for the count, the detail line and similar single answers.
MemDataSet single(const char* name, FieldType type, const QVariant& value)
{
    MemDataSet ds;
    addField(ds, name, type);
    ds.appendRow({value});
    return ds;
}

// Every right on, with one 1-based position turned off: position 8 clears index 7; 0 or less
// leaves all rights on.
QString permissionsWithout(int position)
{
    QString qx(QxCount, QLatin1Char('1'));
    if (position > 0)
        qx[position - 1] = QLatin1Char('0');
    return qx;
}

// The main window as far as the list needs it: where editors become pages.
class PageHost : public QWidget, public TPageHost {
public:
    // The tab hooks do nothing; only OpenChildPage matters, recording each editor handed over as a
    // page.
    void tsAdd(const QString&, const QString&) override {}
    void TsActive(const QString&) override {}
    void TsFree(const QString&) override {}
    void OpenChildPage(TFrmBase* form) override { pages.append(form); }
    // QPointer, so an editor deleted after it was recorded reads as null instead of dangling.
    QList<QPointer<TFrmBase>> pages;
};

// What runWithEditor copies out of the editor before it closes it: display mode, key, the handle
// to notify, the modal flag and the Qt parent.
struct EditorSeen {
    bool opened = false;
    int mode = 0;
    QString lsh;
    std::uint32_t cmdForm = 0;
    bool modal = false;
    QObject* owner = nullptr;
};

}  // namespace

class TstDanJuGuanLiActions : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedWithoutTheRight_data();
    void refusedWithoutTheRight();
    void refusedWithoutARow_data();
    void refusedWithoutARow();
    void stateCalls_data();
    void stateCalls();
    void failuresAddTheServersText_data();
    void failuresAddTheServersText();
    void deleteAnsweredNoSendsNothing();
    void receivedAmount_data();
    void receivedAmount();
    void discount_data();
    void discount();
    void discountFailureAddsTheServersText();
    void batchSettlement_data();
    void batchSettlement();
    void batchSettlementCancelledOrFailed();
    void deletingAnAuditedNoteIsRefusedFirst();
    void editorAsDialog_data();
    void editorAsDialog();
    void editorAsPage();
    void editingAnAuditedNoteIsRefused();
    void printChecks_data();
    void printChecks();

private:
    void openList(const MemDataSet& page);
    void select(const QString& lsh);
    QString openSql(const QString& lsh) const;
    // Runs the action with the editor closed as soon as it opens; what it saw.
    EditorSeen runWithEditor(Action action);
    // Answers the next input boxes with the texts in turn ("<cancel>" cancels); collects their
    // prompts and defaults.
    void answerInputs(const QStringList& texts, QStringList* prompts, QStringList* presets);

    // Rebuilt by openList; cleanup resets it before endSession, so the list is destroyed while its
    // session still exists.
    std::unique_ptr<TFrmSonHuoDanGuanLi> list;
};

void TstDanJuGuanLiActions::initTestCase()
{
    RegisterDocumentWindows();
}

void TstDanJuGuanLiActions::init()
{
    // Every message box is answered Yes unless a test puts its own BoxRecorder in place.
    QVERIFY(startSession({.boxAnswer = kIdYes}));
    // Two amount decimals, which gives the 90.00 style the expected texts use.
    XtszInfo().JinEXiaoSu = 2;
    InstallDefaultTemplates();

    // The date range the list asks for while it opens.
    remote->answer(QStringLiteral("select max(ywrq) as maxVar, min(ywrq) as MinVar from shdzbst"),
                   [] {
                       MemDataSet ds;
                       addField(ds, "maxVar", FieldType::Date);
                       addField(ds, "MinVar", FieldType::Date);
                       ds.appendRow({QDate(2011, 3, 2), QDate(2011, 3, 1)});
                       return ds;
                   }());
    // Any detail query gets one line.
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from shdcb ")); },
                   single("spmc", FieldType::String, QStringLiteral("螺丝")));
    // The header of one note, for the editor and for the refresh of a write.
    remote->answer(
        [](const QString& s) { return s.contains(QStringLiteral(" from shdzbst where lsh = ")); },
        notes({note(kOpen, "A001", QVariant())}));
    // kOpen with no sh value and kAudited with sh set, the difference the audited refusals test.
    openList(
        notes({note(kOpen, "A001", QVariant()), note(kAudited, "A002", QStringLiteral("张三"))}));
    select(kOpen);
    // Cleared after the opening queries and boxes, so each test sees only what its own action
    // causes.
    remote->clearCalls();
    boxes->shown.clear();
}

void TstDanJuGuanLiActions::cleanup()
{
    // Hosts are locals of the test functions; left set, the next test would reach a destroyed
    // host.
    TFrmBase::SetPageHost(nullptr);
    list.reset();
    endSession();
}

// The count and page answers go in before the list exists because ChuShiZhi queries them; the
// count is the page's own row count, so paging agrees with the rows.
void TstDanJuGuanLiActions::openList(const MemDataSet& page)
{
    remote->answer(
        [](const QString& s) { return s.startsWith(QStringLiteral("select count(*) as jls")); },
        single("jls", FieldType::Int32, page.rowCount()));
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" rows ")); }, page);
    list = std::make_unique<TFrmSonHuoDanGuanLi>(*dm);
    // Closing the window then never deletes a widget the unique_ptr still owns.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->ChuShiZhi();
    list->show();
    // QTRY_COMPARE spins the event loop, since the rows may arrive only after a few turns.
    QTRY_COMPARE(list->ClientDataSetZb().rowCount(), page.rowCount());
    QVERIFY(list->isVisible());
}

void TstDanJuGuanLiActions::select(const QString& lsh)
{
    // A failing QVERIFY here returns from this helper only; the calling test goes on.
    QVERIFY(list->List().SelectKey(lsh));
    QCOMPARE(list->List().CurrentKey(), lsh);
}

// The statement the list sends to reread one note: the Zbzd select list plus the quoted key;
// refresh and print statements are compared against this text.
QString TstDanJuGuanLiActions::openSql(const QString& lsh) const
{
    return list->Zbzd.GetSql() + QStringLiteral(" from shdzbst where lsh = '") + lsh +
           QLatin1Char('\'');
}

EditorSeen TstDanJuGuanLiActions::runWithEditor(Action action)
{
    // The handler's copy and this function share one EditorSeen, so what the handler records is
    // what is returned.
    auto seen = std::make_shared<EditorSeen>();
    whenModal<TFrmSonHuoDanXinXi>([seen](TFrmSonHuoDanXinXi* editor) {
        seen->opened = true;
        seen->mode = editor->DanJuXianShiFangShi;
        seen->lsh = editor->fLSH;
        seen->cmdForm = editor->CmdFormHwnd;
        seen->modal = editor->fIsShowModal;
        seen->owner = editor->parent();
        // Closing ends the modal run, so the action returns to the caller.
        editor->close();
    });
    (list.get()->*action)();
    return *seen;
}

void TstDanJuGuanLiActions::answerInputs(const QStringList& texts, QStringList* prompts,
                                         QStringList* presets)
{
    // The chain ends when no texts remain; no handler is installed for a box beyond them.
    if (texts.isEmpty())
        return;
    const QString text = texts.first();
    const QStringList rest = texts.mid(1);
    // Captures by value, because the handler runs later, when the box opens.
    whenModal<InputBox>([this, text, rest, prompts, presets](InputBox* box) {
        QStringList labels;
        for (const QLabel* l : box->findChildren<QLabel*>())
            labels << l->text();
        // All labels of the box joined with '|', which for these boxes is the prompt text.
        prompts->append(labels.join(QLatin1Char('|')));
        presets->append(box->text());
        // A box that stays open comes again once this one has closed.
        answerInputs(rest, prompts, presets);
        // "<cancel>" rejects without typing; any other text replaces the preset and accepts.
        if (text == u"<cancel>") {
            box->reject();
            return;
        }
        box->findChild<QLineEdit*>()->setText(text);
        box->accept();
    });
}

// ---------------------------------------------------------------- refusals

void TstDanJuGuanLiActions::refusedWithoutTheRight_data()
{
    // position is the 1-based right cleared; word is the right's name inside the refusal message.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("word");
    QTest::newRow("add") << "TianJia" << 8 << "添加";
    QTest::newRow("edit") << "XiuGai" << 9 << "修改";
    QTest::newRow("void") << "ZuoFei" << 14 << "作废";
    QTest::newRow("restore") << "HuiFu" << 15 << "恢复";
    QTest::newRow("delete") << "ShanChu" << 10 << "删除";
    QTest::newRow("audit") << "SenHe" << 11 << "审核";
    QTest::newRow("unaudit") << "FanSen" << 12 << "反审";
    QTest::newRow("print") << "DaYin" << 13 << "打印";
    QTest::newRow("received") << "XiuGaiYiSouJinE" << 16 << "已收金额修改";
    QTest::newRow("discount") << "XiuGaiYouHuiJinE" << 17 << "优惠金额修改";
    // Refused before its form is filled in.
    QTest::newRow("batch settlement") << "PiLiangJieZang" << 18 << "批量结账";
}

void TstDanJuGuanLiActions::refusedWithoutTheRight()
{
    QFETCH(QString, action);
    QFETCH(int, position);
    QFETCH(QString, word);
    CurrentUser().QuanXian = permissionsWithout(position);
    // Printing asks for its template before it tests the right.
    if (action == QLatin1String("DaYin"))
        PreviewNextChoice();
    (list.get()->*ActionNamed(action))();
    // Exactly one box and no remote call, so the refusal comes before any query.
    QCOMPARE(boxes->texts(),
             QStringList{QStringLiteral("当前用户没有“送货单") + word + QStringLiteral("”权限！")});
    QVERIFY(remote->calls().isEmpty());
}

void TstDanJuGuanLiActions::refusedWithoutARow_data()
{
    QTest::addColumn<QString>("action");
    for (const char* a : {"ChaKan", "XiuGai", "ZuoFei", "HuiFu", "SenHe", "FanSen", "ShanChu",
                          "DaYin", "XiuGaiYiSouJinE", "XiuGaiYouHuiJinE"})
        QTest::newRow(a) << QString::fromLatin1(a);
}

void TstDanJuGuanLiActions::refusedWithoutARow()
{
    QFETCH(QString, action);
    // Reopened on an empty page, so no row is current for the action.
    list.reset();
    openList(notes({}));
    remote->clearCalls();
    boxes->shown.clear();
    (list.get()->*ActionNamed(action))();
    // The same message for every action that needs a row; TianJia and PiLiangJieZang are not
    // listed here.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("当前没有可供操作的记录！")});
    QVERIFY(remote->calls().isEmpty());
}

// ---------------------------------------------------------------- remote calls

void TstDanJuGuanLiActions::stateCalls_data()
{
    // method and flag are what the server receives, needQx the right position sent along, command
    // the message ID, refreshes whether a reread statement travels with the call.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("needQx");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("refreshes");
    QTest::addColumn<QString>("success");
    QTest::newRow("void") << "ZuoFei"
                          << "smDjZfHf" << false << 14 << 1135 << true << "单据作废成功！";
    QTest::newRow("restore") << "HuiFu"
                             << "smDjZfHf" << true << 15 << 1135 << true << "单据恢复成功！";
    QTest::newRow("audit") << "SenHe"
                           << "smDjSh" << true << 11 << 1135 << true << "单据审核成功！";
    QTest::newRow("unaudit") << "FanSen"
                             << "smDjSh" << false << 12 << 1135 << true << "单据反审成功！";
    QTest::newRow("delete") << "ShanChu"
                            << "smDjSc" << false << 10 << 1136 << false << "单据删除成功！";
}

void TstDanJuGuanLiActions::stateCalls()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    QFETCH(bool, flag);
    QFETCH(int, needQx);
    QFETCH(int, command);
    QFETCH(bool, refreshes);
    QFETCH(QString, success);
    // Only the right the action needs: the server is told the same position.
    QString qx(QxCount, QLatin1Char('0'));
    // The position is 1-based, so 14 sets index 13 and every other right stays off.
    qx[needQx - 1] = QLatin1Char('1');
    CurrentUser().QuanXian = qx;

    (list.get()->*ActionNamed(action))();
    const QList<FakeRemote::Call> calls = remote->calls();
    // Exactly one call: nothing is reread or asked before the write.
    QCOMPARE(calls.size(), 1);
    const FakeRemote::Call& c = calls.first();
    QCOMPARE(c.method, method);
    QCOMPARE(c.table, QStringLiteral("shdzb"));
    QCOMPARE(c.lsh, kOpen);
    QCOMPARE(c.flag, flag);
    QCOMPARE(int(c.needQx), needQx);
    // Writes that keep the note ask for it to be reread with openSql; the delete row sends none.
    QCOMPARE(c.openStatements, refreshes ? QStringList{openSql(kOpen)} : QStringList());
    QCOMPARE(c.cmd.MessageID, command);
    QCOMPARE(c.cmd.Par1.toString(), QStringLiteral("shdzbst"));
    // Par2 carries the key only with the record-deleted command.
    QCOMPARE(c.cmd.Par2.toString(), command == CmdRecordDeleted ? kOpen : QString());
    QCOMPARE(c.cmd.CtrlFormHandle, list->Handle());
    // The last box, since an earlier one may be the confirmation the session answered Yes.
    QCOMPARE(boxes->texts().last(), success);
}

void TstDanJuGuanLiActions::failuresAddTheServersText_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("failure");
    QTest::newRow("void") << "ZuoFei"
                          << "smDjZfHf"
                          << "单据作废失败！";
    QTest::newRow("restore") << "HuiFu"
                             << "smDjZfHf"
                             << "单据恢复失败！";
    QTest::newRow("audit") << "SenHe"
                           << "smDjSh"
                           << "单据审核失败！";
    QTest::newRow("unaudit") << "FanSen"
                             << "smDjSh"
                             << "单据反审失败！";
    QTest::newRow("delete") << "ShanChu"
                            << "smDjSc"
                            << "单据删除失败！";
}

void TstDanJuGuanLiActions::failuresAddTheServersText()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    QFETCH(QString, failure);
    // The next call of that method fails with this text; one server text for all rows shows it is
    // appended after each action's own failure message.
    remote->failNext(QStringLiteral("单据已审核，不能作废！"), method);
    (list.get()->*ActionNamed(action))();
    QCOMPARE(boxes->texts().last(), failure + QStringLiteral("单据已审核，不能作废！"));
}

void TstDanJuGuanLiActions::deleteAnsweredNoSendsNothing()
{
    // Answers the delete confirmation No.
    const BoxRecorder no(kIdNo);
    list->ShanChu();
    QCOMPARE(no.texts(),
             QStringList{QStringLiteral("此操作将彻底从数据库中删除本单据，不可恢复！！！")});
    QCOMPARE(no.shown.first().kind, BoxKind::YesNo);
    QVERIFY(remote->calls().isEmpty());
}

void TstDanJuGuanLiActions::receivedAmount_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QStringList>("typed");  // one per box; "<cancel>" cancels it
    QTest::addColumn<bool>("confirm");       // the answer to a question
    QTest::addColumn<QString>("written");    // empty: nothing sent
    QTest::addColumn<QStringList>("messages");
    const QString ok = QStringLiteral("修改已收金额成功！");
    const QString notANumber = QStringLiteral("请输入正确的数字类型！");
    const QString overpaid = QStringLiteral("已收金额100.00大于应收金额90.00，确定要保存吗？");
    // 12.346 becomes 12.35 with two decimals, 0.125 becomes 0.13 because halves go away from zero,
    // and with no decimals 12.5 becomes 13.
    QTest::newRow("rounded up") << 2 << QStringList{"12.346"} << true << "12.35" << QStringList{ok};
    QTest::newRow("half away from zero")
        << 2 << QStringList{"0.125"} << true << "0.13" << QStringList{ok};
    QTest::newRow("trimmed, extended")
        << 2 << QStringList{" 7 "} << true << "7.00" << QStringList{ok};
    QTest::newRow("no decimals") << 0 << QStringList{"12.5"} << true << "13" << QStringList{ok};
    QTest::newRow("the whole receivable")
        << 2 << QStringList{"90"} << true << "90.00" << QStringList{ok};
    // Each typed entry after the first answers the box reopened after a refusal.
    QTest::newRow("negative refused, corrected")
        << 2 << QStringList{"-1.5", "5"} << true << "5.00"
        << QStringList{QStringLiteral("数值超出允许范围：不能小于0！"), ok};
    QTest::newRow("letters keep the box open")
        << 2 << QStringList{"12a", "<cancel>"} << true << "" << QStringList{notANumber};
    // The comma makes 1,000 no number; 1000 then exceeds the receivable of 90.00, so the question
    // is asked and answered Yes.
    QTest::newRow("comma") << 2 << QStringList{"1,000", "1000"} << true << "1000.00"
                           << QStringList{notANumber,
                                          QStringLiteral("已收金额1000.00大于应收金额90.00，"
                                                         "确定要保存吗？"),
                                          ok};
    QTest::newRow("blank") << 2 << QStringList{"  ", "<cancel>"} << true << ""
                           << QStringList{notANumber};
    // The bound is the largest NUMERIC(18,4): fourteen integer digits and four decimals.
    QTest::newRow("beyond the column")
        << 2 << QStringList{"99999999999999999", "<cancel>"} << true << ""
        << QStringList{QStringLiteral("数值超出允许范围：不能大于99999999999999.9999！")};
    QTest::newRow("overpaid, confirmed")
        << 2 << QStringList{"100"} << true << "100.00" << QStringList{overpaid, ok};
    // A No to the overpayment question writes nothing.
    QTest::newRow("overpaid, declined")
        << 2 << QStringList{"100"} << false << "" << QStringList{overpaid};
    QTest::newRow("cancel") << 2 << QStringList{"<cancel>"} << true << "" << QStringList();
}

void TstDanJuGuanLiActions::receivedAmount()
{
    QFETCH(int, decimals);
    QFETCH(QStringList, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, written);
    QFETCH(QStringList, messages);
    XtszInfo().JinEXiaoSu = decimals;
    // Questions get confirm; input boxes are answered separately by answerInputs.
    const BoxRecorder answers(confirm ? kIdYes : kIdNo);
    QStringList prompts;
    QStringList presets;
    // The handlers must be in place before the action opens its first box.
    answerInputs(typed, &prompts, &presets);
    list->XiuGaiYiSouJinE();
    // The balance with the amount decimals, not as the column holds it (90.0000).
    const QString balance = decimals == 0 ? QStringLiteral("90") : QStringLiteral("90.00");
    // One prompt per typed entry, proving the box opened exactly that many times.
    QCOMPARE(prompts.size(), typed.size());
    QCOMPARE(prompts.first(), QStringLiteral("当前单据应收余额为：") + balance +
                                  QStringLiteral(" 请输入已收金额！"));
    QCOMPARE(presets.first(), balance);
    // A box that opens again shows what was typed.
    for (int i = 1; i < typed.size(); ++i)
        QCOMPARE(presets.at(i), typed.at(i - 1));
    QCOMPARE(answers.texts(), messages);
    const QList<FakeRemote::Call> calls = remote->calls();
    if (written.isEmpty()) {
        QVERIFY(calls.isEmpty());
        return;
    }
    QCOMPARE(calls.size(), 1);
    const FakeRemote::Call& c = calls.first();
    QCOMPARE(c.method, QStringLiteral("smExCmd"));
    // The rounded text goes into the statement as it was formatted.
    QCOMPARE(c.statements,
             QStringList{QStringLiteral("update shdzb set yisje = ") + written +
                         QStringLiteral(" where lsh = '") + kOpen + QLatin1Char('\'')});
    QCOMPARE(c.openStatements, QStringList{openSql(kOpen)});
    // The write carries the received-amount right, not the right position cleared in the refusal
    // rows.
    QCOMPARE(int(c.needQx), int(QxDjSouKuan));
    QCOMPARE(c.cmd.MessageID, std::int32_t(CmdRecordChanged));
    QCOMPARE(c.cmd.Par1.toString(), QStringLiteral("shdzbst"));
    QCOMPARE(c.cmd.CtrlFormHandle, list->Handle());
}

void TstDanJuGuanLiActions::discount_data()
{
    QTest::addColumn<QStringList>("typed");  // one per box; "<cancel>" cancels it
    QTest::addColumn<QString>("written");    // empty: nothing sent
    QTest::addColumn<QStringList>("messages");
    const QString ok = QStringLiteral("修改优惠金额成功！");
    const QString tooLarge = QStringLiteral("优惠金额不能大于单据金额100.00！");
    QTest::newRow("ten") << QStringList{"10"} << "10.00" << QStringList{ok};
    QTest::newRow("Enter keeps the discount") << QStringList{"10.00"} << "10.00" << QStringList{ok};
    QTest::newRow("the whole amount") << QStringList{"100"} << "100.00" << QStringList{ok};
    QTest::newRow("beyond the amount, corrected")
        << QStringList{"9999", "20"} << "20.00" << QStringList{tooLarge, ok};
    // 100.005 rounds to 100.01 with two decimals, above the amount of 100.00, so rounding happens
    // before the comparison.
    QTest::newRow("rounded beyond the amount")
        << QStringList{"100.005", "<cancel>"} << "" << QStringList{tooLarge};
    QTest::newRow("negative") << QStringList{"-5", "<cancel>"} << ""
                              << QStringList{QStringLiteral("数值超出允许范围：不能小于0！")};
    QTest::newRow("letters") << QStringList{"abc", "<cancel>"} << ""
                             << QStringList{QStringLiteral("请输入正确的数字类型！")};
}

void TstDanJuGuanLiActions::discount()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, written);
    QFETCH(QStringList, messages);
    QStringList prompts;
    QStringList presets;
    answerInputs(typed, &prompts, &presets);
    list->XiuGaiYouHuiJinE();
    // The prompt shows the receivable of 90.00 even though a discount is entered.
    QCOMPARE(prompts.first(), QStringLiteral("当前单据应收余额为：90.00 请输入优惠金额！"));
    // The discount as it stands, not the balance: Enter alone writes nothing off.
    QCOMPARE(presets.first(), QStringLiteral("10.00"));
    QCOMPARE(boxes->texts(), messages);
    const QList<FakeRemote::Call> calls = remote->calls();
    if (written.isEmpty()) {
        QVERIFY(calls.isEmpty());
        return;
    }
    QCOMPARE(calls.size(), 1);
    const FakeRemote::Call& c = calls.first();
    QCOMPARE(c.method, QStringLiteral("smExCmd"));
    // One statement, so that the receivable follows the discount.
    QCOMPARE(c.statements,
             QStringList{QStringLiteral("update shdzb set yhje = ") + written +
                         QStringLiteral(", YINSJE = djje - ") + written +
                         QStringLiteral(" where lsh = '") + kOpen + QLatin1Char('\'')});
    QCOMPARE(c.openStatements, QStringList{openSql(kOpen)});
    QCOMPARE(int(c.needQx), int(QxDjYouHui));
    QCOMPARE(c.cmd.MessageID, std::int32_t(CmdRecordChanged));
    QCOMPARE(c.cmd.CtrlFormHandle, list->Handle());
}

void TstDanJuGuanLiActions::discountFailureAddsTheServersText()
{
    QStringList prompts;
    QStringList presets;
    remote->failNext(QStringLiteral("拒绝"), QStringLiteral("smExCmd"));
    answerInputs({QStringLiteral("10")}, &prompts, &presets);
    list->XiuGaiYouHuiJinE();
    // Only the failure box; the call was made with no question first.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("修改优惠金额失败！拒绝")});
}

void TstDanJuGuanLiActions::batchSettlement_data()
{
    // byNumbers picks rb1 with EdtDjbh, otherwise rb2 with EdtKeHuMin; due is the answer to the
    // select of numbers.
    QTest::addColumn<bool>("byNumbers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("due");  // the numbers the update will settle
    QTest::addColumn<QString>("outcome");
    // Numbers are split on single spaces and each quoted into the in-list.
    QTest::newRow("two numbers") << true << "A001 A002"
                                 << " where djbh in('A001','A002') and yx = 1 and yisje < yinsje"
                                 << QStringList{"A001", "A002"} << "批量结账成功！共结账2张单据。";
    // Duplicates stay in the in-list; A009, missing from the due answer, is reported, while A001,
    // twice in the text, is not.
    QTest::newRow("one not found")
        << true << "A001 A009 A001"
        << " where djbh in('A001','A009','A001') and yx = 1 and yisje < yinsje"
        << QStringList{"A001"}
        << "批量结账成功！共结账1张单据。\n以下单据编号没有结账（不存在、已作废或已结清）：A009";
    // Two spaces leave an empty number between A1 and A2; with nothing due, A1 and A2 are reported
    // but the empty entry is not.
    QTest::newRow("two spaces give an empty number")
        << true << "A1  A2"
        << " where djbh in('A1','','A2') and yx = 1 and yisje < yinsje" << QStringList()
        << "批量结账成功！共结账0张单据。\n以下单据编号没有结账（不存在、已作废或已结清）：A1、A2";
    // The apostrophe is doubled and the dates come out unpadded, 2011-2-1.
    QTest::newRow("customer and period")
        << false << "O'Neil 贸易"
        << " where khmc = 'O''Neil 贸易' and ywrq >= '2011-2-1' and ywrq <= '2011-12-25' and yx "
           "= 1 and yisje < yinsje"
        << QStringList{"B1", "B2", "B3"} << "批量结账成功！共结账3张单据。";
}

void TstDanJuGuanLiActions::batchSettlement()
{
    QFETCH(bool, byNumbers);
    QFETCH(QString, text);
    QFETCH(QString, condition);
    QFETCH(QStringList, due);
    QFETCH(QString, outcome);
    MemDataSet dueRows;
    addField(dueRows, "djbh", FieldType::String);
    for (const QString& n : due)
        dueRows.appendRow({n});
    // Answered only when the list sends exactly this select.
    remote->answer(QStringLiteral("select djbh from shdzbst") + condition, dueRows);
    whenModal<TFrmPiLiangJieZang>([byNumbers, text](TFrmPiLiangJieZang* dialog) {
        (byNumbers ? dialog->rb1 : dialog->rb2)->setChecked(true);
        (byNumbers ? dialog->EdtDjbh : dialog->EdtKeHuMin)->setText(text);
        // The dates are set for every row but only the customer row's condition uses them.
        dialog->dtpQ->setDate(QDate(2011, 2, 1));
        dialog->dtpZ->setDate(QDate(2011, 12, 25));
        dialog->btnJieZang->click();
    });
    list->PiLiangJieZang();
    // Only writes: the select of due numbers also reaches the fake server.
    const QList<FakeRemote::Call> calls = remote->callsOf(QStringLiteral("smExCmd"));
    QCOMPARE(calls.size(), 1);
    const FakeRemote::Call& c = calls.first();
    QCOMPARE(c.statements,
             QStringList{QStringLiteral("update shdzb set yisje = yinsje") + condition});
    // No reread, and a zero form handle below, unlike the single-note writes.
    QVERIFY(c.openStatements.isEmpty());
    QCOMPARE(int(c.needQx), int(QxDjPiLiangJieZang));
    QCOMPARE(c.cmd.MessageID, std::int32_t(CmdBatchSettled));
    QCOMPARE(c.cmd.Par1.toString(), QStringLiteral("shdzbst"));
    QCOMPARE(c.cmd.CtrlFormHandle, 0u);
    QCOMPARE(boxes->texts().last(), outcome);
}

void TstDanJuGuanLiActions::batchSettlementCancelledOrFailed()
{
    // Cancel sends nothing and shows no box.
    whenModal<TFrmPiLiangJieZang>([](TFrmPiLiangJieZang* dialog) { dialog->btnQuXiao->click(); });
    list->PiLiangJieZang();
    QVERIFY(remote->calls().isEmpty());
    QVERIFY(boxes->shown.isEmpty());

    MemDataSet dueRows;
    addField(dueRows, "djbh", FieldType::String);
    dueRows.appendRow({QStringLiteral("A001")});
    remote->answer(QStringLiteral("select djbh from shdzbst where djbh in('A001') and yx = 1 and "
                                  "yisje < yinsje"),
                   dueRows);
    remote->failNext(QStringLiteral("没有权限"), QStringLiteral("smExCmd"));
    whenModal<TFrmPiLiangJieZang>([](TFrmPiLiangJieZang* dialog) {
        dialog->rb1->setChecked(true);
        dialog->EdtDjbh->setText(QStringLiteral("A001"));
        dialog->btnJieZang->click();
    });
    list->PiLiangJieZang();
    // The write was still sent once; its failure is shown with the server's text.
    QCOMPARE(remote->callsOf(QStringLiteral("smExCmd")).size(), 1);
    QCOMPARE(boxes->texts().last(), QStringLiteral("批量结账失败！错误：没有权限"));
}

void TstDanJuGuanLiActions::deletingAnAuditedNoteIsRefusedFirst()
{
    // Selecting the audited row, then clearing the calls the selection made.
    select(kAudited);
    remote->clearCalls();
    list->ShanChu();
    // No question whose answer would not count.
    QCOMPARE(boxes->texts(),
             QStringList{QStringLiteral("单据已审核，不能删除！如需删除请先反审本单！")});
    // Info, not YesNo: the refusal asks nothing.
    QCOMPARE(boxes->shown.first().kind, BoxKind::Info);
    QVERIFY(remote->calls().isEmpty());
}

// ---------------------------------------------------------------- the editor

void TstDanJuGuanLiActions::editorAsDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("lsh");
    // The mode each action gives the editor; TianJia opens it with no key.
    QTest::newRow("view") << "ChaKan" << 1 << kOpen;
    QTest::newRow("add") << "TianJia" << 2 << "";
    QTest::newRow("edit") << "XiuGai" << 4 << kOpen;
}

void TstDanJuGuanLiActions::editorAsDialog()
{
    QFETCH(QString, action);
    QFETCH(int, mode);
    QFETCH(QString, lsh);
    // A page host alone does not make pages: the editor's own choice does, dialog by default.
    PageHost host;
    TFrmBase::SetPageHost(&host);
    // No ini setting is written, so the editor opens modally as a dialog.
    const EditorSeen seen = runWithEditor(ActionNamed(action));
    QVERIFY(seen.opened);
    QCOMPARE(seen.mode, mode);
    QCOMPARE(seen.lsh, lsh);
    QCOMPARE(seen.cmdForm, list->Handle());
    QVERIFY(seen.modal);
    // A dialog is parented to the list, not to the host.
    QCOMPARE(seen.owner, list.get());
    QVERIFY(host.pages.isEmpty());
}

void TstDanJuGuanLiActions::editorAsPage()
{
    // Setting this ini value to false makes the editor a page.
    QVERIFY(WriteIniBool(QStringLiteral("IsShowModal"), QStringLiteral("ShdXxSname"), false,
                         ZtInfo().IniFile));
    PageHost host;
    TFrmBase::SetPageHost(&host);
    list->XiuGai();
    QCOMPARE(host.pages.size(), 1);
    auto* editor = qobject_cast<TFrmSonHuoDanXinXi*>(host.pages.first().data());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->DanJuXianShiFangShi, std::uint8_t(TFrmDanJuXinXiBase::ModeEdit));
    QCOMPARE(editor->fLSH, kOpen);
    QCOMPARE(editor->CmdFormHwnd, list->Handle());
    QVERIFY(!editor->fIsShowModal);
    // A page is handed to the host, which neither shows it nor answers for it.
    QCOMPARE(editor->parent(), &host);
    // The host only records the page; nothing shows it.
    QVERIFY(!editor->isVisible());
}

void TstDanJuGuanLiActions::editingAnAuditedNoteIsRefused()
{
    // As pages, so that an editor opened by mistake does not wait for an answer.
    QVERIFY(WriteIniBool(QStringLiteral("IsShowModal"), QStringLiteral("ShdXxSname"), false,
                         ZtInfo().IniFile));
    PageHost host;
    TFrmBase::SetPageHost(&host);
    select(kAudited);
    remote->clearCalls();
    list->XiuGai();
    QVERIFY(host.pages.isEmpty());
    // Refused with a box and no query, before any editor exists.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("单据已审核，如需修改请先反审本单！")});
    QVERIFY(remote->calls().isEmpty());
    // Viewing it is fine.
    list->ChaKan();
    // ChaKan on the same audited row opens one page.
    QCOMPARE(host.pages.size(), 1);
}

// ---------------------------------------------------------------- print

void TstDanJuGuanLiActions::printChecks_data()
{
    // rows 0 makes the reread return nothing; yx and sh set the header the print checks see.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("yx");
    QTest::addColumn<QString>("sh");
    QTest::addColumn<QString>("message");
    QTest::newRow("vanished") << 0 << 1 << "张三"
                              << "此单据不存在！";
    QTest::newRow("voided") << 1 << 0 << "张三"
                            << "此单据已被作废！";
    QTest::newRow("not audited") << 1 << 1 << ""
                                 << "此单据未审核，不能打印！";
    QTest::newRow("printable") << 1 << 1 << "张三"
                               << "";
}

void TstDanJuGuanLiActions::printChecks()
{
    QFETCH(int, rows);
    QFETCH(int, yx);
    QFETCH(QString, sh);
    QFETCH(QString, message);
    QList<QVariantList> header;
    if (rows > 0)
        header << note(kOpen, "A001", sh.isEmpty() ? QVariant() : QVariant(sh), yx);
    // The reread the print checks rely on; each row changes only this header.
    remote->answer(openSql(kOpen), notes(header));
    // The template chooser comes first, so it is answered in every row.
    PreviewNextChoice();
    bool previewed = false;
    // The preview window opens only for a printable note; the flag records it and closes it.
    whenModal<TFrmSonHuoDanDaYin>([&previewed](TFrmSonHuoDanDaYin* w) {
        previewed = true;
        w->close();
    });
    list->DaYin();
    const QList<FakeRemote::Call> calls = remote->calls();
    // One smGetSj call with header and detail statements, made in every row, refused or not.
    QCOMPARE(calls.size(), 1);
    const FakeRemote::Call& c = calls.first();
    QVERIFY(c.method.startsWith(QStringLiteral("smGetSj")));
    QCOMPARE(c.statements,
             QStringList({openSql(kOpen), list->Cbzd.GetSql() +
                                              QStringLiteral(" from shdcb where lsh = '") + kOpen +
                                              QLatin1Char('\'')}));
    QCOMPARE(int(c.needQx), int(QxDjDaYin));
    QCOMPARE(boxes->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // Preview happens exactly when no refusal box was shown.
    QCOMPARE(previewed, message.isEmpty());
}

QTEST_MAIN(TstDanJuGuanLiActions)
#include "tst_danjuguanli_actions.moc"
