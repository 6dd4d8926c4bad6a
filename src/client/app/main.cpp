/*
 * Starts the desktop client. It uses the cached local time zone and loads the Chinese Qt
 * translations. It reads an optional --home folder, registers every window library, and then shows
 * the main window maximized over the data module until the event loop ends.
 */
#include <QApplication>
#include <QCommandLineParser>

#include "client/basicdata/basicdatawindows.h"
#include "client/core/appinfo.h"
#include "client/core/frmzucuangkou.h"
#include "client/core/sujumukuai.h"
#include "client/documents/documentwindows.h"
#include "client/settings/settingswindows.h"
#include "client/statistics/statisticswindows.h"
#include "platform/dataset/localtimezone.h"
#include "shared/widgets/qttranslations.h"

using namespace zn::client;

namespace {

// Each client library registers its windows and the menu entries it provides; an entry no
// library registered stays disabled.
void RegisterClientWindows()
{
    RegisterBasicDataWindows();
    RegisterDocumentWindows();
    RegisterStatisticsWindows();
    RegisterSettingsWindows();
}

QString HomeOption(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ZelmorNote 送货单管理系统客户端"));
    parser.addHelpOption();
    const QCommandLineOption home(
        QStringLiteral("home"),
        QStringLiteral("保存 set、data、defzt 文件夹的文件夹（默认为程序所在文件夹）"),
        QStringLiteral("DIR"));
    parser.addOption(home);
    parser.process(app);
    // Empty when --home is not given; ClientHomeFolder then picks the folder.
    return parser.value(home);
}

}  // namespace

int main(int argc, char* argv[])
{
    zn::data::useCachedLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZelmorNoteClient"));
    LoadQtChineseTranslations();
    const QString home = ClientHomeFolder(HomeOption(app));
    // Must come before the main window is built, or its menu entries would find no forms and stay
    // disabled.
    RegisterClientWindows();

    // Declared before the window, so it is destroyed after the window that holds a reference to
    // it.
    TDm1 dm;
    TFrmZuCuangKou window(dm, home);
    window.showMaximized();
    return QApplication::exec();
}
