/*
 * Tests the main window TFrmZuCuangKou: its menus, the MDI page area paired with the tab control,
 * the graphic menu page, permission checks before a window opens, the status bar, closing, and the
 * start-up and lost-connection paths. init starts a server and client home, records message boxes
 * with a recorder built with kIdYes, and resets ConfirmClose and the Editor counters. cleanup
 * unregisters every menu command, so registrations made in one case never reach the next. ListPage
 * and Editor are small TFrmBase forms registered per case through RegisterMenuForm. Editor counts
 * constructions and destructions and keeps its FormRequest, so a case can check how and how often
 * a window was opened. NewWindow builds the window at a fixed size and sets the current user.
 */
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "client/core/appinfo.h"
#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/formregistry.h"
#include "client/core/frmtuxincandan.h"
#include "client/core/frmzucuangkou.h"
#include "client/core/mypagecontrol.h"
#include "client/core/sujumukuai.h"
#include "clientfixture.h"
#include "shared/contract.h"
#include "shared/inicaozuo.h"
#include "startupscript.h"

using namespace zn::client;

using namespace zn::test;

namespace {

constexpr int kPatience = 15000;
// Holds 67 characters of '1'. A case clears permission position p by writing '0' at index p - 1,
// as dialogsAreRefusedBeforeTheyOpen does with QxBianHaoGuiZe - 1.
const QString kAllowed = QString(67, QLatin1Char('1'));

// A list page as the later libraries make them.
class ListPage : public TFrmBase {
public:
    using TFrmBase::TFrmBase;
    // Sets only sName and the title. TabSheetName is then "_" plus sName plus Handle(), which
    // twoPagesOfOneClassHaveTheirOwnTabs checks.
    void ChuShiZhi() override
    {
        sName = QStringLiteral("SonHuoDanGuanLi");
        setWindowTitle(QStringLiteral("送货单据管理"));
    }
};

// An editor that keeps what it was opened with and, shown modally, closes at once.
class Editor : public TFrmBase {
public:
    // Keeps the whole request so a case can later inspect displayMode, cmdFormHandle and modal;
    // made counts every construction.
    explicit Editor(const FormRequest& request) : TFrmBase(request.owner), request(request)
    {
        ++made;
    }
    ~Editor() override { ++freed; }
    void ChuShiZhi() override
    {
        sName = QStringLiteral("SonHuoDanXinXi");
        setWindowTitle(QStringLiteral("送货单信息"));
        // Records fIsShowModal as it stands during ChuShiZhi. newNoteAsAPageWhenTheSettingSaysSo
        // expects it already false when the ini asks for a page.
        modalAtChuShiZhi = fIsShowModal;
        // last is a QPointer, so it becomes null once this editor is deleted.
        last = this;
    }
    void OnShown() override
    {
        // Accepting from a zero-delay timer lets the modal loop start before it ends. The modal
        // call therefore returns, and the editor is freed, as freed == 1 confirms.
        if (fIsShowModal)
            QTimer::singleShot(0, this, &QDialog::accept);
    }

    FormRequest request;
    bool modalAtChuShiZhi = false;
    // Static counters shared by all Editor instances; init sets them back to zero.
    static inline int made = 0;
    static inline int freed = 0;
    static inline QPointer<Editor> last;
};

// Captions of a menu's entries; "-" a separator, "(x)" an entry that is not visible,
// "x>" a submenu followed by its entries and "<".
QStringList Entries(const QMenu* menu)
{
    // A hidden separator comes out as "(-)", as in the system menu check below.
    QStringList out;
    for (QAction* a : menu->actions()) {
        QString text = a->isSeparator() ? QStringLiteral("-") : a->text();
        if (!a->isVisible())
            text = QLatin1Char('(') + text + QLatin1Char(')');
        out << text;
        if (a->menu() != nullptr)
            out << Entries(a->menu()) << QStringLiteral("<");
    }
    return out;
}

QMenu* TopMenu(QMainWindow& w, const QString& caption)
{
    // Matches on the exact caption. Hidden top entries match too, which is how the hidden
    // communication menu is still reached.
    for (QAction* a : w.menuBar()->actions()) {
        if (a->text() == caption)
            return a->menu();
    }
    return nullptr;
}

QAction* FindAction(QMainWindow& w, const QString& name)
{
    // Menu actions are found by object name, built from "mi" plus the command's MenuName.
    return w.findChild<QAction*>(name);
}

// The delivery-note list as its library registers it.
void RegisterListPage()
{
    // Registered under the command and under the class name TFrmSonHuoDanGuanLi.
    // entriesOfRegisteredWindowsAreEnabled unregisters by that name to disable the entry again.
    RegisterMenuForm(MenuCmd::SonHuoDanGuanLi, {QStringLiteral("TFrmSonHuoDanGuanLi")},
                     [](const FormRequest& r) { return new ListPage(r.owner); });
}

// The note editor as its library registers it, made as an Editor.
void RegisterNoteEditor()
{
    // Gives the class name, OpenKind::NewRecord, the permission constant QxDjTianJia and
    // ShdXxSname. ShdXxSname is the same name newNoteAsAPageWhenTheSettingSaysSo uses when writing
    // its IsShowModal entry.
    RegisterMenuForm(MenuCmd::SonHuoDanXinXi,
                     {QStringLiteral("TFrmSonHuoDanXinXi"), OpenKind::NewRecord, QxDjTianJia,
                      QStringLiteral("ShdXxSname")},
                     [](const FormRequest& r) { return new Editor(r); });
}

}  // namespace

class TstFrmZuCuangKou : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainMenu();
    void entriesOfRegisteredWindowsAreEnabled();
    void twoPagesOfOneClassHaveTheirOwnTabs();
    void tabsAndPagesFollowEachOther();
    void pageClosedByItselfTakesItsTab();
    void graphicMenuRefusesToClose();
    void graphicMenuPages();
    void graphicMenuChecksThePermission();
    void dialogsAreRefusedBeforeTheyOpen();
    void newNoteAsAPageWhenTheSettingSaysSo();
    void statusBar();
    void closingAsksFirst();
    void forcedCloseDoesNotAsk();
    void failedAccountSetListEndsTheStartUp();
    void cancelledLoginEndsTheStartUp();
    void lostConnectionOffersTheServerSettings();
    void lostConnectionWithoutReconnectCloses();

private:
    std::unique_ptr<TFrmZuCuangKou> NewWindow(bool startUp = false);

    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
};

void TstFrmZuCuangKou::init()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    home = std::make_unique<ClientHome>(server->port());
    boxes = std::make_unique<BoxRecorder>(kIdYes);
    dm = std::make_unique<TDm1>();
    // Set back to true because forcedCloseDoesNotAsk and the start-up and lost-connection cases
    // leave it false.
    ConfirmClose() = true;
    Editor::made = 0;
    Editor::freed = 0;
}

void TstFrmZuCuangKou::cleanup()
{
    // Every command is unregistered, whether or not the case registered it, so an enabled entry
    // never leaks into the next case.
    for (int i = 0; i < kMenuCmdCount; ++i)
        UnregisterMenuEntry(MenuCmd(i));
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

std::unique_ptr<TFrmZuCuangKou> TstFrmZuCuangKou::NewWindow(bool startUp)
{
    // The window is built on dm and the client home's path. SetStartUpOnShow(true) makes showing
    // it run the start-up sequence.
    auto w = std::make_unique<TFrmZuCuangKou>(*dm, home->path());
    w->SetStartUpOnShow(startUp);
    w->resize(900, 600);
    // The user is set after the window is built but before any command runs. statusBar reads this
    // name back, and the permission cases rely on these permission strings.
    CurrentUser().Name = kDefaultEmployee;
    CurrentUser().QuanXian = kAllowed;
    return w;
}

void TstFrmZuCuangKou::mainMenu()
{
    auto w = NewWindow();
    QCOMPARE(w->menuBar()->objectName(), QStringLiteral("mm1"));
    QStringList top;
    for (QAction* a : w->menuBar()->actions())
        top << (a->isVisible() ? a->text() : QLatin1Char('(') + a->text() + QLatin1Char(')'));
    QCOMPARE(top, (QStringList{"系统维护", "业务管理", "对账统计", "(企业通信)", "联系我们"}));

    QCOMPARE(Entries(TopMenu(*w, "系统维护")),
             (QStringList{"系统设置", "操作员管理", "修改当前用户密码", "单据编号规则设置", "-",
                          "(账套数据备份)", "(账套数据恢复)", "(-)", "退出系统"}));
    QCOMPARE(Entries(TopMenu(*w, "业务管理")),
             (QStringList{"送货单据管理", "-", "商品资料管理", "往来单位管理", "员工资料管理"}));
    // clang-format off
    QCOMPARE(Entries(TopMenu(*w, "对账统计")),
             (QStringList{"送货明细对账", "送货单据对账", "-", "销售明细情况报表", "日报表",
                          "月报表", "年报表", "-", "客户报表", "经手人报表", "-", "商品报表", "<",
                          "销售整体情况报表", "日报表", "月报表", "年报表", "-", "客户报表",
                          "经手人报表", "<"}));
    // clang-format on
    QCOMPARE(Entries(TopMenu(*w, "企业通信")), (QStringList{"公司内部论坛", "企业邮件系统"}));

    // Nothing later libraries build is registered here: every entry is there, disabled, and
    // does nothing when run.
    for (int i = 0; i < kMenuCmdCount; ++i) {
        // Every command from WangLaiDanWeiXinXi onward has no "mi" action; the check depends on
        // the order of MenuCmd.
        QAction* entry = FindAction(*w, QStringLiteral("mi") + MenuName(MenuCmd(i)));
        if (MenuCmd(i) >= MenuCmd::WangLaiDanWeiXinXi) {
            QVERIFY2(entry == nullptr, qPrintable(MenuName(MenuCmd(i))));  // graphic menu only
            continue;
        }
        QVERIFY2(entry, qPrintable(MenuName(MenuCmd(i))));
        QVERIFY2(!entry->isEnabled(), qPrintable(entry->text()));
    }
    // Running every command, registered or not, must neither open a page nor show a box.
    for (int i = 0; i < kMenuCmdCount; ++i)
        w->RunCommand(MenuCmd(i), nullptr);
    QVERIFY(boxes->shown.isEmpty());
    QVERIFY(w->PageArea()->subWindowList().isEmpty());
    // The exit and contact entries stay enabled without any registration.
    QVERIFY(FindAction(*w, "miTuiChu")->isEnabled());
    QVERIFY(FindAction(*w, "miLianXiWoMen")->isEnabled());
}

void TstFrmZuCuangKou::entriesOfRegisteredWindowsAreEnabled()
{
    RegisterListPage();
    auto w = NewWindow();
    QVERIFY(FindAction(*w, "miSonHuoDanGuanLi")->isEnabled());
    // Only the entry whose command was registered turns on.
    QVERIFY(!FindAction(*w, "miSangPinZiLiaoGuanLi")->isEnabled());

    // A window registered by name alone is no menu entry.
    FormRegistry::RegisterForm(QStringLiteral("TFrmSangPinZiLiaoGuanLi"),
                               [](const FormRequest& r) { return new ListPage(r.owner); });
    // Each check uses a new window. A form registered by name alone, with no menu command, still
    // leaves its entry disabled.
    auto again = NewWindow();
    QVERIFY(!FindAction(*again, "miSangPinZiLiaoGuanLi")->isEnabled());
    FormRegistry::Unregister(QStringLiteral("TFrmSangPinZiLiaoGuanLi"));

    // An entry whose window has been taken away again is disabled.
    FormRegistry::Unregister(QStringLiteral("TFrmSonHuoDanGuanLi"));
    auto without = NewWindow();
    QVERIFY(!FindAction(*without, "miSonHuoDanGuanLi")->isEnabled());
}

void TstFrmZuCuangKou::twoPagesOfOneClassHaveTheirOwnTabs()
{
    RegisterListPage();
    auto w = NewWindow();
    w->show();
    QAction* open = FindAction(*w, "miSonHuoDanGuanLi");
    // Triggering twice opens a second instance instead of reactivating the first one.
    open->trigger();
    open->trigger();

    const QList<QMdiSubWindow*> subs = w->PageArea()->subWindowList();
    QCOMPARE(subs.size(), 2);
    QPointer<TFrmBase> first = qobject_cast<TFrmBase*>(subs[0]->widget());
    QPointer<TFrmBase> second = qobject_cast<TFrmBase*>(subs[1]->widget());
    QVERIFY(first && second);
    QVERIFY(!first->fIsShowModal);
    QVERIFY(first->IsChildPage());
    // The newest page is opened maximised.
    QVERIFY(subs[1]->isMaximized());
    // Both tab names end with Handle(), which is what keeps two pages of one class apart.
    QCOMPARE(first->TabSheetName,
             QStringLiteral("_SonHuoDanGuanLi") + QString::number(first->Handle()));
    QCOMPARE(second->TabSheetName,
             QStringLiteral("_SonHuoDanGuanLi") + QString::number(second->Handle()));
    QVERIFY(first->TabSheetName != second->TabSheetName);

    TMyPageControl* pgc = w->PageControl();
    QCOMPARE(pgc->count(), 2);
    QCOMPARE(pgc->PageName(0), first->TabSheetName);
    QCOMPARE(pgc->PageName(1), second->TabSheetName);
    // The tool tip keeps the page's plain title.
    QCOMPARE(pgc->tabToolTip(1), QStringLiteral("送货单据管理"));
    QCOMPARE(pgc->currentIndex(), 1);

    // The first page's own close button, shown once its tab is active.
    pgc->setCurrentIndex(0);
    // The button's name, "btn" plus TabSheetName, ties it to its page.
    QToolButton* btn = pgc->CloseButton(0);
    QCOMPARE(btn->objectName(), QStringLiteral("btn") + first->TabSheetName);
    QVERIFY(btn->isVisible());
    QVERIFY(subs[0]->isMaximized());
    // The page closes after the click returns, hence the QTRY waits. The other page survives, and
    // its tab moves to index 0.
    btn->click();
    QTRY_VERIFY(first.isNull());
    QTRY_COMPARE(w->PageArea()->subWindowList().size(), 1);
    QCOMPARE(pgc->count(), 1);
    QCOMPARE(pgc->PageName(0), second->TabSheetName);
    QVERIFY(second->isVisible());
}

void TstFrmZuCuangKou::tabsAndPagesFollowEachOther()
{
    RegisterListPage();
    auto w = NewWindow();
    w->show();
    // The graphic menu takes tab 0, so the list page opened next gets tab 1.
    w->OpenGraphicMenu();
    FindAction(*w, "miSonHuoDanGuanLi")->trigger();
    TMyPageControl* pgc = w->PageControl();
    QMdiArea* area = w->PageArea();
    QCOMPARE(pgc->count(), 2);

    // Selection follows in both directions: choosing a tab activates its subwindow, and activating
    // a subwindow selects its tab.
    pgc->setCurrentIndex(0);
    QCOMPARE(area->activeSubWindow()->widget(), w->GraphicMenu());
    area->setActiveSubWindow(area->subWindowList().at(1));
    QCOMPARE(pgc->currentIndex(), 1);
}

void TstFrmZuCuangKou::pageClosedByItselfTakesItsTab()
{
    RegisterListPage();
    auto w = NewWindow();
    w->show();
    FindAction(*w, "miSonHuoDanGuanLi")->trigger();
    QPointer<QWidget> page = w->PageArea()->subWindowList().at(0)->widget();
    // The page ends itself through reject rather than through its tab button. The window must
    // still remove both the subwindow and the tab.
    qobject_cast<QDialog*>(page.data())->reject();
    QTRY_VERIFY(page.isNull());
    QTRY_VERIFY(w->PageArea()->subWindowList().isEmpty());
    QCOMPARE(w->PageControl()->count(), 0);
}

void TstFrmZuCuangKou::graphicMenuRefusesToClose()
{
    auto w = NewWindow();
    w->show();
    w->OpenGraphicMenu();
    TFrmTuXinCanDan* menu = w->GraphicMenu();
    QVERIFY(menu);
    QCOMPARE(menu->windowTitle(), QStringLiteral("图形菜单"));
    QCOMPARE(menu->TabSheetName,
             QStringLiteral("_FrmTuXinCanDan") + QString::number(menu->Handle()));
    TMyPageControl* pgc = w->PageControl();
    QCOMPARE(pgc->count(), 1);

    // Its tab offers no close button.
    QVERIFY(!pgc->CloseButton(0)->isVisibleTo(pgc));
    // The button exists but is hidden and disabled, and the tab text carries no padding.
    QVERIFY(!pgc->CloseButton(0)->isEnabled());
    QCOMPARE(pgc->tabText(0), QStringLiteral("图形菜单"));
    // Clicking the button, close() and reject() all leave the menu open; close() returns false.
    pgc->CloseButton(0)->click();
    QVERIFY(!menu->close());
    menu->reject();
    // The short wait lets any deferred close run before the checks.
    QTest::qWait(50);
    QVERIFY(w->GraphicMenu());
    QVERIFY(menu->isVisible());
    QCOMPARE(pgc->count(), 1);
    // The menu also stays registered among TFrmBase::OpenForms.
    QVERIFY(TFrmBase::OpenForms().contains(menu));
}

void TstFrmZuCuangKou::graphicMenuPages()
{
    auto w = NewWindow();
    w->show();
    w->OpenGraphicMenu();
    TFrmTuXinCanDan* menu = w->GraphicMenu();
    QCOMPARE(menu->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("V2011.02.27"));
    QCOMPARE(menu->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("ZelmorNote"));
    QTabWidget* pages = menu->PageControl();
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    QCOMPARE(captions, (QStringList{"系统维护", "业务管理", "销售对账", "整体统计", "明细统计"}));
    QStringList panels;
    for (QLabel* p : menu->SectionPanels())
        panels << p->text();
    QCOMPARE(panels,
             (QStringList{"◆ 系统维护", "◆ 业务管理", "◆ 销售对账", "◆ 整体统计", "◆ 明细统计"}));

    // Collects the indices of panels in the mark colour and adds -1 for any panel in neither the
    // mark colour nor the plain grey. A result of exactly one index therefore means one panel is
    // marked and all the others are plain.
    const auto marked = [menu] {
        QList<int> yellow;
        for (int i = 0; i < menu->SectionPanels().size(); ++i) {
            const QColor c = menu->SectionPanels()[i]->palette().color(QPalette::Window);
            if (c == QColor(255, 255, 128))
                yellow << i;
            else if (c != QColor(228, 228, 228))
                yellow << -1;
        }
        return yellow;
    };
    // The graphic menu opens on page 1 with panel 1 marked.
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(marked(), QList<int>{1});
    // Clicking a section panel switches the page; switching the page directly moves the mark as
    // well.
    QTest::mouseClick(menu->SectionPanels()[3], Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 3);
    QCOMPARE(marked(), QList<int>{3});
    pages->setCurrentIndex(0);
    QCOMPARE(marked(), QList<int>{0});

    // Every picture button is there; none has its window in this program.
    const QList<QPair<QString, QStringList>> buttons{
        {"系统维护", {"系统设置", "操作员管理", "编号规则设置"}},
        {"业务管理",
         {"往来单位信息", "商品资料信息", "员工资料信息", "送货单信息", "送货单据管理",
          "往来单位管理", "员工资料管理", "商品资料管理"}},
        {"销售对账", {"送货明细对账", "送货单据对账"}},
        {"整体统计", {"按日统计", "按月统计", "按年统计", "按客户统计", "按经手人统计"}},
        {"明细统计",
         {"按日统计", "按月统计", "按年统计", "按客户统计", "按经手人统计", "按商品统计"}},
    };
    // Buttons are looked up by page caption and button caption, because the same captions repeat
    // on the two statistics pages.
    for (const auto& [page, names] : buttons) {
        for (const QString& name : names) {
            QToolButton* btn = menu->PictureButton(page, name);
            QVERIFY2(btn, qPrintable(page + name));
            QVERIFY2(!btn->isEnabled(), qPrintable(page + name));
        }
    }
}

void TstFrmZuCuangKou::graphicMenuChecksThePermission()
{
    RegisterNoteEditor();
    auto w = NewWindow();
    w->show();
    w->OpenGraphicMenu();
    TFrmTuXinCanDan* menu = w->GraphicMenu();
    QToolButton* btn =
        menu->PictureButton(QStringLiteral("业务管理"), QStringLiteral("送货单信息"));
    // Only the note editor is registered, so its button is enabled and the list button beside it
    // is not.
    QVERIFY(btn->isEnabled());
    QVERIFY(!menu->PictureButton(QStringLiteral("业务管理"), QStringLiteral("送货单据管理"))
                 ->isEnabled());

    QString denied = kAllowed;
    // With index 7 cleared, the click shows one refusal box and no Editor is constructed, so the
    // check runs before the window is made.
    denied[7] = QLatin1Char('0');  // position 8
    CurrentUser().QuanXian = denied;
    btn->click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("当前用户没有“送货单添加”权限！")});
    QCOMPARE(Editor::made, 0);

    CurrentUser().QuanXian = kAllowed;
    btn->click();
    // The size stays at one: the permitted click adds no new box.
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(Editor::made, 1);
    QCOMPARE(Editor::freed, 1);  // modal, freed after closing
    // The modal editor adds no tab; the count stays at the graphic menu's one.
    QCOMPARE(w->PageControl()->count(), 1);
}

// The permissions the libraries register are checked in tst_menuentries.
void TstFrmZuCuangKou::dialogsAreRefusedBeforeTheyOpen()
{
    // Registered as OpenKind::Dialog with the permission QxBianHaoGuiZe, whose position is cleared
    // below at index QxBianHaoGuiZe - 1.
    const QString box = QStringLiteral("当前用户没有“编号规则设置”权限！");
    const QString name = MenuName(MenuCmd::BianHaoGuiZe);
    RegisterMenuForm(MenuCmd::BianHaoGuiZe, {name, OpenKind::Dialog, QxBianHaoGuiZe},
                     [](const FormRequest& r) { return new Editor(r); });
    auto w = NewWindow();
    w->show();
    w->OpenGraphicMenu();
    QString denied = kAllowed;
    denied[QxBianHaoGuiZe - 1] = QLatin1Char('0');
    CurrentUser().QuanXian = denied;

    // From the main menu and from the graphic menu alike.
    FindAction(*w, QStringLiteral("mi") + name)->trigger();
    // Graphic menu buttons are named "sb" plus the command name. The two expected boxes, one from
    // the menu action and one from here, mean exactly one such button exists.
    for (QToolButton* btn :
         w->GraphicMenu()->findChildren<QToolButton*>(QStringLiteral("sb") + name))
        btn->click();
    QCOMPARE(boxes->texts(), (QStringList{box, box}));
    QCOMPARE(Editor::made, 0);

    CurrentUser().QuanXian = kAllowed;
    FindAction(*w, QStringLiteral("mi") + name)->trigger();
    QCOMPARE(Editor::made, 1);
}

void TstFrmZuCuangKou::newNoteAsAPageWhenTheSettingSaysSo()
{
    // The account-set folder must exist before its ini file can be written.
    QVERIFY(QDir().mkpath(ZtInfo().Path));
    // IsShowModal false makes the note editor open as a page instead of a modal dialog.
    WriteIniBool(QStringLiteral("IsShowModal"), QStringLiteral("ShdXxSname"), false,
                 ZtInfo().IniFile);
    RegisterNoteEditor();
    auto w = NewWindow();
    w->show();
    w->OpenGraphicMenu();
    TFrmTuXinCanDan* menu = w->GraphicMenu();
    menu->PictureButton(QStringLiteral("业务管理"), QStringLiteral("送货单信息"))->click();
    QVERIFY(Editor::last);
    // The request carries displayMode 2, the graphic menu's handle as cmdFormHandle and modal
    // false. The editor becomes a child page with the second tab, after the menu's.
    QCOMPARE(Editor::last->request.displayMode, 2);
    QCOMPARE(Editor::last->request.cmdFormHandle, menu->Handle());
    QVERIFY(!Editor::last->request.modal);
    QVERIFY(!Editor::last->modalAtChuShiZhi);
    QVERIFY(Editor::last->IsChildPage());
    QCOMPARE(w->PageControl()->count(), 2);
    QCOMPARE(w->PageControl()->PageName(1), Editor::last->TabSheetName);
}

void TstFrmZuCuangKou::statusBar()
{
    auto w = NewWindow();
    // The account-set name is set before SetState, which fills panels 0 and 1 from it and from the
    // current user. Panel 2 is only checked to be non-empty.
    ZtInfo().Name = kShopName;
    w->SetState();
    QCOMPARE(w->StatusText(0), QStringLiteral("当前账套：一号店"));
    QCOMPARE(w->StatusText(1), QStringLiteral("登录操作员：默认员工"));
    QVERIFY(!w->StatusText(2).isEmpty());
    QVERIFY(!w->BusyPanel()->isVisible());
}

void TstFrmZuCuangKou::closingAsksFirst()
{
    auto w = NewWindow();
    w->show();
    {
        // While this inner recorder lives, its kIdNo answer refuses the close, and it records the
        // question rather than boxes.
        BoxRecorder no(kIdNo);
        QVERIFY(!w->close());
        QCOMPARE(no.texts(), QStringList{QStringLiteral("确认要关闭软件吗？")});
        QCOMPARE(no.shown[0].kind, BoxKind::YesNo);
    }
    QVERIFY(w->isVisible());
    // After the inner scope, the outer recorder lets the close through, with the same question
    // asked once.
    QVERIFY(w->close());
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("确认要关闭软件吗？")});
    QVERIFY(!w->BusyPanel()->isVisible());
}

void TstFrmZuCuangKou::forcedCloseDoesNotAsk()
{
    auto w = NewWindow();
    w->show();
    // With ConfirmClose false the window closes without any question.
    ConfirmClose() = false;
    QVERIFY(w->close());
    QVERIFY(boxes->shown.isEmpty());
}

void TstFrmZuCuangKou::failedAccountSetListEndsTheStartUp()
{
    // Clicking btn2 on the settings dialog makes the account-set list fail during start-up. The
    // window closes itself, ConfirmClose ends false and the graphic menu is never opened.
    whenModal<TfrmFuWuQiPeiZhi>([](TfrmFuWuQiPeiZhi* d) { clickChild(d, "btn2"); });
    auto w = NewWindow(true);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kPatience);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("取得账套列表失败!")});
    QVERIFY(!ConfirmClose());
    QVERIFY(w->GraphicMenu() == nullptr);
}

void TstFrmZuCuangKou::cancelledLoginEndsTheStartUp()
{
    // The settings are confirmed with the server's address and port, and the account set is
    // entered. Then the login dialog is cancelled with btn2 as soon as it is ready.
    confirmServerSettings(QStringLiteral("127.0.0.1"), server->port());
    enterAccountSet();
    whenModalReady<TFrmDenLu>([](TFrmDenLu*) { return true; },
                              [](TFrmDenLu* d) { clickChild(d, "btn2"); });
    auto w = NewWindow(true);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kPatience);
    // A cancelled login ends start-up without any box, while ZtInfo keeps the account set entered
    // before it.
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(ZtInfo().Name, kShopName);
    QVERIFY(w->GraphicMenu() == nullptr);
}

void TstFrmZuCuangKou::lostConnectionOffersTheServerSettings()
{
    auto w = NewWindow();
    w->show();
    bool busyHidden = false;
    // The handler records the busy panel's state while the settings dialog is up, then confirms
    // with btn1 to reconnect.
    whenModal<TfrmFuWuQiPeiZhi>([&w, &busyHidden](TfrmFuWuQiPeiZhi* d) {
        busyHidden = !w->BusyPanel()->isVisible();
        clickChild(d, "btn1");
    });
    // The box check follows the emit without any wait, so the signal is handled before emit
    // returns.
    emit dm->Bus().ConnectionLost();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("到服务器的连接被断开！")});
    QCOMPARE(boxes->shown[0].kind, BoxKind::Info);
    QVERIFY(busyHidden);  // the settings dialog loop hides it while the dialog is up
    QVERIFY(w->isVisible());
    QVERIFY(!w->BusyPanel()->isVisible());
    // Reconnecting keeps the window open and leaves ConfirmClose true.
    QVERIFY(ConfirmClose());
}

void TstFrmZuCuangKou::lostConnectionWithoutReconnectCloses()
{
    auto w = NewWindow();
    w->show();
    // Clicking btn2 declines to reconnect, so the window closes and ConfirmClose ends false.
    whenModal<TfrmFuWuQiPeiZhi>([](TfrmFuWuQiPeiZhi* d) { clickChild(d, "btn2"); });
    emit dm->Bus().ConnectionLost();
    QVERIFY(!w->isVisible());
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("到服务器的连接被断开！")});
    QVERIFY(!ConfirmClose());
    QVERIFY(!w->BusyPanel()->isVisible());
}

QTEST_MAIN(TstFrmZuCuangKou)
#include "tst_frmzucuangkou.moc"
