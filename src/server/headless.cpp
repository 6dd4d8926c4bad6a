#include "server/headless.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTextStream>

#include "server/commandline.h"
#include "server/datafolderlock.h"
#include "server/serverclass.h"
#include "server/tservercontainer1.h"

namespace {

// A signal handler may only write to a descriptor; the event loop reads the other end and
// quits there.
class QuitOnSignals {
public:
    QuitOnSignals()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_fds[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
            char c = 0;
            [[maybe_unused]] const auto n = ::read(s_fds[1], &c, 1);
            QCoreApplication::quit();
        });
        struct sigaction sa = {};
        sa.sa_handler = &QuitOnSignals::handle;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGINT, SIGTERM})
            ::sigaction(sig, &sa, &m_old[sig == SIGINT ? 0 : 1]);
    }
    ~QuitOnSignals()
    {
        if (!m_notifier)
            return;
        ::sigaction(SIGINT, &m_old[0], nullptr);
        ::sigaction(SIGTERM, &m_old[1], nullptr);
        m_notifier.reset();
        ::close(s_fds[0]);
        ::close(s_fds[1]);
    }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    static void handle(int)
    {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(s_fds[0], &c, 1);
    }

    static inline int s_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_old[2] = {};
};

}  // namespace

int RunHeadless(const ServerCommandLine& options, QTextStream& out, QTextStream& err)
{
    const TServerPaths paths(options.dataDir);
    if (!QDir().mkpath(paths.DataDir)) {
        err << QStringLiteral("无法创建数据文件夹：") << QDir::toNativeSeparators(paths.DataDir)
            << Qt::endl;
        return 1;
    }
    const int port = options.port >= 0 ? options.port : ReadDataPort(paths.IniFile);
    if (port < 0 || port > 65535) {
        err << QStringLiteral("端口号只能为1-65535之间的整数!") << Qt::endl;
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
    // After the start: the database engine installs handlers of its own for these signals that
    // cut every attachment at once, and ours must replace them to stop in order.
    const QuitOnSignals quit;
    out << QStringLiteral("服务运行中。端口：%1  数据文件夹：%2")
               .arg(container.Port())
               .arg(QDir::toNativeSeparators(paths.DataDir))
        << Qt::endl;
    QCoreApplication::exec();
    container.Stop();
    out << QStringLiteral("服务已停止。") << Qt::endl;
    return 0;
}
