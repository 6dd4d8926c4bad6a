#pragma once

// A real server in this process and a client home around the client core, for Qt Test programs.

#include <functional>
#include <memory>
#include <QApplication>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include "boxrecorder.h"
#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "platform/rpc/rpcserver.h"
#include "server/serverclass.h"
#include "server/tservercontainer1.h"
#include "serverfixture.h"
#include "shared/remotemethods.h"
#include "shared/widgets/my_dlgbox.h"
#include "whenmodal.h"

using namespace zn::server;
using namespace zn::client;

namespace zn::test {

inline const QString kShopName = QStringLiteral("一号店");
inline const QString kShopFolder = QStringLiteral("shop01");
inline const QString kDefaultEmployee = QStringLiteral("默认员工");

// The service on 127.0.0.1 over a data folder with one account set.
class RunningServer {
public:
    RunningServer()
    {
        data.addAccountSet(kShopName, kShopFolder);
        start(0);
    }
    bool ok() const { return m_container->IsRunning(); }
    quint16 port() const { return m_port; }
    void stop() { m_container->Stop(); }
    // Every connection closed, as the idle timeout closes them; the sessions stay.
    bool dropConnections()
    {
        m_container->Stop();
        return m_container->Start(m_port);
    }
    // A restart as after a crash: the sessions are gone, the port is the same.
    bool restart()
    {
        m_container.reset();
        return start(m_port);
    }

    // The statements run in one transaction on the shop's account set.
    void seed(const QStringList& statements)
    {
        data.exec(kShopFolder + QStringLiteral("/data.mdb"),
                  QStringLiteral("execute block as begin ") +
                      statements.join(QStringLiteral("; ")) + QStringLiteral("; end"));
    }

    DataFolder data;

private:
    bool start(quint16 port)
    {
        m_sessions = std::make_unique<TServerClassGroup>(m_paths.LogFile);
        m_container = std::make_unique<TServerContainer1>(m_paths, *m_sessions);
        m_container->SetAddress(QHostAddress::LocalHost);
        const bool started = m_container->Start(port);
        if (started)
            m_port = m_container->Port();
        return started;
    }

    TServerPaths m_paths{data.path()};
    std::unique_ptr<TServerClassGroup> m_sessions;
    std::unique_ptr<TServerContainer1> m_container;
    quint16 m_port = 0;
};

// A server whose every method fails, as when an exception escapes a remote method.
class FaultingServer : public zn::rpc::RpcHandler {
public:
    FaultingServer()
    {
        zn::rpc::RpcServerSettings settings;
        settings.address = QHostAddress::LocalHost;
        settings.port = 0;
        settings.password = QLatin1String(kDefaultConnectionPassword);
        settings.preLoginMethods = zn::remote::PreLoginMethods();
        m_server = std::make_unique<zn::rpc::RpcServer>(*this, settings);
        m_server->start();
    }
    ~FaultingServer() override { m_server->stop(); }
    quint16 port() const { return m_server->port(); }
    zn::rpc::CallOutcome call(const QString&, const zn::rpc::WireValue&) override
    {
        return zn::rpc::CallOutcome::failure(QStringLiteral("服务端方法出错"));
    }

private:
    std::unique_ptr<zn::rpc::RpcServer> m_server;
};

// The client's files in a temporary home and the context of a fresh run against port.
class ClientHome {
public:
    explicit ClientHome(quint16 port)
    {
        SetAppInfo(m_dir.path());
        AppInfo().HostName = QStringLiteral("127.0.0.1");
        AppInfo().LianJieLeiXin = ConIp;
        AppInfo().SuJuFuWuDuanKou = port;
        const QString local = AppInfo().DataPath + kShopFolder + QLatin1Char('/');
        ZtInfo() = TZtInfo{kShopName, local, kShopFolder, local + QStringLiteral("Set.Ini")};
        CurrentUser() = TUser();
        XtszInfo() = TXtszInfo();
    }
    QString path() const { return m_dir.path(); }

    // The error numbers of the log's entries, newest first.
    static QList<qint64> loggedNumbers()
    {
        QFile f(AppInfo().LogFile);
        QList<qint64> numbers;
        if (!f.open(QIODevice::ReadOnly))
            return numbers;
        const QString marker = QStringLiteral(" 错误号：");
        const QStringList lines =
            QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
        for (const QString& line : lines) {
            const qsizetype at = line.indexOf(marker);
            if (at >= 0)
                numbers << line.mid(at + marker.size()).trimmed().toLongLong();
        }
        return numbers;
    }
    static QString logText()
    {
        QFile f(AppInfo().LogFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

using zn::test::BoxRecorder;
using zn::test::ShownBox;

}  // namespace zn::test
