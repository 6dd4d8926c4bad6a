// Renders both tabs of the server console on a demo data folder, for the user guide:
//   xvfb-run -a server_console_screenshot docs/images

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTextStream>

#include "../serverfixture.h"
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
}

// The default port when it is free here, so the picture shows what a user sees.
int demoPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 1687) ? 1687 : 0;
}

bool save(QWidget& window, const QString& path)
{
    QTest::qWait(200);  // let the first paint settle; a picture, not a test
    const bool saved = window.grab().save(path);
    QTextStream(saved ? stdout : stderr)
        << (saved ? "wrote " : "cannot write ") << path << Qt::endl;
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
    console.StopServer();
    return ok ? 0 : 1;
}
