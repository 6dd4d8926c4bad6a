/*
 * Loads the connection kind, the host and the data-service port from the application record
 * whenever the program shows the dialog, and writes them back only through SaveSettings. "确定" runs
 * SaveSettings and accepts only when it returns true; "取消" clears HadSave and rejects. The two
 * radio buttons choose which host edit counts: rb1 uses the IP address in edt1, and rb2 uses the
 * domain name in edt2.
 */
#include "client/core/frmfuwuqipeizhi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "shared/inicaozuo.h"
#include "shared/my_net.h"
#include "shared/widgets/formhelpers.h"
#include "shared/widgets/my_dlgbox.h"
#include "ui_frmfuwuqipeizhi.h"

namespace zn::client {

TfrmFuWuQiPeiZhi::TfrmFuWuQiPeiZhi(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFuWuQiPeiZhi>())
{
    ui->setupUi(this);
    // A fixed-size dialog that stays on top, with only a title and a close box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    connect(ui->btn1, &QPushButton::clicked, this, &TfrmFuWuQiPeiZhi::btn1Click);
    connect(ui->btn2, &QPushButton::clicked, this, &TfrmFuWuQiPeiZhi::btn2Click);
}

TfrmFuWuQiPeiZhi::~TfrmFuWuQiPeiZhi() = default;

void TfrmFuWuQiPeiZhi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show that comes from the window system, such as a restore from minimized, keeps what the
    // user typed; only a show by the program refills the fields and recentres the dialog.
    if (event->spontaneous())
        return;
    FillFromAppInfo();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    raise();
    activateWindow();
}

void TfrmFuWuQiPeiZhi::FillFromAppInfo()
{
    const TAppInfo_vk& app = AppInfo();
    // Only ConDoName selects domain mode; any other stored kind shows as IP mode, with the host in
    // edt1.
    const bool domain = app.LianJieLeiXin == ConDoName;
    ui->rb1->setChecked(!domain);
    ui->rb2->setChecked(domain);
    ui->edt1->setText(domain ? QString() : app.HostName);
    ui->edt2->setText(domain ? app.HostName : QString());
    ui->EdtSuJuFuWu->setText(QString::number(app.SuJuFuWuDuanKou));
}

bool TfrmFuWuQiPeiZhi::SaveSettings()
{
    TrimFormTexts(this);
    const bool byIp = ui->rb1->isChecked();
    const QString host = byIp ? ui->edt1->text() : ui->edt2->text();
    if (byIp && !IsIpAddress(host)) {
        ShowInfo(QStringLiteral("请输入合格的IP地址串！"));
        return false;
    }
    if (!byIp && host.isEmpty()) {
        ShowInfo(QStringLiteral("域名不能为空！"));
        return false;
    }
    const int port = ui->EdtSuJuFuWu->text().toInt();  // 0 for text that is no number
    // Accepts 1 to 65535: "8080" passes, while "", "abc" (both 0) and "70000" are refused and the
    // port edit takes the focus.
    if (port <= 0 || port >= 65536) {
        ShowInfo(QStringLiteral(
            "数据服务端口号应该为1~65535之间的数字！此端口是服务端数据服务监听端口。"));
        ui->EdtSuJuFuWu->setFocus();
        return false;
    }
    // Reached only after every check has passed, so the three values change together.
    TAppInfo_vk& app = AppInfo();
    app.LianJieLeiXin = byIp ? ConIp : ConDoName;
    app.HostName = host;
    app.SuJuFuWuDuanKou = port;
    // A settings file that cannot be written still leaves the values for this run.
    WriteIniInteger(kConTypeKey, kServerSection, app.LianJieLeiXin, app.IniFile);
    WriteIniString(kHostKey, kServerSection, app.HostName, app.IniFile);
    WriteIniInteger(kPortKey, kServerSection, app.SuJuFuWuDuanKou, app.IniFile);
    // Set after the writes whatever they returned, so HadSave means the record changed, not that
    // the file did.
    HadSave = true;
    return true;
}

void TfrmFuWuQiPeiZhi::btn1Click()
{
    if (SaveSettings())
        accept();
}

void TfrmFuWuQiPeiZhi::btn2Click()
{
    HadSave = false;
    reject();
}

}  // namespace zn::client
