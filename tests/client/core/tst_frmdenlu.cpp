/*
 * Drives the login dialog `TFrmDenLu` against a `RunningServer` from the client fixture. `init`
 * starts the server, adds an operator with a password and a 67-character permission string of
 * '1's, points a `ClientHome` at the server's port and creates `ZtInfo().Path`. Each test first
 * writes the dialog's options to the ini file, then builds and shows the dialog, and checks how
 * the user list, the last user and the checkboxes are filled. The last two tests click OK and
 * check a refused and an accepted login. `cleanup` releases the objects in the reverse order of
 * creation.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "client/core/frmdenlu.h"
#include "client/core/sujumukuai.h"
#include "clientfixture.h"
#include "shared/inicaozuo.h"

using namespace zn::client;

using namespace zn::test;

namespace {

// The ini section is shared by `WriteOptions` and the read-back in `loginStoresTheOptions`. The
// key spellings differ in case ("ChkAutoLoad", "chkAutoFill") and must match on both sides.
const QString kSection = QStringLiteral("FrmDenLu");

// Looks a widget up by object name. The tests dereference the result without a check, so a renamed
// widget ends the run with a null pointer.
template <class T>
T* Child(QWidget& d, const char* name)
{
    return d.findChild<T*>(QLatin1String(name));
}

// Keeps the items in combo-box order, so comparisons also check the order of the list.
QStringList Items(QComboBox* cbb)
{
    QStringList items;
    for (int i = 0; i < cbb->count(); ++i)
        items << cbb->itemText(i);
    return items;
}

// Must run before the dialog is shown, because the tests expect `show` to apply these options.
void WriteOptions(bool autoLoad, bool autoFill, const QString& lastUser)
{
    const QString ini = ZtInfo().IniFile;
    WriteIniBool(QStringLiteral("ChkAutoLoad"), kSection, autoLoad, ini);
    WriteIniBool(QStringLiteral("chkAutoFill"), kSection, autoFill, ini);
    WriteIniString(QStringLiteral("LastUser"), kSection, lastUser, ini);
}

}  // namespace

class TstFrmDenLu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls();
    void showFillsTheListAndTheLastUser();
    void lastUserNotListedIsCleared();
    void autoFillOffLeavesTheNameEmpty();
    void autoLoadOffLeavesTheDropDownEmpty();
    void failedListIsReportedAndLeavesAutoFillOff();
    void refusedLoginShowsTheServersText();
    void loginStoresTheOptions();

private:
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
};

void TstFrmDenLu::init()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    // With this operator added, a loaded list holds two names: this one first, then
    // `kDefaultEmployee`.
    server->data.addOperator(kShopFolder, QStringLiteral("张三"), QStringLiteral("zs"),
                             QString(67, QLatin1Char('1')));
    home = std::make_unique<ClientHome>(server->port());
    QVERIFY(QDir().mkpath(ZtInfo().Path));
    boxes = std::make_unique<BoxRecorder>();
    dm = std::make_unique<TDm1>();
}

void TstFrmDenLu::cleanup()
{
    // `dm` is released before `home` and `server`, the reverse of the order `init` creates them
    // in.
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

void TstFrmDenLu::controls()
{
    TFrmDenLu d(*dm);
    QCOMPARE(d.windowTitle(), QStringLiteral("登录到系统"));
    QVERIFY(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(Child<QComboBox>(d, "cbb1")->isEditable());
    auto* edt2 = Child<QLineEdit>(d, "edt2");
    QCOMPARE(edt2->echoMode(), QLineEdit::Password);
    QVERIFY(edt2->styleSheet().contains(QStringLiteral("lineedit-password-character: 42")));
    QCOMPARE(Child<QLabel>(d, "lblHint")->text(), QStringLiteral("默认密码为空。"));
    QCOMPARE(Child<QPushButton>(d, "btn1")->text(), QStringLiteral("确定"));
    QVERIFY(Child<QPushButton>(d, "btn1")->isDefault());
    QCOMPARE(Child<QPushButton>(d, "btn2")->text(), QStringLiteral("取消"));
    QCOMPARE(Child<QCheckBox>(d, "chkAutoLoad")->text(), QStringLiteral("自动载入用户名列表"));
    QCOMPARE(Child<QCheckBox>(d, "chkAutoFill")->text(), QStringLiteral("自动填入上次登录名"));
    QVERIFY(!d.CanLogin);
}

void TstFrmDenLu::showFillsTheListAndTheLastUser()
{
    WriteOptions(true, true, QStringLiteral("张三"));
    TFrmDenLu d(*dm);
    d.show();
    auto* cbb1 = Child<QComboBox>(d, "cbb1");
    QCOMPARE(Items(cbb1), (QStringList{QStringLiteral("张三"), kDefaultEmployee}));
    QCOMPARE(cbb1->currentText(), QStringLiteral("张三"));
    QVERIFY(Child<QCheckBox>(d, "chkAutoLoad")->isChecked());
    QVERIFY(Child<QCheckBox>(d, "chkAutoFill")->isChecked());
    // The hint label stays hidden after a list load that succeeds.
    QVERIFY(!Child<QLabel>(d, "pnlTiShi")->isVisible());
    QVERIFY(boxes->shown.isEmpty());
}

void TstFrmDenLu::lastUserNotListedIsCleared()
{
    // The remembered user is not in the list, so the name field is left empty while the list still
    // loads both names.
    WriteOptions(true, true, QStringLiteral("王五"));
    TFrmDenLu d(*dm);
    d.show();
    QCOMPARE(Child<QComboBox>(d, "cbb1")->count(), 2);
    QCOMPARE(Child<QComboBox>(d, "cbb1")->currentText(), QString());
}

void TstFrmDenLu::autoFillOffLeavesTheNameEmpty()
{
    // Auto-fill off leaves the name empty even though the remembered user is listed.
    WriteOptions(true, false, kDefaultEmployee);
    TFrmDenLu d(*dm);
    d.show();
    QCOMPARE(Child<QComboBox>(d, "cbb1")->count(), 2);
    QCOMPARE(Child<QComboBox>(d, "cbb1")->currentText(), QString());
    QVERIFY(!Child<QCheckBox>(d, "chkAutoFill")->isChecked());
}

void TstFrmDenLu::autoLoadOffLeavesTheDropDownEmpty()
{
    // Auto-load off leaves the list empty without contacting the server for it. No message box
    // appears, and auto-fill keeps its stored state.
    WriteOptions(false, true, kDefaultEmployee);
    TFrmDenLu d(*dm);
    d.show();
    auto* cbb1 = Child<QComboBox>(d, "cbb1");
    QCOMPARE(cbb1->count(), 0);
    QCOMPARE(cbb1->currentText(), QString());
    QVERIFY(!Child<QCheckBox>(d, "chkAutoLoad")->isChecked());
    QVERIFY(Child<QCheckBox>(d, "chkAutoFill")->isChecked());
    QVERIFY(boxes->shown.isEmpty());
}

void TstFrmDenLu::failedListIsReportedAndLeavesAutoFillOff()
{
    WriteOptions(true, true, kDefaultEmployee);
    // A folder name the server has no data for makes the list request fail. One box is shown, the
    // list stays empty, auto-fill is unchecked although it was stored as true, and the dialog
    // stays open.
    ZtInfo().DirName = QStringLiteral("nosuch");
    TFrmDenLu d(*dm);
    d.show();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("取得用户列表失败！")});
    QCOMPARE(Child<QComboBox>(d, "cbb1")->count(), 0);
    QCOMPARE(Child<QComboBox>(d, "cbb1")->currentText(), QString());
    QVERIFY(!Child<QCheckBox>(d, "chkAutoFill")->isChecked());
    QVERIFY(d.isVisible());
}

void TstFrmDenLu::refusedLoginShowsTheServersText()
{
    TFrmDenLu d(*dm);
    d.show();
    Child<QComboBox>(d, "cbb1")->setEditText(kDefaultEmployee);
    Child<QLineEdit>(d, "edt2")->setText(QStringLiteral("wrong"));
    // A wrong password shows the server's text, leaves `CanLogin` false, keeps the dialog open and
    // starts no command thread.
    Child<QPushButton>(d, "btn1")->click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("用户密码错误！")});
    QVERIFY(!d.CanLogin);
    QVERIFY(d.isVisible());
    QVERIFY(!dm->Bus().IsCmdThreadRunning());
}

void TstFrmDenLu::loginStoresTheOptions()
{
    WriteOptions(true, true, QString());
    TFrmDenLu d(*dm);
    d.show();
    Child<QComboBox>(d, "cbb1")->setEditText(QStringLiteral("张三"));
    Child<QLineEdit>(d, "edt2")->setText(QStringLiteral("zs"));
    // Unchecking auto-fill before OK must be stored as "0" in the ini, while auto-load stays "1".
    Child<QCheckBox>(d, "chkAutoFill")->setChecked(false);
    Child<QPushButton>(d, "btn1")->click();
    QVERIFY(boxes->shown.isEmpty());
    QVERIFY(d.CanLogin);
    QVERIFY(!d.isVisible());
    QCOMPARE(CurrentUser().Name, QStringLiteral("张三"));
    const QString ini = ZtInfo().IniFile;
    QCOMPARE(ReadIniString(QStringLiteral("LastUser"), kSection, ini, QString()),
             QStringLiteral("张三"));
    QCOMPARE(ReadIniString(QStringLiteral("ChkAutoLoad"), kSection, ini, QString()),
             QStringLiteral("1"));
    QCOMPARE(ReadIniString(QStringLiteral("chkAutoFill"), kSection, ini, QString()),
             QStringLiteral("0"));
    // An accepted login starts the command thread, unlike the refused one. It is stopped here
    // before `cleanup` releases `dm`.
    dm->Bus().StopCmdThread();
}

QTEST_MAIN(TstFrmDenLu)
#include "tst_frmdenlu.moc"
