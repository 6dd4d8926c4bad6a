/*
 * Tests the report preview widget on generated documents. It covers zoom clamped to 10 to 500
 * percent and stepping, page navigation by buttons and the page-number box, button enabling, empty
 * documents, and pixel content of the drawn page. It also checks fit-width and whole-page modes,
 * which refit when the window or the page size changes. Documents come from pagesOf, and
 * expectedOnScreen recomputes the page's pixel size from the preview's DPI and zoom to compare
 * with pageSizeOnScreen. Buttons are found by their text and spin boxes by object name, so these
 * tests depend on those labels and names.
 */
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "platform/report/reportpreview.h"

using namespace zn::report;

namespace {

// Pages of the given sizes (0.01 mm), each with a black 10 mm square 10 mm from its corner
// and its number as text.
Document pagesOf(const QList<QSize>& sizes)
{
    Document d;
    for (const QSize& s : sizes) {
        Page p;
        p.width = s.width();
        p.height = s.height();
        // Units are 0.01 mm, so this square spans 10 to 20 mm on both axes.
        p.items.push_back(RectItem{QRect(1000, 1000, 1000, 1000), StrokeSpec{}, QColor(Qt::black)});
        TextBox t;
        t.rect = QRect(3000, 1000, 5000, 800);
        // Pages are numbered from 1, counting the pages added so far.
        t.lines = {QStringLiteral("第 %1 页").arg(d.pages.size() + 1)};
        p.items.push_back(t);
        d.pages.push_back(p);
    }
    return d;
}

Document a4Pages(int n)
{
    // A4 is 210 by 297 mm, which is 21000 by 29700 units.
    return pagesOf(QList<QSize>(n, QSize(21000, 29700)));
}

// Returns the first tool button whose text matches exactly, or null when none does.
QToolButton* button(ReportPreview& preview, const QString& text)
{
    for (QToolButton* b : preview.findChildren<QToolButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QWidget* pageView(ReportPreview& preview)
{
    return preview.findChild<QWidget*>(QStringLiteral("pageView"));
}

// Rounds the effective DPI first (logical DPI times the zoom percent), then converts hundredths of
// a millimetre at 2540 per inch. At 96 DPI and 100%, the A4 width gives 21000 * 96 / 2540 ≈ 793.7,
// so 794 pixels.
QSize expectedOnScreen(const ReportPreview& preview, const QSize& pageUnits)
{
    const int dpi = qRound(preview.logicalDpiX() * preview.zoom() / 100.0);
    return {qRound(pageUnits.width() * dpi / 2540.0), qRound(pageUnits.height() * dpi / 2540.0)};
}

}  // namespace

class TstPreview : public QObject {
    Q_OBJECT
private slots:
    void zoomStaysWithinBounds_data();
    void zoomStaysWithinBounds();
    void zoomStepsStopAtTheBounds();
    void navigation_data();
    void navigation();
    void buttonsAndPageNumberFollowThePage();
    void emptyDocumentShowsNothing();
    void fitWidthAndWholePageFollowTheWindow();
    void fitModeRefitsPagesOfAnotherSize();
    void drawsTheCurrentPageOfALongDocument();
    void largeZoomDrawsThePartInView();
};

void TstPreview::zoomStaysWithinBounds_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    // Requests below 10 clamp to 10 and requests above 500 clamp to 500. Any setZoom switches the
    // preview to Fixed mode.
    QTest::newRow("negative") << -50 << 10;
    QTest::newRow("zero") << 0 << 10;
    QTest::newRow("below") << 9 << 10;
    QTest::newRow("lowest") << 10 << 10;
    QTest::newRow("actual size") << 100 << 100;
    QTest::newRow("highest") << 500 << 500;
    QTest::newRow("above") << 501 << 500;
    QTest::newRow("huge") << 1000000 << 500;
}

void TstPreview::zoomStaysWithinBounds()
{
    QFETCH(int, requested);
    QFETCH(int, expected);
    ReportPreview preview;
    preview.setDocument(a4Pages(1));
    preview.setZoom(requested);
    QCOMPARE(preview.zoom(), expected);
    QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::Fixed);
    QCOMPARE(preview.pageSizeOnScreen(), expectedOnScreen(preview, QSize(21000, 29700)));
    // The zoom spin box shows the clamped value.
    QCOMPARE(preview.findChild<QSpinBox*>(QStringLiteral("zoom"))->value(), expected);
}

void TstPreview::zoomStepsStopAtTheBounds()
{
    ReportPreview preview;
    preview.setDocument(a4Pages(1));
    QSignalSpy zoomed(&preview, &ReportPreview::zoomChanged);
    preview.setZoom(450);
    // A step from 450 is capped at 500, and a step from 12 is capped at 10.
    preview.zoomIn();
    QCOMPARE(preview.zoom(), 500);
    preview.zoomIn();
    QCOMPARE(preview.zoom(), 500);
    preview.setZoom(12);
    preview.zoomOut();
    QCOMPARE(preview.zoom(), 10);
    preview.zoomOut();
    QCOMPARE(preview.zoom(), 10);
    QCOMPARE(zoomed.count(), 4);  // 450, 500, 12, 10: no signal when nothing changed
}

void TstPreview::navigation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    // Next on the last page and prior on the first leave the page unchanged. The page box is
    // 1-based, so 3 means index 2. Setting 99 is clamped by the spin box to 5, which is index 4.
    QTest::newRow("next from first") << 0 << "下一页" << 1;
    QTest::newRow("next at last") << 4 << "下一页" << 4;
    QTest::newRow("prior from middle") << 2 << "上一页" << 1;
    QTest::newRow("prior at first") << 0 << "上一页" << 0;
    QTest::newRow("last") << 1 << "末页" << 4;
    QTest::newRow("first") << 3 << "首页" << 0;
    QTest::newRow("page number 3") << 0 << "3" << 2;
    QTest::newRow("page number beyond") << 0 << "99" << 4;
}

void TstPreview::navigation()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, expected);
    ReportPreview preview;
    preview.setDocument(a4Pages(5));
    preview.setPage(start);
    QCOMPARE(preview.currentPage(), start);
    bool isNumber = false;
    // Actions that are not numbers name a button.
    const int number = action.toInt(&isNumber);
    if (isNumber) {
        auto* box = preview.findChild<QSpinBox*>(QStringLiteral("pageNumber"));
        box->setValue(number);
    } else {
        QToolButton* b = button(preview, action);
        QVERIFY(b);
        b->click();  // a disabled button does nothing, as on screen
    }
    QCOMPARE(preview.currentPage(), expected);
}

void TstPreview::buttonsAndPageNumberFollowThePage()
{
    ReportPreview preview;
    preview.setDocument(a4Pages(3));
    QSignalSpy changed(&preview, &ReportPreview::pageChanged);
    auto* number = preview.findChild<QSpinBox*>(QStringLiteral("pageNumber"));
    const auto enabled = [&preview](const char* text) {
        return button(preview, QString::fromUtf8(text))->isEnabled();
    };
    // The page box is 1-based, and on the first page the first-page and prior buttons are
    // disabled.
    QCOMPARE(number->value(), 1);
    QVERIFY(!enabled("首页") && !enabled("上一页") && enabled("下一页") && enabled("末页"));
    preview.lastPage();
    QCOMPARE(number->value(), 3);
    QVERIFY(enabled("首页") && enabled("上一页") && !enabled("下一页") && !enabled("末页"));
    // Page 7 clamps to the last index, 2. That page is already current, so no further signal is
    // emitted.
    preview.setPage(7);
    QCOMPARE(preview.currentPage(), 2);
    QCOMPARE(changed.count(), 1);  // only the move to the last page
}

void TstPreview::emptyDocumentShowsNothing()
{
    ReportPreview preview;
    preview.resize(400, 300);
    // With no pages, navigation and fitting do nothing, the on-screen size is empty, and the
    // widget still paints.
    preview.setDocument(Document());
    preview.nextPage();
    preview.lastPage();
    preview.fitPage();
    QCOMPARE(preview.pageCount(), 0);
    QCOMPARE(preview.currentPage(), 0);
    QVERIFY(preview.pageSizeOnScreen().isEmpty());
    QVERIFY(!preview.grab().isNull());
    // A null shared pointer is also accepted and shown as an empty preview.
    preview.setDocument(std::shared_ptr<const Document>());
    QVERIFY(!preview.grab().isNull());
}

void TstPreview::fitWidthAndWholePageFollowTheWindow()
{
    ReportPreview preview;
    preview.resize(700, 500);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setDocument(a4Pages(2));
    // The fit modes measure against the scroll area's viewport.
    auto* viewport = preview.findChild<QScrollArea*>()->viewport();

    preview.fitWidth();
    QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::FitWidth);
    const int narrow = preview.zoom();
    QVERIFY(preview.pageSizeOnScreen().width() <= viewport->width());
    // Fit width fills more than 90% of the viewport's width without exceeding it.
    QVERIFY(preview.pageSizeOnScreen().width() > viewport->width() * 9 / 10);
    preview.resize(1000, 500);
    // QTRY is used because the refit happens only once the resize events are processed.
    QTRY_VERIFY(preview.zoom() > narrow);
    QVERIFY(preview.pageSizeOnScreen().width() <= viewport->width());

    preview.fitPage();
    QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::WholePage);
    QVERIFY(preview.pageSizeOnScreen().height() <= viewport->height());
    QVERIFY(preview.pageSizeOnScreen().width() <= viewport->width());

    preview.setZoom(150);
    QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::Fixed);
    preview.resize(600, 400);
    // Lets pending resize events run; a fixed zoom must survive them.
    QTest::qWait(0);
    QCOMPARE(preview.zoom(), 150);
}

void TstPreview::fitModeRefitsPagesOfAnotherSize()
{
    ReportPreview preview;
    preview.resize(800, 600);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // A continuous form, then A4: the whole page fits at different zooms.
    preview.setDocument(pagesOf({QSize(24100, 9310), QSize(21000, 29700)}));
    preview.fitPage();
    const int formZoom = preview.zoom();
    preview.nextPage();
    QVERIFY(preview.zoom() < formZoom);
    QCOMPARE(preview.pageSizeOnScreen(), expectedOnScreen(preview, QSize(21000, 29700)));
}

void TstPreview::drawsTheCurrentPageOfALongDocument()
{
    ReportPreview preview;
    preview.resize(900, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setDocument(a4Pages(100));
    preview.setZoom(100);
    preview.lastPage();
    QCOMPARE(preview.currentPage(), 99);
    // Grabs only the page view, whose pixel origin is the page corner, as the 5 mm and 15 mm
    // samples show.
    const QImage shot = pageView(preview)->grab().toImage();
    // The black square from 10 to 20 mm, on white paper.
    const qreal pxPerMm = preview.pageSizeOnScreen().width() / 210.0;
    // 15 mm falls inside the square; 5 mm falls on the white margin.
    QCOMPARE(qGray(shot.pixel(int(15 * pxPerMm), int(15 * pxPerMm))), 0);
    QCOMPARE(qGray(shot.pixel(int(5 * pxPerMm), int(5 * pxPerMm))), 255);
}

void TstPreview::largeZoomDrawsThePartInView()
{
    ReportPreview preview;
    preview.resize(600, 400);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setDocument(a4Pages(1));
    // At 500% the page is far larger than the window. Only the square's area, padded by 10 pixels,
    // is grabbed, and its centre must be black and its corner white.
    preview.setZoom(500);
    const qreal pxPerMm = preview.pageSizeOnScreen().width() / 210.0;
    const QRect square(QPoint(int(10 * pxPerMm), int(10 * pxPerMm)),
                       QSize(int(10 * pxPerMm), int(10 * pxPerMm)));
    const QImage part = pageView(preview)->grab(square.adjusted(-10, -10, 10, 10)).toImage();
    QCOMPARE(qGray(part.pixel(part.width() / 2, part.height() / 2)), 0);
    QCOMPARE(qGray(part.pixel(2, 2)), 255);
}

QTEST_MAIN(TstPreview)
#include "tst_preview.moc"
