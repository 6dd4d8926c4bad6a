// A whole client session against a real server in this process: the start-up dialogs, the main
// window with its graphic menu, a permission change reaching a second client, and the loss of
// the server. With ZELMOR_SCREENSHOTS=DIR set (run it under xvfb-run with QT_QPA_PLATFORM=xcb)
// it also saves the login dialog and the main window as the user guide's pictures.

#include <QDir>
#include <QLabel>
#include <QTest>

#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "client/core/frmtuxincandan.h"
#include "client/core/frmzucuangkou.h"
#include "client/core/mypagecontrol.h"
#include "client/core/sujumukuai.h"
#include "clientfixture.h"
#include "platform/dataset/datapacket.h"
#include "shared/gonyoumukuai.h"
#include "shared/inicaozuo.h"
#include "startupscript.h"

using namespace zn::client;

using namespace zn::test;

namespace {

constexpr int kPatience = 20000;
const QString kAllowed = QString(67, QLatin1Char('1'));

void Screenshot(QWidget* w, const char* file)
{
    const QString dir = qEnvironmentVariable("ZELMOR_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(QDir(dir).filePath(QLatin1String(file))));
}

QString PermissionsInDatabase(TDm1& dm)
{
    QStringList result;
    if (!dm.dmGetSj2({QStringLiteral("select qx from ygzl where ygxm = '默认员工'")}, result,
                     nullptr, QxNone))
        return {};
    zn::data::MemDataSet ds;
    zn::data::fromXmlPacket(result.value(0), ds);
    return ds.isEmpty() ? QString() : ds.value(0, 0).toString();
}

}  // namespace

class TstClientSession : public QObject {
    Q_OBJECT
private slots:
    void fromStartUpToLostServer();
};

void TstClientSession::fromStartUpToLostServer()
{
    RunningServer server;
    QVERIFY(server.ok());
    ClientHome home(server.port());
    BoxRecorder boxes(kIdYes);
    TDm1 dm;
    TFrmZuCuangKou w(dm, home.path());
    w.resize(1100, 720);

    // ---- start-up: server settings, account set, login, then the graphic menu
    confirmServerSettings(QStringLiteral("127.0.0.1"), server.port());
    enterAccountSet([](TFrmZangTaoXuanZe* d) { Screenshot(d, "client-zangtao.png"); });
    logInAs(kDefaultEmployee, QString(), [](TFrmDenLu* d) { Screenshot(d, "client-login.png"); });
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.GraphicMenu() != nullptr, kPatience);
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.windowTitle(), QStringLiteral("ZelmorNote V2011.02.27"));
    QCOMPARE(AppInfo().SuJuFuWuDuanKou, int(server.port()));
    QCOMPARE(ZtInfo().DirName, kShopFolder);
    QCOMPARE(CurrentUser().Name, kDefaultEmployee);
    QCOMPARE(CurrentUser().QuanXian, kAllowed);
    QVERIFY(dm.Bus().IsCmdThreadRunning());
    QCOMPARE(w.StatusText(0), QStringLiteral("当前账套：") + kShopName);
    QCOMPARE(w.StatusText(1), QStringLiteral("登录操作员：") + kDefaultEmployee);
    QCOMPARE(w.PageControl()->count(), 1);
    QCOMPARE(w.PageControl()->PageName(0), w.GraphicMenu()->TabSheetName);
    QCOMPARE(
        w.GraphicMenu()->PageControl()->tabText(w.GraphicMenu()->PageControl()->currentIndex()),
        QStringLiteral("业务管理"));
    QCOMPARE(ReadIniString(QStringLiteral("LastUser"), QStringLiteral("FrmDenLu"), ZtInfo().IniFile,
                           QString()),
             kDefaultEmployee);
    QTest::qWait(100);
    Screenshot(&w, "client-main.png");

    // ---- a second client logs in; the first changes the operator's permissions
    auto second = std::make_unique<TDm1>();
    QString reStr;
    QVERIFY(second->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr));
    QVERIFY(second->ClientID() != dm.ClientID());
    // The first client's own copy of the command stays queued: only the second one applies it.
    dm.Bus().SetDispatchEnabled(false);
    QString changed = kAllowed;
    changed[7] = QLatin1Char('0');
    TCommandInfo cmd;
    cmd.MessageID = 1140;
    cmd.Par1 = kDefaultEmployee;
    cmd.Par2 = changed;
    QVERIFY(dm.dmExcSql(
        {QStringLiteral("update ygzl set qx = '%1' where ygxm = '默认员工'").arg(changed)}, {},
        reStr, w.BusyPanel(), cmd, 4));
    QCOMPARE(dm.Bus().Queue().GetCmdCount(), 1);
    QCOMPARE(CurrentUser().QuanXian, kAllowed);
    QTRY_COMPARE_WITH_TIMEOUT(CurrentUser().QuanXian, changed, kPatience);
    QCOMPARE(dm.Bus().Queue().GetCmdCount(), 1);
    QVERIFY(!CurrentUser().GetQuanXian(8));
    QCOMPARE(PermissionsInDatabase(*second), changed);
    second.reset();

    // ---- the server goes away: the main window hears of it and, refused a new server, closes
    whenModal<TfrmFuWuQiPeiZhi>([](TfrmFuWuQiPeiZhi* d) { clickChild(d, "btn2"); });
    server.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), kPatience);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("到服务器的连接被断开！")});
    QCOMPARE(boxes.shown[0].kind, BoxKind::Info);
    QVERIFY(!dm.Bus().IsCmdThreadRunning());
    QVERIFY(!ConfirmClose());
}

QTEST_MAIN(TstClientSession)
#include "tst_clientsession.moc"
