/*
 * Runs the main window: a tab strip over an MDI page area, a status bar with three panels, the
 * menu bar and a busy label (Panel1) that floats over the pages. After the first show, StartUp
 * runs the account-set choice, the login and the loading of system settings in that order; a
 * refusal at any step closes the window without asking. Menu entries and graphic-menu buttons both
 * go through RunCommand, which looks up the entry, checks the right and opens the form through
 * FormRegistry in one of four ways. Tabs are matched to sub-windows by the page's TabSheetName.
 */
#include "client/core/frmzucuangkou.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/appinfo.h"
#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/formregistry.h"
#include "client/core/frmdenlu.h"
#include "client/core/frmtuxincandan.h"
#include "client/core/frmzangtaoxuanze.h"
#include "client/core/mypagecontrol.h"
#include "client/core/sujumukuai.h"
#include "shared/inicaozuo.h"
#include "shared/tuser.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// Display mode handed to forms that are opened for a new record.
constexpr int kNewRecord = 2;
// Fixed height of the tab strip in pixels.
constexpr int kTabStripHeight = 30;

// The busy panel for as long as it lives.
class BusyShown {
public:
    BusyShown(QLabel* panel, const QString& text) : m_panel(panel)
    {
        m_panel->setText(text);
        m_panel->show();
        m_panel->raise();
        // Paints right away, because the call that follows may keep the event loop from running.
        m_panel->repaint();
    }
    // The label is hidden when the guard ends, also when the guarded call throws.
    ~BusyShown() { m_panel->hide(); }
    BusyShown(const BusyShown&) = delete;
    BusyShown& operator=(const BusyShown&) = delete;

private:
    QLabel* m_panel;
};

QLabel* NewStatusPanel(int width, Qt::Alignment alignment)
{
    auto* panel = new QLabel;
    panel->setFixedWidth(width);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    return panel;
}

}  // namespace

TFrmZuCuangKou::TFrmZuCuangKou(TDm1& dm, const QString& homeDir, QWidget* parent)
    : QMainWindow(parent), fDm(dm), fHome(homeDir)
{
    setObjectName(QStringLiteral("FrmZuCuangKou"));
    setWindowTitle(QStringLiteral("ZelmorNote"));
    // The current user is reset before any login.
    CurrentUser() = TUser();
    BuildPageArea();
    BuildStatusBar();
    BuildMenu();
    // Registers this window as the host of child pages. The destructor clears it only while it
    // still points here.
    TFrmBase::SetPageHost(this);
    // A lost connection reported by the command bus runs CmdGetThreadQuit.
    connect(&fDm.Bus(), &CommandBus::ConnectionLost, this, &TFrmZuCuangKou::CmdGetThreadQuit);
}

TFrmZuCuangKou::~TFrmZuCuangKou()
{
    if (TFrmBase::PageHost() == this)
        TFrmBase::SetPageHost(nullptr);
}

// ---- layout

void TFrmZuCuangKou::BuildPageArea()
{
    auto* central = new QWidget;
    Pgc1 = new TMyPageControl;
    Pgc1->setObjectName(QStringLiteral("Pgc1"));
    Pgc1->setFixedHeight(kTabStripHeight);
    // Close buttons on the tabs report to Pgc1BtnClick.
    Pgc1->SetOnBtnClick([this](QToolButton* btn) { Pgc1BtnClick(btn); });
    // Switching tabs activates the matching sub-window. Activating a sub-window, in turn, calls
    // its form's FormActivate.
    connect(Pgc1, &QTabBar::currentChanged, this, &TFrmZuCuangKou::Pgc1Change);
    fPageArea = new QMdiArea;
    fPageArea->setObjectName(QStringLiteral("PageArea"));
    connect(fPageArea, &QMdiArea::subWindowActivated, this, &TFrmZuCuangKou::PageActivated);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Pgc1);
    column->addWidget(fPageArea, 1);
    setCentralWidget(central);

    // A child of the central widget but not in its layout, so it floats over the pages;
    // PlaceBusyPanel sets its geometry.
    Panel1 = new QLabel(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setAutoFillBackground(true);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setStyleSheet(
        QStringLiteral("QLabel { color: red; font-weight: bold; font-size: 20px; }"));
    Panel1->hide();
}

void TFrmZuCuangKou::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Widths are in pixels. The third panel is permanent, at the right end.
    fStatusPanels = {NewStatusPanel(200, Qt::AlignLeft), NewStatusPanel(200, Qt::AlignLeft),
                     NewStatusPanel(50, Qt::AlignRight)};
    bar->addWidget(fStatusPanels[0]);
    bar->addWidget(fStatusPanels[1]);
    bar->addPermanentWidget(fStatusPanels[2]);
}

QString TFrmZuCuangKou::StatusText(int panel) const
{
    // QList::value gives nullptr for an index out of range, so an unknown panel yields an empty
    // string.
    return fStatusPanels.value(panel) ? fStatusPanels[panel]->text() : QString();
}

void TFrmZuCuangKou::SetState()
{
    fStatusPanels[0]->setText(QStringLiteral("当前账套：") + ZtInfo().Name);
    fStatusPanels[1]->setText(QStringLiteral("登录操作员：") + CurrentUser().Name);
    fStatusPanels[2]->setText(QStringLiteral("网络版"));
}

void TFrmZuCuangKou::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    PlaceBusyPanel();
}

void TFrmZuCuangKou::PlaceBusyPanel()
{
    const QRect area = centralWidget()->rect();
    // Width is the central width minus 20, capped at 520; height is 60. A 400-wide area gives
    // 380x60, and an 800-wide one gives 520x60, centred.
    const QSize size(qMin(area.width() - 20, 520), 60);
    Panel1->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

// ---- the main menu

QAction* TFrmZuCuangKou::AddCommand(QMenu* menu, const QString& caption, MenuCmd cmd)
{
    // cmd is captured by value, and menu entries run with no originating form.
    QAction* action = menu->addAction(caption, this, [this, cmd] { RunCommand(cmd, nullptr); });
    action->setObjectName(QStringLiteral("mi") + MenuName(cmd));
    // Entries whose windows are not built into this program stay in place, disabled.
    action->setEnabled(IsAvailable(cmd));
    return action;
}

void TFrmZuCuangKou::BuildMenu()
{
    menuBar()->setObjectName(QStringLiteral("mm1"));
    BuildSystemMenu();
    BuildBusinessMenu();
    BuildStatisticsMenu();
    BuildCommunicationMenu();
    QAction* contact = menuBar()->addAction(QStringLiteral("联系我们"));
    contact->setObjectName(QStringLiteral("miLianXiWoMen"));
    connect(contact, &QAction::triggered, this, &TFrmZuCuangKou::ShowMakerContact);
}

void TFrmZuCuangKou::BuildSystemMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("系统维护"));
    AddCommand(menu, QStringLiteral("系统设置"), MenuCmd::XiTonSeZhi);
    AddCommand(menu, QStringLiteral("操作员管理"), MenuCmd::CaoZuoYuanGuanLi);
    AddCommand(menu, QStringLiteral("修改当前用户密码"), MenuCmd::XiuGaiMiMa);
    AddCommand(menu, QStringLiteral("单据编号规则设置"), MenuCmd::BianHaoGuiZe);
    menu->addSeparator();
    fBakDb = menu->addAction(QStringLiteral("账套数据备份"), this, [this] { fDm.dmBakDb(); });
    fRestoreDb = menu->addAction(QStringLiteral("账套数据恢复"), this, &TFrmZuCuangKou::RestoreDb);
    // These three entries are kept in members so HideSingleUserEntries can show or hide them.
    fRestoreSeparator = menu->addSeparator();
    QAction* exit = menu->addAction(QStringLiteral("退出系统"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("miTuiChu"));
    // Runs here with the edition flag as it is at construction. StartUp runs it again after
    // settings are loaded.
    HideSingleUserEntries();
}

void TFrmZuCuangKou::BuildBusinessMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("业务管理"));
    AddCommand(menu, QStringLiteral("送货单据管理"), MenuCmd::SonHuoDanGuanLi);
    menu->addSeparator();
    AddCommand(menu, QStringLiteral("商品资料管理"), MenuCmd::SangPinZiLiaoGuanLi);
    AddCommand(menu, QStringLiteral("往来单位管理"), MenuCmd::WangLaiDanWeiGuanLi);
    AddCommand(menu, QStringLiteral("员工资料管理"), MenuCmd::YuanGonZiLiaoGuanLi);
}

void TFrmZuCuangKou::BuildStatisticsMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("对账统计"));
    AddCommand(menu, QStringLiteral("送货明细对账"), MenuCmd::SonHuoMinXiTonJi);
    AddCommand(menu, QStringLiteral("送货单据对账"), MenuCmd::SonHuoDanJuTonJi);
    menu->addSeparator();
    QMenu* detail = menu->addMenu(QStringLiteral("销售明细情况报表"));
    AddCommand(detail, QStringLiteral("日报表"), MenuCmd::MinXiAnRi);
    AddCommand(detail, QStringLiteral("月报表"), MenuCmd::MinXiAnYue);
    AddCommand(detail, QStringLiteral("年报表"), MenuCmd::MinXiAnNian);
    detail->addSeparator();
    AddCommand(detail, QStringLiteral("客户报表"), MenuCmd::MinXiAnKeHu);
    AddCommand(detail, QStringLiteral("经手人报表"), MenuCmd::MinXiAnJinSouRen);
    detail->addSeparator();
    AddCommand(detail, QStringLiteral("商品报表"), MenuCmd::MinXiAnSangPin);
    QMenu* overall = menu->addMenu(QStringLiteral("销售整体情况报表"));
    AddCommand(overall, QStringLiteral("日报表"), MenuCmd::ZenTiAnRi);
    AddCommand(overall, QStringLiteral("月报表"), MenuCmd::ZenTiAnYue);
    AddCommand(overall, QStringLiteral("年报表"), MenuCmd::ZenTiAnNian);
    overall->addSeparator();
    AddCommand(overall, QStringLiteral("客户报表"), MenuCmd::ZenTiAnKeHu);
    AddCommand(overall, QStringLiteral("经手人报表"), MenuCmd::ZenTiAnJinSouRen);
}

void TFrmZuCuangKou::BuildCommunicationMenu()
{
    // Kept for its place in the menu bar; it has no actions and is never shown.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("企业通信"));
    menu->addAction(QStringLiteral("公司内部论坛"));
    menu->addAction(QStringLiteral("企业邮件系统"));
    menu->menuAction()->setVisible(false);
}

void TFrmZuCuangKou::HideSingleUserEntries()
{
    // Backup and restore belong to the server console in the network edition.
    const bool single = !fDm.IsWangLuo;
    fBakDb->setVisible(single);
    fRestoreDb->setVisible(single);
    fRestoreSeparator->setVisible(single);
}

void TFrmZuCuangKou::RestoreDb()
{
    // When dmRestoreDb returns false, nothing else happens.
    if (!fDm.dmRestoreDb())
        return;
    ShowInfo(QStringLiteral("数据恢复成功，软件需要重新启动！"));
    // After a restore, the yes/no question in closeEvent is skipped.
    ConfirmClose() = false;
    close();
}

void TFrmZuCuangKou::ShowMakerContact()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("联系我们"),
                    QStringLiteral("ZelmorNote 送货单管理系统（网络版）\n版本：V") +
                        AppInfo().Version +
                        QStringLiteral("\n\nZelmor软件\n使用中的问题请先联系贵公司的系统管理员。"),
                    QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

// ---- start-up

void TFrmZuCuangKou::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The busy label is re-centred on every show.
    PlaceBusyPanel();
    // fStarted makes StartUp run at most once, and only while fStartUpOnShow is set.
    if (fStarted || !fStartUpOnShow)
        return;
    fStarted = true;
    // After the window is on the screen: the start-up dialogs are modal over it.
    QTimer::singleShot(0, this, &TFrmZuCuangKou::StartUp);
}

bool TFrmZuCuangKou::StartUp()
{
    // App paths are set from the home directory before the choice dialog reads them.
    SetAppInfo(fHome);
    {
        // Each dialog is scoped, so it is destroyed before the next step runs.
        TFrmZangTaoXuanZe choice(fDm, this);
        choice.ChuShiZhi();
        choice.exec();
        if (!choice.HadSelect)
            return EndStartUp();
    }
    {
        TFrmDenLu login(fDm, this);
        login.exec();
        if (!login.CanLogin)
            return EndStartUp();
    }
    // Loads system settings with Panel1 as the busy label. A failure ends start-up like a refusal.
    if (!GetXtsz(fDm, Panel1))
        return EndStartUp();
    setWindowTitle(AppInfo().Name + QStringLiteral(" V") + AppInfo().Version);
    HideSingleUserEntries();
    OpenGraphicMenu();
    SetState();
    return true;
}

bool TFrmZuCuangKou::EndStartUp()
{
    ConfirmClose() = false;
    // Queued, so the close happens after StartUp has returned to the event loop.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

void TFrmZuCuangKou::OpenGraphicMenu()
{
    // The runner sends graphic-menu buttons to RunCommand, with the menu page as the origin.
    fGraphicMenu =
        new TFrmTuXinCanDan([this](MenuCmd cmd, TFrmBase* from) { RunCommand(cmd, from); }, this);
    // Shown as a non-modal child page, not run with exec().
    fGraphicMenu->fIsShowModal = false;
    fGraphicMenu->ChuShiZhi();
    OpenChildPage(fGraphicMenu);
}

TFrmTuXinCanDan* TFrmZuCuangKou::GraphicMenu() const
{
    return fGraphicMenu.data();
}

// ---- opening windows

bool TFrmZuCuangKou::HasPermission(std::uint8_t needQx) const
{
    // Zero means no right is needed. Otherwise the user is told the name of the missing right.
    if (needQx == 0 || CurrentUser().GetQuanXian(needQx))
        return true;
    ShowInfo(QStringLiteral("当前用户没有“") + QxName(needQx) + QStringLiteral("”权限！"));
    return false;
}

void TFrmZuCuangKou::RunCommand(MenuCmd cmd, TFrmBase* from)
{
    const MenuEntry* entry = FindMenuEntry(cmd);
    // An unknown command, or a missing right, returns silently.
    if (entry == nullptr || !HasPermission(entry->needQx))
        return;
    FormRequest request;
    request.owner = this;
    request.dm = &fDm;
    request.busyPanel = Panel1;
    switch (entry->kind) {
        case OpenKind::ChildPage:
            FormRegistry::OpenPage(entry->form, request, *this);
            break;
        case OpenKind::Dialog:
            request.modal = true;
            FormRegistry::ExecModal(entry->form, request);
            break;
        case OpenKind::NewRecord:
            // A new record carries the handle of the form it came from, or 0 when it comes from
            // the menu bar.
            request.cmdFormHandle = from != nullptr ? from->Handle() : 0;
            OpenNewRecord(*entry, request);
            break;
        case OpenKind::Action:
            FormRegistry::RunAction(entry->form, request);
            break;
    }
}

void TFrmZuCuangKou::OpenNewRecord(const MenuEntry& entry, FormRequest request)
{
    request.displayMode = kNewRecord;
    // Modal when the entry names no section. Otherwise the IsShowModal key in that section of the
    // account set's ini decides, with true as the fallback.
    request.modal =
        entry.modalSection.isEmpty() ||
        ReadIniBool(QStringLiteral("IsShowModal"), entry.modalSection, ZtInfo().IniFile, true);
    if (request.modal)
        FormRegistry::ExecModal(entry.form, request);
    else
        FormRegistry::OpenPage(entry.form, request, *this);
}

void TFrmZuCuangKou::OpenChildPage(TFrmBase* form)
{
    // Marked as a child page before it is added to the area.
    form->SetChildPage();
    QMdiSubWindow* sub = fPageArea->addSubWindow(form, Qt::FramelessWindowHint);
    // Closing the frameless frame deletes it as well.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The page deletes itself when closed; its frame goes with it.
    connect(form, &QObject::destroyed, sub, &QObject::deleteLater);
    sub->showMaximized();
}

// ---- tabs

void TFrmZuCuangKou::tsAdd(const QString& vName, const QString& tsCaption)
{
    // A close button that would do nothing is not offered.
    const TFrmBase* form = PageForm(SubWindowOf(vName));
    // A page with no sub-window yet gets a close button.
    Pgc1->AddPage(vName, tsCaption, form == nullptr || form->CanClosePage());
}

void TFrmZuCuangKou::TsActive(const QString& Name)
{
    const int index = Pgc1->IndexOfPage(Name);
    // A name with no tab is ignored.
    if (index >= 0)
        Pgc1->setCurrentIndex(index);
}

void TFrmZuCuangKou::TsFree(const QString& TsName)
{
    const int index = Pgc1->IndexOfPage(TsName);
    if (index >= 0)
        Pgc1->FreePage(index);
}

TFrmBase* TFrmZuCuangKou::PageForm(QMdiSubWindow* sub) const
{
    // Null for a null sub-window or for a widget that is not a TFrmBase.
    return sub != nullptr ? qobject_cast<TFrmBase*>(sub->widget()) : nullptr;
}

QMdiSubWindow* TFrmZuCuangKou::SubWindowOf(const QString& tabSheetName) const
{
    // Linear search; the first page with that TabSheetName wins.
    for (QMdiSubWindow* sub : fPageArea->subWindowList()) {
        const TFrmBase* form = PageForm(sub);
        if (form != nullptr && form->TabSheetName == tabSheetName)
            return sub;
    }
    return nullptr;
}

void TFrmZuCuangKou::Pgc1Change(int index)
{
    if (QMdiSubWindow* sub = SubWindowOf(Pgc1->PageName(index)))
        fPageArea->setActiveSubWindow(sub);
}

void TFrmZuCuangKou::PageActivated(QMdiSubWindow* sub)
{
    if (TFrmBase* form = PageForm(sub))
        form->FormActivate();
}

void TFrmZuCuangKou::Pgc1BtnClick(QToolButton* btn)
{
    QString name = btn->objectName();
    // Tab close buttons are named "btn" plus the tab sheet name. For example, "btnFrmX" gives
    // "FrmX".
    if (name.startsWith(QLatin1String("btn")))
        name.remove(0, 3);
    try {
        if (TFrmBase* form = PageForm(SubWindowOf(name)))
            form->close();
    } catch (const std::exception&) {
        ShowInfo(QStringLiteral("关闭子窗体时出错，但不影响程序使用，错误号：201010141743"));
    }
}

// ---- connection lost and closing

void TFrmZuCuangKou::CmdGetThreadQuit()
{
    // The user is told first; the busy label then stays up during the reconnect attempt.
    ShowMessage(QStringLiteral("到服务器的连接被断开！"));
    bool reconnected = false;
    {
        const BusyShown busy(Panel1, QStringLiteral("到服务器的连接被断开！"));
        reconnected = fDm.dmConToServer(Panel1);
    }
    // After a successful reconnect the program keeps running.
    if (reconnected)
        return;
    ConfirmClose() = false;
    close();
}

void TFrmZuCuangKou::closeEvent(QCloseEvent* event)
{
    // While ConfirmClose is on, any answer but yes keeps the window open.
    if (ConfirmClose() && AskYesNo(QStringLiteral("确认要关闭软件吗？")) != kIdYes) {
        event->ignore();
        return;
    }
    {
        const BusyShown busy(Panel1, QStringLiteral("正在退出系统。。。"));
        // The command thread is stopped under the busy label before any page is closed.
        fDm.Bus().StopCmdThread();
    }
    // Each page is asked to close. What close() returns is not checked, and the event is accepted
    // afterwards.
    for (QMdiSubWindow* sub : fPageArea->subWindowList()) {
        if (QWidget* page = sub->widget())
            page->close();
    }
    event->accept();
}

}  // namespace zn::client
