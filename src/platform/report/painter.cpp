/*
 * Turns one laid-out page of primitives into QPainter calls on any paint device. Mapper converts
 * page units of 0.01 mm into device pixels from an origin shifted by the offset. FontCache
 * resolves each distinct FontSpec once per PaintPage call and measures it against the painter's
 * device. PaintPage skips primitives outside the visible rectangle and sends each remaining one to
 * drawText, drawRect, drawImage or drawStroke. Painter state is saved and restored around the
 * whole page and around each text's clip.
 */
#include "platform/report/painter.h"

#include <deque>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include "platform/report/fontalias.h"

namespace zn::report {

namespace {

// Page units to device pixels.
class Mapper {
public:
    // The offset is in millimetres, so it converts by dpi / 25.4: a 2 mm offset at 300 dpi gives
    // about 23.6 px. It uses the device's logical resolution, set separately for each axis.
    Mapper(const QPaintDevice& device, QPointF offsetMm)
        : m_dpiX(device.logicalDpiX()),
          m_dpiY(device.logicalDpiY()),
          m_originX(offsetMm.x() * m_dpiX / 25.4),
          m_originY(offsetMm.y() * m_dpiY / 25.4)
    {
    }

    QPointF point(int x, int y) const
    {
        // Units convert per axis and then add to the origin: x = 2540 (25.4 mm) at 300 dpi lands
        // 300 px right of the origin.
        return {m_originX + UnitsToPixels(x, m_dpiX), m_originY + UnitsToPixels(y, m_dpiY)};
    }
    QPointF point(QPoint p) const { return point(p.x(), p.y()); }
    // Only the top-left corner gets the origin offset; width and height are plain lengths.
    QRectF rect(const QRect& r) const
    {
        return {point(r.x(), r.y()),
                QSizeF(UnitsToPixels(r.width(), m_dpiX), UnitsToPixels(r.height(), m_dpiY))};
    }
    // A stroke is at least one device pixel wide, so that thin rules survive on screen.
    qreal strokeWidth(int units) const { return qMax(1.0, UnitsToPixels(units, m_dpiY)); }

private:
    qreal m_dpiX;
    qreal m_dpiY;
    qreal m_originX;
    qreal m_originY;
};

QPen penOf(const Mapper& map, const StrokeSpec& s)
{
    QPen pen(s.color, map.strokeWidth(s.width), s.style, Qt::SquareCap, Qt::MiterJoin);
    return pen;
}

void drawStroke(QPainter& painter, const Mapper& map, const StrokeSpec& s, QPointF a, QPointF b)
{
    if (!s.isVisible())
        return;
    // Antialiasing is turned on only for diagonal lines, so horizontal and vertical rules stay
    // sharp on pixel edges.
    const bool slanted = a.x() != b.x() && a.y() != b.y();
    painter.setRenderHint(QPainter::Antialiasing, slanted);
    painter.setPen(penOf(map, s));
    painter.drawLine(a, b);
}

// Fonts of the page's boxes, resolved and measured once per look.
class FontCache {
public:
    struct Entry {
        FontSpec spec;
        QFont font;
        QFontMetricsF metrics;
    };
    explicit FontCache(QPaintDevice* device) : m_device(device) {}
    const Entry& get(const FontSpec& spec)
    {
        // This is a linear search by equality over the page's distinct looks. Entries are only
        // ever appended, so each returned reference stays usable for the rest of the call.
        for (const Entry& e : m_entries)
            if (e.spec == spec)
                return e;
        const QFont font = ResolveFont(spec);
        // Metrics come from the target device, so measured widths match the resolution the text is
        // drawn at.
        m_entries.push_back(Entry{spec, font, QFontMetricsF(font, m_device)});
        return m_entries.back();
    }

private:
    QPaintDevice* m_device;
    std::deque<Entry> m_entries;  // references stay valid as it grows
};

void drawText(QPainter& painter, const Mapper& map, FontCache& fonts, const TextBox& t)
{
    const QRectF box = map.rect(t.rect);
    if (t.fill.isValid() && t.fill.alpha() > 0)
        painter.fillRect(box, t.fill);
    if (!t.lines.isEmpty()) {
        const FontCache::Entry& f = fonts.get(t.font);
        const QFont& font = f.font;
        const QFontMetricsF& fm = f.metrics;
        // Taking the difference from point(0, 0) removes the origin offset and leaves only the
        // padding's length per axis: 100 units at 300 dpi is about 11.8 px.
        const QPointF pad = map.point(t.padding, t.padding) - map.point(0, 0);
        const QRectF inner = box.adjusted(pad.x(), pad.y(), -pad.x(), -pad.y());
        const qreal lineHeight = fm.height();
        const qreal blockHeight = lineHeight * qreal(t.lines.size());
        // Text starts at the top by default. When the block is taller than the box, centring gives
        // a negative offset and the text rises above the inner top.
        qreal y = inner.top();
        if (t.alignment & Qt::AlignBottom)
            y = inner.bottom() - blockHeight;
        else if (t.alignment & Qt::AlignVCenter)
            y = inner.top() + (inner.height() - blockHeight) / 2;

        QList<qreal> widths;
        // The half-pixel tolerance stops rounding noise from turning on clipping. Clipping happens
        // only when a line is too wide or the block is too tall.
        bool overflows = blockHeight > inner.height() + 0.5;
        for (const QString& line : t.lines) {
            widths.append(fm.horizontalAdvance(line));
            overflows = overflows || widths.last() > inner.width() + 0.5;
        }
        painter.save();
        // Text never spills over its neighbours, as on the printed form.
        if (overflows)
            painter.setClipRect(box, Qt::IntersectClip);
        painter.setFont(font);
        // An invalid colour falls back to black.
        painter.setPen(t.color.isValid() ? t.color : QColor(Qt::black));
        for (int i = 0; i < t.lines.size(); ++i, y += lineHeight) {
            qreal x = inner.left();
            if (t.alignment & Qt::AlignRight)
                x = inner.right() - widths[i];
            else if (t.alignment & Qt::AlignHCenter)
                x = inner.left() + (inner.width() - widths[i]) / 2;
            // Drawing at a point places the baseline there, so the ascent is added to each line's
            // top.
            painter.drawText(QPointF(x, y + fm.ascent()), t.lines[i]);
        }
        painter.restore();
    }
    // Borders are drawn after the fill and the text, so they sit on top. Each side is drawn
    // separately and skipped when invisible.
    const QPointF tl = box.topLeft(), tr = box.topRight();
    const QPointF bl = box.bottomLeft(), br = box.bottomRight();
    drawStroke(painter, map, t.left, tl, bl);
    drawStroke(painter, map, t.top, tl, tr);
    drawStroke(painter, map, t.right, tr, br);
    drawStroke(painter, map, t.bottom, bl, br);
}

void drawRect(QPainter& painter, const Mapper& map, const RectItem& r)
{
    const QRectF box = map.rect(r.rect);
    if (r.fill.isValid() && r.fill.alpha() > 0)
        painter.fillRect(box, r.fill);
    // The fill is still drawn when there is no visible border.
    if (!r.pen.isVisible())
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(penOf(map, r.pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
}

void drawImage(QPainter& painter, const Mapper& map, const ImageItem& i)
{
    if (i.image.isNull())
        return;
    QRectF target = map.rect(i.rect);
    if (i.keepAspect) {
        // The image is fitted inside the box and centred: a 200×100 image in a 100×100 box becomes
        // 100×50, placed 25 down.
        const QSizeF fitted = QSizeF(i.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    painter.drawImage(target, i.image);
}

// A border or pen reaches beyond the rectangle by half its width.
bool touches(const Primitive& item, const QRect& visible)
{
    // 200 units is 2 mm on each side, which covers strokes up to 4 mm wide.
    constexpr int kStrokeReach = 200;
    return primitiveBounds(item)
        .adjusted(-kStrokeReach, -kStrokeReach, kStrokeReach, kStrokeReach)
        .intersects(visible);
}

}  // namespace

QPageSize PageSizeOf(const Page& page)
{
    // Each side is kept to at least 1 mm so that a zero or negative size still gives a valid page:
    // 24100 units becomes 241 mm.
    const QSizeF mm(qMax(page.width, 100) / 100.0, qMax(page.height, 100) / 100.0);
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

void PaintPage(QPainter& painter, const Page& page, QPointF offsetMm, QRect visible)
{
    // Nothing is drawn without an active painter on a device.
    if (!painter.isActive() || !painter.device())
        return;
    const Mapper map(*painter.device(), offsetMm);
    FontCache fonts(painter.device());
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Primitive& item : page.items) {
        // An empty visible rectangle means every primitive is drawn.
        if (!visible.isEmpty() && !touches(item, visible))
            continue;
        std::visit(Overloaded{
                       [&](const TextBox& t) { drawText(painter, map, fonts, t); },
                       [&](const LineItem& l) {
                           drawStroke(painter, map, l.pen, map.point(l.from), map.point(l.to));
                       },
                       [&](const RectItem& r) { drawRect(painter, map, r); },
                       [&](const ImageItem& i) { drawImage(painter, map, i); },
                   },
                   item);
    }
    painter.restore();
}

}  // namespace zn::report
