#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "platform/dataset/localtimezone.h"
#include "server/admincommand.h"
#include "server/commandline.h"
#include "server/headless.h"

int main(int argc, char* argv[])
{
    zn::data::useCachedLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const ServerCommandLine options = ParseServerCommandLine(
        app.arguments().mid(1), QDir(app.applicationDirPath()).filePath(QStringLiteral("data")));
    if (options.help || !options.error.isEmpty()) {
        if (!options.error.isEmpty())
            err << options.error << Qt::endl;
        (options.help ? out : err) << ServerUsage();
        return options.help ? 0 : 2;
    }
    if (options.admin) {
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        return RunAdminCommand(options, in, ::isatty(STDIN_FILENO) != 0, out, err);
    }
    // The console window comes later; until then the program always serves without one.
    return RunHeadless(options, out, err);
}
