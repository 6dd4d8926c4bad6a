#pragma once

#include <QString>

#include "platform/report/datacontext.h"
#include "platform/report/document.h"
#include "platform/report/reporttemplate.h"

// The layout step: a template filled from a data context becomes a document of pages.
//
// The bands run in the order the template gives them. Page headers open every page and page
// footers close it at the bottom of the printable area; the space of every footer that may
// print on a page is kept free from the start. Headers and footers printed on the first or last
// page only are decided once the page count is known; the first and last page are those of a
// page-numbering run ([Page] = 1, [Page] = [TotalPages]), which a master data band restarting
// its numbers begins per row.
//
// Data bands print one band per row of their dataset that passes their filter; detail bands
// print under each row of the master data band above them. A band that does not fit moves to
// the next column or page, where the repeating headers of the data still running are printed
// again; a band taller than an empty page is cut at the page's end. A footer kept with the
// previous band takes the last row (or padding row) along when both do not fit. Padding rows
// are the detail band printed with no current row (every field NULL, [Line] empty).
//
// Texts are measured once with QTextLayout in the font ResolveFont gives, at 2540 dpi (one
// pixel is 0.01 mm), so breaks and heights are the same on every machine. A text that grows
// stretches the objects that reach its band's bottom with it. A text whose expressions use
// [TotalPages] keeps its place and size and gets its lines once the last page is known.
//
// Totals: each band holding totals has its own scope, reset where the band starts over (page
// header and footer per page, group header and footer per group, header, footer and data band
// of a master or detail per run of that data band, title and summary never). A total naming no
// band counts the rows of the data band its band belongs to; in a page header or footer, the
// title or the summary, the first data band of the report.
//
// Needs a QGuiApplication (fonts). Never throws; faults of the template (a data band on a
// dataset the context does not have, a faulty filter) leave that part out and are reported
// in *error, one line each, while the rest is laid out.
namespace zn::report {

struct LayoutOptions {
    // Relative image files are read from here (the template's folder).
    QString baseDirectory;
    // Bounds padding to a minimum row count that an expression makes absurd.
    int maxPaddingRows = 1000;
};

// Variables of the template take their default value where the context has none of that name
// yet; a caller sets its own (--var) before.
Document LayoutReport(const ReportTemplate& report, DataContext& context,
                      const LayoutOptions& options = {}, QString* error = nullptr);

}  // namespace zn::report
