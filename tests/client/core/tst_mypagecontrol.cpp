/*
 * Tests TMyPageControl, a tab bar that keeps one close button per tab, named "btn" plus the page
 * name and parented to the control. Each case gets a fresh 600 by 30 control and a message-box
 * recorder; failed AddPage and FreePage calls return false and show one box. The cases cover
 * adding pages, refusing an empty name, showing the button only on the active closable tab,
 * removing pages and shifting buttons, the click handler, the hover colour, and the fill colours
 * of active and inactive tabs.
 */
#include <memory>
#include <QFontInfo>
#include <QTest>
#include <QToolButton>

#include "boxrecorder.h"
#include "client/core/mypagecontrol.h"
#include "shared/widgets/my_dlgbox.h"

using namespace zn::client;

namespace {

// A closable tab's text is its caption followed by these eight spaces. A tab added with false
// keeps the bare caption, and the tool tip shows the bare caption.
const QString kSpaces = QString(8, QLatin1Char(' '));

// Relies on CloseButton(i) being non-null for every index below count().
QStringList ButtonNames(const TMyPageControl& pgc)
{
    QStringList names;
    for (int i = 0; i < pgc.count(); ++i)
        names << pgc.CloseButton(i)->objectName();
    return names;
}

// The index of the one visible close button; -1 when none or several are visible.
int VisibleButton(const TMyPageControl& pgc)
{
    // isVisibleTo(&pgc) judges visibility relative to the control, so this works before the
    // control is shown. For example, if buttons 0 and 2 are visible, the loop returns -1 at i = 2.
    int visible = -1;
    for (int i = 0; i < pgc.count(); ++i) {
        if (!pgc.CloseButton(i)->isVisibleTo(&pgc))
            continue;
        if (visible >= 0)
            return -1;
        visible = i;
    }
    return visible;
}

}  // namespace

class TstMyPageControl : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addPageMakesTheTabAndItsButton();
    void emptyNameIsRefused();
    void closeButtonOnTheActiveTabOnly();
    void tabThatCannotBeClosedHasNoButton();
    void freePageShiftsTheLaterButtons();
    void freePageOfNoTabIsReported();
    void clickReachesTheHandlerSetLater();
    void mouseOverTurnsTheButtonRed();
    void tabsAreFilledWithTheirColours();

private:
    std::unique_ptr<TMyPageControl> pgc;
    std::unique_ptr<zn::test::BoxRecorder> boxes;
};

void TstMyPageControl::init()
{
    pgc = std::make_unique<TMyPageControl>();
    // The size gives the tabs room before the control is shown.
    pgc->resize(600, 30);
    boxes = std::make_unique<zn::test::BoxRecorder>();
}

void TstMyPageControl::cleanup()
{
    boxes.reset();
    pgc.reset();
}

void TstMyPageControl::addPageMakesTheTabAndItsButton()
{
    QVERIFY(pgc->AddPage(QStringLiteral("_shdgl1"), QStringLiteral("送货单据管理")));
    QCOMPARE(pgc->count(), 1);
    QCOMPARE(pgc->tabText(0), QStringLiteral("送货单据管理") + kSpaces);
    QCOMPARE(pgc->tabToolTip(0), QStringLiteral("送货单据管理"));
    QCOMPARE(pgc->PageName(0), QStringLiteral("_shdgl1"));
    QCOMPARE(pgc->IndexOfPage(QStringLiteral("_shdgl1")), 0);
    QCOMPARE(pgc->IndexOfPage(QStringLiteral("_nix")), -1);

    QToolButton* btn = pgc->CloseButton(0);
    QVERIFY(btn);
    QCOMPARE(btn->objectName(), QStringLiteral("btn_shdgl1"));
    QCOMPARE(btn->text(), QStringLiteral("×"));
    QCOMPARE(btn->toolTip(), QStringLiteral("关闭"));
    QVERIFY(btn->autoRaise());
    QVERIFY(btn->font().bold());
    // The button font is bold and 6 points larger than the control's. Its square side is the
    // control font's pixel size plus 6, so a 12-pixel font gives an 18 by 18 button.
    QCOMPARE(btn->font().pointSizeF(), pgc->font().pointSizeF() + 6);
    const int side = QFontInfo(pgc->font()).pixelSize() + 6;
    QCOMPARE(btn->size(), QSize(side, side));
    QCOMPARE(btn->parentWidget(), pgc.get());

    QVERIFY(pgc->AddPage(QStringLiteral("_spgl2"), QStringLiteral("商品资料管理")));
    // Adding a page makes it the current one.
    QCOMPARE(pgc->currentIndex(), 1);
    QVERIFY(boxes->texts().isEmpty());
}

void TstMyPageControl::emptyNameIsRefused()
{
    // An empty name returns false, adds no tab and no button, and shows one box.
    QVERIFY(!pgc->AddPage(QString(), QStringLiteral("送货单据管理")));
    QCOMPARE(pgc->count(), 0);
    QVERIFY(pgc->CloseButton(0) == nullptr);
    QCOMPARE(boxes->texts(),
             QStringList{QStringLiteral("PageContrl添加标签失败！\nPageContrl名称不能为空!")});
}

void TstMyPageControl::closeButtonOnTheActiveTabOnly()
{
    for (const char* name : {"_a1", "_b2", "_c3"})
        pgc->AddPage(QLatin1String(name), QStringLiteral("页"));
    // After three adds the last tab is current, so only its button shows.
    QCOMPARE(VisibleButton(*pgc), 2);
    pgc->setCurrentIndex(0);
    QCOMPARE(VisibleButton(*pgc), 0);

    // The button sits at the right end of its tab, inside it.
    pgc->show();
    QVERIFY(QTest::qWaitForWindowExposed(pgc.get()));
    const QRect tab = pgc->tabRect(0);
    const QRect btn = pgc->CloseButton(0)->geometry();
    // The button's right edge sits one pixel inside its tab's right edge.
    QCOMPARE(btn.right(), tab.right() - 1);
    QVERIFY(tab.contains(btn.center()));
}

void TstMyPageControl::tabThatCannotBeClosedHasNoButton()
{
    // Passing false makes a tab that cannot be closed. Its button exists but stays hidden, and
    // clicking it does not reach the handler.
    QVERIFY(pgc->AddPage(QStringLiteral("_menu1"), QStringLiteral("图形菜单"), false));
    QVERIFY(pgc->AddPage(QStringLiteral("_a2"), QStringLiteral("页")));
    QList<QToolButton*> clicked;
    pgc->SetOnBtnClick([&clicked](QToolButton* btn) { clicked << btn; });
    pgc->setCurrentIndex(0);
    QCOMPARE(VisibleButton(*pgc), -1);
    QCOMPARE(pgc->tabText(0), QStringLiteral("图形菜单"));
    pgc->CloseButton(0)->click();
    QVERIFY(clicked.isEmpty());

    // The buttons of the tabs that can be closed keep their places and work.
    pgc->setCurrentIndex(1);
    QCOMPARE(VisibleButton(*pgc), 1);
    QCOMPARE(pgc->tabText(1), QStringLiteral("页") + kSpaces);
    pgc->CloseButton(1)->click();
    QCOMPARE(clicked, QList<QToolButton*>{pgc->CloseButton(1)});
    // Removing tab 1 leaves only the unclosable tab, so no button is visible.
    QVERIFY(pgc->FreePage(1));
    QCOMPARE(VisibleButton(*pgc), -1);
}

void TstMyPageControl::freePageShiftsTheLaterButtons()
{
    for (const char* name : {"_a1", "_b2", "_c3"})
        pgc->AddPage(QLatin1String(name), QStringLiteral("页"));
    QToolButton* b = pgc->CloseButton(1);
    QToolButton* c = pgc->CloseButton(2);
    // Removing tab 0 shifts the later buttons down: the same button objects now sit at indices 0
    // and 1, and btn_a1 is no longer a child.
    QVERIFY(pgc->FreePage(0));
    QCOMPARE(pgc->count(), 2);
    QCOMPARE(pgc->CloseButton(0), b);
    QCOMPARE(pgc->CloseButton(1), c);
    QVERIFY(pgc->CloseButton(2) == nullptr);
    QCOMPARE(ButtonNames(*pgc), (QStringList{QStringLiteral("btn_b2"), QStringLiteral("btn_c3")}));
    QCOMPARE(pgc->findChildren<QToolButton*>(QStringLiteral("btn_a1")).size(), 0);
    // The visible button follows whichever tab became current.
    QCOMPARE(VisibleButton(*pgc), pgc->currentIndex());

    QVERIFY(pgc->FreePage(1));
    QCOMPARE(ButtonNames(*pgc), QStringList{QStringLiteral("btn_b2")});
    QCOMPARE(VisibleButton(*pgc), 0);
    QVERIFY(boxes->texts().isEmpty());
}

void TstMyPageControl::freePageOfNoTabIsReported()
{
    pgc->AddPage(QStringLiteral("_a1"), QStringLiteral("页"));
    // Index 3 is out of range, so the call returns false, keeps the count and shows one box. The
    // box text begins with "PageContrl" followed by the index.
    QVERIFY(!pgc->FreePage(3));
    QCOMPARE(pgc->count(), 1);
    QCOMPARE(boxes->texts().size(), 1);
    QVERIFY(boxes->texts()[0].startsWith(QStringLiteral("PageContrl3\n")));
}

void TstMyPageControl::clickReachesTheHandlerSetLater()
{
    pgc->AddPage(QStringLiteral("_a1"), QStringLiteral("页"));
    pgc->AddPage(QStringLiteral("_b2"), QStringLiteral("页"));
    QList<QToolButton*> clicked;
    // A handler set after the buttons exist still receives clicks from both, in the order they
    // happen.
    pgc->SetOnBtnClick([&clicked](QToolButton* btn) { clicked << btn; });
    pgc->CloseButton(1)->click();
    pgc->setCurrentIndex(0);
    pgc->CloseButton(0)->click();
    QCOMPARE(clicked, (QList<QToolButton*>{pgc->CloseButton(1), pgc->CloseButton(0)}));
}

void TstMyPageControl::mouseOverTurnsTheButtonRed()
{
    pgc->AddPage(QStringLiteral("_a1"), QStringLiteral("页"));
    QToolButton* btn = pgc->CloseButton(0);
    const QColor normal = btn->palette().color(QPalette::ButtonText);
    QVERIFY(normal != QColor(Qt::red));
    // A synthetic enter event turns the button text red, and a leave event restores the colour it
    // had before.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(btn, &enter);
    QCOMPARE(btn->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(btn, &leave);
    QCOMPARE(btn->palette().color(QPalette::ButtonText), normal);
}

void TstMyPageControl::tabsAreFilledWithTheirColours()
{
    // The colours are set before the pages exist. The second tab is current after the adds, so it
    // shows the active colour.
    pgc->SetActivePageColor(QColor(255, 255, 128));
    pgc->SetDeActivePageColor(QColor(200, 200, 200));
    pgc->AddPage(QStringLiteral("_a1"), QStringLiteral("甲"));
    pgc->AddPage(QStringLiteral("_b2"), QStringLiteral("乙"));
    pgc->show();
    QVERIFY(QTest::qWaitForWindowExposed(pgc.get()));
    const QImage image = pgc->grab().toImage();
    const auto colourIn = [&](int index) {
        const QRect r = pgc->tabRect(index);
        // Samples 3 pixels in from the tab's left edge at its vertical centre.
        return image.pixelColor(r.left() + 3, r.center().y());
    };
    QCOMPARE(colourIn(1), QColor(255, 255, 128));
    QCOMPARE(colourIn(0), QColor(200, 200, 200));
}

QTEST_MAIN(TstMyPageControl)
#include "tst_mypagecontrol.moc"
