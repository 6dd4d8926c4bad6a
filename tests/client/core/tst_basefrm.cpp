/*
 * Drives TFrmBase through small subclasses that record what it does. RecordingHost is installed as
 * the static page host, so tab add, activate and free calls can be compared. ListPage acts as a
 * named child page, SizedDialog keeps its size in an ini file, and HookedDialog logs its OnShown,
 * FirstLoad and OnClosing hooks. Before each test, init installs the host and creates a fresh
 * temporary folder; cleanup removes both, so neither settings files nor host calls carry over. The
 * tests cover tab naming, saved dialog sizes, the open-forms list, hook order, per-form settings,
 * the busy panel and grid layout files.
 */
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "boxrecorder.h"
#include "client/core/appinfo.h"
#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/gridlayout.h"
#include "client/core/pagehost.h"
#include "platform/grid/datagrid.h"
#include "shared/inicaozuo.h"

using namespace zn::client;

namespace {

// Keeps the tab operations in the order they were called.
class RecordingHost : public TPageHost {
public:
    // Each override appends one line, so a whole sequence of tab operations can be compared as a
    // single list.
    void tsAdd(const QString& vName, const QString& tsCaption) override
    {
        calls << QStringLiteral("add %1 %2").arg(vName, tsCaption);
    }
    void TsActive(const QString& Name) override { calls << QStringLiteral("active ") + Name; }
    void TsFree(const QString& TsName) override { calls << QStringLiteral("free ") + TsName; }
    QStringList calls;
};

// ChuShiZhi sets the form name and caption that the tab name and the host's add call are built
// from.
class ListPage : public TFrmBase {
public:
    void ChuShiZhi() override
    {
        sName = QStringLiteral("shdgl");
        setWindowTitle(QStringLiteral("送货单据管理"));
    }
};

class SizedDialog : public TFrmBase {
public:
    // Sets the name and ini file used for the FormWidth and FormHeight keys. resize leaves the
    // dialog sizeable, while setFixedSize makes IsSizeable false, as the size tests check.
    explicit SizedDialog(const QString& iniFile, bool sizeable)
    {
        sName = QStringLiteral("FrmTest");
        fIniFile = iniFile;
        if (sizeable)
            resize(300, 200);
        else
            setFixedSize(300, 200);
    }
};

// Records the order in which the base calls the hooks.
class HookedDialog : public TFrmBase {
public:
    // fLoads is what FirstLoad returns; false makes the base close the window with a rejected
    // result.
    explicit HookedDialog(bool loads = true) : fLoads(loads) { sName = QStringLiteral("FrmHooks"); }
    QStringList calls;

protected:
    void OnShown() override { calls << QStringLiteral("shown"); }
    bool FirstLoad() override
    {
        calls << QStringLiteral("load");
        return fLoads;
    }
    void OnClosing() override { calls << QStringLiteral("closing"); }

private:
    bool fLoads;
};

// Column builder passed to AddGridLayout. It clears the list and rebuilds the two columns, spmc
// then dj, each 90 wide, so every call gives the same defaults.
void twoColumns(TCols_vk& cols)
{
    cols.ColInfos.clear();
    for (const char* f : {"spmc", "dj"}) {
        TColInfo_vk c;
        c.DbZdm = QString::fromLatin1(f);
        c.CxXsm = QString::fromLatin1(f);
        c.Lk = 90;
        cols.ColInfos.append(c);
    }
}

}  // namespace

class TstBaseFrm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void childPagesOfOneClassGetTheirOwnTabs();
    void childPageActivationAndCloseReachTheHost();
    void childPageWithoutHost();
    void hiddenChildPageClosesItsTab();
    void sizeableDialogKeepsItsSize();
    void fixedDialogKeepsNoSize();
    void maximisedDialogDoesNotWriteItsSize();
    void openFormsInCreationOrder();
    void hooksRunInOrderAndFirstLoadOnce();
    void failedFirstLoadClosesTheWindow();
    void settingsLiveInTheFormsSection();
    void busyPanelShowsOnlyOverTheNetworkAndNests();
    void gridLayoutIsLoadedOverTheDefaultsAndSavedOnClose();
    void layoutThatCannotBeSavedIsLoggedAndShown();

private:
    // cleanup sets the page host back to null, so no later test sees this object.
    RecordingHost host;
    // Recreated in init so each test starts from an empty folder; ini is the settings file inside
    // it.
    std::unique_ptr<QTemporaryDir> dir;
    QString ini;
};

void TstBaseFrm::init()
{
    host.calls.clear();
    TFrmBase::SetPageHost(&host);
    dir = std::make_unique<QTemporaryDir>();
    ini = dir->filePath(QStringLiteral("Set.Ini"));
}

void TstBaseFrm::cleanup()
{
    TFrmBase::SetPageHost(nullptr);
    dir.reset();
}

// Two pages of one class must not share a tab. The tab name is an underscore, then the form name,
// then the window handle, and the handles keep the two apart.
void TstBaseFrm::childPagesOfOneClassGetTheirOwnTabs()
{
    ListPage a;
    ListPage b;
    for (ListPage* p : {&a, &b}) {
        p->fIsShowModal = false;
        p->ChuShiZhi();
        p->SetChildPage();
        p->setAttribute(Qt::WA_DeleteOnClose, false);  // on the stack here
        p->show();
    }
    QVERIFY(a.TabSheetName.startsWith(QStringLiteral("_shdgl")));
    QCOMPARE(a.TabSheetName, QStringLiteral("_shdgl") + QString::number(a.Handle()));
    QCOMPARE(b.TabSheetName, QStringLiteral("_shdgl") + QString::number(b.Handle()));
    QVERIFY(a.TabSheetName != b.TabSheetName);
    QCOMPARE(host.calls, (QStringList{QStringLiteral("add %1 送货单据管理").arg(a.TabSheetName),
                                      QStringLiteral("add %1 送货单据管理").arg(b.TabSheetName)}));

    // Shown again by the page area: still one tab.
    a.hide();
    a.show();
    // Showing the page again must not add a second tab, so the host still holds only the two add
    // calls.
    QCOMPARE(host.calls.size(), 2);
}

void TstBaseFrm::childPageActivationAndCloseReachTheHost()
{
    // The page is on the heap and watched by QPointer because a closed child page deletes itself.
    // QTRY_VERIFY then waits for that deferred delete.
    QPointer<ListPage> page = new ListPage;
    page->ChuShiZhi();
    page->SetChildPage();
    page->show();
    const QString name = page->TabSheetName;
    page->FormActivate();
    page->close();
    // The host must see add, then active, then free, all for the same tab name.
    QCOMPARE(host.calls,
             (QStringList{QStringLiteral("add %1 送货单据管理").arg(name),
                          QStringLiteral("active ") + name, QStringLiteral("free ") + name}));
    // The closed page leaves OpenForms even before it is deleted.
    QVERIFY(!TFrmBase::OpenForms().contains(page.data()));
    QTRY_VERIFY(page.isNull());  // freed on close
}

void TstBaseFrm::childPageWithoutHost()
{
    // With no host, the same calls must still work and record nothing.
    TFrmBase::SetPageHost(nullptr);
    QPointer<ListPage> page = new ListPage;
    page->ChuShiZhi();
    page->SetChildPage();
    page->show();
    page->FormActivate();
    page->close();
    QTRY_VERIFY(page.isNull());
    QVERIFY(host.calls.isEmpty());
}

void TstBaseFrm::hiddenChildPageClosesItsTab()
{
    QPointer<ListPage> page = new ListPage;
    page->ChuShiZhi();
    page->SetChildPage();
    page->show();
    page->hide();  // not the current page of a stacked page area
    page->close();
    // A hidden page still frees its tab on close. The page can be read here because the delete
    // runs later, from the event loop.
    QCOMPARE(host.calls.last(), QStringLiteral("free ") + page->TabSheetName);
    QTRY_VERIFY(page.isNull());
}

void TstBaseFrm::sizeableDialogKeepsItsSize()
{
    // The stored 420x310 replaces the 300x200 set in the constructor when the dialog is shown. The
    // size at accept, 500x350, is what gets written back.
    WriteIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), 420, ini);
    WriteIniInteger(QStringLiteral("FormHeight"), QStringLiteral("FrmTest"), 310, ini);
    {
        SizedDialog d(ini, true);
        QVERIFY(d.IsSizeable());
        d.show();
        QCOMPARE(d.size(), QSize(420, 310));
        d.resize(500, 350);
        d.accept();
        QVERIFY(!d.isVisible());  // a dialog is hidden, not freed
    }
    // Read after the dialog is destroyed, so the values come from what was saved on accept.
    QCOMPARE(ReadIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), ini, 0), 500);
    QCOMPARE(ReadIniInteger(QStringLiteral("FormHeight"), QStringLiteral("FrmTest"), ini, 0), 350);
    // Dialogs never touch the page host.
    QVERIFY(host.calls.isEmpty());
}

void TstBaseFrm::fixedDialogKeepsNoSize()
{
    // A fixed dialog neither applies the stored width nor writes its size. The width stays 420,
    // and the height stays absent, which reads as the default 0.
    WriteIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), 420, ini);
    SizedDialog d(ini, false);
    QVERIFY(!d.IsSizeable());
    d.show();
    QCOMPARE(d.size(), QSize(300, 200));
    d.reject();
    QCOMPARE(ReadIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), ini, 0), 420);
    QCOMPARE(ReadIniInteger(QStringLiteral("FormHeight"), QStringLiteral("FrmTest"), ini, 0), 0);
}

void TstBaseFrm::maximisedDialogDoesNotWriteItsSize()
{
    SizedDialog d(ini, true);
    // A maximised dialog writes nothing, so the empty ini still gives the default 0.
    d.showMaximized();
    d.close();
    QCOMPARE(ReadIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), ini, 0), 0);
}

void TstBaseFrm::openFormsInCreationOrder()
{
    // OpenForms is global and may already hold forms, so only the entries after the earlier count
    // are compared.
    const qsizetype before = TFrmBase::OpenForms().size();
    auto first = std::make_unique<ListPage>();
    auto second = std::make_unique<ListPage>();
    auto third = std::make_unique<ListPage>();
    QList<TFrmBase*> open = TFrmBase::OpenForms().mid(before);
    QCOMPARE(open, (QList<TFrmBase*>{first.get(), second.get(), third.get()}));
    // Destroying a middle form removes only that form, and the others keep their order.
    second.reset();
    open = TFrmBase::OpenForms().mid(before);
    QCOMPARE(open, (QList<TFrmBase*>{first.get(), third.get()}));
    QVERIFY(first->Handle() != third->Handle());
}

void TstBaseFrm::hooksRunInOrderAndFirstLoadOnce()
{
    // FirstLoad follows OnShown, and only on the first show. QTRY_COMPARE keeps the event loop
    // running until both hooks are recorded.
    HookedDialog d;
    d.show();
    QTRY_COMPARE(d.calls, (QStringList{QStringLiteral("shown"), QStringLiteral("load")}));
    d.reject();
    d.show();  // a dialog shown again loads no more
    // Gives any queued load time to run, so a second load would show up in the list.
    QTest::qWait(20);
    d.reject();
    QCOMPARE(d.calls, (QStringList{QStringLiteral("shown"), QStringLiteral("load"),
                                   QStringLiteral("closing"), QStringLiteral("shown"),
                                   QStringLiteral("closing")}));
}

void TstBaseFrm::failedFirstLoadClosesTheWindow()
{
    // When FirstLoad returns false, the window hides with Rejected, and OnClosing still runs.
    HookedDialog d(false);
    d.show();
    QTRY_VERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(d.calls.last(), QStringLiteral("closing"));
}

void TstBaseFrm::settingsLiveInTheFormsSection()
{
    ZtInfo().IniFile = ini;
    HookedDialog d;
    QCOMPARE(d.fIniFile, ini);  // the account set's settings unless a window says otherwise
    // Settings go under the section named after the form, FrmHooks, which the direct ini read
    // confirms.
    QVERIFY(d.WriteSetting(QStringLiteral("fRecordInAPage"), 30));
    QVERIFY(d.WriteSetting(QStringLiteral("Cbb1Text"), "单据编号"));
    QVERIFY(d.WriteSetting(QStringLiteral("ChkZiFenLei"), true));
    QCOMPARE(ReadIniInteger(QStringLiteral("fRecordInAPage"), QStringLiteral("FrmHooks"), ini, 0),
             30);
    QCOMPARE(d.ReadSetting(QStringLiteral("Cbb1Text"), QString()), QStringLiteral("单据编号"));
    QCOMPARE(d.ReadSetting(QStringLiteral("ChkZiFenLei"), false), true);
    // A missing key returns the given default.
    QCOMPARE(d.ReadSetting(QStringLiteral("missing"), 50), 50);
    ZtInfo() = TZtInfo();
}

void TstBaseFrm::busyPanelShowsOnlyOverTheNetworkAndNests()
{
    TFrmBase d;
    d.resize(400, 300);
    d.show();
    BusyPanel* panel = d.TiShiPanel();
    QCOMPARE(panel->objectName(), QStringLiteral("pnlTiShi"));
    {
        // With true the panel shows. Nested scopes keep it visible until the outermost scope ends.
        const BusyScope outer(panel, true, QStringLiteral("正在读取"));
        QVERIFY(panel->isVisible());
        QCOMPARE(outer.TiShi(), panel);
        {
            const BusyScope inner(panel, true);
            QVERIFY(panel->isVisible());
        }
        QVERIFY(panel->isVisible());  // the outer wait goes on
    }
    QVERIFY(!panel->isVisible());
    // With false the panel stays hidden, and TiShi gives null.
    const BusyScope local(panel, false);
    QVERIFY(!panel->isVisible());
    QCOMPARE(local.TiShi(), nullptr);
}

void TstBaseFrm::gridLayoutIsLoadedOverTheDefaultsAndSavedOnClose()
{
    TCols_vk cols;
    {
        HookedDialog d;
        // The layout file path is fConfigPath, then the form name, then the suffix, which gives
        // FrmHooks_db1.db.
        d.fConfigPath = dir->path() + QLatin1Char('/');
        zn::grid::DataGrid grid(&d);
        GridLayout& layout = d.AddGridLayout(cols, grid, twoColumns, QStringLiteral("_db1.db"));
        QCOMPARE(layout.File(), dir->filePath(QStringLiteral("FrmHooks_db1.db")));
        // With no saved file, the defaults from twoColumns apply.
        d.LoadGridLayouts();
        QCOMPARE(grid.columnOrder(), (QStringList{QStringLiteral("spmc"), QStringLiteral("dj")}));
        d.show();
        grid.setColumnWidth(QStringLiteral("dj"), 133);
        // Listing only dj moves it first, and spmc follows it, as the second dialog reads back.
        grid.setColumnOrder({QStringLiteral("dj")});
        // Closing the dialog writes the layout file.
        d.reject();
    }
    // A fresh dialog with the same path loads the saved order and width over the defaults.
    HookedDialog again;
    again.fConfigPath = dir->path() + QLatin1Char('/');
    zn::grid::DataGrid grid(&again);
    again.AddGridLayout(cols, grid, twoColumns, QStringLiteral("_db1.db"));
    again.LoadGridLayouts();
    QCOMPARE(grid.columnOrder(), (QStringList{QStringLiteral("dj"), QStringLiteral("spmc")}));
    QCOMPARE(grid.columnWidth(QStringLiteral("dj")), 133);
}

void TstBaseFrm::layoutThatCannotBeSavedIsLoggedAndShown()
{
    // Captures message boxes instead of showing them.
    zn::test::BoxRecorder boxes;
    AppInfo().LogFile = dir->filePath(QStringLiteral("Log.txt"));
    TCols_vk cols;
    HookedDialog d;
    // A folder stands where the layout file should be written.
    d.fConfigPath = dir->path() + QLatin1Char('/');
    // A folder with the layout file's name makes the save on close fail.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("FrmHooks_db1.db")));
    zn::grid::DataGrid grid(&d);
    d.AddGridLayout(cols, grid, twoColumns, QStringLiteral("_db1.db"));
    d.LoadGridLayouts();
    d.show();
    d.reject();
    // The failed save gives exactly one box, and the log file gets an entry; both texts are
    // compared as they stand.
    QCOMPARE(
        boxes.texts(),
        QStringList{QStringLiteral("窗口关闭时出错，请将此错误报告给我们。错误号：201010140742")});
    QFile log(AppInfo().LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("33333"));
    // Restores the global AppInfo for later tests.
    AppInfo() = TAppInfo_vk();
}

QTEST_MAIN(TstBaseFrm)
#include "tst_basefrm.moc"
