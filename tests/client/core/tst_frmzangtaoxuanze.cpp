/*
 * Exercises the account-set selection dialog TFrmZangTaoXuanZe against a server started for each
 * case. init builds a fresh server, a client home on its port, a message-box recorder and a TDm1.
 * cleanup drops them in reverse order. Open answers the server-settings dialog, then calls
 * ChuShiZhi, shows the dialog and waits until the list has loaded or the dialog has hidden itself.
 * The cases check the listed rows, the preselected row, the removal of stray folders under the
 * data path, entering an account set, failures reported as message boxes, rows added by command,
 * and the column layout kept between dialogs.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "client/core/frmfuwuqipeizhi.h"
#include "client/core/frmzangtaoxuanze.h"
#include "client/core/sujumukuai.h"
#include "clientfixture.h"
#include "platform/dataset/datapacket.h"
#include "platform/grid/plaindatagrid.h"
#include "shared/inicaozuo.h"

using namespace zn::client;

using namespace zn::test;

namespace {

// Upper bound in milliseconds for waits on server replies. QTRY_VERIFY_WITH_TIMEOUT polls its
// condition until it holds or this much time has passed.
constexpr int kPatience = 15000;

// Looks up a button by object name. The cases click the result directly, so they assume the dialog
// created a button with that name.
QPushButton* Button(QWidget& d, const char* name)
{
    return d.findChild<QPushButton*>(QLatin1String(name));
}

// The account-set grid is found by its object name DbGrd1, in every case that inspects rows,
// columns or widths.
zn::grid::PlainDataGrid* Grid(QWidget& d)
{
    return d.findChild<zn::grid::PlainDataGrid*>(QStringLiteral("DbGrd1"));
}

// The settings dialog of the first fetch, confirmed with what the context holds.
void ConfirmServerSettings()
{
    // Clicking btn1 takes the path where the list loads. failedListClosesTheDialog clicks btn2
    // instead to make the fetch fail.
    whenModal<TfrmFuWuQiPeiZhi>(
        [](TfrmFuWuQiPeiZhi* d) { d->findChild<QPushButton*>(QStringLiteral("btn1"))->click(); });
}

QString Local(const QString& folder)
{
    // Builds a path under the client's data directory by plain concatenation with
    // AppInfo().DataPath.
    return AppInfo().DataPath + folder;
}

}  // namespace

class TstFrmZangTaoXuanZe : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls();
    void listShowsTheAccountSets();
    void lastAccountSetIsSelected();
    void foldersOfUnlistedAccountSetsAreDeleted();
    void emptyListRefusesToEnter();
    void enterFixesTheAccountSet();
    void folderThatCannotBeMadeRefusesToEnter();
    void failedListClosesTheDialog();
    void addedAccountSetsArrive();
    void closingKeepsTheColumnLayout();

private:
    // Shows the dialog and waits for its list.
    void Open(TFrmZangTaoXuanZe& d);

    // Owned by the test object and released in cleanup in the reverse of their creation order, so
    // the data module goes first and the server last.
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
};

void TstFrmZangTaoXuanZe::init()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    home = std::make_unique<ClientHome>(server->port());
    // Resets the global account-set info, so a name entered in an earlier case cannot carry over.
    // folderThatCannotBeMadeRefusesToEnter relies on Name staying empty.
    ZtInfo() = TZtInfo();
    boxes = std::make_unique<BoxRecorder>();
    // Created after the client home points at the server's port; every dialog in these cases is
    // built on this data module.
    dm = std::make_unique<TDm1>();
}

void TstFrmZangTaoXuanZe::cleanup()
{
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

void TstFrmZangTaoXuanZe::Open(TFrmZangTaoXuanZe& d)
{
    // The settings handler is armed before ChuShiZhi and show, so the settings dialog is answered
    // whenever it appears while the list loads.
    ConfirmServerSettings();
    d.ChuShiZhi();
    d.show();
    // Waits for either outcome: Cds1 has fields once the list has arrived, and the dialog hides
    // itself when loading fails. Each caller then checks which of the two happened.
    QTRY_VERIFY_WITH_TIMEOUT(d.Cds1.fieldCount() > 0 || !d.isVisible(), kPatience);
}

void TstFrmZangTaoXuanZe::controls()
{
    // A dialog that never runs ChuShiZhi gives the reference position of btn2 with all buttons
    // laid out. After ChuShiZhi hides btn2 to btn4 in the second dialog, btn5 must sit at that
    // same top.
    TFrmZangTaoXuanZe all(*dm);
    all.layout()->activate();
    const int btn2Top = Button(all, "btn2")->y();

    TFrmZangTaoXuanZe d(*dm);
    d.ChuShiZhi();
    d.layout()->activate();
    QCOMPARE(d.windowTitle(), QStringLiteral("账套选择"));
    QCOMPARE(d.sName, QStringLiteral("ztxzSname"));
    QCOMPARE(d.fIniFile, AppInfo().IniFile);
    QCOMPARE(d.fConfigPath, AppInfo().SetPath);
    // The layout file name joins SetPath, sName and "dg1.db". closingKeepsTheColumnLayout looks
    // for this same file after closing.
    QCOMPARE(d.LayoutFile(), AppInfo().SetPath + QStringLiteral("ztxzSnamedg1.db"));
    QCOMPARE(Button(d, "btn1")->text(), QStringLiteral("进入当前账套"));
    QCOMPARE(Button(d, "btn5")->text(), QStringLiteral("关闭"));
    for (const char* hidden : {"btn2", "btn3", "btn4"})
        QVERIFY2(!Button(d, hidden)->isVisibleTo(&d), hidden);
    QCOMPARE(Button(d, "btn5")->y(), btn2Top);
    auto* label = d.findChild<QLabel*>(QStringLiteral("lblServerSide"));
    QCOMPARE(label->text(), QStringLiteral("出于安全性考虑，网络版对账套的管理需要在服务端进行。"));
    QVERIFY(label->isVisibleTo(&d));
    QVERIFY(!d.findChild<QLabel*>(QStringLiteral("pnlTiShi"))->isVisibleTo(&d));
    QVERIFY(Grid(d));
}

void TstFrmZangTaoXuanZe::listShowsTheAccountSets()
{
    // The server already lists one account set, so adding one more gives the two rows checked
    // below.
    server->data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop02"));
    TFrmZangTaoXuanZe d(*dm);
    Open(d);
    QCOMPARE(d.Cds1.rowCount(), 2);
    zn::grid::PlainDataGrid* grid = Grid(d);
    // Only the first four columns are pinned in order; any further columns may follow them.
    QCOMPARE(grid->columnOrder().mid(0, 4),
             (QStringList{QStringLiteral("ZTM"), QStringLiteral("ZTDIR"), QStringLiteral("JLRQ"),
                          QStringLiteral("BZ")}));
    QCOMPARE(grid->columnCaption(QStringLiteral("ZTM")), QStringLiteral("账套名"));
    QCOMPARE(grid->currentRow(), 0);  // nothing entered before
    QVERIFY(!d.findChild<QLabel*>(QStringLiteral("pnlTiShi"))->isVisible());
    // A successful load shows no message box.
    QVERIFY(boxes->shown.isEmpty());
}

void TstFrmZangTaoXuanZe::lastAccountSetIsSelected()
{
    server->data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop02"));
    // Stores the name under the LastZangTao entry of the app ini, the same entry
    // enterFixesTheAccountSet reads back after entering.
    WriteIniString(QStringLiteral("LastZangTao"), QStringLiteral("LastZangTao"),
                   QStringLiteral("二号店"), AppInfo().IniFile);
    TFrmZangTaoXuanZe d(*dm);
    Open(d);
    // The field is looked up as "ztm" while the column is named "ZTM", so this relies on
    // fieldIndex matching names regardless of case.
    const int ztm = d.Cds1.fieldIndex(QStringLiteral("ztm"));
    // The row under the grid's cursor, not simply row 0, must hold the remembered name.
    QCOMPARE(d.Cds1.value(Grid(d)->currentRow(), ztm).toString(), QStringLiteral("二号店"));
}

void TstFrmZangTaoXuanZe::foldersOfUnlistedAccountSetsAreDeleted()
{
    QVERIFY(QDir().mkpath(Local(QStringLiteral("SHOP01"))));  // the name differs in case only
    // A folder holding a subfolder and a file, and matching no listed account set. The whole tree
    // must be removed, not only an empty directory.
    QVERIFY(QDir().mkpath(Local(QStringLiteral("gone/sub"))));
    QFile stray(Local(QStringLiteral("gone/Set.Ini")));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    TFrmZangTaoXuanZe d(*dm);
    Open(d);
    // The folder is kept because the match against listed folder names ignores case.
    QVERIFY(QDir(Local(QStringLiteral("SHOP01"))).exists());
    QVERIFY(!QDir(Local(QStringLiteral("gone"))).exists());
}

void TstFrmZangTaoXuanZe::emptyListRefusesToEnter()
{
    // Emptying the ztlb table in the server's main.mdb gives an empty list while the load itself
    // succeeds, so the dialog stays open.
    server->data.exec(QStringLiteral("main.mdb"), QStringLiteral("delete from ztlb"));
    TFrmZangTaoXuanZe d(*dm);
    Open(d);
    QVERIFY(d.isVisible());
    QCOMPARE(d.Cds1.rowCount(), 0);
    Button(d, "btn1")->click();
    // Entering with no rows shows exactly one box, leaves HadSelect false and keeps the dialog
    // open.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("没有登录的账套")});
    QVERIFY(d.isVisible());
    QVERIFY(!d.HadSelect);
}

void TstFrmZangTaoXuanZe::enterFixesTheAccountSet()
{
    TFrmZangTaoXuanZe d(*dm);
    Open(d);
    // With no last account set stored, the cursor rests on row 0, which is the fixture's kShopName
    // account set.
    Button(d, "btn1")->click();
    QVERIFY(boxes->shown.isEmpty());
    QVERIFY(d.HadSelect);
    QVERIFY(!d.isVisible());
    // The local path is DataPath plus the folder and a trailing slash, and the ini file lives
    // inside it. The folder must exist once the account set has been entered.
    const QString local = AppInfo().DataPath + kShopFolder + QLatin1Char('/');
    QCOMPARE(ZtInfo().Name, kShopName);
    QCOMPARE(ZtInfo().DirName, kShopFolder);
    QCOMPARE(ZtInfo().Path, local);
    QCOMPARE(ZtInfo().IniFile, local + QStringLiteral("Set.Ini"));
    QVERIFY(QDir(local).exists());
    // Entering writes the name back as the last account set, which lastAccountSetIsSelected uses
    // to preselect a row.
    QCOMPARE(ReadIniString(QStringLiteral("LastZangTao"), QStringLiteral("LastZangTao"),
                           AppInfo().IniFile, QString()),
             kShopName);
}

void TstFrmZangTaoXuanZe::folderThatCannotBeMadeRefusesToEnter()
{
    // A file where the folder should be.
    QFile blocker(Local(kShopFolder));
    // A file now holds the folder's name, so the directory cannot be created. The dialog must
    // report this, keep HadSelect false, stay open and leave ZtInfo untouched.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TFrmZangTaoXuanZe d(*dm);
    Open(d);
    Button(d, "btn1")->click();
    QCOMPARE(boxes->texts(),
             QStringList{QStringLiteral("写入文件失败，请查看软件是否具有当前目录读写权限！")});
    QVERIFY(!d.HadSelect);
    QVERIFY(d.isVisible());
    QVERIFY(ZtInfo().Name.isEmpty());
}

void TstFrmZangTaoXuanZe::failedListClosesTheDialog()
{
    // Clicking btn2 on the settings dialog makes the list fetch fail. The dialog then shows a box
    // and hides itself, so the wait below ends on !isVisible.
    whenModal<TfrmFuWuQiPeiZhi>(
        [](TfrmFuWuQiPeiZhi* d) { d->findChild<QPushButton*>(QStringLiteral("btn2"))->click(); });
    TFrmZangTaoXuanZe d(*dm);
    d.ChuShiZhi();
    d.show();
    QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), kPatience);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("取得账套列表失败!")});
    QVERIFY(!d.HadSelect);
}

void TstFrmZangTaoXuanZe::addedAccountSetsArrive()
{
    TFrmZangTaoXuanZe d(*dm);
    Open(d);
    // A two-column data set with one row, converted to the XML packet form that ExecuteCmd
    // receives in Par1.
    zn::data::MemDataSet added;
    for (const char* name : {"ZTM", "ZTDIR"}) {
        zn::data::FieldDef field;
        field.name = QLatin1String(name);
        field.size = 50;
        added.addField(field);
    }
    added.appendRow({QStringLiteral("三号店"), QStringLiteral("shop03")});
    TCommandInfo cmd;
    // Under MessageID 1128 the packet's row is appended, so the row count goes from one to two.
    cmd.MessageID = 1128;
    cmd.Par1 = zn::data::toXmlPacket(added);
    // The spy proves that appending rows does not move the grid's current row.
    QSignalSpy moved(Grid(d), &zn::grid::DataGrid::currentRowChanged);
    d.ExecuteCmd(cmd);
    QCOMPARE(d.Cds1.rowCount(), 2);
    QCOMPARE(d.Cds1.value(1, d.Cds1.fieldIndex(QStringLiteral("ztdir"))).toString(),
             QStringLiteral("shop03"));
    // The new row shows; the selected account set stays selected.
    QCOMPARE(Grid(d)->rowCount(), 2);
    QCOMPARE(Grid(d)->currentRow(), 0);
    QCOMPARE(moved.size(), 0);
    // The same packet sent under 1134 leaves the count at two.
    cmd.MessageID = 1134;
    d.ExecuteCmd(cmd);
    QCOMPARE(d.Cds1.rowCount(), 2);
}

void TstFrmZangTaoXuanZe::closingKeepsTheColumnLayout()
{
    {
        // Width 171 is set by hand; closing through btn5 must save it, and a new dialog must read
        // it back.
        TFrmZangTaoXuanZe d(*dm);
        Open(d);
        Grid(d)->setColumnWidth(QStringLiteral("ZTDIR"), 171);
        Button(d, "btn5")->click();
        QVERIFY(!d.HadSelect);
    }
    // The inner scope has ended, so d is already destroyed when the layout file is checked.
    QVERIFY(QFile::exists(AppInfo().SetPath + QStringLiteral("ztxzSnamedg1.db")));
    TFrmZangTaoXuanZe again(*dm);
    Open(again);
    QCOMPARE(Grid(again)->columnWidth(QStringLiteral("ZTDIR")), 171);
}

QTEST_MAIN(TstFrmZangTaoXuanZe)
#include "tst_frmzangtaoxuanze.moc"
