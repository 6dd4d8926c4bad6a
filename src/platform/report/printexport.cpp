/*
 * Prints a laid-out document on a QPrinter the caller has configured, one page at a time. Before
 * painting each sheet it sets that page's paper size with zero margins, and it shifts the drawing
 * by a millimetre offset. An empty document, a painter that cannot begin, or a printer left in the
 * Error or Aborted state gives false with a message.
 */
#include "platform/report/printexport.h"

#include <QPainter>
#include <QPrinter>

#include "platform/report/painter.h"

namespace zn::report {

namespace {

void setPaper(QPrinter& printer, const Page& page)
{
    // Orientation is forced to portrait so the size from PageSizeOf is applied as given, without
    // being rotated.
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(PageSizeOf(page));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

bool PrintDocument(QPrinter& printer, const Document& document, QPointF offsetMm, QString* error)
{
    if (document.pages.empty()) {
        if (error)
            *error = QStringLiteral("报表没有可打印的页");
        return false;
    }
    // Full-page mode puts the painter's origin at the paper's corner instead of the printable
    // area.
    printer.setFullPage(true);
    setPaper(printer, document.pages.front());
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("无法开始打印“%1”").arg(printer.printerName());
        return false;
    }
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        if (i > 0) {
            setPaper(printer, document.pages[i]);
            // If a new page cannot be started, the remaining pages are skipped; the state check
            // after the loop decides whether this is reported.
            if (!printer.newPage())
                break;
        }
        PaintPage(painter, document.pages[i], offsetMm);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        if (error)
            *error = QStringLiteral("打印“%1”失败").arg(printer.printerName());
        return false;
    }
    return true;
}

}  // namespace zn::report
