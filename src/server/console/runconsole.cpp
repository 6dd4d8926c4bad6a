#include "server/console/runconsole.h"

#include <QApplication>
#include <QDir>

#include "server/adminchannel.h"
#include "server/commandline.h"
#include "server/console/accountsetpage.h"
#include "server/console/tfrmzucuangkou.h"
#include "server/datafolderlock.h"
#include "server/quitonsignals.h"
#include "shared/widgets/my_dlgbox.h"
#include "shared/widgets/qttranslations.h"

namespace zn::server {

bool DisplayAvailable()
{
    const QString platform =
        qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    return !platform.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int RunConsole(const ServerCommandLine& options)
{
    LoadQtChineseTranslations();
    const TServerPaths paths(options.dataDir);
    if (!QDir().mkpath(paths.DataDir)) {
        ShowInfo(QStringLiteral("无法创建数据文件夹：") + QDir::toNativeSeparators(paths.DataDir));
        return 1;
    }
    // The databases of a data folder belong to one program; a second one is turned away before
    // it can touch them, with the text that names running two copies.
    TDataFolderLock lock(paths.DataDir);
    if (!lock.TryLock()) {
        ShowInfo(AccountSetPage::ConnectionFailedText() + lock.ErrorText());
        return 1;
    }
    // Hidden in the tray the console is no visible window, and closing a box then must not end
    // the program: only the console's own close does.
    QApplication::setQuitOnLastWindowClosed(false);
    TFrmZuCuangKou window({options.dataDir, options.port, QHostAddress(QHostAddress::Any)});
    // Open whether the service runs or not: the administration command line goes through it
    // while this program holds the folder.
    AdminChannel channel(paths, [&window] { return window.SharedHost(); });
    channel.Open();
    QObject::connect(&window, &TFrmZuCuangKou::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A service manager stops the program with a signal: stop the service in order and quit
    // without the close question. Installed before the database engine loads, whose own handlers
    // then pass the signal on to this one.
    const QuitOnSignals quit([&window] {
        window.StopServer();
        QCoreApplication::exit(0);  // quit() would try to close the window, which asks first
    });
    window.show();
    return QApplication::exec();
}

}  // namespace zn::server
