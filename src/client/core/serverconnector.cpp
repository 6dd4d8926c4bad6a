/*
 * Keeps the client's connection to the data server and rebuilds it when needed. ServerHost
 * resolves the configured name to an address when the connection type is ConDoName, caching it per
 * name. ConnectTo records the host and port it used, so Reconnect can keep a live connection when
 * nothing has changed. After a failed connect, ConnectWithDialog loops over the server settings
 * dialog until a connection succeeds or the user leaves without saving.
 */
#include "client/core/serverconnector.h"

#include <QLabel>
#include <QWidget>

#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "client/core/frmfuwuqipeizhi.h"
#include "shared/my_net.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

quint16 PortOrZero(int port)
{
    // Ports outside 1 to 65535 become 0 instead of wrapping; 70000 would otherwise become 4464.
    return port > 0 && port < 65536 ? static_cast<quint16>(port) : 0;
}

}  // namespace

void ShowProgress(QWidget* TiShi, const QString& text)
{
    if (TiShi == nullptr)
        return;
    if (auto* label = qobject_cast<QLabel*>(TiShi))
        label->setText(text);
    else
        TiShi->setProperty("text", text);
    // repaint paints at once rather than waiting for the event loop, so the text shows before the
    // connect attempt that follows.
    if (TiShi->isVisible())
        TiShi->repaint();
}

QString ServerConnector::ServerHost(bool resolveAgain)
{
    const TAppInfo_vk& app = AppInfo();
    if (app.LianJieLeiXin != ConDoName)
        return app.HostName;
    // Resolves again when asked, when the configured name changed, or when an earlier attempt gave
    // an empty address.
    if (resolveAgain || m_resolvedName != app.HostName || m_resolvedHost.isEmpty()) {
        m_resolvedName = app.HostName;
        m_resolvedHost = ResolveHostIp(app.HostName);
    }
    return m_resolvedHost;
}

bool ServerConnector::ConnectTo(const QString& host, const QString& sessionId)
{
    m_host = host;
    m_port = PortOrZero(AppInfo().SuJuFuWuDuanKou);
    // After login the hello names the session, so that the server lets the calls through.
    m_client.setSessionId(sessionId);
    if (!m_client.connectToServer(m_host, m_port, ConnectionPassword(), zn::rpc::kConnectTimeoutMs))
        return false;
    ++m_connectionsMade;
    return true;
}

bool ServerConnector::ConnectWithDialog(QWidget* TiShi, const QString& sessionId)
{
    TfrmFuWuQiPeiZhi dialog;
    for (;;) {
        // Each pass starts disconnected and hides the progress widget while the dialog is up.
        m_client.disconnect();
        if (TiShi != nullptr)
            TiShi->hide();
        dialog.exec();
        if (!dialog.HadSave)
            return false;
        // Resolves again because the dialog may have changed the host.
        const QString host = ServerHost(true);
        ShowProgress(TiShi,
                     QStringLiteral(">>>正在连接到服务器，此操作视网络状况，需要数秒到数分钟。"));
        if (ConnectTo(host, sessionId))
            return true;
        ShowErrorAndLog(QStringLiteral("连接到服务器失败！请检查服务端是否启动并配置正确."),
                        m_client.errorText(), AppInfo().LogFile, 201003011454);
        m_client.disconnect();
    }
}

bool ServerConnector::Reconnect(QWidget* TiShi, const QString& sessionId)
{
    const QString host = ServerHost(false);
    // Same host, port and session on a live link: the existing connection is kept.
    if (host == m_host && PortOrZero(AppInfo().SuJuFuWuDuanKou) == m_port &&
        m_client.sessionId() == sessionId && m_client.isAlive())
        return true;
    m_client.disconnect();
    ShowProgress(TiShi, QStringLiteral("正在连接到服务器。。。"));
    if (ConnectTo(host, sessionId))
        return true;
    ShowErrorAndLog(QStringLiteral("连接到服务器失败！"), m_client.errorText(), AppInfo().LogFile,
                    201101231752);
    // A failed quick reconnect falls through to the settings-dialog loop.
    return ConnectWithDialog(TiShi, sessionId);
}

}  // namespace zn::client
