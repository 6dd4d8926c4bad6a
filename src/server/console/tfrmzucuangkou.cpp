/*
 * Implements the server console window. It owns the session group and the server container built
 * from the data folder's paths, starts the service on the first show, and lets the administrator
 * stop it, start it and change its port. A half-second timer steps the tray animation for the
 * current state and refreshes the pool, module and connection counters. The window stays on top by
 * default: the port change pauses that through StayOnTopPause, account-set actions drop it, and
 * showing the window from the tray restores it. Closing asks first, is refused while the
 * account-set page is busy, stops the service and emits closed.
 */
#include "server/console/tfrmzucuangkou.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

#include "server/console/accountsetpage.h"
#include "server/console/consoleicons.h"
#include "server/serverclass.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::server {

namespace {

// The fixed window size; kHeight also places the diagnostic counters below the visible area.
constexpr int kWidth = 600;
constexpr int kHeight = 440;
// The interval of both the tray animation and the counter refresh, in milliseconds.
constexpr int kFrameMs = 500;
QPushButton* addButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Without auto-default no button becomes the default one, so Enter does not press start/stop
    // or quit.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Boxes and dialogs of the port change must not hide behind the console; it is on top again
// once the change is over.
class TFrmZuCuangKou::StayOnTopPause {
public:
    // Remembers whether the window was on top, so the destructor restores exactly that state, also
    // after an early return from BtnChangePortClick.
    explicit StayOnTopPause(TFrmZuCuangKou& window)
        : m_window(window), m_was(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    {
        m_window.SetStayOnTop(false);
    }
    ~StayOnTopPause() { m_window.SetStayOnTop(m_was); }
    StayOnTopPause(const StayOnTopPause&) = delete;
    StayOnTopPause& operator=(const StayOnTopPause&) = delete;

private:
    TFrmZuCuangKou& m_window;
    const bool m_was;
};

// m_sessions is declared before m_container, which receives a reference to it; members are
// initialised in declaration order.
TFrmZuCuangKou::TFrmZuCuangKou(const ConsoleSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_paths(settings.dataDir),
      m_portOverride(settings.portOverride),
      m_sessions(std::make_unique<TServerClassGroup>(m_paths.LogFile)),
      m_container(std::make_unique<TServerContainer1>(m_paths, *m_sessions)),
      m_runningFrames(RunningFrames()),
      m_stoppedFrames(StoppedFrames())
{
    setObjectName(QStringLiteral("FrmZuCuangKou"));
    // The listening address is set once here; StartServer supplies only the port.
    m_container->SetAddress(settings.address);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(buildBanner());
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tabs->addTab(buildServicePage(), QStringLiteral("服务状态"));
    // The page gets callbacks rather than a snapshot, so each time it asks it sees the current
    // running state and host.
    m_zangTao = new AccountSetPage(
        m_paths, [this] { return IsRunning(); }, [this] { return m_container->Host(); }, tabs);
    m_zangTao->setObjectName(QStringLiteral("TabZangTao"));
    // The account-set actions leave the console below their boxes until it is next shown from
    // the tray.
    connect(m_zangTao, &AccountSetPage::actionStarting, this, [this] { SetStayOnTop(false); });
    tabs->addTab(m_zangTao, QStringLiteral("账套管理"));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(tabs);
    layout->addLayout(body);
    setFixedSize(kWidth, kHeight);

    // SetAppInfo needs m_versionLabel from buildBanner, and SetServerState needs m_state,
    // m_startStop and m_tray, so these calls come after the widgets and the tray are built.
    SetAppInfo();
    buildTray();
    connect(&m_tick, &QTimer::timeout, this, &TFrmZuCuangKou::Tick);
    m_tick.start(kFrameMs);
    SetServerState();
    Centre();
}

TFrmZuCuangKou::~TFrmZuCuangKou() = default;

QString TFrmZuCuangKou::ProductTitle()
{
    return QStringLiteral("ZelmorNote 送货单");
}

QString TFrmZuCuangKou::Version()
{
    return QStringLiteral("2011.02.27");
}

// The caption is there before the first show, so that a failed start's box belongs to a window
// that says what it is.
void TFrmZuCuangKou::SetAppInfo()
{
    setWindowTitle(ProductTitle() + QStringLiteral(" V") + Version());
    m_versionLabel->setText(QStringLiteral("网络版服务端 V") + Version());
}

QWidget* TFrmZuCuangKou::buildBanner()
{
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("PnlBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral(
        "#PnlBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, "
        "stop:1 #3b7dd8); } QLabel { color: white; }"));
    m_title = new QLabel(ProductTitle(), banner);
    m_title->setObjectName(QStringLiteral("LblTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    m_versionLabel = new QLabel(banner);
    m_versionLabel->setObjectName(QStringLiteral("LblVersion"));
    auto* layout = new QVBoxLayout(banner);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_title);
    layout->addWidget(m_versionLabel);
    return banner;
}

QWidget* TFrmZuCuangKou::buildServicePage()
{
    // Created without a parent; addTab reparents it to the tab widget.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabFuWu"));
    m_state = new QLabel(page);
    m_state->setObjectName(QStringLiteral("LblState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_port = new QSpinBox(page);
    m_port->setObjectName(QStringLiteral("SpnPort"));
    // The spin box only displays the port; changes go through BtnChangePortClick.
    m_port->setRange(1, 65535);
    m_port->setReadOnly(true);
    m_port->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_port->setMinimumWidth(90);
    auto* portLabel = new QLabel(QStringLiteral("数据服务端口："), page);
    portLabel->setBuddy(m_port);
    QPushButton* changePort = addButton(page, QStringLiteral("修改端口"), "BtnChangePort");
    m_startStop = addButton(page, QString(), "BtnStartStop");
    m_startStop->setMinimumSize(200, 64);
    m_startStop->setIconSize(QSize(40, 40));
    m_startStop->setStyleSheet(QStringLiteral("font-size: 14pt;"));
    QPushButton* quit = addButton(page, QStringLiteral("退出系统"), "BtnQuit");
    QPushButton* hide = addButton(page, QStringLiteral("隐藏到托盘"), "BtnHide");
    connect(changePort, &QPushButton::clicked, this, &TFrmZuCuangKou::BtnChangePortClick);
    connect(m_startStop, &QPushButton::clicked, this, &TFrmZuCuangKou::BtnStartStopClick);
    // Quitting goes through close(), so closeEvent's busy check and its question apply here too.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(hide, &QPushButton::clicked, this, &TFrmZuCuangKou::BtnHideClick);

    auto* portRow = new QHBoxLayout;
    portRow->addStretch();
    portRow->addWidget(portLabel);
    portRow->addWidget(m_port);
    portRow->addWidget(changePort);
    portRow->addStretch();
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(quit);
    buttonRow->addWidget(hide);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(m_state);
    layout->addLayout(portRow);
    layout->addSpacing(8);
    layout->addWidget(m_startStop, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addLayout(buttonRow);
    buildCounters(page);
    return page;
}

// Diagnostics for whoever looks at the widgets, not for the administrator: they lie outside
// the page; the state label's tool tip repeats them.
void TFrmZuCuangKou::buildCounters(QWidget* page)
{
    // Each label sits at y = kHeight + offset, that is 440, 460 and 480, which is at or below the
    // bottom of the 440-pixel window and on a page that is smaller still, so the labels are never
    // seen.
    const auto counter = [page](const char* name, int y) {
        auto* label = new QLabel(QStringLiteral("0"), page);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(0, kHeight + y, 60, 20);
        return label;
    };
    m_poolCount = counter("DbCon_Count", 0);
    m_moduleCount = counter("SM_Count", 20);
    m_connectionCount = counter("Session_Count", 40);
}

void TFrmZuCuangKou::buildTray()
{
    m_tray = new QSystemTrayIcon(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PmTray"));
    m_trayToggle = menu->addAction(QStringLiteral("恢复窗口"));
    m_trayToggle->setObjectName(QStringLiteral("N1"));
    QAction* quit = menu->addAction(QStringLiteral("退出程序"));
    quit->setObjectName(QStringLiteral("N2"));
    // The first entry is relabelled each time the menu opens, to hide or to restore according to
    // the window's visibility at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        m_trayToggle->setText(isVisible() ? QStringLiteral("隐藏窗口")
                                          : QStringLiteral("恢复窗口"));
    });
    connect(m_trayToggle, &QAction::triggered, this, &TFrmZuCuangKou::TrayToggleClick);
    connect(quit, &QAction::triggered, this, &TFrmZuCuangKou::TrayQuitClick);
    // Only a plain click (Trigger) toggles the window; every other activation reason is ignored
    // here.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r != QSystemTrayIcon::Trigger)
            return;
        // A minimized window counts as hidden, so a click restores it rather than hiding it.
        if (isVisible() && !isMinimized())
            hide();
        else
            ShowFromTray();
    });
    m_tray->setContextMenu(menu);
    m_tray->setToolTip(ProductTitle());
    // Without a system tray the icon stays hidden, and BtnHideClick then minimizes instead of
    // hiding.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void TFrmZuCuangKou::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag limits the service start and the list load to the first show; later shows from the
    // tray do nothing more.
    if (IsSouCiXianShi)
        FirstShow();
}

void TFrmZuCuangKou::FirstShow()
{
    IsSouCiXianShi = false;
    StartServer();
    // The list is loaded only when the connection to the account-set list succeeds, whether or not
    // the service started.
    if (!m_zangTao->ConToZangTaoLieBiao()) {
        ShowInfo(QStringLiteral("取得账套列表失败！"));
        return;
    }
    m_zangTao->LoadList();
}

// The port of the next start: the override of the command line, else Set.Ini's. An empty
// refusal means it can be used.
int TFrmZuCuangKou::portToStart(QString& refusal) const
{
    // Any non-negative override wins, including 0, and skips the check; the port from Set.Ini must
    // pass IsDataPort, otherwise the refusal is set, though the value is still returned.
    if (m_portOverride >= 0)
        return m_portOverride;
    const int port = ReadDataPort(m_paths.IniFile);
    if (!IsDataPort(port))
        refusal = kPortRefusal;
    return port;
}

// Always stops first, so a start is also a restart. Example: Set.Ini gives 8080, the box shows
// 8080, Start(8080) succeeds, and the box then shows the port the container reports.
void TFrmZuCuangKou::StartServer()
{
    m_container->Stop();
    QString error;
    const int port = portToStart(error);
    if (IsDataPort(port))
        m_port->setValue(port);
    // Start is tried only when portToStart raised no refusal; either kind of failure leaves the
    // container stopped and shows the reason.
    if (error.isEmpty() && !m_container->Start(static_cast<quint16>(port)))
        error = m_container->ErrorText();
    if (error.isEmpty()) {
        m_port->setValue(m_container->Port());
    } else {
        // Stopping again after a failed start leaves the container stopped before the state is
        // shown.
        m_container->Stop();
        ShowInfo(QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：\r\n") + error);
    }
    SetServerState();
}

void TFrmZuCuangKou::StopServer()
{
    m_container->Stop();
    SetServerState();
}

bool TFrmZuCuangKou::IsRunning() const
{
    return m_container->IsRunning();
}

void TFrmZuCuangKou::SetServerState()
{
    const bool running = IsRunning();
    m_state->setText(running ? QStringLiteral("服务运行中。") : QStringLiteral("服务已停止。"));
    m_state->setStyleSheet(QStringLiteral("font-size: 22pt; font-weight: bold; color: %1;")
                               .arg(running ? QStringLiteral("green") : QStringLiteral("red")));
    m_startStop->setText(running ? QStringLiteral("停止服务") : QStringLiteral("开启服务"));
    // The button shows what pressing it does (stop a running service, start a stopped one);
    // the window and the tray show the state.
    m_startStop->setIcon((running ? m_stoppedFrames : m_runningFrames).first());
    const QList<QIcon>& frames = running ? m_runningFrames : m_stoppedFrames;
    setWindowIcon(frames.first());
    // The animation restarts at frame 0 whenever the state is set, so Tick continues from the
    // first frame of the new state.
    m_frame = 0;
    m_tray->setIcon(frames.first());
    m_tray->setToolTip(ProductTitle() + QLatin1Char(' ') + m_state->text());
}

void TFrmZuCuangKou::Tick()
{
    const QList<QIcon>& frames = IsRunning() ? m_runningFrames : m_stoppedFrames;
    // Wraps within the current state's frames: with four frames, frame 3 becomes 0. The modulo
    // also brings an index left over from the other state's list back into range.
    m_frame = int((m_frame + 1) % frames.size());
    m_tray->setIcon(frames[m_frame]);

    // The counters are read from the container on every tick, and the tool tip is built from the
    // labels' texts, so the two always agree.
    m_poolCount->setText(QString::number(m_container->PoolSize()));
    m_moduleCount->setText(QString::number(m_container->ModuleCount()));
    m_connectionCount->setText(QString::number(m_container->OpenConnections()));
    m_state->setToolTip(
        QStringLiteral("连接池：%1  服务对象：%2  客户端连接：%3")
            .arg(m_poolCount->text(), m_moduleCount->text(), m_connectionCount->text()));
}

void TFrmZuCuangKou::BtnStartStopClick()
{
    if (IsRunning())
        StopServer();
    else
        StartServer();
}

void TFrmZuCuangKou::BtnChangePortClick()
{
    // Constructed before the running check, so the refusal box is not hidden behind the console
    // either.
    const StayOnTopPause pause(*this);
    if (IsRunning()) {
        ShowInfo(QStringLiteral("请先停止服务, 然后再更改端口"));
        return;
    }
    // The box starts with the current port; a cancel or an empty answer changes nothing.
    QString answer = QString::number(m_port->value());
    if (!InputText(QStringLiteral("请输入新的端口号, 范围为1-65535"), answer))
        return;
    answer = answer.trimmed();
    if (answer.isEmpty())
        return;
    bool whole = false;
    // toInt clears whole for text such as "80a"; a number that parses must still pass IsDataPort.
    const int port = answer.toInt(&whole);
    if (!whole || !IsDataPort(port)) {
        ShowInfo(kPortRefusal);
        return;
    }
    m_port->setValue(port);
    // The typed port replaces any command-line override, so the next start reads Set.Ini; the spin
    // box shows the new port even if writing the file fails.
    m_portOverride = -1;
    if (!WriteDataPort(m_paths.IniFile, port))
        ShowInfo(QStringLiteral("无法写入设置文件：") + m_paths.IniFile);
}

void TFrmZuCuangKou::BtnHideClick()
{
    // Without a tray there would be nothing to bring the window back from.
    if (m_tray->isVisible())
        hide();
    else
        showMinimized();
}

void TFrmZuCuangKou::TrayToggleClick()
{
    // The window is centred before either branch, so a restore from the tray always appears
    // mid-screen.
    Centre();
    if (isVisible() && !isMinimized())
        hide();
    else
        ShowFromTray();
}

void TFrmZuCuangKou::TrayQuitClick()
{
    // A hidden or minimized console is shown first, so the close question has a visible owner.
    if (!isVisible() || isMinimized()) {
        Centre();
        ShowFromTray();
    }
    close();
}

void TFrmZuCuangKou::ShowFromTray()
{
    // Showing from the tray is the path that puts the console back on top after account-set
    // actions dropped it.
    SetStayOnTop(true);
    showNormal();
    raise();
    activateWindow();
}

void TFrmZuCuangKou::SetStayOnTop(bool on)
{
    // Returns early when the flag already matches, which avoids a needless hide and show.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing the flags hides the window.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void TFrmZuCuangKou::Centre()
{
    const QScreen* s = screen();
    if (s == nullptr)
        return;
    // frameGeometry includes the title bar, so the whole window is centred on the screen's
    // available area, which excludes task bars.
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

void TFrmZuCuangKou::closeEvent(QCloseEvent* event)
{
    // A backup or restore in progress blocks closing entirely, before the question is asked.
    if (m_zangTao->Busy()) {
        ShowInfo(QStringLiteral("正在备份或恢复账套，请等它完成后再退出。"));
        event->ignore();
        return;
    }
    if (AskYesNo(QStringLiteral("确定要退出本软件吗？")) != kIdYes) {
        event->ignore();
        return;
    }
    // The service stops and the tray icon is hidden before the close is accepted; closed is
    // emitted last, and RunConsole's queued connection then quits the application after this
    // handler has returned.
    StopServer();
    m_tray->hide();
    event->accept();
    emit closed();
}

}  // namespace zn::server
