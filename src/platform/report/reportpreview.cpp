/*
 * ReportPreview holds the shared document, the current page index, the zoom percent and the zoom
 * mode, and it drives a toolbar and a scroll area that contains a PreviewPageView. Every change of
 * page or zoom reaches applyZoom, which turns the percent into a whole dpi and hands the page to
 * the view. refit recomputes the percent for the fit modes from the viewport size, and it runs
 * again on every resize. The view paints the page from a cached image, or renders only the exposed
 * rectangle when the image would be too large. updateControls syncs the spin boxes and buttons
 * with signals blocked, so setting them does not feed back.
 */
#include "platform/report/reportpreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/report/painter.h"

namespace zn::report {

namespace {

constexpr int kMargin = 12;  // grey around the page
// A page image up to this size (device pixels) is kept; a larger one is drawn per exposed part.
constexpr qint64 kMaxCachedPixels = 16'000'000;
// The presets that zoomIn and zoomOut step through; the first and last equal kMinZoom and
// kMaxZoom.
constexpr int kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 500};

}  // namespace

// The current page at the current zoom.
class PreviewPageView : public QWidget {
public:
    explicit PreviewPageView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pageView"));
        // Every paint covers the exposed area, either with the page or with a dark fill, so Qt
        // does not need to clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void showPage(const Page* page, int dpi)
    {
        m_page = page;
        m_dpi = dpi;
        // Drops the old image so the next paint renders at the new page or size.
        m_cache = QImage();
        // At least 1×1 for any page, so an empty page still gets a widget; no page gives 0×0.
        setFixedSize(page ? QSize(qMax(1, qRound(UnitsToPixels(page->width, dpi))),
                                  qMax(1, qRound(UnitsToPixels(page->height, dpi))))
                          : QSize(0, 0));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        if (!m_page) {
            painter.fillRect(event->rect(), palette().dark());
            return;
        }
        const qreal dpr = devicePixelRatioF();
        // Counts device pixels: a 794×1123 view at ratio 2 is 1588×2246, about 3.57 million
        // pixels, which is under the cap and so gets cached.
        const qint64 pixels = qint64(width() * dpr) * qint64(height() * dpr);
        if (pixels <= kMaxCachedPixels) {
            // The cache is built on first paint and rebuilt when the device pixel ratio no longer
            // matches it.
            if (m_cache.isNull() || !qFuzzyCompare(m_cache.devicePixelRatio(), dpr))
                m_cache = render(rect(), dpr);
            // The source rectangle is scaled by dpr because the cache is measured in device pixels
            // while event rects are logical.
            painter.drawImage(
                event->rect(), m_cache,
                QRectF(QPointF(event->rect().topLeft()) * dpr, QSizeF(event->rect().size()) * dpr));
        } else {
            // Too large to keep, so only the exposed rectangle is rendered on each paint and drawn
            // at its top-left corner.
            painter.drawImage(event->rect().topLeft(), render(event->rect(), dpr));
        }
    }

private:
    QImage render(const QRect& area, qreal dpr) const
    {
        QImage image((QSizeF(area.size()) * dpr).toSize(), QImage::Format_RGB32);
        // If allocation fails the image is null; it is returned unpainted and draws nothing.
        if (image.isNull())
            return image;
        image.setDevicePixelRatio(dpr);
        // Gives the image the view's dpi as its logical resolution; for example, 96 dpi becomes
        // 3780 dots per metre.
        const int dotsPerMeter = qRound(m_dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Moves the area's top-left corner to the image origin, so page coordinates outside the
        // area fall off the image.
        painter.translate(-area.topLeft());
        // There are 2540 units per inch, so at 96 dpi one pixel is about 26.46 units.
        const qreal unitsPerPixel = 2540.0 / m_dpi;
        // The area converted to page units, rounded outward and widened by one unit so items
        // touching its edges are still drawn.
        const QRect visible(qFloor(area.x() * unitsPerPixel), qFloor(area.y() * unitsPerPixel),
                            qCeil(area.width() * unitsPerPixel) + 1,
                            qCeil(area.height() * unitsPerPixel) + 1);
        PaintPage(painter, *m_page, {}, visible);
        return image;
    }

    // Not owned; it points into the document that ReportPreview keeps alive, which is why
    // setDocument clears it first.
    const Page* m_page = nullptr;
    int m_dpi = 96;
    // Holds the whole page at the current size and pixel ratio; it stays null when the page is too
    // large.
    QImage m_cache;
};

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent)
{
    // Makes a tool button wired to one of this widget's slots.
    const auto button = [this](const QString& text, void (ReportPreview::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    m_first = button(QStringLiteral("首页"), &ReportPreview::firstPage);
    m_prior = button(QStringLiteral("上一页"), &ReportPreview::priorPage);
    m_next = button(QStringLiteral("下一页"), &ReportPreview::nextPage);
    m_last = button(QStringLiteral("末页"), &ReportPreview::lastPage);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageNumber"));
    // With keyboard tracking off, the value is emitted on Enter or when focus leaves, so typing
    // "12" does not first jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    m_pageTotal = new QLabel(this);
    m_zoomBox = new QSpinBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    m_zoomBox->setRange(kMinZoom, kMaxZoom);
    m_zoomBox->setSuffix(QStringLiteral("%"));
    m_zoomBox->setKeyboardTracking(false);
    // valueChanged is connected only further down, so this initial value does not reach setZoom.
    m_zoomBox->setValue(m_zoom);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_first);
    bar->addWidget(m_prior);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageTotal);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(button(QStringLiteral("缩小"), &ReportPreview::zoomOut));
    bar->addWidget(m_zoomBox);
    bar->addWidget(button(QStringLiteral("放大"), &ReportPreview::zoomIn));
    bar->addWidget(button(QStringLiteral("适合宽度"), &ReportPreview::fitWidth));
    bar->addWidget(button(QStringLiteral("整页"), &ReportPreview::fitPage));
    bar->addStretch();

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_view = new PreviewPageView(m_scroll);
    m_scroll->setWidget(m_view);
    // Lets eventFilter see viewport resizes, which trigger refit, and Ctrl+wheel, which zooms.
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    // The box shows 1-based page numbers, while setPage takes a 0-based index.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) { setPage(n - 1); });
    connect(m_zoomBox, &QSpinBox::valueChanged, this, [this](int z) {
        if (z != m_zoom)
            setZoom(z);
    });
    // Starts in the empty state: the page box ranges 0..0 and all navigation buttons are disabled.
    updateControls();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setDocument(std::shared_ptr<const Document> document)
{
    // The view lets go of its page pointer before the assignment below may free the old document.
    m_view->showPage(nullptr, 96);  // before the old pages go
    m_document = std::move(document);
    m_page = 0;
    // refit applies a zoom only when the value changes, so the applyZoom call after it makes sure
    // the new page always reaches the view.
    refit();
    applyZoom(m_zoom);
    updateControls();
    // Emitted even when the index stays 0, because the page itself is new.
    emit pageChanged(m_page);
}

void ReportPreview::setDocument(Document document)
{
    setDocument(std::make_shared<const Document>(std::move(document)));
}

int ReportPreview::pageCount() const
{
    return m_document ? int(m_document->pages.size()) : 0;
}

const Page* ReportPreview::page() const
{
    // With no document pageCount is 0, so the result is null; m_page is never negative because
    // setPage clamps it.
    return m_page < pageCount() ? &m_document->pages[std::size_t(m_page)] : nullptr;
}

QSize ReportPreview::pageSizeOnScreen() const
{
    return page() ? m_view->size() : QSize();
}

void ReportPreview::setPage(int index)
{
    // A negative index becomes 0 and one past the end becomes the last page; with no pages every
    // index becomes 0.
    index = qBound(0, index, qMax(0, pageCount() - 1));
    if (index == m_page)
        return updateControls();
    m_page = index;
    // Pages of a document may differ in size; a fit mode fits each.
    refit();
    applyZoom(m_zoom);
    // A newly shown page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
    emit pageChanged(m_page);
}

void ReportPreview::setZoom(int percent)
{
    // Any explicit zoom ends fitting, even when the percent stays the same.
    m_mode = ZoomMode::Fixed;
    const int z = qBound(kMinZoom, percent, kMaxZoom);
    // The zoom is also applied when unchanged if there is no page or the view has no size yet, so
    // a page still gets shown.
    if (z != m_zoom || !page() || m_view->size().isEmpty())
        applyZoom(z);
}

void ReportPreview::zoomIn()
{
    // Takes the first preset above the current zoom, so 110% goes to 125%.
    for (int step : kZoomSteps)
        if (step > m_zoom)
            return setZoom(step);
    setZoom(kMaxZoom);
}

void ReportPreview::zoomOut()
{
    // Takes the largest preset below the current zoom, so 110% goes to 100%.
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < m_zoom)
            return setZoom(*it);
    setZoom(kMinZoom);
}

void ReportPreview::fitWidth()
{
    m_mode = ZoomMode::FitWidth;
    refit();
}

void ReportPreview::fitPage()
{
    m_mode = ZoomMode::WholePage;
    refit();
}

void ReportPreview::applyZoom(int percent)
{
    // The view is refreshed either way; the signal fires only on a real change.
    const bool changed = percent != m_zoom;
    m_zoom = percent;
    // Whole dots per inch: the page image and the view agree on every pixel.
    const int dpi = qMax(1, qRound(logicalDpiX() * m_zoom / 100.0));
    m_view->showPage(page(), dpi);
    {
        // Blocked so that updating the box does not re-enter setZoom, which would leave the fit
        // mode.
        const QSignalBlocker block(m_zoomBox);
        m_zoomBox->setValue(m_zoom);
    }
    if (changed)
        emit zoomChanged(m_zoom);
}

void ReportPreview::refit()
{
    const Page* p = page();
    // In fixed mode, or with no page, the zoom stays as it is.
    if (m_mode == ZoomMode::Fixed || !p)
        return;
    // The viewport size less the grey margin on every side.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
    // qMax keeps a zero-sized page from dividing by zero.
    const qreal widthAt100 = UnitsToPixels(qMax(p->width, 1), logicalDpiX());
    const qreal heightAt100 = UnitsToPixels(qMax(p->height, 1), logicalDpiX());
    // The percent at which the width fills the room; for example, room 770 px wide and a page 794
    // px wide at 100% gives 96.98.
    qreal zoom = room.width() * 100.0 / widthAt100;
    if (m_mode == ZoomMode::WholePage)
        zoom = qMin(zoom, room.height() * 100.0 / heightAt100);
    // Rounded down so the fitted page does not overflow the room; 96.98 becomes 96.
    const int z = qBound(kMinZoom, qFloor(zoom), kMaxZoom);
    if (z != m_zoom || m_view->size().isEmpty())
        applyZoom(z);
}

void ReportPreview::updateControls()
{
    const int n = pageCount();
    const QSignalBlocker block(m_pageBox);
    // With no pages the box shows 0 and the label shows "/ 0".
    m_pageBox->setRange(n > 0 ? 1 : 0, n);
    m_pageBox->setValue(n > 0 ? m_page + 1 : 0);
    m_pageTotal->setText(QStringLiteral("/ %1").arg(n));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < n);
    m_last->setEnabled(m_page + 1 < n);
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The viewport filter also calls refit, covering size changes of the viewport alone.
    refit();
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize) {
            refit();
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Ctrl+wheel moves one preset per event and is consumed so the area does not scroll; a
            // plain wheel scrolls as usual.
            if (wheel->modifiers() & Qt::ControlModifier) {
                if (wheel->angleDelta().y() > 0)
                    zoomIn();
                else if (wheel->angleDelta().y() < 0)
                    zoomOut();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zn::report
