#include <unistd.h>

#include <memory>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "platform/dataset/localtimezone.h"
#include "server/admincommand.h"
#include "server/commandline.h"
#include "server/console/runconsole.h"
#include "server/headless.h"
#include "server/quitonsignals.h"

using namespace zn::server;

namespace {

// The window needs a QApplication, which cannot be made without a display; everything else
// runs on a QCoreApplication. Decided from the raw arguments because the application object
// must exist before anything else.
bool wantsConsole(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const ServerCommandLine options = ParseServerCommandLine(args, QStringLiteral("data"));
    return !options.help && options.error.isEmpty() && !options.admin && !options.headless &&
           DisplayAvailable();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Before any thread: every thread started later inherits the blocked stop signals.
    QuitOnSignals::BlockInProcess();
    zn::data::useCachedLocalTimeZone();
    const bool console = wantsConsole(argc, argv);
    const std::unique_ptr<QCoreApplication> app =
        console ? std::make_unique<QApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const ServerCommandLine options = ParseServerCommandLine(
        QCoreApplication::arguments().mid(1),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")));
    if (options.help || !options.error.isEmpty()) {
        if (!options.error.isEmpty())
            err << options.error << Qt::endl;
        (options.help ? out : err) << ServerUsage();
        return options.help ? 0 : 2;
    }
    if (options.admin) {
        QuitOnSignals::UnblockInProcess();  // a command ends as any program does
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        return RunAdminCommand(options, in, ::isatty(STDIN_FILENO) != 0, out, err);
    }
    if (console)
        return RunConsole(options);
    return RunHeadless(options, out, err);
}
