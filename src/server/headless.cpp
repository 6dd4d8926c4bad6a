#include "server/headless.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "server/adminchannel.h"
#include "server/commandline.h"
#include "server/datafolderlock.h"
#include "server/quitonsignals.h"
#include "server/serverclass.h"
#include "server/tservercontainer1.h"

namespace zn::server {

int RunHeadless(const ServerCommandLine& options, QTextStream& out, QTextStream& err)
{
    const TServerPaths paths(options.dataDir);
    if (!QDir().mkpath(paths.DataDir)) {
        err << QStringLiteral("无法创建数据文件夹：") << QDir::toNativeSeparators(paths.DataDir)
            << Qt::endl;
        return 1;
    }
    // The command line has checked its own port.
    const int port = options.port >= 0 ? options.port : ReadDataPort(paths.IniFile);
    if (options.port < 0 && !IsDataPort(port)) {
        err << kPortRefusal << Qt::endl;
        return 1;
    }

    TDataFolderLock lock(paths.DataDir);
    if (!lock.TryLock()) {
        err << QStringLiteral("同一时刻只能有一个服务端程序使用一个数据文件夹：")
            << lock.ErrorText() << Qt::endl;
        return 1;
    }
    TServerClassGroup sessions(paths.LogFile);
    TServerContainer1 container(paths, sessions);
    if (!container.Start(static_cast<quint16>(port))) {
        err << QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：\r\n")
            << container.ErrorText() << Qt::endl;
        return 1;
    }
    // The administration command line reaches this program through it while it holds the folder.
    AdminChannel channel(paths, [&container] { return container.SharedHost(); });
    channel.Open();
    // After the start: the database engine installs handlers of its own for these signals that
    // cut every attachment at once, and ours must replace them to stop in order.
    const QuitOnSignals quit([] { QCoreApplication::quit(); });
    out << QStringLiteral("服务运行中。端口：%1  数据文件夹：%2")
               .arg(container.Port())
               .arg(QDir::toNativeSeparators(paths.DataDir))
        << Qt::endl;
    QCoreApplication::exec();
    channel.Stop();
    container.Stop();
    out << QStringLiteral("服务已停止。") << Qt::endl;
    return 0;
}

}  // namespace zn::server
