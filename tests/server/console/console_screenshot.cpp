// Renders both tabs of the server console on a demo data folder, and the progress of a backup
// over them, for the user guide:
//   xvfb-run -a server_console_screenshot docs/images

#include <atomic>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <thread>

#include "../serverfixture.h"
#include "server/accountsetbackup.h"
#include "server/console/consoleprompter.h"
#include "server/console/tfrmzucuangkou.h"
#include "shared/widgets/my_dlgbox.h"

using namespace zn::server;

namespace {

void addDemoSets(zn::test::DataFolder& data)
{
    const struct {
        const char* name;
        const char* folder;
        const char* remark;
    } sets[] = {{"一号店", "shop01", "总店"},
                {"二号店", "shop02", "城东分店"},
                {"批发部", "pifa", "批发业务"}};
    for (const auto& s : sets) {
        data.addAccountSet(QString::fromUtf8(s.name), QLatin1String(s.folder));
        data.exec(QStringLiteral("main.mdb"),
                  QStringLiteral("update ztlb set bz = ? where ztdir = ?"),
                  {QString::fromUtf8(s.remark), QLatin1String(s.folder)});
    }
    // Two of them backed up, so the list shows a last backup.
    const TServerPaths paths(data.path());
    AccountSetBackup engine(paths, {}, nullptr);
    for (const char* folder : {"shop01", "pifa"})
        engine.Make(QLatin1String(folder), data.path() + QStringLiteral("/") +
                                               QLatin1String(folder) + QStringLiteral(".VkBak"));
}

// The default port when it is free here, so the picture shows what a user sees.
int demoPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 1687) ? 1687 : 0;
}

bool savePicture(const QPixmap& picture, const QString& path)
{
    const bool saved = picture.save(path);
    QTextStream(saved ? stdout : stderr)
        << (saved ? "wrote " : "cannot write ") << path << Qt::endl;
    return saved;
}

bool save(QWidget& window, const QString& path)
{
    QTest::qWait(200);  // let the first paint settle; a picture, not a test
    return savePicture(window.grab(), path);
}

// The progress dialog of a backup in the middle of the console, while the work waits for the
// picture.
bool saveProgress(QWidget& console, const QString& path)
{
    ConsolePrompter prompter(&console, QString());
    std::atomic<bool> taken{false};
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        poll.stop();
        QTest::qWait(300);  // the stage text arrives queued; a picture, not a test
        QPixmap picture = console.grab();
        const QPixmap over = dialog->grab();
        QPainter painter(&picture);
        painter.drawPixmap((picture.width() - over.width()) / 2,
                           (picture.height() - over.height()) / 2, over);
        painter.setPen(Qt::darkGray);
        painter.drawRect((picture.width() - over.width()) / 2,
                         (picture.height() - over.height()) / 2, over.width() - 1,
                         over.height() - 1);
        painter.end();
        saved = savePicture(picture, path);
        taken = true;
    });
    poll.start(20);
    prompter.RunLong(QStringLiteral("正在备份账套…"), [&](const auto& progress) {
        progress(QStringLiteral("正在复制数据库…"));
        while (!taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    return saved;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QDir out(app.arguments().value(1, QStringLiteral(".")));
    setBoxHandler([](BoxKind, const QString&, const QString& text) {
        QTextStream(stderr) << text << Qt::endl;
        return kIdYes;
    });
    zn::test::DataFolder data;
    addDemoSets(data);
    TFrmZuCuangKou console({data.path(), demoPort(), QHostAddress(QHostAddress::LocalHost)});
    console.show();
    if (!QTest::qWaitForWindowExposed(&console))
        return 1;
    auto* tabs = console.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    bool ok = save(console, out.filePath(QStringLiteral("console-service.png")));
    tabs->setCurrentIndex(1);
    ok = save(console, out.filePath(QStringLiteral("console-accountsets.png"))) && ok;
    ok = saveProgress(console, out.filePath(QStringLiteral("console-backup-progress.png"))) && ok;
    console.StopServer();
    return ok ? 0 : 1;
}
