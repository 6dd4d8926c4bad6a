/*
 * Writes a laid-out document to a PDF file through a painter, with one PDF page for each document
 * page. Each page is sized by PageSizeOf and then drawn by PaintPage. An empty document still
 * gives one page, drawn from a default-constructed Page, and errors come back through the optional
 * out-string.
 */
#include "platform/report/pdfexport.h"

#include <QPainter>
#include <QPdfWriter>

#include "platform/report/painter.h"

namespace zn::report {

namespace {

constexpr int kPdfDpi = 1200;

// Stores the message only when the caller gave a place for it, and returns false so callers can
// end with return fail(...).
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

}  // namespace

bool ExportPdf(const Document& document, const QString& path, QString* error)
{
    // Must outlive the painting below, because pages may hold its address.
    const Page blank;
    std::vector<const Page*> pages;
    for (const Page& p : document.pages)
        pages.push_back(&p);
    if (pages.empty())
        pages.push_back(&blank);

    QPdfWriter writer(path);
    writer.setResolution(kPdfDpi);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("ZelmorNote"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page's size is set before begin(), which opens that page; every later page gets
    // its size before newPage().
    writer.setPageSize(PageSizeOf(*pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(error, QStringLiteral("无法写入文件“%1”").arg(path));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(PageSizeOf(*pages[i]));
            writer.newPage();
        }
        PaintPage(painter, *pages[i]);
    }
    if (!painter.end())
        return fail(error, QStringLiteral("无法写入文件“%1”").arg(path));
    return true;
}

}  // namespace zn::report
