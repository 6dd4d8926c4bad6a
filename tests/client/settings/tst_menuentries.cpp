// The menus as the client program builds them: every library registers the entries it
// provides, and an entry that needs a permission is refused before its window is made, from the
// main menu and from the graphic menu alike.

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "boxrecorder.h"
#include "client/basicdata/basicdatawindows.h"
#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/frmtuxincandan.h"
#include "client/core/frmzucuangkou.h"
#include "client/core/menucommands.h"
#include "client/core/sujumukuai.h"
#include "client/documents/documentwindows.h"
#include "client/settings/settingswindows.h"
#include "client/statistics/statisticswindows.h"
#include "shared/contract.h"
#include "shared/tuser.h"

using namespace zn::client;
using namespace zn::test;

namespace {

// Grants every position. Each data row clears just one position from a copy of it.
const QString kAllowed = QString(QxCount, QLatin1Char('1'));

}  // namespace

// Each test function builds its own main window on the data module that init creates. The
// data-driven test gets a fresh one per row, because QtTest runs init before every row.
class TstMenuEntries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyEntryIsProvided();
    void entriesAreRefusedWithoutTheirPermission_data();
    void entriesAreRefusedWithoutTheirPermission();

private:
    // Collects the texts of message boxes, which texts() returns for comparison. It is created
    // anew in each init with kIdYes.
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
    // Created once for the whole test object, so every window in every test gets the same home
    // path.
    QTemporaryDir home;
};

// Registers all four window libraries once, before any test. everyEntryIsProvided depends on every
// library having done this.
void TstMenuEntries::initTestCase()
{
    // As the client program does.
    RegisterBasicDataWindows();
    RegisterDocumentWindows();
    RegisterStatisticsWindows();
    RegisterSettingsWindows();
}

void TstMenuEntries::init()
{
    // Recreated before each test and each data row, so texts from an earlier row never appear in a
    // later comparison.
    boxes = std::make_unique<BoxRecorder>(kIdYes);
    dm = std::make_unique<TDm1>();
    ConfirmClose() = false;
}

void TstMenuEntries::cleanup()
{
    // Releases the objects in reverse of the order init made them.
    dm.reset();
    boxes.reset();
}

// Walks every command index from 0 to kMenuCmdCount - 1. IsAvailable must hold for each. If a
// main-menu action named "mi" plus the name exists, it must be enabled. Every graphic-menu tool
// button named "sb" plus the name must be enabled too. A missing action is passed over, since
// findChild then returns null.
void TstMenuEntries::everyEntryIsProvided()
{
    TFrmZuCuangKou w(*dm, home.path());
    w.SetStartUpOnShow(false);
    w.show();
    // Opened before the loop so that GraphicMenu() has tool buttons to search.
    w.OpenGraphicMenu();
    for (int i = 0; i < kMenuCmdCount; ++i) {
        const QString name = MenuName(MenuCmd(i));
        QVERIFY2(IsAvailable(MenuCmd(i)), qPrintable(name));
        if (auto* entry = w.findChild<QAction*>(QStringLiteral("mi") + name))
            QVERIFY2(entry->isEnabled(), qPrintable(name));
        for (QToolButton* btn :
             w.GraphicMenu()->findChildren<QToolButton*>(QStringLiteral("sb") + name))
            QVERIFY2(btn->isEnabled(), qPrintable(name));
    }
}

// Each row gives a command, the 1-based permission position cleared for it, and the exact refusal
// text. For the four list entries the text names an adding right ("…添加"), not the entry's caption.
void TstMenuEntries::entriesAreRefusedWithoutTheirPermission_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("box");
    QTest::newRow("系统设置") << int(MenuCmd::XiTonSeZhi) << 3
                              << QStringLiteral("当前用户没有“系统设置”权限！");
    QTest::newRow("操作员管理") << int(MenuCmd::CaoZuoYuanGuanLi) << 4
                                << QStringLiteral("当前用户没有“操作员管理”权限！");
    QTest::newRow("编号规则设置") << int(MenuCmd::BianHaoGuiZe) << 5
                                  << QStringLiteral("当前用户没有“编号规则设置”权限！");
    QTest::newRow("送货单信息") << int(MenuCmd::SonHuoDanXinXi) << 8
                                << QStringLiteral("当前用户没有“送货单添加”权限！");
    QTest::newRow("商品资料信息") << int(MenuCmd::SangPinZiLiaoXinXi) << 21
                                  << QStringLiteral("当前用户没有“商品添加”权限！");
    QTest::newRow("往来单位信息") << int(MenuCmd::WangLaiDanWeiXinXi) << 27
                                  << QStringLiteral("当前用户没有“往来单位添加”权限！");
    QTest::newRow("员工资料信息") << int(MenuCmd::YuanGonZiLiaoXinXi) << 33
                                  << QStringLiteral("当前用户没有“员工添加”权限！");
}

// Clears one position, then triggers every route to the entry: the main-menu action if it exists,
// and each graphic-menu button. Each route must produce the refusal box. No modal window may
// appear, no TFrmBase may be added, and the MDI area must hold only the graphic menu.
void TstMenuEntries::entriesAreRefusedWithoutTheirPermission()
{
    QFETCH(int, cmd);
    QFETCH(int, position);
    QFETCH(QString, box);
    TFrmZuCuangKou w(*dm, home.path());
    w.SetStartUpOnShow(false);
    w.show();
    w.OpenGraphicMenu();
    QString denied = kAllowed;
    // Positions are 1-based: position 3 clears the character at index 2.
    denied[position - 1] = QLatin1Char('0');
    // Set after the window and its menus are built, so the refusal must come from a check made
    // when the entry is triggered.
    CurrentUser().QuanXian = denied;
    const int formsBefore = int(TFrmBase::OpenForms().size());

    // A window that opened by mistake is closed again rather than waited on.
    QTimer closer;
    QStringList opened;
    // Every 20 ms, any active modal widget has its class name recorded and is closed. A window
    // that opens by mistake therefore cannot block the test in its modal loop, and its class shows
    // in the failure message.
    connect(&closer, &QTimer::timeout, &closer, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start(20);

    const QString name = MenuName(MenuCmd(cmd));
    // Counts the routes tried. The action is optional and there may be several buttons, yet at
    // least one route must exist.
    int tried = 0;
    if (auto* entry = w.findChild<QAction*>(QStringLiteral("mi") + name)) {
        entry->trigger();
        ++tried;
    }
    for (QToolButton* btn :
         w.GraphicMenu()->findChildren<QToolButton*>(QStringLiteral("sb") + name)) {
        btn->click();
        ++tried;
    }
    QVERIFY(tried > 0);
    // Exactly one identical box per route. A route that opens its window silently, or refuses
    // twice, changes the list and fails.
    QCOMPARE(boxes->texts(), QStringList(tried, box));
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(u',')));
    QCOMPARE(int(TFrmBase::OpenForms().size()), formsBefore);
    QVERIFY(w.PageArea()->subWindowList().size() == 1);  // the graphic menu alone
}

QTEST_MAIN(TstMenuEntries)
#include "tst_menuentries.moc"
