// The operator, permission, password, numbering-rule and system-settings dialogs against a real
// server in this process: what they send must pass the server's rules, and what one client
// changes must reach another client's open windows and context without a restart. With
// ZELMOR_SCREENSHOTS=DIR set (run it under xvfb-run with QT_QPA_PLATFORM=xcb) it also saves
// the permission dialog as the user guide's picture.
//
// Both clients of a test live in this process and share its context (current operator,
// settings). The writing client's dispatch is switched off, so whatever changes the context
// or a window arrives through the other client's polling.

#include <functional>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "client/basicdata/basicdatawindows.h"
#include "client/basicdata/frmsangpinziliaoguanli.h"
#include "client/basicdata/frmyuangonziliaoguanli.h"
#include "client/core/clientcontext.h"
#include "client/core/formregistry.h"
#include "client/core/menucommands.h"
#include "client/core/pagedlist.h"
#include "client/core/sujumukuai.h"
#include "client/settings/frmbianhaobuize.h"
#include "client/settings/frmcaozuoyuanguanli.h"
#include "client/settings/frmcaozuoyuanquanxianguanli.h"
#include "client/settings/frmxitonsezhi.h"
#include "client/settings/settingswindows.h"
#include "clientfixture.h"
#include "platform/dataset/datapacket.h"
#include "platform/grid/plaindatagrid.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::MemDataSet;

namespace {

// Timeout in milliseconds for every wait on the server or on polling.
constexpr int kPatience = 20000;
// Path of the shop's database on the server side. dbValue and the direct exec calls use it to read
// and change data behind the clients.
const QString kData = kShopFolder + QStringLiteral("/data.mdb");
// Longer than 42 characters. It shows that loading keeps a long string while saving writes only
// 42. The default employee's stored permissions equal this string.
const QString kAllOnes = QString(67, QLatin1Char('1'));
// Positions without a box of their own, and the forum's: saved as "0" whatever was loaded.
const QList<int> kAlwaysZero{1, 2, 24, 30, 36, 39, 40, 41, 42};

// A permission string of 42 characters with "1" at the given positions.
QString Granted(const QList<int>& positions)
{
    QString qx(42, QLatin1Char('0'));
    for (int p : positions)
        qx[p - 1] = QLatin1Char('1');
    return qx;
}

// What the permission dialog saves when every box is checked: "1" at each position from 1 to 42
// except those in kAlwaysZero.
QString AllBoxes()
{
    QList<int> boxes;
    for (int p = 1; p <= 42; ++p) {
        if (!kAlwaysZero.contains(p))
            boxes << p;
    }
    return Granted(boxes);
}

// Runs processEvents before grab so that pending layout and painting reach the picture. The
// QVERIFY here returns only from this helper, so the calling test goes on after a failed save.
void Screenshot(QWidget* w, const char* file)
{
    const QString dir = qEnvironmentVariable("ZELMOR_SCREENSHOTS");
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(QDir(dir).filePath(QLatin1String(file))));
}

// Every TFrmBase receives the sync commands; this one keeps them.
class CommandSpy : public TFrmBase {
public:
    using TFrmBase::TFrmBase;
    // Replaces the base handling and only appends each command in arrival order. Tests then search
    // seen for a message ID.
    void ExecuteCmd(const TCommandInfo& Cmd) override { seen.append(Cmd); }
    QList<TCommandInfo> seen;
};

}  // namespace

class TstSettingsE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuEntriesAreRegistered_data();
    void menuEntriesAreRegistered();
    void permissionsLoadPaddedAndSaveAt42_data();
    void permissionsLoadPaddedAndSaveAt42();
    void ownOperatorRightCannotBeRemoved();
    void permissionChangeReachesTheOtherClientAtOnce();
    void operatorsFollowOnTheOtherClient();
    void operatorWithoutTheRightCannotOpenTheList();
    void addedOperatorsTakeTheirPlaceInTheOrder();
    void anotherOperatorsPasswordIsMaskedAndAskedTwice();
    void ownPasswordFromTheMenu();
    void numberingRuleLoads_data();
    void numberingRuleLoads();
    void numberingRuleSaves();
    void settingsReachTheOtherClient();
    void screenshotOfThePermissionDialog();

private:
    QVariant dbValue(const QString& sql);
    // A second client logged in as the default employee whose own dispatch stays off.
    std::unique_ptr<TDm1> otherClient();
    std::unique_ptr<TFrmCaoZuoYuanGuanLi> openOperators(TDm1& on);
    std::unique_ptr<TFrmCaoZuoYuanQuanXianGuanLi> openPermissions(TDm1& on, const QString& name);
    // Answers the next input boxes in turn, keeping their prompts and whether they masked.
    void answerInputs(const QStringList& answers);

    // A fresh server per test. home needs its port, so init must create the server first.
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
    // Parent of the answerInputs timers. Resetting it first in cleanup destroys any timer still
    // waiting, so none fires into the next test.
    std::unique_ptr<QObject> pending;  // timers waiting for a modal window
    QStringList prompts;
    // Filled by answerInputs in step with prompts: one entry per box answered. Tests clear both
    // before a new sequence.
    QList<bool> masked;
};

void TstSettingsE2e::initTestCase()
{
    // Only the basic-data and settings windows are registered. The employee and product lists and
    // the settings dialogs come from these.
    RegisterBasicDataWindows();
    RegisterSettingsWindows();
}

void TstSettingsE2e::init()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    home = std::make_unique<ClientHome>(server->port());
    boxes = std::make_unique<BoxRecorder>(kIdYes);
    pending = std::make_unique<QObject>();
    prompts.clear();
    masked.clear();
    dm = std::make_unique<TDm1>();
    // Only this client's polling interval is shortened. Changes made by a second client arrive
    // through this polling.
    dm->Bus().SetPollIntervalMs(50);
    QString reStr;
    // Logs in as the default employee with the MD5 hex of an empty password. On failure, reStr
    // carries the reason into the message.
    QVERIFY2(dm->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr),
             qPrintable(reStr));
}

void TstSettingsE2e::cleanup()
{
    // Released in reverse of init's order, so clients and their timers go before the server they
    // talk to.
    pending.reset();
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

// Reads straight from the server's data, bypassing both clients. It gives the first column of the
// first row, or a null QVariant when the query returns no row.
QVariant TstSettingsE2e::dbValue(const QString& sql)
{
    const MemDataSet ds = server->data.query(kData, sql);
    return ds.rowCount() > 0 ? ds.value(0, 0) : QVariant();
}

// Same login as init, but dispatch is off. On a failed login it returns nullptr, so callers
// QVERIFY the result.
std::unique_ptr<TDm1> TstSettingsE2e::otherClient()
{
    auto other = std::make_unique<TDm1>();
    other->Bus().SetDispatchEnabled(false);
    QString reStr;
    if (!other->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr))
        return nullptr;
    return other;
}

// Waits until the operator names have loaded, with ChuShiZhi called before show. A timeout gives
// nullptr rather than a half-loaded dialog.
std::unique_ptr<TFrmCaoZuoYuanGuanLi> TstSettingsE2e::openOperators(TDm1& on)
{
    auto dialog = std::make_unique<TFrmCaoZuoYuanGuanLi>(on);
    dialog->ChuShiZhi();
    dialog->show();
    if (!QTest::qWaitFor([&dialog] { return !dialog->Names().isEmpty(); }, kPatience))
        return nullptr;
    return dialog;
}

std::unique_ptr<TFrmCaoZuoYuanQuanXianGuanLi> TstSettingsE2e::openPermissions(TDm1& on,
                                                                              const QString& name)
{
    // The operator name must be set before show, since the wait below is for that operator's
    // permissions to load.
    auto dialog = std::make_unique<TFrmCaoZuoYuanQuanXianGuanLi>(on);
    dialog->CtrlMemberName = name;
    dialog->show();
    if (!QTest::qWaitFor([&dialog] { return dialog->IsLoaded(); }, kPatience))
        return nullptr;
    return dialog;
}

// Answers input boxes that appear while a later call runs its modal loop, so it must be called
// before that call. Every 10 ms it takes the active modal InputBox. It records the prompt label
// and whether the edit masks input, types the next answer and clicks OK. last stops the same box
// from being answered twice while it closes. The shared pointers let every copy of the lambda
// consume one queue. The timer stops after the last answer is typed, so later boxes go unanswered.
void TstSettingsE2e::answerInputs(const QStringList& answers)
{
    auto* timer = new QTimer(pending.get());
    auto left = std::make_shared<QStringList>(answers);
    auto last = std::make_shared<QPointer<InputBox>>();
    connect(timer, &QTimer::timeout, timer, [this, timer, left, last] {
        auto* box = qobject_cast<InputBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box == last->data())
            return;
        *last = box;
        auto* edit = box->findChild<QLineEdit*>();
        prompts << box->findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
        masked << (edit->echoMode() == QLineEdit::Password);
        edit->setText(left->takeFirst());
        if (left->isEmpty())
            timer->stop();
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    timer->start(10);
}

// ---------------------------------------------------------------- permissions

void TstSettingsE2e::menuEntriesAreRegistered_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("position");
    // The dialogs are refused before they open: without the right nothing in them could be
    // saved. The own password needs no right.
    QTest::newRow("系统设置") << int(MenuCmd::XiTonSeZhi) << "TFrmXiTonSeZhi"
                              << int(OpenKind::Dialog) << int(QxXiTonSeZhi);
    QTest::newRow("操作员管理") << int(MenuCmd::CaoZuoYuanGuanLi) << "TFrmCaoZuoYuanGuanLi"
                                << int(OpenKind::Dialog) << int(QxCaoZuoYuan);
    QTest::newRow("单据编号规则设置") << int(MenuCmd::BianHaoGuiZe) << "TFrmBianHaoBuiZe"
                                      << int(OpenKind::Dialog) << int(QxBianHaoGuiZe);
    QTest::newRow("修改当前用户密码")
        << int(MenuCmd::XiuGaiMiMa) << "XiuGaiDangQianYongHuMiMa" << int(OpenKind::Action) << 0;
}

// Checks the registry's form name, open kind and required position for each entry, where 0 means
// no right is needed. The numbering dialog is also created through the registry, which must set
// RuleName to "shdzbst", the rule key used in the numbering tests.
void TstSettingsE2e::menuEntriesAreRegistered()
{
    QFETCH(int, cmd);
    QFETCH(QString, form);
    QFETCH(int, kind);
    QFETCH(int, position);
    QVERIFY(IsAvailable(MenuCmd(cmd)));
    const MenuEntry* entry = FindMenuEntry(MenuCmd(cmd));
    QCOMPARE(entry->form, form);
    QCOMPARE(int(entry->kind), kind);
    QCOMPARE(int(entry->needQx), position);
    if (MenuCmd(cmd) == MenuCmd::BianHaoGuiZe) {
        FormRequest request;
        request.dm = dm.get();
        std::unique_ptr<QDialog> rule(FormRegistry::Create(form, request));
        QCOMPARE(qobject_cast<TFrmBianHaoBuiZe*>(rule.get())->RuleName, QStringLiteral("shdzbst"));
    }
}

// Traces: "11111" sets positions 1 to 5, but 1 and 2 are markers, so only 3 to 5 show checked and
// are saved. "0000011" sets 6 and 7, whose boxes are hidden yet keep their values. kAllOnes checks
// every box and saves AllBoxes().
void TstSettingsE2e::permissionsLoadPaddedAndSaveAt42_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("shownChecked");
    QTest::addColumn<QString>("saved");

    QList<int> all;
    for (int p = 1; p <= 42; ++p) {
        if (!kAlwaysZero.contains(p))
            all << p;
    }
    QTest::newRow("empty: nothing granted") << QString() << QList<int>{} << Granted({});
    QTest::newRow("short: missing positions are not granted")
        << QStringLiteral("11111") << QList<int>{3, 4, 5} << Granted({3, 4, 5});
    // Backup and restore are hidden here and keep what was loaded.
    QTest::newRow("hidden backup and restore kept")
        << QStringLiteral("0000011") << QList<int>{6, 7} << Granted({6, 7});
    QTest::newRow("67 ones: the markers, unused and forum positions become 0")
        << kAllOnes << all << AllBoxes();
}

void TstSettingsE2e::permissionsLoadPaddedAndSaveAt42()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, shownChecked);
    QFETCH(QString, saved);
    // The stored string goes in unpadded, so the dialog's own padding is tested.
    server->data.addOperator(kShopFolder, QStringLiteral("张三"), QString(), stored);

    auto dialog = openPermissions(*dm, QStringLiteral("张三"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("操作员权限设置  操作员：张三"));
    QCOMPARE(dialog->pnlTop->text(), QStringLiteral("     操作员权限设置  操作员：张三"));
    QVERIFY(!dialog->Box(6)->isVisible());
    QVERIFY(!dialog->Box(7)->isVisible());
    QVERIFY(!dialog->findChild<QGroupBox*>(QStringLiteral("gbLunTan"))->isVisible());
    // Positions with no box (Box gives nullptr) are skipped, as are 39 onward, which are the
    // forum's hidden boxes.
    for (int p = 1; p <= 42; ++p) {
        QCheckBox* box = dialog->Box(std::uint8_t(p));
        if (box == nullptr || p >= 39)
            continue;
        QVERIFY2(box->isChecked() == shownChecked.contains(p), qPrintable(box->objectName()));
    }

    // btn1Click returns whether the save went through. After success the dialog stays open and the
    // database holds exactly the 42-character saved string.
    QVERIFY(dialog->btn1Click());
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("修改权限成功！")});
    QCOMPARE(dbValue(QStringLiteral("select qx from ygzl where ygxm = '张三'")).toString(), saved);
    QVERIFY(dialog->isVisible());
}

void TstSettingsE2e::ownOperatorRightCannotBeRemoved()
{
    auto dialog = openPermissions(*dm, kDefaultEmployee);
    QVERIFY(dialog);
    // Refused only because this is the logged-in operator. The database keeps kAllOnes untouched,
    // not even re-padded.
    dialog->Box(QxCaoZuoYuan)->setChecked(false);
    QVERIFY(!dialog->btn1Click());
    QCOMPARE(boxes->texts(),
             QStringList{QStringLiteral("修改当前操作员的权限时，“操作员管理权限”必须选择！")});
    QCOMPARE(dbValue(QStringLiteral("select qx from ygzl where ygxm = '默认员工'")).toString(),
             kAllOnes);

    // Another operator's may go.
    server->data.addOperator(kShopFolder, QStringLiteral("张三"), QString(), kAllOnes);
    auto other = openPermissions(*dm, QStringLiteral("张三"));
    QVERIFY(other);
    other->Box(QxCaoZuoYuan)->setChecked(false);
    QVERIFY(other->btn1Click());
    // Index 3 is position 4, where QxCaoZuoYuan saved "0" for the other operator.
    QCOMPARE(dbValue(QStringLiteral("select qx from ygzl where ygxm = '张三'")).toString().at(3),
             QLatin1Char('0'));
}

void TstSettingsE2e::permissionChangeReachesTheOtherClientAtOnce()
{
    // This client shows the employee list; its category menu follows the current operator.
    auto list = std::make_unique<TFrmYuanGonZiLiaoGuanLi>(*dm);
    list->ChuShiZhi();
    list->show();
    QTRY_VERIFY_WITH_TIMEOUT(list->RootNode() != nullptr, kPatience);
    // aboutToShow is emitted by hand, so the category menu re-evaluates its actions against the
    // current operator's rights.
    emit list->pmFenLei->aboutToShow();
    QVERIFY(list->actXinJianTonJi->isEnabled());

    auto other = otherClient();
    QVERIFY(other);
    // The other client edits the logged-in employee itself. With its own dispatch off, the change
    // must reach the shared CurrentUser through dm's polling.
    auto dialog = openPermissions(*other, kDefaultEmployee);
    QVERIFY(dialog);
    dialog->Box(QxYuanGon)->setChecked(false);  // 员工分类添加
    QVERIFY(dialog->btn1Click());

    // Index 30 is position 31: the one unchecked box, with every other box still saved as "1".
    QTRY_COMPARE_WITH_TIMEOUT(CurrentUser().QuanXian, AllBoxes().replace(30, 1, QLatin1Char('0')),
                              kPatience);
    emit list->pmFenLei->aboutToShow();
    QVERIFY(!list->actXinJianTonJi->isEnabled());
    QVERIFY(list->actXiuGaiFenLei->isEnabled());
}

// ---------------------------------------------------------------- operators

void TstSettingsE2e::operatorsFollowOnTheOtherClient()
{
    // 李四 is an employee with a password, not yet an operator.
    server->data.addOperator(kShopFolder, QStringLiteral("李四"), QStringLiteral("secret"),
                             QStringLiteral("1111"), 0);
    // Sees every sync command dm delivers. It is created before any change so that none is missed.
    CommandSpy spy(*dm);
    auto here = openOperators(*dm);
    QVERIFY(here);
    QCOMPARE(here->Names(), QStringList{kDefaultEmployee});
    QCOMPARE(here->DbGrd1->columnCaption(QStringLiteral("ygxm")), QStringLiteral("操作员名"));
    auto other = otherClient();
    QVERIFY(other);
    auto there = openOperators(*other);
    QVERIFY(there);

    // btn1Click opens the employee picker modally. This answers it with the two employees, 李四 and
    // the default one, and picks 李四.
    whenModal<TFrmYuanGonZiLiaoGuanLi>([](TFrmYuanGonZiLiaoGuanLi* list) {
        QVERIFY(list->btnXuanZe->isVisible());
        QTRY_COMPARE(list->DbGrd1->rowCount(), 2);
        QVERIFY(list->List().SelectKey(QStringLiteral("李四")));
        list->btnXuanZe->click();
    });
    there->btn1Click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("添加操作员成功！")});
    // kdl 1 marks 李四 as an operator. Later, deleting sets it back to 0 while the employee row
    // stays.
    QCOMPARE(dbValue(QStringLiteral("select kdl from ygzl where ygxm = '李四'")).toInt(), 1);
    // In name order, as the list is read ("李四" sorts before "默认员工").
    QTRY_COMPARE_WITH_TIMEOUT(here->Names(),
                              (QStringList{QStringLiteral("李四"), kDefaultEmployee}), kPatience);
    // The other client's addition leaves the selection here alone.
    QCOMPARE(here->SelectedName(), kDefaultEmployee);

    // The relayed row holds no password digest: it never leaves the server.
    const auto added = std::find_if(spy.seen.cbegin(), spy.seen.cend(), [](const TCommandInfo& c) {
        return c.MessageID == CmdOperatorAdded;
    });
    QVERIFY(added != spy.seen.cend());
    MemDataSet row;
    QVERIFY(zn::data::fromXmlPacket(added->NeiRon.at(0).toString(), row));
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, row.fieldIndex(QStringLiteral("ygxm"))).toString(),
             QStringLiteral("李四"));
    QVERIFY(row.isNull(0, row.fieldIndex(QStringLiteral("mm"))));

    // Adding again is refused before the server is asked.
    whenModal<TFrmYuanGonZiLiaoGuanLi>([](TFrmYuanGonZiLiaoGuanLi* list) {
        QTRY_COMPARE(list->DbGrd1->rowCount(), 2);
        QVERIFY(list->List().SelectKey(QStringLiteral("李四")));
        list->btnXuanZe->click();
    });
    // Cleared before each step so every comparison sees only that step's boxes.
    boxes->shown.clear();
    there->btn1Click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("此员工已经是操作员！")});

    // The logged-in operator stays.
    boxes->shown.clear();
    QVERIFY(there->SelectName(kDefaultEmployee));
    there->btn2Click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("当前登录操作员不能被删除!")});

    boxes->shown.clear();
    QVERIFY(there->SelectName(QStringLiteral("李四")));
    there->btn2Click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("操作员删除成功！")});
    QTRY_COMPARE_WITH_TIMEOUT(here->Names(), QStringList{kDefaultEmployee}, kPatience);
    // Only the login goes; the employee stays.
    QCOMPARE(dbValue(QStringLiteral("select kdl from ygzl where ygxm = '李四'")).toInt(), 0);
}

void TstSettingsE2e::operatorWithoutTheRightCannotOpenTheList()
{
    // Granted 3, 5 and 8 but not 4, the operator-management position. The server must refuse the
    // list.
    server->data.addOperator(kShopFolder, QStringLiteral("王五"), QStringLiteral("pw"),
                             Granted({3, 5, 8}));
    TDm1 wang;
    wang.Bus().SetDispatchEnabled(false);
    QString reStr;
    QVERIFY2(
        wang.dmDenLuYanZen(QStringLiteral("王五"), Md5Hex(QStringLiteral("pw")), reStr, nullptr),
        qPrintable(reStr));
    TFrmCaoZuoYuanGuanLi dialog(wang);
    dialog.ChuShiZhi();
    dialog.show();
    // The dialog closes by itself once the server refuses, and no names are ever loaded.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kPatience);
    // The server's refusal names the missing right, as the local checks do.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("当前用户没有“操作员管理”权限！")});
    QVERIFY(dialog.Names().isEmpty());
}

void TstSettingsE2e::addedOperatorsTakeTheirPlaceInTheOrder()
{
    // 张三 is already an operator; 王五 and Adam are given kdl 0. Opening the list therefore shows two
    // names.
    server->data.addOperator(kShopFolder, QStringLiteral("张三"), QString(), kAllOnes);
    for (const char* name : {"王五", "Adam"})
        server->data.addOperator(kShopFolder, QString::fromUtf8(name), QString(), kAllOnes, 0);
    auto here = openOperators(*dm);
    QVERIFY(here);
    QCOMPARE(here->Names().size(), 2);
    auto other = otherClient();
    QVERIFY(other);
    for (const char* added : {"王五", "Adam"}) {
        const QString name = QString::fromUtf8(added);
        TCommandInfo cmd;
        cmd.MessageID = CmdOperatorAdded;
        cmd.Par1 = name;
        QString reStr;
        // The update makes the employee an operator. The select supplies the row relayed with
        // CmdOperatorAdded, and QxCaoZuoYuan is the right the call requires. The other client's
        // dispatch is off, so here learns of each addition only through polling.
        QVERIFY2(other->dmExcSql({QStringLiteral("Update ygzl set kdl = 1 where ygxm = ") +
                                  zn::sql::Quoted(name)},
                                 {QStringLiteral("select ygxm, mm, qx from ygzl where ygxm = ") +
                                  zn::sql::Quoted(name)},
                                 reStr, nullptr, cmd, QxCaoZuoYuan),
                 qPrintable(reStr));
    }
    QTRY_COMPARE_WITH_TIMEOUT(here->Names().size(), 4, kPatience);

    // Opened again, the list reads the same.
    auto again = openOperators(*dm);
    QVERIFY(again);
    // The names inserted through the commands must stand where a fresh read from the server puts
    // them, with a Latin name among Chinese ones.
    QCOMPARE(here->Names(), again->Names());
}

void TstSettingsE2e::anotherOperatorsPasswordIsMaskedAndAskedTwice()
{
    server->data.addOperator(kShopFolder, QStringLiteral("张三"), QString(), kAllOnes);
    auto dialog = openOperators(*dm);
    QVERIFY(dialog);
    QVERIFY(dialog->SelectName(QStringLiteral("张三")));

    // The two answers differ, so the change is refused after both masked prompts.
    answerInputs({QStringLiteral("abc"), QStringLiteral("abd")});
    dialog->btn4Click();
    QCOMPARE(prompts,
             (QStringList{QStringLiteral("请输入新密码!"), QStringLiteral("请确认您的新密码!")}));
    QCOMPARE(masked, (QList<bool>{true, true}));
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("两次所输入的密码不相同!")});

    boxes->shown.clear();
    answerInputs({QStringLiteral("abc"), QStringLiteral("abc")});
    dialog->btn4Click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("密码修改成功!")});
    // 张三 logs in with it; the current operator's digest is untouched.
    QCOMPARE(CurrentUser().Pass, Md5Hex(QString()));
    TDm1 third;
    third.Bus().SetDispatchEnabled(false);
    QString reStr;
    // The old empty password no longer works for 张三; the new digest does.
    QVERIFY(!third.dmDenLuYanZen(QStringLiteral("张三"), Md5Hex(QString()), reStr, nullptr));
    QVERIFY2(
        third.dmDenLuYanZen(QStringLiteral("张三"), Md5Hex(QStringLiteral("abc")), reStr, nullptr),
        qPrintable(reStr));
    // The new password's digest must not appear in the client log.
    QVERIFY(!ClientHome::logText().contains(Md5Hex(QStringLiteral("abc"))));
}

void TstSettingsE2e::ownPasswordFromTheMenu()
{
    FormRequest request;
    request.dm = dm.get();
    // A wrong old password ends the action after the first prompt. The timer stops after its only
    // answer.
    answerInputs({QStringLiteral("wrong")});
    QVERIFY(FormRegistry::RunAction(QStringLiteral("XiuGaiDangQianYongHuMiMa"), request));
    QCOMPARE(prompts, QStringList{QStringLiteral("先输入旧密码!")});
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("旧密码输入错误!")});

    boxes->shown.clear();
    prompts.clear();
    masked.clear();
    // The old password is empty (the default employee's), then the new one is typed twice.
    answerInputs({QString(), QStringLiteral("新密码1"), QStringLiteral("新密码1")});
    QVERIFY(FormRegistry::RunAction(QStringLiteral("XiuGaiDangQianYongHuMiMa"), request));
    QCOMPARE(prompts, (QStringList{QStringLiteral("先输入旧密码!"),
                                   QStringLiteral("请输入当前操作员新密码!"),
                                   QStringLiteral("请确认您的新密码!")}));
    QCOMPARE(masked, (QList<bool>{true, true, true}));
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("密码修改成功！")});
    QCOMPARE(CurrentUser().Pass, Md5Hex(QStringLiteral("新密码1")));
    // The server takes the new digest at once: the next guarded call passes.
    QStringList out;
    // Passes only if the server already checks against the new digest held in CurrentUser().Pass.
    QVERIFY(dm->dmGetSj2({QStringLiteral("select ygxm from ygzl")}, out, nullptr, QxNone));

    // From the operator dialog the own password needs the old one too, and says nothing on
    // success.
    auto dialog = openOperators(*dm);
    QVERIFY(dialog);
    QVERIFY(dialog->SelectName(kDefaultEmployee));
    boxes->shown.clear();
    prompts.clear();
    // The old password is now "新密码1". The first prompt differs from the menu's, and success shows
    // no box.
    answerInputs({QStringLiteral("新密码1"), QStringLiteral("x"), QStringLiteral("x")});
    dialog->btn4Click();
    QCOMPARE(prompts.first(), QStringLiteral("此为当前登录用户需要先输入旧密码!"));
    QVERIFY(boxes->texts().isEmpty());
    QCOMPARE(CurrentUser().Pass, Md5Hex(QStringLiteral("x")));
}

// ---------------------------------------------------------------- numbering rule

void TstSettingsE2e::numberingRuleLoads_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("shown");  // year, month, day, running-number items

    // Traces: "42" is not four characters, so all places take the defaults. In "2x2y" each letter
    // takes its place's default, giving 2, 2, 2, 3. In "9990", values the lists do not hold show
    // as 2, 0, 0 and 3. An empty qz stays empty and does not become "No.". A row for another key
    // is ignored.
    QTest::newRow("no rule") << QString() << QStringLiteral("No.")
                             << QStringList{"4", "2", "0", "3"};
    QTest::newRow("bhw too short")
        << QStringLiteral("insert into bhgz (stm, qz, bhw) values ('shdzbst', 'SH', '42')")
        << QStringLiteral("SH") << QStringList{"4", "2", "0", "3"};
    QTest::newRow("no digits fall back per place")
        << QStringLiteral("insert into bhgz (stm, qz, bhw) values ('shdzbst', 'X-', '2x2y')")
        << QStringLiteral("X-") << QStringList{"2", "2", "2", "3"};
    QTest::newRow("digits out of the lists")
        << QStringLiteral("insert into bhgz (stm, qz, bhw) values ('shdzbst', '', '9990')")
        << QString() << QStringList{"2", "0", "0", "3"};
    QTest::newRow("another document type's rule is not ours")
        << QStringLiteral("insert into bhgz (stm, qz, bhw) values ('other', 'OT', '2226')")
        << QStringLiteral("No.") << QStringList{"4", "2", "0", "3"};
}

void TstSettingsE2e::numberingRuleLoads()
{
    QFETCH(QString, insert);
    QFETCH(QString, prefix);
    QFETCH(QStringList, shown);
    // A new account set comes with a rule of its own.
    server->data.exec(kData, QStringLiteral("delete from bhgz"));
    if (!insert.isEmpty())
        server->data.exec(kData, insert);
    FormRequest request;
    request.dm = dm.get();
    std::unique_ptr<QDialog> made(
        FormRegistry::Create(QStringLiteral("TFrmBianHaoBuiZe"), request));
    auto* dialog = qobject_cast<TFrmBianHaoBuiZe*>(made.get());
    QVERIFY(dialog);
    dialog->show();
    // A non-empty sample means the rule has loaded and the sample has been computed.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->edtSl->text().isEmpty(), kPatience);
    QCOMPARE(dialog->edtBhqz->text(), prefix);
    QCOMPARE((QStringList{dialog->cbbNws->currentText(), dialog->cbbYws->currentText(),
                          dialog->cbbRws->currentText(), dialog->cbbSxhws->currentText()}),
             shown);
    if (QTest::currentDataTag() == QLatin1String("no rule")) {
        const QDate today = QDate::currentDate();
        // With the default widths the day is left out, as in the unit test's "No.201103001".
        QCOMPARE(dialog->edtSl->text(), QStringLiteral("No.") + today.toString("yyyyMM") + "001");
    }
}

void TstSettingsE2e::numberingRuleSaves()
{
    FormRequest request;
    request.dm = dm.get();
    std::unique_ptr<QDialog> made(
        FormRegistry::Create(QStringLiteral("TFrmBianHaoBuiZe"), request));
    auto* dialog = qobject_cast<TFrmBianHaoBuiZe*>(made.get());
    QVERIFY(dialog);
    dialog->show();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->edtSl->text().isEmpty(), kPatience);

    dialog->edtBhqz->setText(QStringLiteral("AB"));
    dialog->cbbNws->setCurrentText(QStringLiteral("2"));
    dialog->cbbYws->setCurrentText(QStringLiteral("2"));
    dialog->cbbRws->setCurrentText(QStringLiteral("2"));
    dialog->cbbSxhws->setCurrentText(QStringLiteral("4"));
    // Prefix, the two-digit year, month and day, then a four-digit running number starting at 1.
    const QString sample = QStringLiteral("AB") + QDate::currentDate().toString("yyMMdd") + "0001";
    QCOMPARE(dialog->edtSl->text(), sample);
    QVERIFY(dialog->BitBtn1Click());
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("单据编号规则修改成功！")});
    QVERIFY(!dialog->isVisible());
    const MemDataSet rule =
        server->data.query(kData, QStringLiteral("select qz, bhw from bhgz where stm = 'shdzbst'"));
    QCOMPARE(rule.rowCount(), 1);
    QCOMPARE(rule.value(0, 0).toString(), QStringLiteral("AB"));
    QCOMPARE(rule.value(0, 1).toString(), QStringLiteral("2224"));
    // The server numbers the first note of the day as the sample shows it.
    QCOMPARE(dm->dmGetNewBianHao(QStringLiteral("shdzbst"), nullptr), sample);
}

// ---------------------------------------------------------------- system settings

void TstSettingsE2e::settingsReachTheOtherClient()
{
    server->data.exec(kData,
                      QStringLiteral("insert into spzl (id, spmc, dj) values ('1', '螺丝', 18.5)"));
    // Loads the settings into the shared XtszInfo. Two price decimals format 18.5 as "18.50".
    QVERIFY(GetXtsz(*dm, nullptr));
    const TXtszInfo before = XtszInfo();
    QCOMPARE(before.DanJiaXiaoSu, 2);
    auto list = std::make_unique<TFrmSangPinZiLiaoGuanLi>(*dm);
    list->ChuShiZhi();
    list->show();
    QTRY_VERIFY_WITH_TIMEOUT(list->RootNode() != nullptr, kPatience);
    const MemDataSet& rows = list->ClientDataSetZb();
    const int price = rows.fieldIndex(QStringLiteral("dj"));
    QVERIFY(price >= 0);
    QCOMPARE(rows.displayText(list->List().RowOfKey("1"), price), QStringLiteral("18.50"));

    auto other = otherClient();
    QVERIFY(other);
    TFrmXiTonSeZhi dialog(*other);
    dialog.show();
    QCOMPARE(dialog.seDjxsw->value(), 2);
    QCOMPARE(dialog.edtGsmc->text(), before.GonSiMin);
    dialog.seDjxsw->setValue(3);
    // The surrounding spaces are trimmed on save, as the stored name shows.
    dialog.edtGsmc->setText(QStringLiteral("  张三's 五金店 "));
    dialog.ChkYuanGon->setChecked(true);
    QVERIFY(dialog.btn1Click());
    QVERIFY(dialog.HasSave);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dbValue(QStringLiteral("select gsm from xtsz")).toString(),
             QStringLiteral("张三's 五金店"));
    QCOMPARE(dbValue(QStringLiteral("select count(*) from xtsz")).toInt(), 1);
    QCOMPARE(dbValue(QStringLiteral("select zdjxyg from xtsz")).toInt(), 1);
    // Already 3 here, because both clients share this process's settings context. The next step
    // rolls it back to test the command path.
    QCOMPARE(XtszInfo().DanJiaXiaoSu, 3);

    // What this client knew before the other one saved; the command brings the rest.
    XtszInfo() = before;
    // The list redisplays with three decimals only after dm's polling delivers the other client's
    // command.
    QTRY_COMPARE_WITH_TIMEOUT(rows.displayText(list->List().RowOfKey("1"), price),
                              QStringLiteral("18.500"), kPatience);
    QCOMPARE(XtszInfo().DanJiaXiaoSu, 3);
    QCOMPARE(XtszInfo().GonSiMin, QStringLiteral("张三's 五金店"));
    QVERIFY(XtszInfo().ZiDonJiYuanGon);

    // Opened again, the dialog shows what is now in force.
    TFrmXiTonSeZhi again(*dm);
    again.show();
    QCOMPARE(again.seDjxsw->value(), 3);
    QCOMPARE(again.edtGsmc->text(), QStringLiteral("张三's 五金店"));
    // HasSave stays false because this dialog only showed the values without saving.
    QVERIFY(!again.HasSave);
}

// ---------------------------------------------------------------- pictures

void TstSettingsE2e::screenshotOfThePermissionDialog()
{
    // Skipped unless the variable names a folder for the pictures.
    if (qEnvironmentVariableIsEmpty("ZELMOR_SCREENSHOTS"))
        QSKIP("pictures only with ZELMOR_SCREENSHOTS");
    server->data.addOperator(
        kShopFolder, QStringLiteral("王小明"), QString(),
        Granted({3, 8, 9, 11, 13, 16, 19, 21, 22, 25, 27, 28, 31, 33, 37, 38}));
    auto dialog = openPermissions(*dm, QStringLiteral("王小明"));
    QVERIFY(dialog);
    Screenshot(dialog.get(), "settings-permissions.png");

    auto operators = openOperators(*dm);
    QVERIFY(operators);
    Screenshot(operators.get(), "settings-operators.png");

    TFrmBianHaoBuiZe rule(*dm);
    rule.RuleName = QStringLiteral("shdzbst");
    rule.show();
    QTRY_VERIFY_WITH_TIMEOUT(!rule.edtSl->text().isEmpty(), kPatience);
    Screenshot(&rule, "settings-numbering.png");

    // The settings dialog shows what XtszInfo holds, so the sample details are set before it
    // opens.
    XtszInfo().GonSiMin = QStringLiteral("宏达五金交电商行");
    XtszInfo().GonSiDiZhi = QStringLiteral("江苏省苏州市工业园区星湖街 128 号");
    XtszInfo().LianXiRen = QStringLiteral("王小明");
    XtszInfo().DianHua = QStringLiteral("0512-66668888");
    TFrmXiTonSeZhi settings(*dm);
    settings.show();
    Screenshot(&settings, "settings-system.png");
    // Page 1 is the one with the decimal places, kept as a separate picture.
    settings.pgc1->setCurrentIndex(1);
    Screenshot(&settings, "settings-system-decimals.png");
}

QTEST_MAIN(TstSettingsE2e)
#include "tst_settings_e2e.moc"
