#pragma once

#include <QPageSize>
#include <QPointF>
#include <QRect>

#include "platform/report/document.h"

class QPainter;

namespace zn::report {

// Draws a page for every output (preview, printer, PDF, images): hundredths of a millimetre
// become device pixels by the device's resolution, from the painter's origin moved by
// `offsetMm` (the per-workstation offset of pre-printed forms). The paper is not filled.
// Only primitives touching `visible` (0.01 mm; empty: the whole page) are drawn.
void PaintPage(QPainter& painter, const Page& page, QPointF offsetMm = {}, QRect visible = {});

// Device pixels a length of 0.01 mm takes at a resolution.
inline qreal UnitsToPixels(qreal units, qreal dpi)
{
    return units * dpi / 2540.0;
}

// A page's exact paper size, continuous forms (241 × 93.1 mm) included; never snapped to a
// standard paper.
QPageSize PageSizeOf(const Page& page);

}  // namespace zn::report
