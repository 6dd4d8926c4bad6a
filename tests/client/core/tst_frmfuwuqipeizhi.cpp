#include <memory>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "boxrecorder.h"
#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "client/core/frmfuwuqipeizhi.h"
#include "shared/inicaozuo.h"
#include "shared/widgets/my_dlgbox.h"

using namespace zn::client;

namespace {

// Expected message texts. The tests compare the whole recorded list against exactly one of them.
const QString kBadIp = QStringLiteral("请输入合格的IP地址串！");
const QString kEmptyDomain = QStringLiteral("域名不能为空！");
const QString kBadPort =
    QStringLiteral("数据服务端口号应该为1~65535之间的数字！此端口是服务端数据服务监听端口。");

// Looks a child up by object name. A missing name yields null.
template <class T>
T* child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class TstFrmFuWuQiPeiZhi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controls();
    void showTakesTheApplicationRecord_data();
    void showTakesTheApplicationRecord();
    void checks_data();
    void checks();
    void refusedPortKeepsTheRecordAndFocusesThePort();
    void cancelClearsHadSave();
    void closeBoxLeavesHadSave();

private:
    // Each test gets its own folder, so the ini file cannot exist before a save. The refused rows
    // of `checks` rely on this.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<zn::test::BoxRecorder> boxes;
};

void TstFrmFuWuQiPeiZhi::init()
{
    dir = std::make_unique<QTemporaryDir>();
    SetAppInfo(dir->path());
    // These seeded values are what `refusedPortKeepsTheRecordAndFocusesThePort` expects to survive
    // a refused save.
    AppInfo().LianJieLeiXin = ConIp;
    AppInfo().HostName = QStringLiteral("10.0.0.1");
    AppInfo().SuJuFuWuDuanKou = 1687;
    boxes = std::make_unique<zn::test::BoxRecorder>();
}

void TstFrmFuWuQiPeiZhi::cleanup()
{
    boxes.reset();
    dir.reset();
}

void TstFrmFuWuQiPeiZhi::controls()
{
    TfrmFuWuQiPeiZhi d;
    QCOMPARE(d.windowTitle(), QStringLiteral("服务器信息配置"));
    QVERIFY(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(child<QRadioButton>(d, "rb1")->text(), QStringLiteral("IP地址"));
    QCOMPARE(child<QRadioButton>(d, "rb2")->text(), QStringLiteral("域名"));
    QCOMPARE(child<QPushButton>(d, "btn1")->text(), QStringLiteral("确定"));
    QCOMPARE(child<QPushButton>(d, "btn2")->text(), QStringLiteral("取消"));
    QVERIFY(child<QLineEdit>(d, "edt1") && child<QLineEdit>(d, "edt2"));
    QVERIFY(child<QLineEdit>(d, "EdtSuJuFuWu"));
    QVERIFY(d.findChild<QWidget*>(QStringLiteral("lbl2")));
    QVERIFY(!d.HadSave);
}

void TstFrmFuWuQiPeiZhi::showTakesTheApplicationRecord_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // The connection type goes through the data table as an `int` and is cast back to `ConType` in
    // the test.
    QTest::newRow("ip") << int(ConIp) << "192.168.1.9" << 2011;
    QTest::newRow("domain") << int(ConDoName) << "server.example.org" << 1687;
}

void TstFrmFuWuQiPeiZhi::showTakesTheApplicationRecord()
{
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(int, port);
    AppInfo().LianJieLeiXin = static_cast<ConType>(type);
    AppInfo().HostName = host;
    AppInfo().SuJuFuWuDuanKou = port;
    TfrmFuWuQiPeiZhi d;
    d.show();
    const bool domain = type == ConDoName;
    QCOMPARE(child<QRadioButton>(d, "rb1")->isChecked(), !domain);
    QCOMPARE(child<QRadioButton>(d, "rb2")->isChecked(), domain);
    // The host appears only in the edit belonging to the selected type. The other edit stays
    // empty.
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), domain ? QString() : host);
    QCOMPARE(child<QLineEdit>(d, "edt2")->text(), domain ? host : QString());
    QCOMPARE(child<QLineEdit>(d, "EdtSuJuFuWu")->text(), QString::number(port));
}

void TstFrmFuWuQiPeiZhi::checks_data()
{
    QTest::addColumn<bool>("byIp");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");  // empty: saved

    QTest::newRow("ip") << true << "192.168.0.10"
                        << "1687" << QString();
    QTest::newRow("ip parts out of range") << true << "300.1.1.999"
                                           << "1687" << QString();
    QTest::newRow("ip with blanks") << true << "  127.0.0.1 "
                                    << " 211 " << QString();
    QTest::newRow("ip of three parts") << true << "10.0.1"
                                       << "1687" << kBadIp;
    QTest::newRow("ip with a word") << true << "10.a.0.1"
                                    << "1687" << kBadIp;
    QTest::newRow("ip with -1") << true << "10.0.0.-1"
                                << "1687" << kBadIp;
    QTest::newRow("ip empty") << true << ""
                              << "1687" << kBadIp;
    QTest::newRow("domain") << false << "db.example.org"
                            << "1687" << QString();
    QTest::newRow("domain empty") << false << ""
                                  << "1687" << kEmptyDomain;
    QTest::newRow("domain blank") << false << "   "
                                  << "1687" << kEmptyDomain;
    QTest::newRow("port 0") << true << "10.0.0.1"
                            << "0" << kBadPort;
    QTest::newRow("port 65536") << true << "10.0.0.1"
                                << "65536" << kBadPort;
    QTest::newRow("port abc") << true << "10.0.0.1"
                              << "abc" << kBadPort;
    QTest::newRow("port empty") << true << "10.0.0.1"
                                << "" << kBadPort;
    QTest::newRow("port 1") << true << "10.0.0.1"
                            << "1" << QString();
    QTest::newRow("port 65535") << true << "10.0.0.1"
                                << "65535" << QString();
}

void TstFrmFuWuQiPeiZhi::checks()
{
    QFETCH(bool, byIp);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, message);

    TfrmFuWuQiPeiZhi d;
    d.show();
    // Selects the type and fills only its edit, so the other edit keeps whatever `show` put there.
    child<QRadioButton>(d, byIp ? "rb1" : "rb2")->setChecked(true);
    child<QLineEdit>(d, byIp ? "edt1" : "edt2")->setText(host);
    child<QLineEdit>(d, "EdtSuJuFuWu")->setText(port);
    child<QPushButton>(d, "btn1")->click();

    const QString ini = AppInfo().IniFile;
    if (!message.isEmpty()) {
        QCOMPARE(boxes->texts(), QStringList{message});
        QVERIFY(!d.HadSave);
        QVERIFY(d.isVisible());
        // A refused input shows its box, keeps the dialog open and writes no ini file.
        QVERIFY(!QFile::exists(ini));
        return;
    }
    QVERIFY(boxes->texts().isEmpty());
    QVERIFY(d.HadSave);
    QVERIFY(!d.isVisible());
    const QString savedHost = host.trimmed();
    const int savedPort = port.trimmed().toInt();
    QCOMPARE(AppInfo().LianJieLeiXin, byIp ? ConIp : ConDoName);
    QCOMPARE(AppInfo().HostName, savedHost);
    QCOMPARE(AppInfo().SuJuFuWuDuanKou, savedPort);
    const QString section = QStringLiteral("FuWuSeZhi");
    // The type is stored as 0 for IP and 1 for domain.
    QCOMPARE(ReadIniInteger(QStringLiteral("LianJieLeiXin"), section, ini, -1), byIp ? 0 : 1);
    QCOMPARE(ReadIniString(QStringLiteral("HostName"), section, ini, {}), savedHost);
    QCOMPARE(ReadIniInteger(QStringLiteral("SuJuFuWuDuanKou"), section, ini, -1), savedPort);
}

void TstFrmFuWuQiPeiZhi::refusedPortKeepsTheRecordAndFocusesThePort()
{
    TfrmFuWuQiPeiZhi d;
    d.show();
    // Waits until the window is active, since otherwise the focus widget checked below would not
    // be set.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    child<QRadioButton>(d, "rb2")->setChecked(true);
    child<QLineEdit>(d, "edt2")->setText(QStringLiteral("db.example.org"));
    child<QLineEdit>(d, "EdtSuJuFuWu")->setText(QStringLiteral("99999"));
    // The domain is valid but the port is not. `SaveSettings` returns false and moves focus to the
    // port edit, and `AppInfo` keeps the seeded type and host, so nothing is applied unless every
    // check passes.
    QVERIFY(!d.SaveSettings());
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(d, "EdtSuJuFuWu"));
    QCOMPARE(AppInfo().LianJieLeiXin, ConIp);
    QCOMPARE(AppInfo().HostName, QStringLiteral("10.0.0.1"));
}

void TstFrmFuWuQiPeiZhi::cancelClearsHadSave()
{
    TfrmFuWuQiPeiZhi d;
    d.show();
    // OK with the seeded values saves and sets `HadSave`. Cancel after showing again resets it and
    // hides the dialog.
    child<QPushButton>(d, "btn1")->click();
    QVERIFY(d.HadSave);
    d.show();
    child<QPushButton>(d, "btn2")->click();
    QVERIFY(!d.HadSave);
    QVERIFY(!d.isVisible());
}

void TstFrmFuWuQiPeiZhi::closeBoxLeavesHadSave()
{
    TfrmFuWuQiPeiZhi d;
    d.show();
    // Closing by the window box changes nothing. `HadSave` stays false before a save and stays
    // true after one.
    d.close();
    QVERIFY(!d.HadSave);
    d.show();
    child<QPushButton>(d, "btn1")->click();
    d.show();
    d.close();
    QVERIFY(d.HadSave);
}

QTEST_MAIN(TstFrmFuWuQiPeiZhi)
#include "tst_frmfuwuqipeizhi.moc"
