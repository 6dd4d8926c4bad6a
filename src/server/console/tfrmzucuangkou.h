#pragma once

#include <memory>
#include <QHostAddress>
#include <QIcon>
#include <QList>
#include <QTimer>
#include <QWidget>

#include "server/tservercontainer1.h"

namespace zn::server {

class AccountSetPage;

}  // namespace zn::server

class QAction;
class QLabel;
class QPushButton;
class QSpinBox;
class QSystemTrayIcon;
namespace zn::server {

class TServerClassGroup;

// What the console serves and where.
struct ConsoleSettings {
    QString dataDir;
    // -1: the port of Set.Ini at each start. Otherwise this port (0: any free one) until the
    // administrator changes the port.
    int portOverride = -1;
    QHostAddress address = QHostAddress(QHostAddress::Any);
};

// The server console: starts the service when first shown, stops and starts it, changes its
// port, hides in the tray, and administers the account sets on its second tab.
class TFrmZuCuangKou : public QWidget {
    Q_OBJECT
public:
    explicit TFrmZuCuangKou(const ConsoleSettings& settings, QWidget* parent = nullptr);
    ~TFrmZuCuangKou() override;

    static QString ProductTitle();
    static QString Version();

    void StartServer();
    void StopServer();
    void SetServerState();
    bool IsRunning() const;
    // The running service for the administration channel; any thread may ask.
    std::shared_ptr<AccountSetHost> SharedHost() const { return m_container->SharedHost(); }

    void BtnStartStopClick();
    void BtnChangePortClick();
    void BtnHideClick();
    void TrayToggleClick();
    void TrayQuitClick();

signals:
    // The window accepted its close; the service has stopped.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class StayOnTopPause;

    QWidget* buildBanner();
    QWidget* buildServicePage();
    void buildCounters(QWidget* page);
    void buildTray();
    void SetAppInfo();
    void FirstShow();
    int portToStart(QString& refusal) const;
    void SetStayOnTop(bool on);
    void ShowFromTray();
    void Centre();
    void Tick();

    const TServerPaths m_paths;
    int m_portOverride;
    bool IsSouCiXianShi = true;
    std::unique_ptr<TServerClassGroup> m_sessions;
    std::unique_ptr<TServerContainer1> m_container;

    QLabel* m_title = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_state = nullptr;
    QSpinBox* m_port = nullptr;
    QPushButton* m_startStop = nullptr;
    QLabel* m_poolCount = nullptr;
    QLabel* m_moduleCount = nullptr;
    QLabel* m_connectionCount = nullptr;
    AccountSetPage* m_zangTao = nullptr;

    QSystemTrayIcon* m_tray = nullptr;
    QAction* m_trayToggle = nullptr;
    const QList<QIcon> m_runningFrames;
    const QList<QIcon> m_stoppedFrames;
    int m_frame = 0;
    QTimer m_tick;
};

}  // namespace zn::server
